/*
 * Gives each test a database of its own on the engine chosen by the environment: a file in a
 * temporary folder for SQLite, a newly created database on the test server for PostgreSQL, either
 * one empty or copied from a template. Creating and dropping on the server goes through a separate
 * maintenance connection, as a database can't be dropped from a session inside it. The remaining
 * functions prepare a database for a case: they seed rows, set the next key, make statements or
 * commits fail, and check commits across two connections.
 */
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace vyra::test {

// Any value but "postgres", and no value at all, means SQLite.
Engine testEngine()
{
    return qEnvironmentVariable("VYRA_TEST_ENGINE") == QLatin1String("postgres") ? Engine::Postgres : Engine::Sqlite;
}

QString testEngineName()
{
    return testEngine() == Engine::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
}

DbParams postgresServerParams()
{
    const QString text = qEnvironmentVariable("VYRA_TEST_PG");
    // Ends the whole test program, since falling back to another engine would let a PostgreSQL run
    // pass without having tested it.
    if (text.isEmpty()) {
        std::fprintf(stderr, "VYRA_TEST_PG is not set: the PostgreSQL tests need test.sh's server\n");
        std::exit(1);
    }
    DbParams p = DbParams::postgresFromText(text);
    if (p.database.isEmpty())
        p.database = QStringLiteral("postgres");
    return p;
}

namespace {

// The connection to the server's maintenance database: one per thread for the whole program, since
// a test makes and drops a database for every case and a new session each time cost as much again.
QSqlDatabase adminConnection()
{
    // The thread's ID is part of the name because Qt allows a connection to be used only in the
    // thread that made it.
    const QString name = QStringLiteral("vyra-admin-%1").arg(quintptr(QThread::currentThreadId()));
    // false keeps Qt from opening the connection here; onServer() opens it, and so can report why
    // that failed.
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name, false);
    const DbParams p = postgresServerParams();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(p.host);
    db.setPort(p.port);
    db.setUserName(p.user);
    db.setPassword(p.password);
    db.setDatabaseName(p.database);
    // Closed before the program's end, where the sanitizers count what is left open.
    qAddPostRoutine([] {
        const QStringList names = QSqlDatabase::connectionNames();
        for (const QString& n : names)
            if (n.startsWith(QLatin1String("vyra-admin-")))
                QSqlDatabase::removeDatabase(n);
    });
    return db;
}

// Runs a statement on the server's maintenance database, outside any Db (CREATE/DROP DATABASE).
bool onServer(const QString& sql, QString* error)
{
    QSqlDatabase db = adminConnection();
    // A session the server ended meanwhile is opened again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!db.isOpen() && !db.open()) {
            if (error)
                *error = db.lastError().text();
            return false;
        }
        QSqlQuery q(db);
        if (q.exec(sql))
            return true;
        if (error)
            *error = q.lastError().text();
        // Another kind of error, such as bad SQL, would come back the same on a second try.
        if (q.lastError().type() != QSqlError::ConnectionError)
            return false;
        // Closing makes isOpen() false, so the second pass opens a new session before it repeats
        // the statement.
        db.close();
    }
    return false;
}

}  // namespace

TestDatabase::TestDatabase()
{
    create({});
}

TestDatabase::TestDatabase(const QString& templateSource)
{
    create(templateSource);
}

