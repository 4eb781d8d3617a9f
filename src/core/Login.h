#pragma once
// Who the user is: the login log and the rights that every window reads from the login state.

#include <QString>
#include <QStringList>

namespace vyra {

// The operating system's name of the user running the program.
QString systemUserName();

// Loads person `id` into the login state. True when the person has KanseKunde, Supervisor or
// KanBrukebegge; false without them (the row is loaded all the same) or when there is no such row
// (then nothing changes).
bool HentRettigheter(int id);

// Writes one login-log row and keeps its ID in the login state; never reports an error.
void LogLogin(const QString& userName, bool success);

}  // namespace vyra
