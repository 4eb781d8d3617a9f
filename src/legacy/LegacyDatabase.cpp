/*
 * Looks up fields and values in a legacy table, judges whether it was read whole, and keeps tables
 * in memory behind the same interface. Names are compared without regard to letter case. The
 * import puts a table through damage() before copying it, which tests the read error first and the
 * row count second.
 */
#include "legacy/LegacyDatabase.h"

namespace vyra {

int LegacyTable::fieldIndex(const QString& field) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant LegacyTable::value(int row, const QString& field) const
{
    const int i = fieldIndex(field);
    // A missing field, a row out of range and a row shorter than the field list give the same
    // invalid QVariant as a Null.
    if (i < 0 || row < 0 || row >= rows.size() || i >= rows[row].size())
        return {};
    return rows[row][i];
}

QString LegacyTable::damage() const
{
    if (!readError.isEmpty())
        return readError;
    // A declared count of -1 skips the test; 9 rows read of 10 declared counts as damage.
    if (declaredRows >= 0 && rows.size() != declaredRows)
        return QStringLiteral("Tabellen %1 er skadet: %2 av %3 rader kunne leses.")
            .arg(name)
            .arg(rows.size())
            .arg(declaredRows);
    return {};
}

QString DamagedTable(LegacyDatabase& db)
{
    for (const QString& name : db.tableNames()) {
        const auto t = db.readTable(name);
        if (!t)
            return QStringLiteral("Tabellen %1 kan ikke leses.").arg(name);
        if (const QString damage = t->damage(); !damage.isEmpty())
            return damage;
    }
    return {};
}

bool legacyIsNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

void MemoryLegacyDatabase::addTable(LegacyTable table)
{
    for (LegacyTable& t : m_tables)
        if (t.name.compare(table.name, Qt::CaseInsensitive) == 0) {
            t = std::move(table);
            return;
        }
    m_tables << std::move(table);
}

LegacyTable& MemoryLegacyDatabase::table(const QString& name)
{
    for (LegacyTable& t : m_tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    // The reference points into m_tables: adding another table may move the list's storage and
    // leave it dangling.
    m_tables << LegacyTable{name, {}, {}};
    return m_tables.last();
}

QStringList MemoryLegacyDatabase::tableNames() const
{
    QStringList names;
    for (const LegacyTable& t : m_tables)
        names << t.name;
    return names;
}

std::optional<LegacyTable> MemoryLegacyDatabase::readTable(const QString& name)
{
    for (const LegacyTable& t : m_tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

}  // namespace vyra
