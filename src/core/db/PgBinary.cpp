#include "core/db/PgBinary.h"

#include <QHash>
#include <QSqlDriver>
#include <QtEndian>

#include <libpq-fe.h>

#include <memory>
#include <poll.h>
#include <vector>

namespace vyra {

namespace {

// Type OIDs of the pg_type catalogue that a binary result may carry here.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kNameOid = 19;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kTextOid = 25;
constexpr Oid kBpcharOid = 1042;
constexpr Oid kVarcharOid = 1043;

constexpr int kTextFormat = 0;
constexpr int kBinaryFormat = 1;

// A copy's rows go to libpq in pieces of about this size. Each piece is a wait of its own, handed to
// the connection's thread: a piece per row added about a fifth to a large file's upload. A piece that
// a slow link takes more than the window's time to carry shows the wait window, so pieces stay small.
constexpr qsizetype kCopyPieceBytes = 64 * 1024;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

PGconn* connectionOf(Db& db)
{
    if (db.engine() != Engine::Postgres || !db.qdb().isOpen() || !db.qdb().driver())
        return nullptr;
    const QVariant h = db.qdb().driver()->handle();
    // Qt names the type by its struct (pg_conn*); older versions used the typedef (PGconn*).
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

// The driver's libpq connection, open or not; null when there is none.
PGconn* rawConnectionOf(Db& db)
{
    if (db.engine() != Engine::Postgres || !db.qdb().driver())
        return nullptr;
    const QVariant h = db.qdb().driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

DbError notOpen()
{
    return DbError{-1, QStringLiteral("Forbindelsen til databasen er ikke åpen.")};
}

// The failure as the Qt driver would report it: the server's message, numbered by its SQLSTATE.
DbError errorOf(PGconn* conn, const PGresult* r)
{
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    DbError e;
    // A link that went is said as the layer says it everywhere, not in libpq's words; what was
    // sent so is part of a transaction that went with it.
    if (!primary && conn && PQstatus(conn) != CONNECTION_OK)
        return lostConnectionError();
    e.text = QString::fromUtf8(primary ? primary : PQerrorMessage(conn)).trimmed();
    if (e.text.isEmpty())
        e.text = QStringLiteral("Databasen svarte ikke.");
    const QString code = QString::fromLatin1(state ? state : "");
    bool ok = false;
    int n = code.toInt(&ok);
    if (!ok && !code.isEmpty())
        n = code.toInt(&ok, 36);
    e.number = ok && n != 0 ? n : -1;
    return e;
}

// Parameters in libpq's form: byte arrays in binary, the rest as text; the bytes live as long as
// the object.
struct Params {
    std::vector<QByteArray> bytes;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    Params(const Db& db, const QVariantList& params)
    {
        bytes.reserve(params.size());
        for (const QVariant& p : params) {
            const QVariant v = db.toDbValue(p);
            const bool binary = v.typeId() == QMetaType::QByteArray;
            if (v.isNull()) {
                values.push_back(nullptr);
                lengths.push_back(0);
            } else {
                bytes.push_back(binary ? v.toByteArray() : v.toString().toUtf8());
                values.push_back(bytes.back().constData());
                lengths.push_back(int(bytes.back().size()));
            }
            formats.push_back(binary ? kBinaryFormat : kTextFormat);
        }
    }
    int count() const { return int(values.size()); }
};

Result run(PGconn* conn, const Db& db, const QString& sql, const QVariantList& params, int resultFormat)
{
    const Params p(db, params);
    const QByteArray statement = pgNativeStatement(db, sql).toUtf8();
    return Result(PQexecParams(conn, statement.constData(), p.count(), nullptr, p.values.data(), p.lengths.data(),
                               p.formats.data(), resultFormat));
}

// The driver's part of a read, on the connection's thread: its rows in r, in the result format given.
DbError readResult(Db& db, const QString& sql, const QVariantList& params, int resultFormat, Result* r)
{
    PGconn* const conn = connectionOf(db);
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return notOpen();
    *r = run(conn, db, sql, params, resultFormat);
    if (!*r || PQresultStatus(r->get()) != PGRES_TUPLES_OK)
        return errorOf(conn, r->get());
    return {};
}

template <typename T>
void appendBigEndian(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// How a binary result's column of the type is read; None for a type not read so here.
enum class BinaryKind { None, Bytes, Integer, Boolean, Text };

BinaryKind binaryKind(Oid type)
{
    switch (type) {
    case kByteaOid:
        return BinaryKind::Bytes;
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid:
        return BinaryKind::Integer;
    case kBoolOid:
        return BinaryKind::Boolean;
    case kTextOid:
    case kVarcharOid:
    case kBpcharOid:
    case kNameOid:
        return BinaryKind::Text;
    default:
        return BinaryKind::None;
    }
}

// One field of a binary result, by its column's type.
bool binaryValue(const PGresult* r, int row, int col, QVariant* out)
{
    if (PQgetisnull(r, row, col)) {
        *out = QVariant();
        return true;
    }
    const char* v = PQgetvalue(r, row, col);
    const int len = PQgetlength(r, row, col);
    switch (binaryKind(PQftype(r, col))) {
    case BinaryKind::Bytes:
        *out = QByteArray(v, len);
        return true;
    case BinaryKind::Integer:
        // An integer's bytes are as many as its type has.
        if (len == 2)
            *out = qint64(qFromBigEndian<qint16>(v));
        else if (len == 4)
            *out = qint64(qFromBigEndian<qint32>(v));
        else if (len == 8)
            *out = qint64(qFromBigEndian<qint64>(v));
        return len == 2 || len == 4 || len == 8;
    case BinaryKind::Boolean:
        *out = len == 1 && v[0] != 0;
        return len == 1;
    case BinaryKind::Text:
        *out = QString::fromUtf8(v, len);
        return true;
    case BinaryKind::None:
        break;
    }
    return false;
}

}  // namespace

PgLink pgLink(Db& db, bool probe)
{
    if (db.engine() != Engine::Postgres)
        return PgLink::None;
    PGconn* const conn = rawConnectionOf(db);
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return PgLink::Lost;
    if (probe && PQtransactionStatus(conn) == PQTRANS_IDLE) {
        // Nothing is due from the server on an idle connection but a notification or its farewell
        // message and the socket's end: read until the socket has nothing more to give.
        for (int i = 0; i < 4 && PQstatus(conn) == CONNECTION_OK; ++i) {
            pollfd p{PQsocket(conn), POLLIN, 0};
            if (p.fd < 0 || ::poll(&p, 1, 0) <= 0)
                break;
            if (!PQconsumeInput(conn))
                break;
            // Hands a farewell message to the notice processor, so a later statement does not
            // report it as its own.
            PQisBusy(conn);
        }
        if (PQstatus(conn) != CONNECTION_OK)
            return PgLink::Lost;
    }
    switch (PQtransactionStatus(conn)) {
    case PQTRANS_IDLE:
        return PgLink::Idle;
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR:
        return PgLink::InTransaction;
    case PQTRANS_ACTIVE:
        return PgLink::Busy;
    default:
        return PgLink::Lost;
    }
}

int pgSocket(Db& db)
{
    PGconn* const conn = connectionOf(db);
    return conn ? PQsocket(conn) : -1;
}

bool pgBinaryAvailable(Db& db)
{
    return connectionOf(db) != nullptr;
}

// Every call of these paths that waits for the server goes through the connection's one way of
// running a statement: bounded, with the wait window, and its lost link said as any statement's.
struct PgDriverCalls {
    static DbError statement(Db& db, const QString& sql, const std::function<DbError()>& call)
    {
        return db.statementCall(sql, call);
    }
    static void startAhead(Db& db, const QString& sql, const QVariantList& params, std::function<DbError()> call,
                           std::shared_ptr<void> payload)
    {
        db.startAhead(sql, params, std::move(call), std::move(payload));
    }
    static std::optional<Db::Taken> takeAhead(Db& db, const QString& sql, const QVariantList& params)
    {
        return db.takeAhead(sql, params);
    }
};

struct PgBinaryCopy::Impl {
    Db* db = nullptr;
    PGconn* conn = nullptr;
    QList<Oid> types;
    QByteArray pending;  // rows not yet handed to libpq
    bool copying = false;
    DbError error;

    // A call of the copy that may wait for the server; a statement starts with its sql, the rest
    // carry on the copy on its way. A link lost meanwhile took the copy with it: the connection is
    // then no longer the copy's to touch.
    DbError step(const QString& sql, const std::function<DbError()>& call)
    {
        const DbError e = PgDriverCalls::statement(*db, sql, [&]() -> DbError {
            if (sql.isEmpty() && (!conn || connectionOf(*db) != conn))
                return lostConnectionError();
            return call();
        });
        if (e.connectionLost) {
            conn = nullptr;
            copying = false;
        }
        return e;
    }
    // The server's answer to the end of the copy, the failure it reports first; the connection is
    // then free for other statements.
    DbError collect()
    {
        DbError e;
        bool ended = false;
        while (PGresult* r = PQgetResult(conn)) {
            const ExecStatusType status = PQresultStatus(r);
            if (!e && status != PGRES_COMMAND_OK && status != PGRES_COPY_IN)
                e = errorOf(conn, r);
            PQclear(r);
            if (status == PGRES_COPY_IN) {
                // The end of the copy has not gone out yet (a send that failed): send it once.
                if (ended || PQputCopyEnd(conn, "avbrutt") != 1) {
                    if (!e)
                        e = errorOf(conn, nullptr);
                    break;
                }
                ended = true;
            }
        }
        copying = false;
        return e;
    }
    DbError fail(const DbError& e)
    {
        if (!error)
            error = e;
        if (copying)
            step({}, [&] {
                PQputCopyEnd(conn, "avbrutt");
                return collect();
            });
        return error;
    }
    // Sends the pending bytes of the copy stream; a refusal means the server has already failed
    // the copy.
    bool put()
    {
        error = step({}, [&]() -> DbError {
            if (PQputCopyData(conn, pending.constData(), int(pending.size())) == 1)
                return {};
            const DbError e = collect();
            return e ? e : errorOf(conn, nullptr);
        });
        pending.truncate(0);
        return !error;
    }
};

PgBinaryCopy::PgBinaryCopy(Db& db, const QString& table, const QStringList& columns)
    : d(std::make_unique<Impl>())
{
    d->db = &db;
    // Binary fields must have exactly their column's type: an integer column may be 2, 4 or 8 bytes.
    const QString catalogue = QStringLiteral("SELECT attname, atttypid FROM pg_attribute "
                                             "WHERE attrelid = CAST(? AS regclass) AND attnum > 0 AND NOT attisdropped");
    Result r;
    d->error = d->step(catalogue, [&] { return readResult(db, catalogue, {db.catalogName(table)}, kTextFormat, &r); });
    if (d->error)
        return;
    QHash<QString, Oid> typeOf;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        typeOf.insert(QString::fromUtf8(PQgetvalue(r.get(), i, 0)), Oid(QByteArray(PQgetvalue(r.get(), i, 1)).toUInt()));
    for (const QString& c : columns) {
        const Oid type = typeOf.value(db.catalogName(c), 0);
        if (type == 0) {
            d->error = DbError{-1, QStringLiteral("Kolonnen %1 finnes ikke i %2.").arg(c, table)};
            return;
        }
        d->types << type;
    }
    const QString sql = QStringLiteral("COPY %1 (%2) FROM STDIN WITH (FORMAT binary)").arg(table, columns.join(QStringLiteral(", ")));
    const QByteArray statement = db.translate(sql).toUtf8();
    d->error = d->step(sql, [&]() -> DbError {
        PGconn* const conn = connectionOf(db);
        if (!conn || PQstatus(conn) != CONNECTION_OK)
            return notOpen();
        const Result started(PQexec(conn, statement.constData()));
        if (!started || PQresultStatus(started.get()) != PGRES_COPY_IN)
            return errorOf(conn, started.get());
        d->conn = conn;
        d->copying = true;
        return {};
    });
    if (d->error)
        return;
    // The signature, no flags, no header extension.
    static const char header[] = "PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0";
    d->pending.reserve(2 * kCopyPieceBytes);
    d->pending.append(header, sizeof(header) - 1);
}

PgBinaryCopy::~PgBinaryCopy()
{
    if (d->copying)
        d->fail(DbError{-1, QString()});
}

DbError PgBinaryCopy::addRow(const QVariantList& values)
{
    if (d->error)
        return d->error;
    if (values.size() != d->types.size())
        return d->fail(DbError{-1, QStringLiteral("Feil antall verdier i raden.")});
    QByteArray& row = d->pending;
    const qsizetype start = row.size();
    appendBigEndian<qint16>(row, qint16(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        if (v.isNull()) {
            appendBigEndian<qint32>(row, -1);
            continue;
        }
        bool ok = true;
        switch (d->types.at(i)) {
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid: {
            const qint64 n = v.toLongLong(&ok);
            if (d->types.at(i) == kInt2Oid && ok && n == qint16(n)) {
                appendBigEndian<qint32>(row, 2);
                appendBigEndian<qint16>(row, qint16(n));
            } else if (d->types.at(i) == kInt4Oid && ok && n == qint32(n)) {
                appendBigEndian<qint32>(row, 4);
                appendBigEndian<qint32>(row, qint32(n));
            } else if (d->types.at(i) == kInt8Oid && ok) {
                appendBigEndian<qint32>(row, 8);
                appendBigEndian<qint64>(row, n);
            } else {
                ok = false;
            }
            break;
        }
        case kByteaOid:
        case kTextOid:
        case kVarcharOid:
        case kBpcharOid: {
            const QByteArray bytes = d->types.at(i) == kByteaOid ? v.toByteArray() : v.toString().toUtf8();
            appendBigEndian<qint32>(row, qint32(bytes.size()));
            row.append(bytes);
            break;
        }
        default:
            ok = false;
        }
        if (!ok) {
            row.truncate(start);
            return d->fail(DbError{-1, QStringLiteral("Verdien %1 passer ikke i binær form.").arg(v.toString().left(40))});
        }
    }
    if (row.size() >= kCopyPieceBytes)
        d->put();
    return d->error;
}

DbError PgBinaryCopy::finish()
{
    if (d->error)
        return d->error;
    appendBigEndian<qint16>(d->pending, -1);
    if (!d->put())
        return d->error;
    d->error = d->step({}, [&] {
        if (PQputCopyEnd(d->conn, nullptr) != 1) {
            const DbError e = errorOf(d->conn, nullptr);
            PQputCopyEnd(d->conn, "avbrutt");
            d->collect();
            return e;
        }
        return d->collect();
    });
    return d->error;
}

void pgReadAhead(Db& db, const QString& sql, const QVariantList& params)
{
    auto r = std::make_shared<Result>();
    PgDriverCalls::startAhead(
        db, sql, params, [&db, sql, params, r] { return readResult(db, sql, params, kBinaryFormat, r.get()); }, r);
}

DbError pgQueryBinary(Db& db, const QString& sql, const QVariantList& params,
                      const std::function<bool(const QVariantList&)>& onRow, QStringList* columns)
{
    Result r;
    if (auto ahead = PgDriverCalls::takeAhead(db, sql, params)) {
        if (ahead->error)
            return ahead->error;
        r = std::move(*std::static_pointer_cast<Result>(ahead->payload));
    } else if (const DbError e = PgDriverCalls::statement(db, sql, [&] { return readResult(db, sql, params, kBinaryFormat, &r); })) {
        return e;
    }
    const int rows = PQntuples(r.get());
    const int cols = PQnfields(r.get());
    // Every column's type before any row, so that a caller that falls back on another way has
    // been handed nothing.
    for (int col = 0; col < cols; ++col)
        if (binaryKind(PQftype(r.get(), col)) == BinaryKind::None)
            return DbError{kNotBinary, QStringLiteral("Kolonnen %1 har en type som ikke kan leses binært (%2).")
                                   .arg(QString::fromUtf8(PQfname(r.get(), col)))
                                   .arg(PQftype(r.get(), col))};
    if (columns) {
        columns->clear();
        for (int col = 0; col < cols; ++col)
            columns->append(QString::fromUtf8(PQfname(r.get(), col)));
    }
    QVariantList values(cols);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col)
            if (!binaryValue(r.get(), row, col, &values[col]))
                return DbError{-1, QStringLiteral("Kolonnen %1 har en verdi som ikke kan leses binært.")
                                       .arg(QString::fromUtf8(PQfname(r.get(), col)))};
        if (!onRow(values))
            break;
    }
    return {};
}

}  // namespace vyra
