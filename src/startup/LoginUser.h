#pragma once
// The login at start, and the first user of an empty program database.

#include "core/ModalRunner.h"

#include <QString>
#include <QStringList>

namespace vyra {

// Identifies the user, creates the first user of an empty database, asks for a password where the
// person row wants one, writes the login log and loads the rights. False: the program ends (the
// user was refused or gave up); the messages have been shown.
bool LoginUser(const QString& osUserName, const ModalRunner& runModal = execModal);

// The rights columns the first user of a new database gets (and the user who imports a legacy
// database, when the import brought no user of that login name).
const QStringList& firstUserRights();

}  // namespace vyra
