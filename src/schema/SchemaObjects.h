#pragma once
// Schema objects made through the dialect of our database layer: a column, a table with its
// primary key, an index, and the existence tests for tables, databases and drivers. The naming
// rules live here: keys are "PrimaryKey_" + table, indexes "Idx_" + columns (qualified by the
// table, since index names are unique per database on our engines).

#include "core/db/Db.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vyra {

// One column as the schema states it: the type as the server names it ("integer", "int",
// "SmallInt", "real", "varchar", "nvarchar", "dateTime", "nText", "image"), a length for the
// character types, the not-null flag and the default text ("0", "GetDate()", "'K'"; empty: none).
struct ColumnDef {
    QString name;
    QString type;
    int length = 0;
    bool notNull = false;
    QString defaultText;
    bool identity = false;
};

// A table not yet created: its columns in order and its primary key, if any.
struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QString primaryKeyName;
    QString primaryKeyColumn;
};

ColumnDef MakeColumn(const QString& name, const QString& type, int length = 0, bool notNull = false,
                     const QString& defaultText = {});
// The column kind of a server type name, without regard to case.
ColumnKind columnKindOf(const QString& serverType);
// The column's definition as the engine takes it in CREATE TABLE or ADD COLUMN.
QString columnSql(const Db& db, const ColumnDef& column, const TableDef* table = nullptr);

// Names the table's primary key "PrimaryKey_" + table on the one column; made with the table.
void AddPrimaryKey(TableDef& table, const QString& column);
QString createTableSql(const Db& db, const TableDef& table);
DbError CreateTable(Db& db, const TableDef& table);
// Appends a column to an existing table, after its last column.
DbError AddColumn(Db& db, const QString& table, const ColumnDef& column);

// SQLite keeps a text of any length in a column declared with one, where PostgreSQL refuses it.
// On SQLite, two triggers per table (table + "_Lengde_Ny" and "_Lengde_Endret") refuse it as
// well, whatever writes it, by the lengths the table declares; made again when they are there.
// Nothing on the other engines.
DbError MakeLengthCheck(Db& db, const QString& table);
// The same for every table of the database.
DbError MakeLengthChecks(Db& db);

// "Idx_" + the columns joined by "_", qualified by the table: "Idx_ID" on Kunde is "Kunde_Idx_ID".
QString indexName(const QString& table, const QStringList& columns);
DbError AddIndex(Db& db, const QString& table, bool unique, const QStringList& columns);

// True when the database holds a user table of that name (names compare as the engine does:
// without regard to case).
bool TableExists(Db& db, const QString& name);

// Where program databases are made: a folder of SQLite files, or a PostgreSQL server reached
// through `server` (its maintenance database).
struct DatabaseServer {
    Engine engine = Engine::Sqlite;
    QString folder;
    DbParams server;
};

// The SQLite file of a database name in the folder: the name with blanks turned into "_", cut
// to 118 characters, and ".db"; empty when the name could leave the folder or is no file name.
QString databaseFileName(const QString& folder, const QString& name);
// True when the server holds a database of that name, the names compared in upper case.
bool DatabaseExists(const DatabaseServer& server, const QString& name);
// Runs one statement on a PostgreSQL server's maintenance database (CREATE DATABASE).
DbError execOnServer(const DbParams& server, const QString& sql);
// Makes an empty program database on a PostgreSQL server, in UTF8 whatever the server's default.
DbError createDatabaseOnServer(const DbParams& server, const QString& name);

// The Qt SQL drivers the program needs (QSQLITE, QPSQL) that are not installed.
QStringList missingSqlDrivers();
// True when every Qt SQL driver the program needs is installed.
bool SqlDmoInstalled();

// Runs fn inside a savepoint: when fn fails, its changes are undone and the enclosing
// transaction goes on (PostgreSQL would otherwise refuse every later statement).
template <typename Fn>
DbError inSavepoint(Db& db, Fn fn)
{
    db.exec(QStringLiteral("SAVEPOINT vyra_step"));
    const DbError e = fn();
    if (e)
        db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT vyra_step"));
    db.exec(QStringLiteral("RELEASE SAVEPOINT vyra_step"));
    return e;
}

}  // namespace vyra
