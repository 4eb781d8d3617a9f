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
    // CREATE DATABASE for a program database on a server of that version (server_version_num).
    static QString createDatabaseSql(const QString& name, int serverVersion);
};

}  // namespace vyra
