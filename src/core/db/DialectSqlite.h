#pragma once
#include "core/db/Dialect.h"

namespace vyra {

class DialectSqlite : public Dialect {
public:
    Engine engine() const override { return Engine::Sqlite; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    QString typeName(ColumnKind kind, int length) const override;
    QString identityKeyColumn(const QString& column, const QString& constraintName) const override;
    QString listTablesSql() const override;
    QString listViewsSql() const override;
    // SQLITE_BUSY and SQLITE_LOCKED with their extended codes: the busy time-out ran out.
    bool isLockTimeout(int errorNumber) const override { return (errorNumber & 0xff) == 5 || (errorNumber & 0xff) == 6; }
};

// Registers getdate(), the date functions, Unicode lower()/upper()/LIKE and the collation nb on
// an open SQLite connection. Returns false when the driver handle is not SQLite's.
bool registerSqliteExtensions(void* sqliteHandle);

}  // namespace vyra
