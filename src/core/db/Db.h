#pragma once
// One connection to a database (the program database or the ERP database). Every statement is
// written once in the portable dialect; the connection translates the few things that differ.

#include "core/db/Dialect.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

namespace vyra {

class AnswerWait;
class LostSessionWatch;
class SqliteCheckpointer;

// The page size of a new SQLite database file.
inline constexpr int kSqlitePageSize = 16384;

// How long a connect to a server waits for its answer, in seconds: a server that takes the
// connection and never answers must not hold the program for good.
inline constexpr int kConnectTimeoutSeconds = 10;
// The driver's connect options that bound the wait for a server (PostgreSQL, ODBC); empty for SQLite.
// On PostgreSQL they also have the link checked while it is quiet, so that a workstation or a
// network gone away is noticed in a minute rather than in the quarter of an hour of TCP's retries.
QString connectTimeoutOptions(Engine engine);

// How long a statement on a connection may keep the user waiting, in milliseconds.
struct DbBounds {
    // For a row or table that another workstation holds (a save's lock), in rounds of at most a
    // half second; the wait window shows once waitWindowAfterMs have gone.
    int lockWaitMs = 5000;
    int waitWindowAfterMs = 2000;
    // For the answer of a PostgreSQL server that has gone silent: past it the connection is given
    // up, as when the link is lost, and the next statement outside a transaction opens a new one.
    int silenceMs = 30000;
    // For any statement's answer: the wait window with "Avbryt" shows once it has taken this long
    // (longer than a lock wait's round, which has a window of its own).
    int answerWindowAfterMs = 2000;
};

// The silence bound of work whose statements may rightly take minutes (a schema upgrade, the
// invoicing run): the wait window shows meanwhile, and the user can stop the wait there.
inline constexpr int kLongWorkSilenceMs = 10 * 60 * 1000;

// A failure as the user is shown it: a signed number (0 = none) and the driver's description.
struct DbError {
    int number = 0;
    QString text;
    // The link went while the server may have run the statement or the commit: whether it was
    // kept is not known.
    bool outcomeUnknown = false;
    // The link to the server went: the user must hear to check it, not what the statement did.
    bool connectionLost = false;
    // It went because the server stopped answering and the program gave it up.
    bool serverSilent = false;
    // It went because the user pressed "Avbryt" in the wait for the answer.
    bool stoppedByUser = false;
    bool failed() const { return number != 0; }
    explicit operator bool() const { return failed(); }
};

// Where a connection goes. Engine Sqlite uses only `file`; PostgreSQL and ODBC the rest.
struct DbParams {
    Engine engine = Engine::Sqlite;
    QString file;          // SQLite database file
    QString host;          // PostgreSQL server, or ODBC data source text
    int port = 0;          // 0: the driver's default
    QString database;
    QString user;          // empty with PostgreSQL: the operating system's own login
    QString password;
    bool createIfMissing = false;  // SQLite only: otherwise a missing file is an error
    // Parses "host=...;port=...;user=...;password=...;database=..." (the test server's form).
    static DbParams postgresFromText(const QString& text);
};

// The rows of a read together with its failure: a failed read is no empty answer, and the caller
// asks error() before taking the absence of rows for "none".
class [[nodiscard]] DbRows : public QSqlQuery {
public:
    DbRows(QSqlQuery&& q, DbError e) : QSqlQuery(std::move(q)), m_error(std::move(e)) {}
    const DbError& error() const { return m_error; }
    bool failed() const { return m_error.failed(); }

private:
    DbError m_error;
};

// The first column of the first row (invalid when there is none) together with the read's failure.
class [[nodiscard]] DbValue : public QVariant {
public:
    DbValue(QVariant v, DbError e) : QVariant(std::move(v)), m_error(std::move(e)) {}
    const DbError& error() const { return m_error; }
    bool failed() const { return m_error.failed(); }

private:
    DbError m_error;
};

// A PostgreSQL server that would not let a connection in: what that means, in Norwegian, followed
// by the server's own words.
QString serverRefusalText(const QSqlError& error);

struct ColumnInfo {
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int length = 0;        // declared length of a varchar column, 0 otherwise
    bool nullable = true;
};

class Db {
public:
    // Opens a connection; on failure returns null and writes a readable reason into *error.
    static std::unique_ptr<Db> open(const DbParams& params, QString* error = nullptr);
    // The same, with the failure's number: the driver's own where it gave one (SQLite's 14 for a
    // file that is not there), -1 where there is none.
    static std::unique_ptr<Db> open(const DbParams& params, DbError& error);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    Engine engine() const { return m_params.engine; }
    const Dialect& dialect() const { return *m_dialect; }
    const DbParams& params() const { return m_params; }
    // Waits first for a statement on its way, which an event under the wait window may find.
    QSqlDatabase& qdb();
    // Also true for a PostgreSQL connection the server has closed: the next statement outside a
    // transaction opens it again.
    bool isOpen() const { return m_db.isOpen() || m_reopenable; }
    // While set, a lost PostgreSQL connection is not opened again behind the caller's back: what
    // the session holds (a lock of the server's) went with it, and the caller must hear so.
    void setSessionBound(bool bound) { m_sessionBound = bound; }
    const DbBounds& bounds() const { return m_bounds; }
    // On SQLite the lock bound is the busy time-out, with which every statement waits for another
    // workstation's write (ten seconds until bounds are set).
    void setBounds(const DbBounds& bounds);

