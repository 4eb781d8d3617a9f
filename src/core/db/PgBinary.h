#pragma once
// Byte columns in binary on PostgreSQL. The Qt driver sends a bound byte array as an escaped literal
// and reads bytea back as hex text: twice the bytes or more on the wire, escaped and parsed at both
// ends. These routines run on the driver's own libpq connection, so they share its session and its
// transaction, and each of their waits for the server is bounded and shows the wait window as any
// statement's does. No Qt query may be left unread on the connection when they run (it would be cut
// off, as by any other statement).

#include "core/db/Db.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace vyra {

// Whether db is a PostgreSQL connection whose driver hands out its libpq connection.
bool pgBinaryAvailable(Db& db);

// Rows added to a table with COPY in binary form: they stream to the server without a round trip
// each, and byte arrays travel as they are. The server's verdict on the rows comes at finish() at
// the latest; until then no other statement may run on the connection. A copy that is not finished
// is called off, which fails the transaction it ran in.
class PgBinaryCopy {
public:
    PgBinaryCopy(Db& db, const QString& table, const QStringList& columns);
    ~PgBinaryCopy();
    PgBinaryCopy(const PgBinaryCopy&) = delete;
    PgBinaryCopy& operator=(const PgBinaryCopy&) = delete;

    // Integers, byte arrays, texts or NULLs, one for each column.
    DbError addRow(const QVariantList& values);
    DbError finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Runs a query whose rows come back in binary and calls onRow with each row's values: integers as
// qint64, bytea as QByteArray, text as QString, NULL as a null QVariant. Every row is in memory
// before the first call, so onRow may run statements of its own; returning false stops the calls.
// A column of any other type fails the query before any row, with kNotBinary as the failure's
// number. columns, when given, gets the columns' names.
inline constexpr int kNotBinary = -2;
DbError pgQueryBinary(Db& db, const QString& sql, const QVariantList& params,
                      const std::function<bool(const QVariantList&)>& onRow, QStringList* columns = nullptr);

// Sends the binary read of pgQueryBinary now and returns at once: the next pgQueryBinary of the same
// statement and values takes its answer. Any other statement first waits for it, and it is dropped.
void pgReadAhead(Db& db, const QString& sql, const QVariantList& params);

// What a PostgreSQL connection's libpq state says before or after a statement.
enum class PgLink {
    None,           // not a PostgreSQL connection of libpq
    Idle,           // open, no transaction
    InTransaction,  // open, inside a transaction (a failed one included)
    Busy,           // open, the rows of a statement still coming: whether a transaction is open is not known
    Lost,           // the server closed it or can no longer be reached
};
// The link as it stands. With probe, an idle connection first reads what the server sent since
// the last statement: a server that ended the session (a restart, a terminated backend) has sent
// its farewell and closed the socket, and that is seen here before any statement is sent.
PgLink pgLink(Db& db, bool probe);

// The socket of an open PostgreSQL connection; -1 when there is none.
int pgSocket(Db& db);

// The statement as libpq takes it: translated, and its '?' placeholders numbered $1, $2, ...
// outside literals, quoted names and comments.
QString pgNativeStatement(const Db& db, const QString& sql);

}  // namespace vyra
