#include "core/db/Db.h"

#include "core/db/DbIntern.h"
#include "core/db/DialectPostgres.h"
#include "core/db/DialectSqlite.h"
#include "core/db/PgBinary.h"
#include "core/db/Dialect.h"
#include "core/db/AnswerWait.h"
#include "core/db/LostSessionWatch.h"
#include "core/db/SqliteCheckpointer.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QThread>
#include <QTimeZone>

namespace vyra {

using namespace detail;

namespace {

QAtomicInt connectionCounter;

}  // namespace

DbParams DbParams::postgresFromText(const QString& text)
{
    DbParams p;
    p.engine = Engine::Postgres;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == QLatin1String("host"))
            p.host = value;
        else if (key == QLatin1String("port"))
            p.port = value.toInt();
        else if (key == QLatin1String("user"))
            p.user = value;
        else if (key == QLatin1String("password"))
            p.password = value;
        else if (key == QLatin1String("database") || key == QLatin1String("dbname"))
            p.database = value;
    }
    return p;
}

Db::Db(const DbParams& p)
    : m_params(p)
    , m_connectionName(QStringLiteral("vyra-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    , m_dialect(Dialect::forEngine(p.engine))
{
}

struct Db::Ahead {
    QString sql;
    QVariantList params;
    std::function<DbError()> call;
    std::shared_ptr<void> payload;
    DbError error;  // written by call on the connection's thread until the answer is taken
    bool ending = false;
    bool ended = false;
};

Db::~Db()
{
    // The watch's own connection goes before this one.
    m_lostWatch.reset();
    // The connection's thread may still be at a read started ahead.
    if (m_answerWait)
        m_answerWait->settle();
    m_ahead.reset();
    // The checkpoints' connection goes first: the owner's close then copies what is left of the
    // log into the file and removes it.
    if (m_checkpointer)
        m_checkpointer->ownerNow(sqliteHandle(m_db));
    m_checkpointer.reset();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

std::unique_ptr<Db> Db::open(const DbParams& params, QString* error)
{
    DbError e;
    std::unique_ptr<Db> db = open(params, e);
    if (!db && error)
        *error = e.text;
    return db;
}

std::unique_ptr<Db> Db::open(const DbParams& params, DbError& error)
{
    // SQLite's own number for a database file it cannot open.
    constexpr int SqliteCantOpen = 14;
    std::unique_ptr<Db> db(new Db(params));
    auto fail = [&](int number, const QString& why) -> std::unique_ptr<Db> {
        error = DbError{number != 0 ? number : -1, why};
        return nullptr;
    };
    if (!QSqlDatabase::isDriverAvailable(db->m_dialect->driverName()))
        return fail(-1, QStringLiteral("Databasedriveren %1 er ikke installert.").arg(db->m_dialect->driverName()));
    if (params.engine == Engine::Sqlite && !params.createIfMissing && !QFileInfo::exists(params.file))
        return fail(SqliteCantOpen, QStringLiteral("Finner ikke databasefilen: %1").arg(params.file));
    // SQLite takes an empty file for an empty database and would build a new one in it: an empty
    // file that was meant to be a database (a failed copy) must say so instead.
    if (params.engine == Engine::Sqlite && !params.createIfMissing && QFileInfo(params.file).size() == 0
        && QFileInfo(params.file + QStringLiteral("-wal")).size() == 0)
        return fail(SqliteCantOpen, QStringLiteral("Filen %1 er tom og er ingen database.").arg(params.file));
    // A new database file is the user's own: created readable by nobody else before SQLite fills it.
    if (params.engine == Engine::Sqlite && params.createIfMissing && !QFileInfo::exists(params.file)) {
        QFile created(params.file);
        if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            created.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    db->m_db = QSqlDatabase::addDatabase(db->m_dialect->driverName(), db->m_connectionName);
    switch (params.engine) {
    case Engine::Sqlite:
        db->m_db.setDatabaseName(params.file);
        db->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        break;
    case Engine::Postgres:
    case Engine::Odbc:
        db->m_db.setConnectOptions(connectTimeoutOptions(params.engine));
        db->m_db.setHostName(params.host);
        if (params.port > 0)
            db->m_db.setPort(params.port);
        db->m_db.setDatabaseName(params.database);
        db->m_db.setUserName(params.user);
        db->m_db.setPassword(params.password);
        break;
    }
    if (!db->m_db.open()) {
        const DbError e = db->errorOf(db->m_db.lastError());
        return fail(e.number, params.engine == Engine::Postgres ? serverRefusalText(db->m_db.lastError())
                              : params.engine == Engine::Sqlite ? e.text
                                                                : db->m_db.lastError().text());
    }
    DbError why;
    if (!db->prepareSession(&why))
        return fail(why.number, why.text);
    db->m_reopenable = params.engine == Engine::Postgres;
    if (db->m_reopenable)
        db->m_answerWait = std::make_unique<AnswerWait>();
    error = DbError{};
    return db;
}

QString connectTimeoutOptions(Engine engine)
{
    switch (engine) {
    case Engine::Postgres:
        // A quiet link is checked after 30 s, every 10 s, three times; data sent and not taken
        // gives up after a minute.
        return QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=30;keepalives_interval=10;"
                              "keepalives_count=3;tcp_user_timeout=60000")
            .arg(kConnectTimeoutSeconds);
    case Engine::Odbc: return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kConnectTimeoutSeconds);
    case Engine::Sqlite: break;
    }
    return {};
}

QString serverRefusalText(const QSqlError& error)
{
    const QString said = error.databaseText().trimmed().isEmpty() ? error.text().trimmed() : error.databaseText().trimmed();
    // libpq's texts, which the user would otherwise have to know: the most common first.
    static const QList<std::pair<QRegularExpression, QString>> meanings{
        {QRegularExpression(QStringLiteral("no password supplied")),
         QStringLiteral("Serveren krever passord for denne brukeren.")},
        {QRegularExpression(QStringLiteral("password authentication failed")),
         QStringLiteral("Feil brukernavn eller passord.")},
        {QRegularExpression(QStringLiteral("(Peer|Ident|GSSAPI|SSPI) authentication failed|GSSAPI")),
         QStringLiteral("Serveren godtar ikke systeminnloggingen (peer/GSS) for denne brukeren.")},
        {QRegularExpression(QStringLiteral("no pg_hba.conf entry")),
         QStringLiteral("Serveren slipper ikke inn denne brukeren fra denne maskinen (pg_hba.conf).")},
        {QRegularExpression(QStringLiteral("role \".*\" does not exist")),
         QStringLiteral("Brukeren finnes ikke på serveren.")},
        {QRegularExpression(QStringLiteral("database \".*\" does not exist")),
         QStringLiteral("Databasen finnes ikke på serveren.")},
        {QRegularExpression(QStringLiteral("permission denied for database")),
         QStringLiteral("Brukeren har ikke lov til å koble til databasen.")},
        {QRegularExpression(QStringLiteral("Connection refused|could not translate host name|timeout expired|"
                                           "No route to host|Network is unreachable")),
         QStringLiteral("Serveren svarer ikke på denne adressen.")},
    };
    QString meaning = QStringLiteral("Serveren avviste tilkoblingen.");
    for (const auto& [pattern, text] : meanings)
        if (pattern.match(said).hasMatch()) {
            meaning = text;
            break;
        }
    return meaning + QStringLiteral(" Serverens svar: ") + said;
}

QString transactionOpenText()
{
    return QStringLiteral("En annen lagring er ikke ferdig ennå, og ingenting ble lagret. Prøv igjen når den er "
                          "ferdig.");
}

QString lostConnectionText()
{
    return QStringLiteral("Forbindelsen til databasen ble brutt, og ingenting ble lagret.");
}

DbError lostConnectionError()
{
    DbError e{-1, lostConnectionText()};
    e.connectionLost = true;
    return e;
}

QString unknownOutcomeText()
{
    return QStringLiteral("Forbindelsen til databasen ble brutt før svaret kom, så det er ukjent om endringen ble "
                          "lagret. Kontroller om den er lagret før du legger den inn på nytt.");
}

QString lostReadText()
{
    return QStringLiteral("Forbindelsen til databasen ble brutt, så dataene kunne ikke leses.");
}

QString nothingKeptText(const DbError& error)
{
    return error.stoppedByUser ? stoppedNothingKeptText() : error.serverSilent ? silentServerText() : lostConnectionText();
}

QString silentServerText()
{
    return QStringLiteral("Databaseserveren svarte ikke, og ingenting ble lagret.");
}

QString silentUnknownOutcomeText()
{
    return QStringLiteral("Databaseserveren svarte ikke, så det er ukjent om endringen ble lagret. Kontroller om "
                          "den er lagret før du legger den inn på nytt.");
}

QString silentReadText()
{
    return QStringLiteral("Databaseserveren svarte ikke, så dataene kunne ikke leses.");
}

QString lostLinkReason(const DbError& error)
{
    return error.stoppedByUser ? QStringLiteral("Du avbrøt ventingen på databaseserveren.")
         : error.serverSilent  ? QStringLiteral("Databaseserveren svarte ikke.")
                               : QStringLiteral("Forbindelsen til databasen ble brutt.");
}

QString stoppedNothingKeptText()
{
    return QStringLiteral("Du avbrøt ventingen på databaseserveren, og ingenting ble lagret.");
}

QString stoppedUnknownOutcomeText()
{
    return QStringLiteral("Du avbrøt ventingen på databaseserveren, så det er ukjent om endringen ble lagret. "
                          "Kontroller om den er lagret før du legger den inn på nytt.");
}

QString stoppedReadText()
{
    return QStringLiteral("Du avbrøt ventingen på databaseserveren, så dataene ble ikke lest.");
}

namespace {

// Any statement's wait for another session's lock ends with the server's own error before the
// silence bound would take the connection for a silent server's.
QString sessionLockBoundSql(const DbBounds& bounds)
{
    return QStringLiteral("SELECT set_config('lock_timeout', '%1', false)").arg(qMax(1000, bounds.silenceMs - 5000));
}

}  // namespace

void Db::setBounds(const DbBounds& bounds)
{
    m_bounds = bounds;
    if (m_params.engine == Engine::Sqlite)
        exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(qMax(0, bounds.lockWaitMs)));
    else if (m_params.engine == Engine::Postgres)
        exec(sessionLockBoundSql(bounds));
}

namespace {

// Whether a statement ends the transaction it runs in.
bool endsTransaction(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(commit|end|abort|rollback(?!\\s+to\\b))\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// The server's farewell to a session it ends (an administrator, a shutdown, a crash elsewhere) or
// a broken link, by its SQLSTATE as errorOf numbers it; libpq may still call the connection good
// until it has read the socket's end.
bool isFarewell(const DbError& e)
{
    static const QList<int> states = [] {
        QList<int> r;
        for (const char* s : {"08000", "08003", "08006", "08001", "08004", "08007", "08P01", "57P01", "57P02", "57P03"}) {
            bool ok = false;
            const QString code = QString::fromLatin1(s);
            int n = code.toInt(&ok);
            if (!ok)
                n = code.toInt(&ok, 36);
            r << n;
        }
        return r;
    }();
    return states.contains(e.number);
}

bool isCommit(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(commit|end)\\b"), QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// The start of a transaction: losing its answer loses nothing, and it reads nothing either: it is
// the first step of a save, and its failure says what was not saved.
bool begins(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(begin|start\\s+transaction)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// A statement that changes nothing that is kept: losing its answer loses nothing.
bool onlyReads(const QString& sql)
{
    static const QRegularExpression reads(QStringLiteral("^\\s*(select|show|set)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression writes(QStringLiteral("\\b(insert|update|delete|into|merge)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return reads.match(sql).hasMatch() && !writes.match(sql).hasMatch();
}

}  // namespace

// A statement runs on a lost connection only when it cannot run twice: the loss is seen before the
// statement is sent (the server's farewell is read first), and the connection is opened again only
// when no transaction was open, since the server has undone what an open one had done. A loss
// seen only when the answer should come is reported, not retried: the server may have run it.
bool Db::readyForStatement(const QString& sql, DbError* error)
{
    if (m_reopening || !m_reopenable)
        return true;
    m_statementKind = isCommit(sql)   ? StatementKind::Commit
                      : begins(sql)   ? StatementKind::Begin
                      : onlyReads(sql) ? StatementKind::Read
                                       : StatementKind::Write;
    if (m_lostInTransaction && endsTransaction(sql)) {
        // The caller ends the transaction that was lost: nothing of it was kept, and a commit
        // must say so.
        m_lostInTransaction = false;
        m_txOpen = false;
        if (isCommit(sql)) {
            *error = lostConnectionError();
            return false;
        }
    }
    if (m_lostInTransaction) {
        *error = lostConnectionError();
        return false;
    }
    switch (pgLink(*this, true)) {
    case PgLink::Idle:
        m_txOpen = false;
        return true;
    case PgLink::InTransaction:
        m_txOpen = true;
        return true;
    case PgLink::None:
    case PgLink::Busy:
        return true;
    case PgLink::Lost:
        break;
    }
    // The session lost is this one, whatever an earlier loss left noted: only it may be ended.
    if (m_backendPid != 0)
        m_lostBackendPid = m_backendPid;
    if (m_txOpen) {
        m_lostInTransaction = true;
        *error = lostConnectionError();
        return false;
    }
    if (m_sessionBound || !reopen()) {
        *error = lostConnectionError();
        if (m_statementKind == StatementKind::Read)
            error->text = lostReadText();
        return false;
    }
    return true;
}

void Db::afterStatement(DbError* error)
{
    if (!m_reopenable)
        return;
    // A cut wait shut the socket: the link is gone, whatever a statement run meanwhile by an event
    // under the wait window has opened since.
    const PgLink link = error->failed() && (isFarewell(*error) || m_silenced) ? PgLink::Lost : pgLink(*this, false);
    switch (link) {
    case PgLink::Idle:
        m_txOpen = false;
        return;
    case PgLink::InTransaction:
        m_txOpen = true;
        return;
    case PgLink::None:
    case PgLink::Busy:
        return;
    case PgLink::Lost:
        break;
    }
    if (!error->failed())
        return;
    // Closed here, so that the next statement sees the loss whatever libpq still thinks of it.
    m_db.close();
    m_lostBackendPid = m_backendPid;
    const bool commits = m_statementKind == StatementKind::Commit;
    if (m_txOpen && !m_reopening && !commits)
        m_lostInTransaction = true;
    error->number = -1;
    error->connectionLost = true;
    // A statement inside a transaction is undone with it. A write on its own or a commit may have
    // run before the link went: the user must not be told it was not, or the retry makes two.
    error->outcomeUnknown = commits || (!m_txOpen && m_statementKind == StatementKind::Write);
    // A read on its own wrote nothing, and losing it lost nothing.
    const bool read = !m_txOpen && m_statementKind == StatementKind::Read;
    // "Avbryt" cuts the wait as the silence bound does; the user is told what he did, not that
    // the server fell silent.
    const bool stopped = m_silenced && m_stopped;
    const bool silent = m_silenced && !stopped;
    error->serverSilent = silent;
    error->stoppedByUser = stopped;
    if (error->outcomeUnknown)
        error->text = stopped ? stoppedUnknownOutcomeText() : silent ? silentUnknownOutcomeText() : unknownOutcomeText();
    else if (read)
        error->text = stopped ? stoppedReadText() : silent ? silentReadText() : lostReadText();
    else
        error->text = stopped ? stoppedNothingKeptText() : silent ? silentServerText() : lostConnectionText();
}

namespace {

// Ends the server's process pid, seen from another session, and waits a few seconds at most for it
// to be gone; false when it is not known to be.
bool endSession(Db& look, int pid)
{
    for (int i = 0; pid != 0; ++i) {
        DbError e;
        const QVariant running = look.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {pid}, &e);
        if (e || i == 50)
            return false;
        if (running.toInt() == 0)
            break;
        if (i == 0)
            look.exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        QThread::msleep(100);
    }
    return true;
}

}  // namespace

bool Db::endLostSession()
{
    if (m_params.engine != Engine::Postgres || m_lostBackendPid == 0)
        return true;
    DbError e;
    const std::unique_ptr<Db> look = open(m_params, e);
    if (!look || !endSession(*look, m_lostBackendPid))
        return false;
    m_lostBackendPid = 0;
    return true;
}

void Db::whenLostSessionEnded(std::function<void(Db& look)> then)
{
    if (m_params.engine != Engine::Postgres)
        return;
    if (!m_lostWatch)
        m_lostWatch = std::make_unique<LostSessionWatch>(m_params);
    m_lostWatch->add(m_lostBackendPid, std::move(then));
}

Db::Landed Db::landed(const QString& sql, const QVariantList& params)
{
    // On a connection of its own: this one may be bound to its lost session (a lock of the
    // server's), and its caller must still hear of that.
    DbError e;
    const std::unique_ptr<Db> look = open(m_params, e);
    if (!look)
        return Landed::Unknown;
    // The lost session may still be running the commit: it is ended, and waited for, before the
    // look, so that what the look finds stays so.
    if (!endSession(*look, m_lostBackendPid))
        return Landed::Unknown;
    const QVariant found = look->scalar(sql, params, &e);
    if (e)
        return Landed::Unknown;
    return found.isValid() ? Landed::Yes : Landed::No;
}

bool Db::commitOrLook(const QString& landedSql, const QVariantList& params)
{
    if (commit())
        return true;
    if (!m_lastError.outcomeUnknown)
        return false;
    const DbError unknown = m_lastError;
    switch (landed(landedSql, params)) {
    case Landed::Yes:
        m_lastError = {};
        return true;
    case Landed::No:
        m_lastError = lostConnectionError();
        // Looked up, nothing was kept; why the link went stays told as it was.
        m_lastError.stoppedByUser = unknown.stoppedByUser;
        m_lastError.serverSilent = unknown.serverSilent;
        m_lastError.text = nothingKeptText(m_lastError);
        return false;
    case Landed::Unknown:
        break;
    }
    m_lastError = unknown;
    return false;
}

QSqlDatabase& Db::qdb()
{
    settle();
    return m_db;
}

void Db::settle()
{
    if (!m_answerWait)
        return;
    // A statement other than the one read ahead comes first: the read ends and its rows go. An
    // event under that read's wait window only waits for it. The connection's own thread, at that
    // read, leaves it alone.
    if (!m_answerWait->onOwnThread() && m_ahead && !m_ahead->ending) {
        endAhead();
        m_ahead.reset();
    }
    m_answerWait->settle();
}

void Db::startAhead(const QString& sql, const QVariantList& params, std::function<DbError()> call,
                    std::shared_ptr<void> payload)
{
    if (!m_answerWait || nested(nullptr))
        return;
    settle();
    auto ahead = std::make_unique<Ahead>();
    ahead->sql = sql;
    ahead->params = params;
    ahead->call = std::move(call);
    ahead->payload = std::move(payload);
    // A read that cannot run ends at once, and its own read is told why.
    if (m_reopenable && !readyForStatement(sql, &ahead->error)) {
        ahead->ended = true;
        m_ahead = std::move(ahead);
        return;
    }
    const int socket = pgSocket(*this);
    Ahead* const a = ahead.get();
    m_ahead = std::move(ahead);
    m_answerWait->begin(
        [a] {
            a->error = a->call();
            return !a->error.failed();
        },
        socket, m_bounds);
}

void Db::endAhead()
{
    if (!m_ahead || m_ahead->ended || m_ahead->ending)
        return;
    m_ahead->ending = true;
    ++m_waiting;
    const AnswerWait::Answer answer = m_answerWait->finish(m_bounds);
    --m_waiting;
    // What the end of a statement reads is this read's, whatever an event under its wait window ran.
    m_statementKind = StatementKind::Read;
    m_silenced = answer.silenced;
    m_stopped = answer.stopped;
    DbError& e = m_ahead->error;
    if (m_silenced && !e)
        e = lostConnectionError();
    if (m_reopenable)
        afterStatement(&e);
    m_ahead->ending = false;
    m_ahead->ended = true;
}

std::optional<Db::Taken> Db::takeAhead(const QString& sql, const QVariantList& params)
{
    if (!m_ahead || m_ahead->ending)
        return std::nullopt;
    if (m_ahead->sql != sql || m_ahead->params != params) {
        settle();
        return std::nullopt;
    }
    endAhead();
    Taken taken{m_ahead->error, std::move(m_ahead->payload)};
    m_ahead.reset();
    return taken;
}

namespace {
std::optional<bool>& strictSetting()
{
    static std::optional<bool> strict;
    return strict;
}
}  // namespace

bool strictStatements()
{
    std::optional<bool>& s = strictSetting();
    if (!s)
        s = qEnvironmentVariableIntValue("VYRA_STRICT_STATEMENTS") != 0;
    return *s;
}

void setStrictStatements(bool strict)
{
    strictSetting() = strict;
}

QString nestedStatementText()
{
    return QStringLiteral("Forbindelsen til databasen venter på svar på en annen setning, så denne ble ikke kjørt.");
}

bool Db::nested(DbError* error) const
{
    if (m_waiting == 0 || !m_answerWait || m_answerWait->onOwnThread())
        return false;
    if (strictStatements())
        qFatal("A statement was asked for while another of its connection waited for its answer");
    if (error)
        *error = DbError{-1, nestedStatementText()};
    return true;
}

bool Db::driverCall(const std::function<bool()>& call)
{
    if (!m_answerWait)
        return call();
    // What this one's end reads is put back, whatever ran meanwhile.
    const StatementKind kind = m_statementKind;
    settle();
    ++m_waiting;
    const AnswerWait::Answer answer = m_answerWait->run(call, pgSocket(*this), m_bounds);
    --m_waiting;
    m_statementKind = kind;
    m_silenced = answer.silenced;
    m_stopped = answer.stopped;
    return answer.ok;
}

DbError Db::statementCall(const QString& sql, const std::function<DbError()>& call)
{
    DbError e;
    if (nested(&e))
        return e;
    settle();
    if (m_reopenable && !sql.isEmpty() && !readyForStatement(sql, &e))
        return e;
    driverCall([&] {
        e = call();
        return !e.failed();
    });
    // A cut call may still pass for done (libpq takes more of a COPY's rows after a send that
    // failed, and drops them): the socket is shut, and the link is gone either way.
    if (m_silenced && !e)
        e = lostConnectionError();
    if (m_reopenable)
        afterStatement(&e);
    return e;
}

bool Db::reopen()
{
    m_reopening = true;
    m_db.close();
    // The new session's own, once it is open; none while it is not.
    m_backendPid = 0;
    DbError e;
    const bool ok = m_db.open() && prepareSession(&e);
    m_reopening = false;
    m_txOpen = false;
    m_lostInTransaction = false;
    return ok;
}

bool Db::prepareSession(DbError* error)
{
    if (m_params.engine == Engine::Sqlite) {
        sqlite3* const handle = sqliteHandle(m_db);
        if (!handle || !registerSqliteExtensions(handle)) {
            *error = DbError{-1, QStringLiteral("SQLite-tilkoblingen mangler sine funksjoner.")};
            return false;
        }
        // A file that is no database opens without complaint; the first read tells.
        const DbError e = scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).error();
        if (e) {
            // A file that starts as a database is one: what failed is the access (a read-only
            // folder, a lock file that cannot be made), and the user must hear that instead.
            QFile f(m_params.file);
            const bool looksValid = f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
            *error = DbError{e.number, (looksValid ? QStringLiteral("Databasen %1 kan ikke åpnes: %2")
                                                   : QStringLiteral("Filen %1 er ikke en gyldig database: %2"))
                                           .arg(m_params.file, e.text)};
            return false;
        }
        // Takes effect only in a database that has no page yet. A stored document's 16 KB chunk
        // takes one page and a share of another, where 4 KB pages made a chain of five per chunk
        // and five times the writes; existing files keep the size they were made with.
        exec(QStringLiteral("PRAGMA page_size=%1").arg(kSqlitePageSize));
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
            m_checkpointer = SqliteCheckpointer::attach(handle, m_params.file);
        // SQLite's own 2 MB of pages is little for a firm's file: lists that look up customers and
        // sites by key would otherwise read most of their pages from the file again.
        exec(QStringLiteral("PRAGMA cache_size=-65536"));
        // Pages read through a mapping of the file are not copied from the system's cache into
        // SQLite's: a run over thousands of orders, sites and customers spent most of its time
        // copying pages. SQLite keeps the mapping within its own largest size.
        exec(QStringLiteral("PRAGMA mmap_size=2147418112"));
        return true;
    }
    if (m_params.engine == Engine::Postgres) {
        exec(QStringLiteral("SET client_min_messages TO warning"));
        m_backendPid = scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        // The program's reads fetch a few thousand rows at most, but the planner can guess far
        // more (a week of orders is a range over two dates, whose rows it takes for a year's):
        // on such a guess it sent a read to the JIT compiler, whose start took most of a second,
        // and to parallel workers, whose start took five times the read itself.
        exec(QStringLiteral("SET jit = off"));
        exec(QStringLiteral("SET max_parallel_workers_per_gather = 0"));
        // A firm's working set lives in memory, where a page read out of order costs little more
        // than one in order; priced as on a spinning disk, the technician's two thousand open
        // orders found their sites by hashing all of the firm's sites.
        exec(QStringLiteral("SET random_page_cost = 1.1"));
        // The server's side of the link checked as the program's is: a workstation gone away in a
        // transaction holds its locks for a minute, not until TCP gives up.
        exec(QStringLiteral("SELECT set_config('tcp_keepalives_idle', '30', false), "
                            "set_config('tcp_keepalives_interval', '10', false), "
                            "set_config('tcp_keepalives_count', '3', false), "
                            "set_config('tcp_user_timeout', '60000', false)"));
        exec(sessionLockBoundSql(m_bounds));
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        if (!zone.isEmpty())
            exec(QStringLiteral("SET TIME ZONE '%1'").arg(QString::fromLatin1(zone).remove(QLatin1Char('\''))));
        // A login with a schema of its own (the server's pattern for a login that may not create
        // in public) would otherwise read the catalogue of that schema, and make every new table
        // and function there, where no other login finds it, beside the firm's tables.
        if (DbError e = exec(DialectPostgres::programSchemaFirstSql())) {
            *error = e;
            return false;
        }
        if (installPostgresExtensions(error))
            return true;
        // A login that may not create in the database (one an IT department made for another
        // login) cannot give it the program's functions and tables: the user hears who can.
        if (error->text.contains(QLatin1String("permission denied for schema"))) {
            DbRows q = query(QStringLiteral("SELECT current_user, pg_get_userbyid(d.datdba) FROM pg_database d "
                                            "WHERE d.datname = current_database()"));
            if (!q.failed() && q.next()) {
                error->text = QStringLiteral("VYRA kan ikke bruke databasen %1 ennå: innloggingen %2 har ikke rett til å "
                                             "opprette VYRA sine funksjoner og tabeller i den.\r\n\r\nBe eieren av "
                                             "databasen, %3, starte VYRA på den først, eller be den som styrer "
                                             "databaseserveren gjøre %2 til eier av databasen.")
                                  .arg(m_params.database, q.value(0).toString(), q.value(1).toString());
                return false;
            }
        }
        // A database the program cannot prepare is no use to it: the user hears which one and why,
        // the encoding named where that is the cause (a server initialised under the C locale).
        const QString encoding = scalar(QStringLiteral("SHOW server_encoding")).toString();
        QString why = QStringLiteral("VYRA kan ikke bruke databasen %1").arg(m_params.database);
        if (!encoding.isEmpty() && encoding.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0)
            why += QStringLiteral(", som har tegnsettet %1 (VYRA trenger UTF8)").arg(encoding);
        error->text = why + QStringLiteral(". Serveren svarte: ") + error->text.trimmed();
        return false;
    }
    return true;
}

bool Db::extensionsComplete(DbError* error)
{
    QSqlQuery q = query(DialectPostgres::extensionStateSql(), {}, error);
    return q.isActive() && q.next() && q.value(0).toInt() == DialectPostgres::extensionFunctions().size()
        && q.value(1).toInt() == 1 && q.value(2).toInt() >= DialectPostgres::extensionVersion();
}

bool Db::installPostgresExtensions(DbError* error)
{
    // Two workstations opening a new database at once would replace the same functions side by
    // side and one would fail; a statement failing half-way would leave a set that looks whole.
    // So the set goes in as one transaction, one workstation at a time, and is checked whole.
    if (extensionsComplete(error) || error->failed())
        return !error->failed();
    if (!transaction()) {
        *error = m_lastError;
        return false;
    }
    auto fail = [&](const DbError& e) {
        *error = e;
        rollback();
        return false;
    };
    if (DbError e = exec(QStringLiteral("SELECT pg_advisory_xact_lock(1448694338)")))
        return fail(e);
    // Another workstation may have installed the set while this one waited for the lock.
    DbError e;
    if (extensionsComplete(&e) || e)
        return e ? fail(e) : commit() || fail(m_lastError);
    for (const QString& s : DialectPostgres::extensionStatements())
        if ((e = exec(s)))
            return fail(e);
    return commit() || fail(m_lastError);
}

}  // namespace vyra