    // Runs one statement with positional '?' values and returns the query, positioned before the
    // first row, carrying the failure (also written into *err when given).
    [[nodiscard]] DbRows query(const QString& sql, const QVariantList& params = {}, DbError* err = nullptr);
    // The first column of every row as integers, in the rows' order; empty with *err set on failure.
    // For a list of a whole table's keys: read without a value object per row.
    QVector<int> intColumn(const QString& sql, DbError* err = nullptr);
    // Runs one statement; *rowsAffected gets the number of rows changed where the engine counts.
    DbError exec(const QString& sql, const QVariantList& params = {}, int* rowsAffected = nullptr);
    // Runs a batch of ';'-separated statements in order, stopping at the first failure (the
    // statements before it stay done, as in a batch on the original server).
    DbError execBatch(const QString& batch);
    // First column of the first row, or an invalid value when there is no row; carries the failure
    // (also written into *err when given).
    [[nodiscard]] DbValue scalar(const QString& sql, const QVariantList& params = {}, DbError* err = nullptr);
    // Runs an INSERT and returns the new ID of a table with an identity column; 0 for a table
    // without one; -1 on failure (with *err set). Outside a transaction on PostgreSQL the row is
    // written in one of its own, so that a lost answer is settled by looking for its key.
    qint64 insertAndGetId(const QString& insert, const QVariantList& params = {}, DbError* err = nullptr);

    // A transaction that will write: on SQLite it takes the write lock at once (waiting while another
    // workstation holds it), so that a read inside it never meets a write committed in between.
    // Refused, with transactionOpenText(), while a transaction is open on the connection: a routine
    // that runs inside its caller's transaction does not begin one of its own.
    bool transaction();
    // False when the transaction could not be kept: it is then over, nothing of it written, on
    // either engine, and lastError() tells why.
    bool commit();
    bool rollback();
    // A commit whose answer may be lost on the way: the program then looks, on a new connection
    // once the old session is over, whether landedSql finds a row of what the transaction wrote,
    // and answers by that. lastError() has outcomeUnknown set only when it could not look.
    bool commitOrLook(const QString& landedSql, const QVariantList& params = {});
    // PostgreSQL: whether the session this connection last lost is over on the server, ended now
    // (and waited for, a few seconds at most) where it was still running; what it held, its locks
    // and its open transaction, is then gone. True when no session was lost.
    bool endLostSession();
    // PostgreSQL: runs then, on a connection of its own, once the session this connection last lost
    // is over on the server: for what only that session's end gives up, where endLostSession()
    // could not end it in its wait (its process stopped). The server was asked to end it; it is
    // looked for about once a second for as long as this connection lives.
    void whenLostSessionEnded(std::function<void(Db& look)> then);
    // Why the last transaction(), commit() or rollback() failed.
    DbError lastError() const { return m_lastError; }

