#pragma once
// The pieces of SQL text that differ between the engines. Every statement is written once in the
// portable dialect; only what a dialect gives here may differ.

#include <QString>
#include <QStringList>
#include <memory>

namespace vyra {

enum class Engine { Sqlite, Postgres, Odbc };

// Column types of the program database, by their meaning.
enum class ColumnKind { Integer, SmallInt, Real, VarChar, Text, DateTime, Blob };

class Dialect {
public:
    virtual ~Dialect() = default;
    static std::unique_ptr<Dialect> forEngine(Engine e);

    virtual Engine engine() const = 0;
    virtual QString driverName() const = 0;
    // The column type as the engine declares it.
    virtual QString typeName(ColumnKind kind, int length = 0) const = 0;
    // A whole column definition of an identity key column with its named primary-key constraint.
    virtual QString identityKeyColumn(const QString& column, const QString& constraintName) const = 0;
    // Appended to an INSERT to get the new key back.
    virtual QString returningClause(const QString& keyColumn) const;
    // "LIMIT n" where the engine takes it at the end of a SELECT.
    virtual QString limitClause(int n) const;
    // Inside a write transaction: a statement that keeps every other connection's same lock out of
    // the table until the transaction ends, while plain reads go on; empty where the write
    // transaction itself already holds the whole database (SQLite's BEGIN IMMEDIATE).
    virtual QString lockTableSql(const QString& table) const;
    // Inside a transaction, before lockTableSql: how long its lock may be waited for, in
    // milliseconds (0: the server's own setting again); empty where a lock cannot be waited for
    // that way. A lock not had in time fails with isLockTimeout's error.
    virtual QString lockWaitSql(int ms) const;
    virtual bool isLockTimeout(int errorNumber) const;
    // A statement that makes inserts fill the table's new pages only to that percentage, the rest
    // kept for the changed versions of the page's rows; empty where the engine keeps no such room
    // (SQLite writes a changed row over its old one).
    virtual QString pageRoomSql(const QString& table, int fillPercent) const;
    // A subquery of the values of a list bound as one parameter, a JSON array (jsonList), for
    // "x IN (...)". A '?' for each value makes the statement's text, its parsing and its binding grow
    // with the list, on SQLite with the square of its length (Qt names every placeholder there).
    virtual QString valueListSql(bool integers) const;
    // A statement listing the user tables (one column, the table name).
    virtual QString listTablesSql() const = 0;
    virtual QString listViewsSql() const = 0;
    // Maps a declared column type back to its kind, and its length.
    virtual ColumnKind kindOf(const QString& declaredType, int* length) const;
};

// Quotes an identifier for the engines (double quotes, doubled inside).
QString quoteIdentifier(const QString& name);

// Two texts compared as the collation nb compares them on both engines: Norwegian order, without
// regard to case, characters that do not show (a soft hyphen, a NUL) counting for nothing.
int compareNb(QStringView a, QStringView b);

}  // namespace vyra
