/*
 * Builds SQL text for the ODBC engine from column kinds, names and fixed catalogue queries. The
 * methods keep no state, so they may be called in any order.
 */
#include "core/db/DialectOdbc.h"

namespace vyra {

QString DialectOdbc::typeName(ColumnKind kind, int length) const
{
    switch (kind) {
    case ColumnKind::Integer: return QStringLiteral("int");
    case ColumnKind::SmallInt: return QStringLiteral("smallint");
    case ColumnKind::Real: return QStringLiteral("float");
    // A length of 0 or less falls back to 255, so the size is always positive: 40 gives
    // nvarchar(40), 0 gives nvarchar(255).
    case ColumnKind::VarChar: return QStringLiteral("nvarchar(%1)").arg(length > 0 ? length : 255);
    case ColumnKind::Text: return QStringLiteral("ntext");
    case ColumnKind::DateTime: return QStringLiteral("datetime");
    case ColumnKind::Blob: return QStringLiteral("image");
    }
    return QStringLiteral("ntext");
}

QString DialectOdbc::identityKeyColumn(const QString& column, const QString& constraintName) const
{
    // Only the constraint name is quoted here; column goes in exactly as the caller passes it.
    return column + QStringLiteral(" int IDENTITY(1,1) CONSTRAINT ") + quoteIdentifier(constraintName)
        + QStringLiteral(" PRIMARY KEY");
}

QString DialectOdbc::listTablesSql() const
{
    return QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE = 'BASE TABLE'");
}

QString DialectOdbc::listViewsSql() const
{
    return QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.VIEWS");
}

}  // namespace vyra
