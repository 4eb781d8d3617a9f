#pragma once
// The legacy desktop database as the import reads it: its tables with their fields (name, Jet type
// number, attribute bits) and rows. One reader reads the Jet file itself through libmdb; another
// holds the tables in memory, so the import runs without a file.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace vyra {

// The Jet engine's field type numbers.
namespace JetType {
inline constexpr int Boolean = 1;
inline constexpr int Byte = 2;
inline constexpr int Integer = 3;
inline constexpr int Long = 4;
inline constexpr int Currency = 5;
inline constexpr int Single = 6;
inline constexpr int Double = 7;
inline constexpr int DateTime = 8;
inline constexpr int Binary = 9;
inline constexpr int Text = 10;
inline constexpr int LongBinary = 11;
inline constexpr int Memo = 12;
inline constexpr int Guid = 15;
inline constexpr int Numeric = 16;
}  // namespace JetType

// The attribute bit of a replication system field.
inline constexpr int kJetSystemField = 0x2000;

struct LegacyField {
    QString name;
    int type = JetType::Text;
    int attributes = 0;
    bool isSystem() const { return (attributes & kJetSystemField) != 0; }
};

// A whole table. Values per row in field order; a Null value is an invalid or null QVariant.
// Yes/No as a number (Jet's Yes is -1), Date/Time as QDateTime, numbers as numbers, texts as QString.
struct LegacyTable {
    QString name;
    QList<LegacyField> fields;
    QList<QVariantList> rows;
    // The number of rows the file states for the table; -1 when it states none.
    qint64 declaredRows = -1;
    // Why the table could not be read at all; empty when it could.
    QString readError;

    // Why the table cannot be trusted, as the user reads it: it could not be read, or fewer rows
    // were read than the file states (a damaged page); empty when it was read whole. A table read
    // short is never copied in part.
    QString damage() const;

    // The field's index by name, compared as Jet does (without regard to case); -1 when missing.
    int fieldIndex(const QString& field) const;
    QVariant value(int row, const QString& field) const;
};

class LegacyDatabase {
public:
    virtual ~LegacyDatabase() = default;
    // The user tables, without the engine's own (MSys...).
    virtual QStringList tableNames() const = 0;
    // The table named so (without regard to case), or nothing when the file has no such table.
    virtual std::optional<LegacyTable> readTable(const QString& name) = 0;
};

// The tables held in memory.
class MemoryLegacyDatabase : public LegacyDatabase {
public:
    void addTable(LegacyTable table);
    // The table to fill, made when missing.
    LegacyTable& table(const QString& name);
    QStringList tableNames() const override;
    std::optional<LegacyTable> readTable(const QString& name) override;

private:
    QList<LegacyTable> m_tables;
};

// The first damaged table of the file (LegacyTable::damage), read in full; empty when every table
// reads whole.
QString DamagedTable(LegacyDatabase& db);

// Whether a legacy value is Null.
bool legacyIsNull(const QVariant& v);

}  // namespace vyra