    bool tableExists(const QString& table);
    QStringList tables();
    QStringList views();
    // Columns of a table in their order; empty when the table does not exist.
    QList<ColumnInfo> columns(const QString& table);
    std::optional<ColumnInfo> column(const QString& table, const QString& column);
    void forgetColumnCache() { m_columnCache.clear(); }

    // The statement as the engine gets it: Æ, Ø and Å of unquoted identifiers folded to lower
    // case (both engines fold only ASCII); on PostgreSQL LIKE made case-insensitive and, as on
    // SQLite, without an escape character unless the statement names one.
    QString translate(const QString& sql) const;
    // A bound value as the engine stores it (datetimes as local time to the second).
    QVariant toDbValue(const QVariant& v) const;
    // A name as the engine's catalogue holds it.
    QString catalogName(const QString& identifier) const;

    DbError errorOf(const QSqlError& e) const;

private:
    friend class LongWork;
    // The binary COPY and reads, which talk to libpq past the Qt driver.
    friend struct PgDriverCalls;
    // PostgreSQL: runs the driver's part of a statement under the silence bound, showing the wait
    // window while the answer is long in coming.
    bool driverCall(const std::function<bool()>& call);
    // A statement whose driver's part is call, run as every statement runs: a connection the server
    // closed is opened again first where that is safe, the call waits under the bound and the wait
    // window, and a lost link's failure reads as the user is told it. With sql empty, call carries
    // on the statement on its way (more of a COPY's rows, its end).
    DbError statementCall(const QString& sql, const std::function<DbError()>& call);
    // A read whose driver's part, call, goes to the connection's thread at once, while the caller
    // goes on: takeAhead with the same statement and values waits for it as statementCall waits and
    // hands over its failure and payload (what call filled in). Any other statement first waits for
    // it, and it is dropped.
    struct Ahead;
    void startAhead(const QString& sql, const QVariantList& params, std::function<DbError()> call,
                    std::shared_ptr<void> payload);
    struct Taken {
        DbError error;
        std::shared_ptr<void> payload;
    };
    std::optional<Taken> takeAhead(const QString& sql, const QVariantList& params);
    // Waits for the read started ahead and runs what every statement's end runs.
    void endAhead();
    // Waits, without running events, for a driver call on its way: a statement asked for by an
    // event under the wait window never uses the connection at the same time.
    void settle();
    // A statement asked for while another of this connection waits for its answer: what runs under
    // the wait is held back until it ends, so one that gets here slipped through. It is refused,
    // with *error set; under strictStatements() the program stops at once, so a test finds it.
    bool nested(DbError* error) const;
    explicit Db(const DbParams& p);
    bool prepareSession(DbError* error);
    bool noteDriverResult(bool ok);
    // Whether a transaction begun on this connection is not yet ended.
    bool transactionOpen();
    bool extensionsComplete(DbError* error);
    bool installPostgresExtensions(DbError* error);
    // PostgreSQL: before a statement, opens a connection the server has closed again when no
    // transaction was open on it; false (with the lost-connection message) when it cannot run.
    bool readyForStatement(const QString& sql, DbError* error);
    // PostgreSQL: after a statement, notes whether a transaction is open, and turns the failure of
    // a lost connection into the message the user understands.
    void afterStatement(DbError* error);
    bool reopen();
    enum class Landed { Yes, No, Unknown };
    Landed landed(const QString& sql, const QVariantList& params);
    enum class StatementKind { Read, Begin, Write, Commit };

