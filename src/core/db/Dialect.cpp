/*
 * Chooses the dialect object for an engine and holds the SQL pieces a dialect inherits unless it
 * overrides them. The defaults for locking and page room are empty texts, which tell the caller
 * that there is no statement to run. Reading a declared type back to its kind and quoting a name
 * work on text alone, without a connection.
 */
#include "core/db/Dialect.h"

#include "core/db/DialectSqlite.h"
#include "core/db/DialectPostgres.h"
#include "core/db/DialectOdbc.h"

#include <QRegularExpression>

namespace vyra {

// The caller owns the result. Null is returned only for a value outside the enum.
std::unique_ptr<Dialect> Dialect::forEngine(Engine e)
{
    switch (e) {
    case Engine::Sqlite: return std::make_unique<DialectSqlite>();
    case Engine::Postgres: return std::make_unique<DialectPostgres>();
    case Engine::Odbc: return std::make_unique<DialectOdbc>();
    }
    return nullptr;
}

// The column name is inserted as given, without quoting.
QString Dialect::returningClause(const QString& keyColumn) const
{
    return QStringLiteral(" RETURNING ") + keyColumn;
}

QString Dialect::limitClause(int n) const
{
    return QStringLiteral(" LIMIT %1").arg(n);
}

// The flag is not needed here, as json_each gives each value with the type it has in the JSON
// array.
QString Dialect::valueListSql(bool) const
{
    return QStringLiteral("SELECT value FROM json_each(?)");
}

QString Dialect::lockTableSql(const QString&) const
{
    return {};
}

QString Dialect::lockWaitSql(int) const
{
    return {};
}

// Goes with the empty lockWaitSql: without a limited wait, no error number counts as a time-out.
bool Dialect::isLockTimeout(int) const
{
    return false;
}

QString Dialect::pageRoomSql(const QString&, int) const
{
    return {};
}

// The first matching test decides, on the trimmed, lower-case text; an unknown or empty type ends
// as Text. The length is read only from a single number in parentheses: "varchar(40)" gives 40,
// "numeric(10,2)" gives 0.
ColumnKind Dialect::kindOf(const QString& declaredType, int* length) const
{
    const QString t = declaredType.trimmed().toLower();
    static const QRegularExpression lenRe(QStringLiteral("\\((\\d+)\\)"));
    if (length) {
        const auto m = lenRe.match(t);
        *length = m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    if (t.startsWith(QLatin1String("smallint")) || t.startsWith(QLatin1String("tinyint"))
        || t.startsWith(QLatin1String("bit")))
        return ColumnKind::SmallInt;
    if (t.startsWith(QLatin1String("int")) || t.startsWith(QLatin1String("bigint")))
        return ColumnKind::Integer;
    if (t.startsWith(QLatin1String("real")) || t.startsWith(QLatin1String("double"))
        || t.startsWith(QLatin1String("float")) || t.startsWith(QLatin1String("numeric"))
        || t.startsWith(QLatin1String("decimal")) || t.startsWith(QLatin1String("money")))
        return ColumnKind::Real;
    // Searched for anywhere in the name, so "nvarchar(20)" and "character varying" are both
    // caught.
    if (t.contains(QLatin1String("char")))
        return ColumnKind::VarChar;
    if (t.startsWith(QLatin1String("date")) || t.startsWith(QLatin1String("timestamp"))
        || t.startsWith(QLatin1String("smalldatetime")))
        return ColumnKind::DateTime;
    if (t.startsWith(QLatin1String("blob")) || t.startsWith(QLatin1String("bytea"))
        || t.startsWith(QLatin1String("image")) || t.contains(QLatin1String("binary")))
        return ColumnKind::Blob;
    return ColumnKind::Text;
}

// The name a"b becomes "a""b", so a quote inside cannot end the identifier early.
QString quoteIdentifier(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

}  // namespace vyra