void TestDatabase::create(const QString& templateSource)
{
    if (testEngine() == Engine::Sqlite) {
        m_params.engine = Engine::Sqlite;
        m_params.file = m_dir.filePath(QStringLiteral("test.db"));
        m_params.createIfMissing = true;
        // The copy has to be in place before Db::open() below, which would otherwise create an
        // empty file.
        if (!templateSource.isEmpty() && !QFile::copy(templateSource, m_params.file)) {
            m_error = QStringLiteral("cannot copy %1").arg(templateSource);
            return;
        }
    } else {
        m_params = postgresServerParams();
        // The process ID and a random number keep test programs that run at the same time apart on
        // one server, as in vyra_t_812_40731.
        m_params.database = QStringLiteral("vyra_t_%1_%2")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QRandomGenerator::global()->generate() % 100000000);
        // A template here is a database on the server; a file (an SQLite template handed to the
        // wrong engine) would only make the statement fail as a syntax error.
        static const QRegularExpression databaseName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        // The name is put into the statement as text, since CREATE DATABASE takes no bound
        // parameters. A name such as schema_1 matches, while a path such as /tmp/schema.db fails
        // on its slashes and dot.
        if (!templateSource.isEmpty() && !databaseName.match(templateSource).hasMatch()) {
            m_error = QStringLiteral("%1 names no PostgreSQL database to copy").arg(templateSource);
            return;
        }
        // A file copy of the template's few hundred small files is several times quicker than
        // the default of writing every page through the write-ahead log; the test server runs
        // without fsync, so the checkpoints that the copy asks for cost little.
        const QString from = templateSource.isEmpty() ? QString()
                                                      : QStringLiteral(" TEMPLATE %1 STRATEGY FILE_COPY").arg(templateSource);
        if (!onServer(QStringLiteral("CREATE DATABASE %1%2").arg(m_params.database, from), &m_error))
            return;
    }
    m_db = Db::open(m_params, &m_error);
}

TestDatabase::~TestDatabase()
{
    // The own connection closes before the drop. On PostgreSQL, FORCE also ends sessions still
    // open through take() or connect(), and IF EXISTS covers a CREATE that failed, as the name is
    // set before it is tried.
    m_db.reset();
    if (testEngine() == Engine::Postgres && !m_params.database.isEmpty())
        onServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_params.database), nullptr);
}

std::unique_ptr<Db> TestDatabase::connect() const
{
    // A further, independent connection to the same database, which can serve as another desk. The
    // reason for a failure is dropped here.
    return Db::open(m_params, nullptr);
}

std::unique_ptr<Db> TestDatabase::take()
{
    // Leaves m_db empty, so a second call gives null and the destructor no longer closes the
    // connection; that is now up to the caller.
    return std::move(m_db);
}

int seedInsert(Db& db, const QString& sql, const QVariantList& params)
{
    DbError e;
    const qint64 id = db.insertAndGetId(sql, params, &e);
    // A failed seed ends the test program at once, so that no case runs on half its data.
    if (e)
        qFatal("seed: %s: %s", qPrintable(sql), qPrintable(e.text));
    return int(id);
}

void startKeysAt(Db& db, const QString& table, int next)
{
    DbError e;
    if (db.engine() == Engine::Postgres) {
        // With false as its last argument, setval makes the next key the given number itself: next
        // = 500 gives 500, where true would give 501.
        const DbValue v = db.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'id'), ?, false)"),
                                    {table.toLower(), next});
        e = v.error();
        // A table without an identity column has no sequence: setval then gives no value.
        if (!e && v.toLongLong() != next)
            e = DbError{-1, QStringLiteral("no key sequence")};
    } else {
        // Deleted and inserted, not updated: SQLite has no row here until the table's first
        // insert, and nothing in sqlite_sequence keeps a name unique. seq is the last key used, so
        // next = 500 is stored as 499.
        e = db.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {table});
        if (!e)
            e = db.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {table, next - 1});
    }
    if (e)
        qFatal("seed: keys of %s: %s", qPrintable(table), qPrintable(e.text));
}

namespace {

// Runs the statements on the connection as they stand; the first failure, or empty.
QString runSteps(Db& db, const QStringList& steps)
{
    // Steps run before the failing one are not undone here.
    for (const QString& sql : steps) {
        QSqlQuery q(db.qdb());
        if (!q.exec(sql))
            return sql + QStringLiteral(": ") + q.lastError().text();
    }
    return {};
}

QString stopperName(const QString& kind, const QString& table)
{
    // failStatementsOn() and allowStatementsOn() both build the name here, so the same kind and
    // table find the trigger again: DELETE and Kunde give StopperDELETEKunde.
    return QStringLiteral("Stopper%1%2").arg(kind, table);
}

}  // namespace

QString allowStatementsOn(Db& db, const QString& kind, const QString& table)
{
    const QString trigger = stopperName(kind, table);
    // PostgreSQL keeps trigger names per table and so needs the table named; in SQLite the
    // trigger's name is enough.
    return runSteps(db, {db.engine() == Engine::Sqlite ? QStringLiteral("DROP TRIGGER %1").arg(trigger)
                                                       : QStringLiteral("DROP TRIGGER %1 ON %2").arg(trigger, table)});
}