    DbParams m_params;
    QString m_connectionName;
    QSqlDatabase m_db;
    std::unique_ptr<Dialect> m_dialect;
    QHash<QString, QList<ColumnInfo>> m_columnCache;
    DbError m_lastError;
    std::unique_ptr<SqliteCheckpointer> m_checkpointer;
    bool m_reopenable = false;         // PostgreSQL, opened once: a lost connection may be reopened
    bool m_txOpen = false;             // PostgreSQL: a transaction was open after the last statement
    bool m_lostInTransaction = false;  // lost inside a transaction the caller has not yet ended
    bool m_sessionBound = false;
    bool m_reopening = false;
    StatementKind m_statementKind = StatementKind::Write;  // of the statement now on its way
    int m_backendPid = 0;      // PostgreSQL: the server's process of this session
    DbBounds m_bounds;
    std::unique_ptr<AnswerWait> m_answerWait;  // PostgreSQL only
    std::unique_ptr<Ahead> m_ahead;            // a read started ahead, not yet taken
    int m_waiting = 0;  // driver calls of this connection whose answer the thread waits for
    bool m_silenced = false;  // the last driver call was cut: the server was silent, or the user stopped it
    bool m_stopped = false;   // and it was the user
    int m_lostBackendPid = 0;  // and of the session last lost, which may still be finishing
    std::unique_ptr<LostSessionWatch> m_lostWatch;
};

// Raises a connection's silence bound for as long as it lives, for work whose statements may rightly
// take long.
class LongWork {
public:
    explicit LongWork(Db& db, int silenceMs = kLongWorkSilenceMs)
        : m_db(db)
        , m_before(db.m_bounds.silenceMs)
    {
        m_db.m_bounds.silenceMs = qMax(m_before, silenceMs);
    }
    ~LongWork() { m_db.m_bounds.silenceMs = m_before; }
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

private:
    Db& m_db;
    int m_before;
};

// Whether a statement asked for while another of its connection waits stops the program rather
// than failing: on in the tests' runs (VYRA_STRICT_STATEMENTS=1), off in the program's.
bool strictStatements();
void setStrictStatements(bool strict);
// What a statement refused so fails with.
QString nestedStatementText();

// What a save begun while another of this workstation's saves is not yet ended is refused with.
QString transactionOpenText();
// What the user is told when the connection to the server went away and nothing was kept.
QString lostConnectionText();
// That failure, marked as a lost connection.
DbError lostConnectionError();
// What the user is told when it went away after the server got the statement or the commit.
QString unknownOutcomeText();
// What the user is told when it went away during a read, which wrote nothing.
QString lostReadText();
// What a write that failed on a lost link, before anything of it was kept, tells the user.
QString nothingKeptText(const DbError& error);
// Why a lost link went, in one sentence of its own: the user stopped the wait, the server fell
// silent, or the link broke; for a caller that says itself what became of the work.
QString lostLinkReason(const DbError& error);
// The same three when the server stopped answering and the program gave the connection up.
QString silentServerText();
QString silentUnknownOutcomeText();
QString silentReadText();
// The same three when the user stopped the wait for the answer ("Avbryt").
QString stoppedNothingKeptText();
QString stoppedUnknownOutcomeText();
QString stoppedReadText();

// What a text longer than its column is refused with, naming the field, the text's characters as
// the engines count them and the most the column takes; empty when the text fits.
QString overLongText(const QString& field, const QString& text, qsizetype most);

// Reads a datetime as either engine returns it (text "yyyy-MM-dd HH:mm:ss" on SQLite).
QDateTime dbDateTime(const QVariant& v);
// "yyyy-MM-dd", "yyyy-MM-dd HH:mm" or "yyyy-MM-dd HH:mm:ss" (or with "T"), the forms the program
// stores, as local time, read without Qt's general date parser (reading them is most of the time
// a list of dates takes); anything else, or a local time that does not exist, gives an invalid one.
QDateTime plainDateTime(QStringView s);
// The values as the one parameter of Dialect::valueListSql: a JSON array.
QString jsonList(const QList<int>& values);
QString jsonList(const QStringList& values);
// Splits a batch on ';' outside string literals, quoted names and comments.
QStringList splitSqlBatch(const QString& batch);

}  // namespace vyra
