#pragma once
#include "core/db/Dialect.h"

namespace vyra {

class DialectPostgres : public Dialect {
public:
    Engine engine() const override { return Engine::Postgres; }
    QString driverName() const override { return QStringLiteral("QPSQL"); }
    QString typeName(ColumnKind kind, int length) const override;
    QString identityKeyColumn(const QString& column, const QString& constraintName) const override;
    QString listTablesSql() const override;
    QString listViewsSql() const override;
    QString lockTableSql(const QString& table) const override;
    QString lockWaitSql(int ms) const override;
    bool isLockTimeout(int errorNumber) const override;
    QString pageRoomSql(const QString& table, int fillPercent) const override;
    QString valueListSql(bool integers) const override;
    // The functions and the collation that make PostgreSQL answer the portable dialect as SQLite
    // does; each statement may run again (idempotent). The last one records extensionVersion() in
    // the database: raise it whenever a statement is added or changed.
    static QStringList extensionStatements();
    static int extensionVersion();
    // One row: the functions present (of extensionFunctions()), the collations present (of 1) and
    // the installed version (0 for none).
    static QString extensionStateSql();
    static QStringList extensionFunctions();
    // One row, the schema of the program's tables for this session (empty where the search path
    // names none): the first schema on the path that holds SchemaVersion or JOXIDTBL, where the
    // program's unqualified names find them. On a path that reaches neither, the first schema
    // not named after the login, where every login of the firm finds a new program database,
    // rather than one login's schema of his own ("$user"); his own where the path holds no other.
    static QString programSchemaSql();
    // Puts the program's schema first on the session's search path, so that every statement,
    // new tables and the catalogue reads of the current schema included, works in it.
    static QString programSchemaFirstSql();
    // CREATE DATABASE for a program database on a server of that version (server_version_num).
    static QString createDatabaseSql(const QString& name, int serverVersion);
};

}  // namespace vyra
