// Schema facts from the engine's catalogue: its tables, views and columns.
#include "core/db/Db.h"

#include "core/db/Dialect.h"

namespace vyra {

QStringList Db::tables()
{
    QStringList r;
    QSqlQuery q = query(m_dialect->listTablesSql());
    while (q.next())
        r << q.value(0).toString();
    return r;
}

QStringList Db::views()
{
    QStringList r;
    QSqlQuery q = query(m_dialect->listViewsSql());
    while (q.next())
        r << q.value(0).toString();
    return r;
}

// The wanted name is first folded by catalogName, then compared without regard to case. The table
// list is read again on each call, so a table created a moment ago is found.
bool Db::tableExists(const QString& table)
{
    const QString want = catalogName(table);
    for (const QString& t : tables())
        if (t.compare(want, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Answers from m_columnCache where it can. The key is the folded name in lower case, so "Kunde"
// and "KUNDE" share one entry.
QList<ColumnInfo> Db::columns(const QString& table)
{
    const QString key = catalogName(table).toLower();
    auto it = m_columnCache.constFind(key);
    if (it != m_columnCache.constEnd())
        return *it;
    QList<ColumnInfo> cols;
    if (m_params.engine == Engine::Sqlite) {
        QSqlQuery q = query(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(catalogName(table))));
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(1).toString();
            c.kind = m_dialect->kindOf(q.value(2).toString(), &c.length);
            // The fifth value is the column's place in the primary key, 0 outside it. A key column
            // counts as not nullable even when declared without NOT NULL: id INTEGER PRIMARY KEY
            // gives 0 and 1, so nullable is false.
            c.nullable = q.value(3).toInt() == 0 && q.value(5).toInt() == 0;
            cols << c;
        }
    } else {
        // What information_schema.columns gives for the program's types, read from the catalogue
        // itself: the view checks privileges and joins a dozen catalogues, which took several
        // milliseconds a table in a fresh session (the start-up's first reads of a few tables).
        QSqlQuery q = query(QStringLiteral("SELECT a.attname, format_type(a.atttypid, NULL), "
                                           "CASE WHEN a.atttypid IN (1042, 1043) AND a.atttypmod > 4 "
                                           "THEN a.atttypmod - 4 END, "
                                           "CASE WHEN a.attnotnull THEN 'NO' ELSE 'YES' END "
                                           "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                           "WHERE c.relnamespace = current_schema()::regnamespace AND c.relname = ? "
                                           "AND c.relkind IN ('r', 'v', 'f', 'p') AND a.attnum > 0 "
                                           "AND NOT a.attisdropped ORDER BY a.attnum"),
                            {catalogName(table)});
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(0).toString();
            // format_type without a modifier gives the bare type name, "character varying" with no
            // "(40)", so the length comes from the query's third column instead.
            c.kind = m_dialect->kindOf(q.value(1).toString(), nullptr);
            // NULL, for a type without a length, becomes 0 here.
            c.length = q.value(2).toInt();
            c.nullable = q.value(3).toString() == QLatin1String("YES");
            cols << c;
        }
    }
    // An empty answer is not kept: a table asked for before it exists would otherwise seem to lack
    // columns after its creation.
    if (!cols.isEmpty())
        m_columnCache.insert(key, cols);
    return cols;
}

// A missing table and a missing column both give nullopt.
std::optional<ColumnInfo> Db::column(const QString& table, const QString& name)
{
    const QString want = catalogName(name);
    for (const ColumnInfo& c : columns(table))
        if (c.name.compare(want, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

}  // namespace vyra