QString failCommitsAfterInsertInto(Db& db, const QString& table)
{
    // The trigger adds a row whose Ref of -1 points at no key, as CommitStopperKey stays empty.
    // Because the foreign key is deferred, the insert itself succeeds and the error comes at
    // COMMIT.
    const bool sqlite = db.engine() == Engine::Sqlite;
    QStringList steps;
    if (sqlite)
        steps << QStringLiteral("PRAGMA foreign_keys = ON");
    steps << QStringLiteral("CREATE TABLE CommitStopperKey (ID integer PRIMARY KEY)")
          << QStringLiteral("CREATE TABLE CommitStopper (Ref integer REFERENCES CommitStopperKey (ID) "
                            "DEFERRABLE INITIALLY DEFERRED)");
    if (sqlite) {
        steps << QStringLiteral("CREATE TRIGGER CommitStopperTrigger AFTER INSERT ON %1 "
                                "BEGIN INSERT INTO CommitStopper (Ref) VALUES (-1); END")
                     .arg(table);
    } else {
        steps << QStringLiteral("CREATE FUNCTION commit_stopper() RETURNS trigger AS $$ BEGIN "
                                "INSERT INTO CommitStopper (Ref) VALUES (-1); RETURN NEW; END $$ LANGUAGE plpgsql")
              << QStringLiteral("CREATE TRIGGER CommitStopperTrigger AFTER INSERT ON %1 FOR EACH ROW "
                                "EXECUTE FUNCTION commit_stopper()")
                     .arg(table);
    }
    return runSteps(db, steps);
}

QString failStatementsOn(Db& db, const QString& kind, const QString& table)
{
    // The trigger fires per row on both engines, so an UPDATE or DELETE that matches no row still
    // succeeds.
    const QString trigger = stopperName(kind, table);
    if (db.engine() == Engine::Sqlite)
        return runSteps(db, {QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'stoppet'); END")
                                 .arg(trigger, kind, table)});
    // The function is shared by all stoppers on PostgreSQL, so OR REPLACE lets a second one be set
    // up beside the first.
    return runSteps(db, {QStringLiteral("CREATE OR REPLACE FUNCTION statement_stopper() RETURNS trigger AS $$ BEGIN "
                                        "RAISE EXCEPTION 'stoppet'; END $$ LANGUAGE plpgsql"),
                         QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION statement_stopper()")
                             .arg(trigger, kind, table)});
}

QString writeLands(Db& db, Db& other)
{
    static int probe = 0;
    // A new number for each call keeps rows left by earlier calls out of the count.
    const int n = ++probe;
    if (DbError e = db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS WriteProbe (N integer)")))
        return QStringLiteral("create: ") + e.text;
    if (DbError e = db.exec(QStringLiteral("INSERT INTO WriteProbe (N) VALUES (?)"), {n}))
        return QStringLiteral("insert: ") + e.text;
    DbError e;
    // An uncommitted row is invisible to the other connection, so the count is then 0. Had the
    // table itself been made in the open transaction, this read would fail and its error be
    // returned.
    const QVariant seen = other.scalar(QStringLiteral("SELECT count(*) FROM WriteProbe WHERE N = ?"), {n}, &e);
    if (e)
        return QStringLiteral("read from the other connection: ") + e.text;
    return seen.toInt() == 1 ? QString() : QStringLiteral("the write was not committed: the connection is inside a transaction");
}

QString endServerSession(Db& db, Db& other)
{
    DbError e;
    // The process ID must come from db itself, as it names the session that asks.
    const QVariant pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()"), {}, &e);
    if (e)
        return QStringLiteral("pid: ") + e.text;
    // The second argument lets the server wait up to 10000 ms for the session to be gone, so on
    // true db's next statement meets a session that has already ended; false means the time ran
    // out.
    const QVariant ended = other.scalar(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {pid}, &e);
    if (e)
        return QStringLiteral("terminate: ") + e.text;
    return ended.toBool() ? QString() : QStringLiteral("the session did not end");
}

}  // namespace vyra::test
