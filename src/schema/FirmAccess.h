#pragma once
// Who may use a program database on a PostgreSQL server. Each user of a firm logs in with a login
// of his own that is a member of one group role; the login that made the database owns its tables
// and runs the schema upgrades, and grants the group the use of every table. SQLite files have no
// logins: everything here answers "nothing to do" for them.

#include "core/db/Db.h"

#include <QString>

namespace vyra {

// The group role the program grants its tables to: "vyra_users".
const QString& firmUsersRole();

// Grants the group role the reading and writing of every table, view and sequence of the
// database, where it lacks any, when the role exists and the connected login owns the program's
// tables. Otherwise, and on SQLite, does nothing.
DbError grantToFirmUsers(Db& db);

// Empty when the connected login may read and write the program database (or the database is no
// program database, which the upgrade reports itself); else the text that tells the user that his
// login has no access and how he gets it.
QString firmAccessProblem(Db& db);

// Empty when the connected login may apply schema steps; else the text that says who must.
QString firmUpgradeProblem(Db& db);

}  // namespace vyra
