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
    // The functions and the collation that make PostgreSQL answer the portable dialect as SQLite
    // does; run once per database (idempotent).
    static QStringList extensionStatements();
};

}  // namespace vyra
