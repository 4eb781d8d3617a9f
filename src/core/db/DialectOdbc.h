#pragma once
#include "core/db/Dialect.h"

namespace vyra {

// The ERP server reached through ODBC: read only, so only what a SELECT needs.
class DialectOdbc : public Dialect {
public:
    Engine engine() const override { return Engine::Odbc; }
    QString driverName() const override { return QStringLiteral("QODBC"); }
    QString typeName(ColumnKind kind, int length) const override;
    QString identityKeyColumn(const QString& column, const QString& constraintName) const override;
    QString listTablesSql() const override;
    QString listViewsSql() const override;
};

}  // namespace vyra
