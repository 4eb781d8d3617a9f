/*
 * Reads a Jet file through libmdb and hands its tables on as Qt values. open() refuses a file that
 * is missing, cut short or whose catalog does not add up, then makes the date, boolean and
 * bind-size settings that readTable() and convert() depend on. readTable() binds one text buffer
 * to each column, fetches row by row and lets convert() turn each text into a value by its Jet
 * type. The object owns the libmdb handle until its destructor closes it.
 */
#include "legacy/MdbLegacyDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <vector>

#include <mdbtools.h>

namespace vyra {

namespace {

MdbHandle* handle(void* h)
{
    return static_cast<MdbHandle*>(h);
}

// Replication fields carry the system-field attribute in Jet; libmdb does not report attributes,
// but these fields have fixed names.
bool isReplicationField(const QString& name)
{
    static const QStringList names{QStringLiteral("s_GUID"), QStringLiteral("s_Lineage"),
                                   QStringLiteral("s_Generation"), QStringLiteral("s_ColLineage")};
    for (const QString& n : names)
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// libmdb formats numbers with the C library, which follows the process locale.
double toDouble(const QByteArray& text)
{
    QByteArray t = text.trimmed();
    if (!t.contains('.'))
        t.replace(',', '.');
    return t.toDouble();
}

// Null stands for a length of zero or a date that does not parse. A type without a case here is
// passed on as raw bytes.
QVariant convert(int type, const QByteArray& text, int length)
{
    // Tested before the length, so a boolean is never null: "1" gives -1, Jet's own True, and
    // anything else gives 0.
    if (type == JetType::Boolean)
        return text.trimmed() == "1" ? -1 : 0;
    if (length == 0)
        return {};
    switch (type) {
    case JetType::Byte:
    case JetType::Integer:
    case JetType::Long:
        return text.trimmed().toLongLong();
    case JetType::Currency:
    case JetType::Single:
    case JetType::Double:
    case JetType::Numeric:
        return toDouble(text);
    case JetType::DateTime: {
        const QDateTime d = QDateTime::fromString(QString::fromLatin1(text.trimmed()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case JetType::Text:
    case JetType::Memo:
        return QString::fromUtf8(text);
    default:
        return text;
    }
}

}  // namespace

std::unique_ptr<MdbLegacyDatabase> MdbLegacyDatabase::open(const QString& path, int* errorNumber, QString* errorText)
{
    auto fail = [&](int number, const QString& text) {
        if (errorNumber)
            *errorNumber = number;
        if (errorText)
            *errorText = text;
        return nullptr;
    };
    if (!QFileInfo(path).isFile())
        return fail(ENOENT, QStringLiteral("Filen finnes ikke."));
    // Cleared first so that a leftover errno is not reported as this call's; when none is set the
    // number is -1.
    errno = 0;
    MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        return fail(errno ? errno : -1, QStringLiteral("Filen er ikke en JOX Database."));
    // A file cut short ends inside a page; a page missing whole is found by the row counts below.
    const qint64 size = QFileInfo(path).size();
    // With pages of 4096 bytes a size of 8192 passes, while 10000 leaves 1808 over and is refused.
    const qint64 page = mdb->fmt->pg_size;
    if (page > 0 && size % page != 0) {
        mdb_close(mdb);
        return fail(-1, QStringLiteral("Filen er avkortet: %1 byte er ikke et helt antall sider på %2 byte.").arg(size).arg(page));
    }
    if (!mdb_read_catalog(mdb, MDB_ANY)) {
        mdb_close(mdb);
        return fail(-1, QStringLiteral("Tabellene i filen kan ikke leses."));
    }
    // The catalog is a table too: a damaged page of it hides tables without a word.
    {
        // A hand-made entry for the catalog's own table, whose definition stands on page 2, gives
        // the row count the file declares. It compares with num_catalog because MDB_ANY above
        // counted objects of every type.
        MdbCatalogEntry objects{};
        objects.mdb = mdb;
        objects.object_type = MDB_TABLE;
        objects.table_pg = 2;
        qstrncpy(objects.object_name, "MSysObjects", sizeof objects.object_name);
        MdbTableDef* t = mdb_read_table(&objects);
        const qint64 declared = t ? qint64(t->num_rows) : -1;
        if (t)
            mdb_free_tabledef(t);
        const qint64 read = qint64(mdb->num_catalog);
        if (declared != read) {
            mdb_close(mdb);
            return fail(-1, QStringLiteral("Filen er skadet: katalogen over tabellene har %1 av %2 rader.")
                                .arg(read)
                                .arg(declared));
        }
    }
    // convert() parses exactly this date form and compares booleans with "1", so a change here
    // must be made there as well.
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb);
    mdb_set_bind_size(mdb, 1 << 20);  // memo texts come whole
    // From here the object's destructor closes the handle; the failures above had to close it
    // themselves.
    std::unique_ptr<MdbLegacyDatabase> db(new MdbLegacyDatabase);
    db->m_handle = mdb;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
            db->m_tables << QString::fromUtf8(entry->object_name);
    }
    return db;
}

MdbLegacyDatabase::~MdbLegacyDatabase()
{
    if (m_handle)
        mdb_close(handle(m_handle));
}

QStringList MdbLegacyDatabase::tableNames() const
{
    return m_tables;
}

std::optional<LegacyTable> MdbLegacyDatabase::readTable(const QString& name)
{
    QString stored;
    for (const QString& t : m_tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            stored = t;
    if (stored.isEmpty())
        return std::nullopt;
    MdbHandle* mdb = handle(m_handle);
    QByteArray tableName = stored.toUtf8();
    LegacyTable result;
    result.name = stored;
    MdbTableDef* table = mdb_read_table_by_name(mdb, tableName.data(), MDB_TABLE);
    if (!table || !mdb_read_columns(table)) {
        if (table)
            mdb_free_tabledef(table);
        // A table that is listed but unreadable comes back with readError set and no rows, which
        // keeps it apart from an unknown name's nullopt.
        result.readError = QStringLiteral("Tabellen %1 kan ikke leses: beskrivelsen av den er skadet.").arg(stored);
        return result;
    }
    mdb_rewind_table(table);
    result.declaredRows = table->num_rows;
    const unsigned count = table->num_cols;
    // libmdb keeps the addresses bound below and writes to them at each fetch, so neither vector
    // may be resized before the loop ends.
    std::vector<QByteArray> buffers(count);
    std::vector<int> lengths(count, 0);
    for (unsigned c = 0; c < count; ++c) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
        LegacyField f;
        f.name = QString::fromUtf8(col->name);
        f.type = col->col_type;
        f.attributes = isReplicationField(f.name) ? kJetSystemField : 0;
        result.fields << f;
        buffers[c] = QByteArray(static_cast<int>(mdb->bind_size) + 1, '\0');
        mdb_bind_column(table, static_cast<int>(c) + 1, buffers[c].data(), &lengths[c]);
    }
    while (mdb_fetch_row(table)) {
        QVariantList row;
        row.reserve(static_cast<int>(count));
        for (unsigned c = 0; c < count; ++c) {
            const QByteArray text(buffers[c].constData(), qstrnlen(buffers[c].constData(), buffers[c].size()));
            row << convert(result.fields[static_cast<int>(c)].type, text, lengths[c]);
        }
        result.rows << row;
    }
    mdb_free_tabledef(table);
    return result;
}

}  // namespace vyra
