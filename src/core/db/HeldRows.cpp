#include "core/db/HeldRows.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringView>

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace vyra::detail {

namespace {

// A value object per cell took four to five times the bytes of the text it held: a list of a
// hundred thousand customers held some 250 MB that way. Texts are kept as their bytes (one a
// character where they fit in Latin-1), numbers as their bytes, other types as they came.
enum class Cell : char { Null, Latin1, Utf16, Int, LongLong, Double, Other, NullString };

// Rows packed and given up together.
constexpr int kChunkRows = 512;

// From this size on, bytes are mapped from the system on their own: a PostgreSQL read packs its
// rows on the connection's thread, and memory that thread frees stays with it, where what the
// screen's thread builds from the rows never reuses it. Mapped bytes go back as they are freed.
constexpr qsizetype kMapped = 16 * 1024;

class Bytes {
public:
    Bytes() = default;
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    Bytes(Bytes&& o) noexcept { swap(o); }
    Bytes& operator=(Bytes&& o) noexcept
    {
        Bytes gone;
        gone.swap(o);
        swap(gone);
        return *this;
    }
    ~Bytes() { release(); }

    qsizetype size() const { return m_size; }
    const char* constData() const { return m_data; }
    // Room for n more bytes at the end.
    char* extend(qsizetype n)
    {
        if (m_size + n > m_capacity)
            grow(m_size + n);
        char* p = m_data + m_size;
        m_size += n;
        return p;
    }
    void append(const char* p, qsizetype n) { std::memcpy(extend(n), p, size_t(n)); }
    void append(char c) { *extend(1) = c; }

private:
    void swap(Bytes& o) noexcept
    {
        std::swap(m_data, o.m_data);
        std::swap(m_size, o.m_size);
        std::swap(m_capacity, o.m_capacity);
        std::swap(m_mapped, o.m_mapped);
    }
    void grow(qsizetype need)
    {
        qsizetype capacity = std::max({need, m_capacity * 2, qsizetype(256)});
        if (capacity < kMapped) {
            void* p = std::realloc(m_data, size_t(capacity));
            if (!p)
                throw std::bad_alloc();
            m_data = static_cast<char*>(p);
            m_capacity = capacity;
            return;
        }
        capacity = (capacity + 4095) & ~qsizetype(4095);
        void* p = m_mapped ? mremap(m_data, size_t(m_capacity), size_t(capacity), MREMAP_MAYMOVE)
                           : mmap(nullptr, size_t(capacity), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        if (!m_mapped) {
            if (m_size > 0)
                std::memcpy(p, m_data, size_t(m_size));
            std::free(m_data);
        }
        m_data = static_cast<char*>(p);
        m_capacity = capacity;
        m_mapped = true;
    }
    void release()
    {
        if (m_mapped)
            munmap(m_data, size_t(m_capacity));
        else
            std::free(m_data);
        m_data = nullptr;
        m_size = m_capacity = 0;
        m_mapped = false;
    }

    char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    bool m_mapped = false;
};

struct Chunk {
    Bytes bytes;             // the cells, one after another
    Bytes start;             // where each cell starts in bytes, as quint32
    QList<QVariant> others;  // the values kept as they came
};

template <typename T>
void put(Bytes& b, const T& v)
{
    b.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <typename T>
T get(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

class HeldResult final : public QSqlResult {
public:
    explicit HeldResult(const QSqlDriver* driver)
        : QSqlResult(driver)
    {
    }

    // Takes every row of q; false when they could not all be read.
    bool take(QSqlQuery& q, bool rowsAreAffected)
    {
        m_record = q.record();
        m_columns = m_record.count();
        setQuery(q.lastQuery());
        while (q.next()) {
            if (m_rows % kChunkRows == 0)
                m_chunks.emplace_back();
            Chunk& c = m_chunks.back();
            for (int i = 0; i < m_columns; ++i)
                append(c, q.value(i));
            ++m_rows;
        }
        if (q.lastError().isValid())
            return false;
        m_affected = rowsAreAffected ? m_rows : q.numRowsAffected();
        setSelect(true);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
        return true;
    }

protected:
    QVariant data(int i) override
    {
        const char* p = cell(i);
        if (!p)
            return {};
        const auto length = [&] { return qsizetype(get<quint32>(p + 1)); };
        switch (Cell(*p)) {
        case Cell::Null:
            return QVariant(QMetaType(get<int>(p + 1)));
        case Cell::NullString:
            return QVariant(QString());
        case Cell::Latin1:
            return QString::fromLatin1(p + 5, length());
        case Cell::Utf16: {
            QString s(length(), Qt::Uninitialized);
            std::memcpy(s.data(), p + 5, size_t(s.size()) * sizeof(QChar));
            return s;
        }
        case Cell::Int:
            return get<int>(p + 1);
        case Cell::LongLong:
            return get<qlonglong>(p + 1);
        case Cell::Double:
            return get<double>(p + 1);
        case Cell::Other:
            return chunkOf(at())->others.at(get<quint32>(p + 1));
        }
        return {};
    }

    bool isNull(int i) override
    {
        const char* p = cell(i);
        return !p || Cell(*p) == Cell::Null || (Cell(*p) == Cell::Other && data(i).isNull());
    }

    bool reset(const QString&) override { return false; }

    bool fetch(int i) override
    {
        if (i < 0 || i >= m_rows)
            return false;
        const qsizetype chunk = i / kChunkRows;
        if (chunk < m_firstKept) {
            setLastError(QSqlError(QString(), QStringLiteral("Radene før denne er gitt fra seg."),
                                   QSqlError::StatementError));
            return false;
        }
        // Walked past: the rows behind go.
        for (; m_firstKept < chunk; ++m_firstKept)
            m_chunks[size_t(m_firstKept)] = Chunk();
        setAt(i);
        return true;
    }

    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(m_rows - 1); }
    int size() override { return m_rows; }
    int numRowsAffected() override { return m_affected; }
    QSqlRecord record() const override { return m_record; }

    // A finished query holds nothing more.
    void detachFromResultSet() override
    {
        m_chunks.clear();
        m_chunks.shrink_to_fit();
        m_firstKept = 0;
        m_rows = 0;
    }

private:
    static void append(Chunk& c, const QVariant& v)
    {
        Bytes& b = c.bytes;
        put(c.start, quint32(b.size()));
        if (v.isNull()) {
            b.append(char(Cell::Null));
            put(b, v.typeId());
            return;
        }
        switch (v.typeId()) {
        case QMetaType::QString: {
            const QString& s = *static_cast<const QString*>(v.constData());
            if (s.isNull()) {
                b.append(char(Cell::NullString));
                return;
            }
            const qsizetype n = s.size();
            const bool latin1 = QtPrivate::isLatin1(QStringView(s));
            b.append(char(latin1 ? Cell::Latin1 : Cell::Utf16));
            put(b, quint32(n));
            if (latin1) {
                char* out = b.extend(n);
                const QChar* in = s.constData();
                for (qsizetype k = 0; k < n; ++k)
                    out[k] = char(in[k].unicode());
            } else {
                b.append(reinterpret_cast<const char*>(s.utf16()), n * qsizetype(sizeof(QChar)));
            }
            return;
        }
        case QMetaType::Int:
            b.append(char(Cell::Int));
            put(b, v.toInt());
            return;
        case QMetaType::LongLong:
            b.append(char(Cell::LongLong));
            put(b, v.toLongLong());
            return;
        case QMetaType::Double:
            b.append(char(Cell::Double));
            put(b, v.toDouble());
            return;
        default:
            b.append(char(Cell::Other));
            put(b, quint32(c.others.size()));
            c.others.append(v);
            return;
        }
    }

    Chunk* chunkOf(int row)
    {
        const qsizetype chunk = row / kChunkRows;
        return chunk >= m_firstKept && chunk < qsizetype(m_chunks.size()) ? &m_chunks[size_t(chunk)] : nullptr;
    }

    // The cell of column i in the current row; null where there is none.
    const char* cell(int i)
    {
        const int row = at();
        if (row < 0 || row >= m_rows || i < 0 || i >= m_columns)
            return nullptr;
        const Chunk* c = chunkOf(row);
        if (!c)
            return nullptr;
        const size_t k = size_t(row % kChunkRows) * size_t(m_columns) + size_t(i);
        return c->bytes.constData() + get<quint32>(c->start.constData() + k * sizeof(quint32));
    }

    QSqlRecord m_record;
    int m_columns = 0;
    int m_rows = 0;
    int m_affected = 0;
    std::vector<Chunk> m_chunks;
    qsizetype m_firstKept = 0;  // chunks before it were walked past and given up
};

}  // namespace

std::optional<QSqlQuery> holdRows(QSqlQuery& q, bool rowsAreAffected)
{
    auto* result = new HeldResult(q.driver());
    QSqlQuery held(result);
    if (!result->take(q, rowsAreAffected))
        return std::nullopt;
    q.finish();
    return held;
}

}  // namespace vyra::detail
