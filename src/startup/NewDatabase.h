#pragma once
// A new, empty program database: on SQLite a new file in the chosen folder, on PostgreSQL a new
// database on the server. Each holds only SchemaVersion and the marker table JOXIDTBL; the
// schema upgrade builds the rest at the next start.

#include "core/db/Db.h"
#include "schema/SchemaObjects.h"
#include "schema/SchemaUpgrade.h"

#include <QString>

namespace vyra {

// The longest name a new database may have.
constexpr int kMaxDatabaseName = 128;

// Creates SchemaVersion and JOXIDTBL in an empty database.
DbError createProgramDatabaseTables(Db& db);

// Creates the database `name` (as typed) where `server` says; serverName is the server as the
// messages name it. True when the database is found afterwards, and *created then holds its
// connection. A failure is reported to the user before it returns false.
bool CreateSQLDB(const DatabaseServer& server, const QString& serverName, const QString& name,
                 DbParams* created = nullptr, const SchemaWait& wait = {});

}  // namespace vyra
