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

// What an opened database holds for the program: its tables, nothing at all (a database made by
// hand, or one whose making stopped before its tables), or another system's tables.
enum class DatabaseContent { Program, Empty, Foreign };
DatabaseContent databaseContent(Db& db, DbError* error);

// On a database without tables: empty when the connected login may create the program's tables
// there; else the text that says why not and who can.
QString programTablesRefusal(Db& db);

// Makes an empty database a new program database, as a new one the wizard makes: SchemaVersion and
// JOXIDTBL in one transaction. Another workstation that made them first is no failure.
DbError makeProgramDatabase(Db& db);

// Creates the database `name` (as typed) where `server` says; serverName is the server as the
// messages name it. True when the database is found afterwards, and *created then holds its
// connection. A failure is reported to the user before it returns false.
bool CreateSQLDB(const DatabaseServer& server, const QString& serverName, const QString& name,
                 DbParams* created = nullptr, const SchemaWait& wait = {});

}  // namespace vyra
