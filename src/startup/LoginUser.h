#pragma once
// The login at start, and the first user of an empty program database.

#include "core/AppState.h"
#include "core/ModalRunner.h"

#include <QString>
#include <QStringList>

namespace vyra {

// The login name the connection logs in to the database with where it has one of its own (a
// password login to a server); empty where the server takes the operating system's login, or on a
// local file.
QString databaseLoginName(const ConnectionSettings& c);
// What a database login without a person of its login name is told.
QString notAUserText(const QString& login);

// Identifies the user by the connection's own login name, or else by the operating system's
// (`osUserName`), creates the first user of an empty database, asks for a password where the
// person row wants one, writes the login log and loads the rights. False: the program ends (the
// user was refused or gave up); the messages have been shown.
bool LoginUser(const QString& osUserName, const ModalRunner& runModal = execModal);

// The rights columns the first user of a new database gets (and the user who imports a legacy
// database, when the import brought no user of that login name).
const QStringList& firstUserRights();

}  // namespace vyra
