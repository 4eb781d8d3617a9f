// A workstation's connection through what happens to its server session: lost after any kind of
// last action and found again at the next statement, and never a wait without a bound, whether the
// server has gone silent or another workstation holds the record.

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/Wait.h"
#include "core/db/AnswerWait.h"
#include "core/db/Db.h"
#include "core/db/DbTable.h"
#include "core/db/StatementWatch.h"
#include "support/Doubles.h"
#include "support/PgServers.h"
#include "support/ProgramFixture.h"
#include "support/WaitWindowWatch.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <thread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vyra;
using namespace vyra::test;

namespace {

// A record window with one bound field.
class RecordWindow : public QWidget {
public:
    QLineEdit* txtA = new QLineEdit(this);
    RecordWindow()
    {
        (new QVBoxLayout(this))->addWidget(txtA);
        BindControl(txtA, "T", "A");
    }
};

const QString kSaveFailed = QStringLiteral("Greide ikke lagre endringene i T:\r\n");

// A connected pair of TCP sockets over the loopback: the connection's end, then the server's.
QString tcpLink(int ends[2])
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const auto closeListener = qScopeGuard([&] { ::close(listener); });
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        return QString("no listener: ") + std::strerror(errno);
    ends[0] = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(ends[0], reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
        return QString("not connected: ") + std::strerror(errno);
    ends[1] = ::accept(listener, nullptr, nullptr);
    return ends[1] >= 0 ? QString() : QString("not accepted: ") + std::strerror(errno);
}

// An answer that comes when the test says, not after a time: read() waits at a lock that the other
// workstation holds from hold() until release(), or until the object goes.
class HeldAnswer {
public:
    explicit HeldAnswer(Db& other)
        : m_other(other)
    {
    }
    ~HeldAnswer() { release(); }
    QString hold()
    {
        const DbError e = m_other.exec("SELECT pg_advisory_lock(4712)");
        m_held = !e;
        return e.text;
    }
    void release()
    {
        if (m_held)
            (void)m_other.exec("SELECT pg_advisory_unlock(4712)");
        m_held = false;
    }
    static QString read() { return "SELECT 1 FROM (SELECT pg_advisory_xact_lock_shared(4712)) AS held"; }

private:
    Db& m_other;
    bool m_held = false;
};

}  // namespace

class TstDbSession : public QObject, public ProgramFixture {
    Q_OBJECT

    std::unique_ptr<ExtraPgServer> server;  // one of this test's own, which it may restart
    std::unique_ptr<RecordWindow> w;
    std::unique_ptr<Db> other;  // the second workstation

    QString makeTable()
    {
        const Dialect& d = db().dialect();
        if (DbError e = db().execBatch(QStringLiteral("DROP TABLE IF EXISTS T;"
                                                      "CREATE TABLE T (%1, A %2, Endret %3);"
                                                      "INSERT INTO T (ID, A) VALUES (1, 'fra start')")
                                           .arg(d.identityKeyColumn("ID", "PrimaryKey_T"), d.typeName(ColumnKind::VarChar, 20),
                                                d.typeName(ColumnKind::DateTime))))
            return e.text;
        const DbError e = LoadFormRecord(w.get(), 1, "T");
        return e.text;
    }

    QString stored() { return other->scalar("SELECT A FROM T WHERE ID = 1").toString(); }

    bool edit(const QString& text)
    {
        w->txtA->setText(text);
        return SaveFormRecord(w.get(), 1, "T", false);
    }

    // The same workstation's next save, after what the test did: empty when it went through without
    // a word and the other workstation reads what it saved.
    QString savedAfterwards(const QString& text)
    {
        ts->messages->shown.clear();
        if (!edit(text))
            return "the save failed: " + ts->messages->texts().join(" | ");
        if (!ts->messages->texts().isEmpty())
            return "said: " + ts->messages->texts().join(" | ");
        if (stored() != text)
            return "stored: " + stored();
        return QString();
    }

    static int backendPid(Db& c) { return c.scalar("SELECT pg_backend_pid()").toInt(); }

private slots:
    void initTestCase()
    {
        if (testEngine() == Engine::Postgres) {
            server = std::make_unique<ExtraPgServer>(
                "--encoding=UTF8 --locale=C.UTF-8 --locale-provider=icu --icu-locale=nb-NO");
            QVERIFY2(server->ok(), qPrintable(server->error()));
        }
    }
    void cleanupTestCase() { server.reset(); }

    void init()
    {
        const QString fresh = startEmptyDb(ts, edb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        w = std::make_unique<RecordWindow>();
        QCOMPARE(makeTable(), QString());
        other = edb->connect();
        QVERIFY(other);
    }
    void cleanup()
    {
        Wait::RemoveMessage();
        other.reset();
        w.reset();
        endProgramDb();
    }

    // Whatever the last action left behind (a commit, a rollback, a save refused or a question about
    // another user's edit still open), a session that the server then ends is opened again at the
    // next statement, which runs and says nothing.
    void sessionLostAfterTheLastAction_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("restart");  // the server restarted; else the session terminated
        for (const char* last : {"commit", "rollback", "refused save", "question open"}) {
            QTest::addRow("%s, server restarted", last) << QString(last) << true;
            QTest::addRow("%s, session terminated", last) << QString(last) << false;
        }
    }

    void sessionLostAfterTheLastAction()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file opened by this process: there is no server session to lose");
        QFETCH(QString, last);
        QFETCH(bool, restart);
        // The program's connection and the second workstation's on the server this test restarts.
        DbError e;
        app().DbConnection = Db::open(server->params(), e);
        QVERIFY2(app().DbConnection, qPrintable(e.text));
        other = Db::open(server->params(), e);
        QVERIFY2(other, qPrintable(e.text));
        QCOMPARE(makeTable(), QString());
        // Asked before the last action: a statement of the test's own after it would hide what the
        // action left.
        const int pid = backendPid(db());
        const auto lose = [&]() -> QString {
            if (restart)
                return server->restart();
            DbError e;
            const bool ended = other->scalar("SELECT pg_terminate_backend(?, 10000)", {pid}, &e).toBool();
            return ended ? QString() : "not terminated: " + e.text;
        };

        QString expected = "fra start";
        if (last == "commit") {
            QVERIFY(edit("lagret"));
            expected = "lagret";
        } else if (last == "rollback") {
            QVERIFY(db().transaction());
            QVERIFY(!db().exec("UPDATE T SET A = 'angret' WHERE ID = 1"));
            QVERIFY(db().rollback());
        } else if (last == "refused save") {
            const RecordGuard closed{[](const QStringList&) { return SaveCondition{"1 = 0", {}}; }, "Posten er låst."};
            w->txtA->setText("nektet");
            QVERIFY(!SaveFormRecordOrStay(w.get(), 1, "T", false, &closed));
            QCOMPARE(ts->messages->texts(), QStringList{"Posten er låst."});
        } else {
            // The session goes while the user reads the question; the answer "Ja" then saves.
            QVERIFY(!other->exec("UPDATE T SET A = 'den andre' WHERE ID = 1"));
            QString lost = "not lost";
            ts->messages->onShow = [&](const MessageRequest&) {
                if (lost == "not lost")
                    lost = lose();
            };
            ts->messages->answers.enqueue(MsgResult::Yes);
            QVERIFY(edit("mitt"));
            QCOMPARE(lost, QString());
            QCOMPARE(ts->messages->texts(),
                     QStringList{"T er endret av en annen bruker siden du hentet den:\r\nA: den andre\r\n\r\n"
                                 "Vil du lagre dine verdier over disse? Svarer du Nei, får feltene de lagrede verdiene."});
            QCOMPARE(stored(), "mitt");
            return;
        }
        QCOMPARE(stored(), expected);
        QCOMPARE(lose(), QString());
        QCOMPARE(savedAfterwards("etterpå"), QString());
        QCOMPARE(writeLands(db(), *other), QString());
    }

    // A server process that stops answering (stopped, as a frozen host is) holds nothing for good:
    // past the bound the program gives the connection up and says which, and once the server runs
    // again the next statement works.
    void silentServerIsBounded_data()
    {
        QTest::addColumn<QString>("under");
        QTest::addColumn<QString>("said");
        QTest::newRow("a read") << "read" << "Databaseserveren svarte ikke, så dataene kunne ikke leses.";
        QTest::newRow("a list read whole") << "list" << "Databaseserveren svarte ikke, så dataene kunne ikke leses.";
        QTest::newRow("a list read ahead") << "ahead" << "Databaseserveren svarte ikke, så dataene kunne ikke leses.";
        QTest::newRow("a save, at its lock on the row")
            << "save" << kSaveFailed + "Databaseserveren svarte ikke, og ingenting ble lagret.";
        QTest::newRow("a commit, whose outcome is then unknown")
            << "commit"
            << "Databaseserveren svarte ikke, så det er ukjent om endringen ble lagret. Kontroller om den er lagret "
               "før du legger den inn på nytt.";
    }

    void silentServerIsBounded()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no server can go silent");
        QFETCH(QString, under);
        QFETCH(QString, said);
        DbBounds bounds;
        bounds.silenceMs = 1000;
        db().setBounds(bounds);
        std::unique_ptr<StoppedBackend> stop;
        QElapsedTimer took;
        const auto stopServer = [&] {
            stop = std::make_unique<StoppedBackend>(backendPid(db()));
            QVERIFY(stop->stopped());
            took.start();
        };
        if (under == "read") {
            stopServer();
            QCOMPARE(LoadFormRecord(w.get(), 1, "T").text, said);
        } else if (under == "list" || under == "ahead") {
            stopServer();
            if (under == "ahead")
                readAhead(db(), "SELECT ID, A FROM T");
            DbError e;
            QCOMPARE(readAll(db(), "SELECT ID, A FROM T", {}, &e).values, QVariantList());
            QCOMPARE(e.text, said);
        } else if (under == "save") {
            // Stopped while the save's transaction is open, before it reads and locks the row.
            const RecordGuard stopping{[&](const QStringList&) {
                                           stopServer();
                                           return SaveCondition{};
                                       },
                                       {}};
            w->txtA->setText("stoppet");
            QVERIFY(!SaveFormRecordOrStay(w.get(), 1, "T", false, &stopping));
            QCOMPARE(ts->messages->texts(), QStringList{said});
            QCOMPARE(w->txtA->text(), "stoppet");
        } else {
            // Another row: the stopped server may yet run the commit it has been sent.
            QVERIFY(db().transaction());
            QVERIFY(!db().exec("INSERT INTO T (ID, A) VALUES (2, 'kanskje')"));
            stopServer();
            QVERIFY(!db().commit());
            QCOMPARE(db().lastError().text, said);
            QVERIFY(db().lastError().outcomeUnknown);
        }
        const QString bounded = endedByTheBound(took.elapsed(), bounds.silenceMs);
        QVERIFY2(bounded.isEmpty(), qPrintable(bounded));
        stop->resume();
        QCOMPARE(savedAfterwards("etterpå"), QString());
    }

    // An answer long in coming shows the wait window with "Avbryt", since the statement waits off the
    // screen's thread. "Avbryt" ends the wait at once; nobody pressing it leaves the silence bound to
    // end it; either way the end is said and the program goes on. A statement that an event under the
    // window asks for all the same is refused. An answer before the window's time shows none.
    void silentServerShowsTheWaitWindow_data()
    {
        QTest::addColumn<QString>("under");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("said");
        const QString read = "Databaseserveren svarte ikke, så dataene kunne ikke leses.";
        const QString save = kSaveFailed + "Databaseserveren svarte ikke, og ingenting ble lagret.";
        // "Avbryt" is the user's own stop, and is told as his.
        const QString readStopped = "Du avbrøt ventingen på databaseserveren, så dataene ble ikke lest.";
        const QString saveStopped = kSaveFailed + "Du avbrøt ventingen på databaseserveren, og ingenting ble lagret.";
        QTest::newRow("a read, Avbryt") << "read" << "Avbryt" << readStopped;
        QTest::newRow("a list read whole, Avbryt") << "list" << "Avbryt" << readStopped;
        QTest::newRow("a list read ahead, Avbryt") << "ahead" << "Avbryt" << readStopped;
        QTest::newRow("a list read ahead, nobody presses") << "ahead" << "bound" << read;
        QTest::newRow("a read asked for by an event under a list read ahead's window, refused") << "ahead" << "nested" << read;
        QTest::newRow("a save, Avbryt") << "save" << "Avbryt" << saveStopped;
        QTest::newRow("a read, nobody presses") << "read" << "bound" << read;
        QTest::newRow("a save, nobody presses") << "save" << "bound" << save;
        QTest::newRow("a read asked for by an event under the window, refused") << "read" << "nested" << read;
        QTest::newRow("a slow read that answers under the window") << "slow" << "answer" << QString();
        QTest::newRow("a read that answers before the window's time") << "slow" << "early" << QString();
    }

    void silentServerShowsTheWaitWindow()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no server can go silent");
        QFETCH(QString, under);
        QFETCH(QString, end);
        QFETCH(QString, said);
        DbBounds bounds;
        bounds.answerWindowAfterMs = end == "early" ? 10000 : 200;
        bounds.silenceMs = end == "bound" || end == "nested" ? 1500 : 20000;
        db().setBounds(bounds);

        QVariant nested;
        DbError nestedError{-2, "not run"};
        // A statement that an event under the window still asks for is refused in the program's
        // words; a test's run would stop at it.
        setStrictStatements(end != "nested");
        const auto strictAgain = qScopeGuard([] { setStrictStatements(true); });
        // A slow answer is held by the other workstation until the window has shown.
        HeldAnswer held(*other);
        const WaitWindowWatch window([&](Wait& wait) {
            if (end == "Avbryt")
                wait.cmdAvbryt->click();
            else if (end == "nested")
                nested = db().scalar("SELECT 1", {}, &nestedError);
            else if (end == "answer")
                held.release();
        });

        std::unique_ptr<StoppedBackend> stop;
        const auto stopServer = [&] {
            stop = std::make_unique<StoppedBackend>(backendPid(db()));
            return stop->stopped();
        };
        QElapsedTimer took;
        took.start();
        if (under == "read") {
            QVERIFY(stopServer());
            QCOMPARE(LoadFormRecord(w.get(), 1, "T").text, said);
        } else if (under == "list" || under == "ahead") {
            QVERIFY(stopServer());
            if (under == "ahead")
                readAhead(db(), "SELECT ID, A FROM T");
            DbError e;
            QCOMPARE(readAll(db(), "SELECT ID, A FROM T", {}, &e).values, QVariantList());
            QCOMPARE(e.text, said);
        } else if (under == "save") {
            // Stopped while the save's transaction is open, before it reads and locks the row.
            bool stopped = false;
            const RecordGuard stopping{[&](const QStringList&) {
                                           stopped = stopServer();
                                           return SaveCondition{};
                                       },
                                       {}};
            w->txtA->setText("stoppet");
            QVERIFY(!SaveFormRecordOrStay(w.get(), 1, "T", false, &stopping));
            QVERIFY(stopped);
            QCOMPARE(ts->messages->texts(), QStringList{said});
            QCOMPARE(w->txtA->text(), "stoppet");
        } else if (end == "early") {
            QCOMPARE(db().scalar("SELECT pg_sleep(0.3)").error().text, said);
        } else {
            QCOMPARE(held.hold(), QString());
            QCOMPARE(db().scalar(held.read()).error().text, said);
        }
        if (end == "Avbryt")
            QVERIFY2(took.elapsed() < bounds.silenceMs, "ended by the bound, not by Avbryt");
        if (end == "bound") {
            const QString bounded = endedByTheBound(took.elapsed(), bounds.silenceMs);
            QVERIFY2(bounded.isEmpty(), qPrintable(bounded));
        }
        QCOMPARE(window.text, end == "early" ? QString() : QString("Venter på databaseserveren ..."));
        if (end == "nested") {
            QCOMPARE(nestedError.text, nestedStatementText());
            QVERIFY(!nested.isValid());
        }
        QVERIFY(!Wait::current());
        if (stop)
            stop->resume();
        QCOMPARE(savedAfterwards("etterpå"), QString());
    }

    // While a statement waits for its answer, nothing else of the program reaches its connection:
    // what arrives under the wait window (a change notice whose listener reads or saves, a click in
    // another window) runs once the statement has its whole answer, and each side then says what is
    // stored. The answer is held past the window's time by a stopped server process.
    void heldAnswerIsItsConnectionsAlone_data()
    {
        QTest::addColumn<QString>("outer");
        QTest::addColumn<QString>("arrives");
        for (const char* outer : {"rows walked", "read whole", "read ahead", "save"})
            for (const char* arrives : {"a notice whose listener reads", "a notice whose listener saves",
                                        "a click in another window", "nothing"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(outer, arrives))) << outer << arrives;
    }

    void heldAnswerIsItsConnectionsAlone()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no answer is waited for");
        QFETCH(QString, outer);
        QFETCH(QString, arrives);
        constexpr int kRows = 500;
        QVERIFY(!db().exec("INSERT INTO T (ID, A) SELECT g, 'rad ' || g FROM generate_series(2, ?) g", {kRows}));
        RecordWindow listener;
        QCOMPARE(LoadFormRecord(&listener, 2, "T").text, QString());
        QWidget another;
        auto* const button = new QPushButton("Les", &another);
        button->resize(120, 40);
        another.show();
        QVERIFY(QTest::qWaitForWindowExposed(&another));

        bool outerDone = false;
        bool ran = false;
        bool ranAfter = false;
        QString handlerSaid;  // what the listener or the button's handler was told
        QString handlerRead;  // what it read of row 2
        const auto handle = [&] {
            ran = true;
            ranAfter = outerDone;
            DbError e;
            if (arrives.contains("saves")) {
                listener.txtA->setText("fra varselet");
                SaveFormRecord(&listener, 2, "T", false, &e);
            } else if (arrives.contains("reads")) {
                e = LoadFormRecord(&listener, 2, "T");
                handlerRead = listener.txtA->text();
            } else {
                handlerRead = db().scalar("SELECT A FROM T WHERE ID = 2", {}, &e).toString();
            }
            handlerSaid = e.text;
        };
        QObject context;
        QObject::connect(&changeNotice(), &ChangeNotice::changed, &context, [&](const QString& table) {
            if (table == "T")
                handle();
        });
        QObject::connect(button, &QPushButton::clicked, &context, handle);

        // The answer is held until what arrives under the window has reached the program.
        std::unique_ptr<StoppedBackend> stop;
        const WaitWindowWatch window([&](Wait&) {
            if (arrives.contains("notice")) {
                changeNotice().notify("T", {2});
            } else if (arrives.contains("click")) {
                // As the window system hands a press and a release to the window.
                const QPointF at = button->geometry().center();
                const QPointF global = another.mapToGlobal(at);
                for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                    QCoreApplication::postEvent(another.windowHandle(),
                                                new QMouseEvent(t, at, at, global, Qt::LeftButton,
                                                                t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                                Qt::NoModifier));
            }
            QMetaObject::invokeMethod(&context, [&] { stop->resume(); }, Qt::QueuedConnection);
        });

        const QString sql = "SELECT ID, A FROM T ORDER BY ID";
        int rowsRead = -1;
        QString outerSaid;
        {
            stop = std::make_unique<StoppedBackend>(backendPid(db()));
            QVERIFY(stop->stopped());
            if (outer == "rows walked") {
                DbRows q = db().query(sql);
                rowsRead = 0;
                while (q.next())
                    ++rowsRead;
                outerSaid = q.failed() ? q.error().text : q.lastError().text();
            } else if (outer == "read whole" || outer == "read ahead") {
                if (outer == "read ahead")
                    readAhead(db(), sql);
                DbError e;
                rowsRead = readAll(db(), sql, {}, &e).rows();
                outerSaid = e.text;
            } else {
                w->txtA->setText("lagret");
                DbError e;
                SaveFormRecord(w.get(), 1, "T", false, &e);
                outerSaid = e.text;
            }
            outerDone = true;
        }
        QCOMPARE(window.text, QString("Venter på databaseserveren ..."));
        QCOMPARE(outerSaid, QString());
        if (outer == "save")
            QCOMPARE(stored(), "lagret");
        else
            QCOMPARE(rowsRead, kRows);
        if (arrives == "nothing")
            return;
        QTRY_VERIFY_WITH_TIMEOUT(ran, 20000);
        QVERIFY2(ranAfter, "the handler ran while the statement waited for its answer");
        QCOMPARE(handlerSaid, QString());
        const QString row2 = other->scalar("SELECT A FROM T WHERE ID = 2").toString();
        if (arrives.contains("saves"))
            QCOMPARE(row2, "fra varselet");
        else
            QCOMPARE(handlerRead, row2);
        QCOMPARE(ts->messages->texts(), QStringList());
    }

    // A server session that ends while its rows are on the way: the read keeps them all or fails in
    // the program's words, however its rows are walked; a part of them never passes for the whole.
    void answerCutOffIsAFailedRead_data()
    {
        QTest::addColumn<QString>("walk");
        QTest::newRow("rows walked") << "rows walked";
        QTest::newRow("read whole") << "read whole";
    }

    void answerCutOffIsAFailedRead()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file opened by this process: there is no server session to lose");
        QFETCH(QString, walk);
        // A hundred rows of a thousand characters; the server ends the session at the sixtieth, when
        // the rows before it have gone out in several packets.
        const QString sql = "SELECT g, repeat('r', 1000) FROM generate_series(1, 100) g, "
                            "LATERAL (SELECT CASE WHEN g = 60 THEN pg_terminate_backend(pg_backend_pid()) END) s";
        int rows = 0;
        QString said;
        if (walk == "rows walked") {
            DbRows q = db().query(sql);
            while (q.next())
                ++rows;
            said = q.failed() ? q.error().text : q.lastError().text();
        } else {
            DbError e;
            rows = readAll(db(), sql, {}, &e).rows();
            said = e.text;
        }
        QCOMPARE(said, QString("Forbindelsen til databasen ble brutt, så dataene kunne ikke leses."));
        QCOMPARE(rows, 0);
        QCOMPARE(ts->messages->texts(), QStringList());
        // The next read finds a session again.
        QCOMPARE(db().scalar("SELECT count(*) FROM T").toInt(), 1);
    }

    // A save whose first statement, its BEGIN, finds the server silent or the connection gone says
    // that nothing was saved, not that nothing could be read; the user's edits stay in the window.
    void saveFailingAtItsBeginSaysWhatWasNotSaved_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("said");
        QTest::newRow("silent") << "silent" << kSaveFailed + "Databaseserveren svarte ikke, og ingenting ble lagret.";
        QTest::newRow("session ended, no new one taken")
            << "lost" << kSaveFailed + "Forbindelsen til databasen ble brutt, og ingenting ble lagret.";
    }

    void saveFailingAtItsBeginSaysWhatWasNotSaved()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no server can go silent or end the session");
        QFETCH(QString, server);
        QFETCH(QString, said);
        DbBounds bounds;
        bounds.silenceMs = 1000;
        db().setBounds(bounds);
        std::unique_ptr<StoppedBackend> stop;
        QElapsedTimer took;
        SessionsRefused sessions(db().params().database);
        const int pid = backendPid(db());
        // The save asks first; what happens to the server happens while the user reads the question,
        // so that the save's next statement is its BEGIN.
        QString done = "not done";
        ts->messages->onShow = [&](const MessageRequest&) {
            if (done != "not done")
                return;
            if (server == "silent") {
                stop = std::make_unique<StoppedBackend>(pid);
                done = stop->stopped() ? QString() : QString("not stopped");
                took.start();
            } else {
                done = sessions.refuse(true);
                if (done.isEmpty())
                    done = endServerSession(db(), *other);
            }
        };
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->txtA->setText("ikke lagret");
        QVERIFY(!SaveFormRecordOrStay(w.get(), 1, "T", true));
        QCOMPARE(done, QString());
        if (stop) {
            const QString bounded = endedByTheBound(took.elapsed(), bounds.silenceMs);
            QVERIFY2(bounded.isEmpty(), qPrintable(bounded));
        }
        QCOMPARE(ts->messages->texts(), (QStringList{"Data er endret på: T\r\nØnsker du å lagre?", said}));
        QCOMPARE(w->txtA->text(), "ikke lagret");
        if (stop)
            stop->resume();
        QCOMPARE(sessions.refuse(false), QString());
        QCOMPARE(stored(), "fra start");
        QCOMPARE(savedAfterwards("etterpå"), QString());
    }

    // A save begun while the connection's transaction is open (a handler that saves, run inside
    // another save) is refused with the program's words and touches nothing of the open one, which
    // keeps or drops exactly its own rows by its own commit or rollback.
    void saveInsideAnOpenTransactionIsRefused_data()
    {
        QTest::addColumn<QString>("outer");   // how the open transaction ends
        QTest::addColumn<QString>("nested");  // how the save begun inside it would end
        for (const char* outer : {"commit", "rollback"})
            for (const char* nested : {"commit", "rollback"})
                QTest::addRow("outer %s, nested %s", outer, nested) << QString(outer) << QString(nested);
    }

    void saveInsideAnOpenTransactionIsRefused()
    {
        QFETCH(QString, outer);
        QFETCH(QString, nested);
        QVERIFY(db().transaction());
        QVERIFY(!db().exec("INSERT INTO T (ID, A) VALUES (2, 'ytre')"));
        // A guard that refuses the row rolls the nested save back; without one it would commit.
        const RecordGuard refusing{[](const QStringList&) { return SaveCondition{"1 = 0", {}}; }, "Posten er låst."};
        w->txtA->setText("indre");
        const bool nestedSaved = SaveFormRecordOrStay(w.get(), 1, "T", false, nested == "rollback" ? &refusing : nullptr);
        const QStringList nestedSaid = ts->messages->texts();
        const bool outerEnded = outer == "commit" ? db().commit() : db().rollback();
        const QString outerError = db().lastError().text;

        QStringList rows;
        for (QSqlQuery q = other->query("SELECT ID, A FROM T ORDER BY ID"); q.next();)
            rows << q.value(0).toString() + " " + q.value(1).toString();
        const QStringList kept = outer == "commit" ? QStringList{"1 fra start", "2 ytre"} : QStringList{"1 fra start"};
        QCOMPARE(rows, kept);
        QVERIFY2(outerEnded, qPrintable(outerError));
        QVERIFY(!nestedSaved);
        QCOMPARE(nestedSaid, QStringList{kSaveFailed + "En annen lagring er ikke ferdig ennå, og ingenting ble lagret. "
                                                       "Prøv igjen når den er ferdig."});
        QCOMPARE(w->txtA->text(), "indre");
        // The connection is free once the open one has ended: the save made again goes through.
        QCOMPARE(savedAfterwards("indre"), QString());
    }

    // BEGIN, commit and rollback asked for by an event under another statement's wait window are
    // refused as any statement is, and change nothing: the transaction open around the waiting read
    // (or none) then ends true to what is kept, and the next save goes through. Once the read has
    // its answer the same BEGIN runs.
    void transactionCallsUnderAWaitAreRefused_data()
    {
        QTest::addColumn<QString>("asked");  // what the event asks for
        QTest::addColumn<QString>("outer");  // how the transaction open around the read ends; none
        QTest::addColumn<bool>("waits");     // the event comes under the read's wait window
        for (const char* asked : {"BEGIN", "commit", "rollback"})
            for (const char* outer : {"none", "commit", "rollback"})
                QTest::addRow("%s under the wait, outer %s", asked, outer) << QString(asked) << QString(outer) << true;
        QTest::newRow("BEGIN once the read has its answer") << "BEGIN" << "none" << false;
    }

    void transactionCallsUnderAWaitAreRefused()
    {
        QFETCH(QString, asked);
        QFETCH(QString, outer);
        QFETCH(bool, waits);
        if (waits && testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no statement waits for its answer");
        DbBounds bounds;
        bounds.answerWindowAfterMs = 200;
        db().setBounds(bounds);
        setStrictStatements(false);
        const auto strictAgain = qScopeGuard([] { setStrictStatements(true); });

        bool ran = false;
        bool done = false;
        DbError said{-2, "not run"};
        const auto ask = [&] {
            ran = true;
            done = asked == "BEGIN" ? db().transaction() : asked == "commit" ? db().commit() : db().rollback();
            said = db().lastError();
        };
        if (outer != "none") {
            QVERIFY(db().transaction());
            QVERIFY(!db().exec("INSERT INTO T (ID, A) VALUES (2, 'ytre')"));
        }
        {
            // Under the wait, the read's answer is held by the other workstation until the event has run.
            HeldAnswer held(*other);
            if (waits)
                QCOMPARE(held.hold(), QString());
            const WaitWindowWatch window([&](Wait&) {
                if (waits) {
                    ask();
                    held.release();
                }
            });
            DbError readError;
            const QString read = waits ? held.read() : "SELECT A FROM T WHERE ID = 1";
            (void)db().scalar(read, {}, &readError);
            QCOMPARE(readError.text, QString());
            QCOMPARE(window.text, waits ? QString("Venter på databaseserveren ...") : QString());
        }
        if (!waits) {
            QTimer::singleShot(0, &*w, ask);
            QTRY_VERIFY(ran);
            QVERIFY2(done, qPrintable(said.text));
            QVERIFY(!db().exec("INSERT INTO T (ID, A) VALUES (3, 'etter')"));
            QVERIFY(db().commit());
            QCOMPARE(other->scalar("SELECT A FROM T WHERE ID = 3").toString(), "etter");
            return;
        }
        QVERIFY(ran);
        QVERIFY(!done);
        QCOMPARE(said.text, nestedStatementText());

        // The outer transaction is still the reader's own, and its end says what is kept.
        if (outer != "none") {
            const bool ended = outer == "commit" ? db().commit() : db().rollback();
            QVERIFY2(ended, qPrintable(db().lastError().text));
        }
        QStringList rows;
        for (QSqlQuery q = other->query("SELECT ID, A FROM T ORDER BY ID"); q.next();)
            rows << q.value(0).toString() + " " + q.value(1).toString();
        const QStringList kept = outer == "commit" ? QStringList{"1 fra start", "2 ytre"} : QStringList{"1 fra start"};
        QCOMPARE(rows, kept);
        // Nothing left the connection inside a transaction: the next save is kept.
        QCOMPARE(savedAfterwards("etterpå"), QString());
    }

    // The silence bound cuts a wait for an answer that has not come, and only such a wait: an answer
    // that has reached the connection is taken, though the connection's thread, held up (a machine
    // under load), reads it or says it has it only after the bound, and the link stays open for the
    // next statement.
    void anAnswerThatCameByTheBoundIsAnAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("link");  // unix, or tcp as to a server on another machine
        QTest::addColumn<bool>("taken");
        QTest::newRow("whole, waiting unread at the bound") << "unread" << "unix" << true;
        QTest::newRow("whole, read past the bound, then the thread held a round") << "read, held" << "unix" << true;
        QTest::newRow("whole over TCP, read at once, then the thread held past the bound") << "at once, held" << "tcp" << true;
        QTest::newRow("half, the rest never comes") << "half" << "unix" << false;
        QTest::newRow("half over TCP") << "half" << "tcp" << false;
        QTest::newRow("none") << "none" << "unix" << false;
    }

    void anAnswerThatCameByTheBoundIsAnAnswer()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("the silence bound watches PostgreSQL connections; one run of it is enough");
        QFETCH(QString, answer);
        QFETCH(QString, link);
        QFETCH(bool, taken);
        int ends[2] = {-1, -1};  // the connection's end and the server's
        const auto closeLink = qScopeGuard([&] {
            for (int end : ends)
                if (end >= 0)
                    ::close(end);
        });
        if (link == "unix")
            QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        else
            QCOMPARE(tcpLink(ends), QString());
        DbBounds bounds;
        bounds.silenceMs = 1500;
        bounds.answerWindowAfterMs = 60000;  // no wait window: the answer is all this is about
        const QByteArray whole = "svaret";
        if (answer == "unread" || answer == "read, held")
            QCOMPARE(::write(ends[1], whole.constData(), whole.size()), whole.size());
        if (answer == "half")
            QCOMPARE(::write(ends[1], whole.constData(), 3), 3);
        // The link shut under the reader: its end reads as the end of the stream.
        const auto shut = [&](int waitMs) {
            pollfd p{ends[0], POLLRDHUP, 0};
            return ::poll(&p, 1, waitMs) > 0 && (p.revents & (POLLRDHUP | POLLHUP));
        };
        const auto started = std::chrono::steady_clock::now();
        const auto bound = std::chrono::milliseconds(bounds.silenceMs);
        QElapsedTimer took;
        AnswerWait wait;
        took.start();
        const AnswerWait::Answer got = wait.run(
            [&] {
                QByteArray read;
                char buffer[16];
                if (answer == "half" || answer == "none") {
                    // A driver reads what comes as it comes, and waits for the rest.
                    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
                        read.append(buffer, n);
                    return read == whole;
                }
                if (answer == "at once, held") {
                    // The server answers halfway to the bound; the driver takes it at once, and its
                    // thread is then held past the bound and a round of the watch.
                    std::this_thread::sleep_until(started + bound / 2);
                    if (::write(ends[1], whole.constData(), whole.size()) != whole.size())
                        return false;
                    const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
                    std::this_thread::sleep_until(started + bound + std::chrono::milliseconds(300));
                    return n > 0 && read.append(buffer, n) == whole;
                }
                // The answer is there before the bound; the thread that would read it is held until
                // the bound has passed and the watch has had rounds past it, or has shut the link.
                shut(bounds.silenceMs + 1000);
                const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
                // Held again between the read and its word that the answer came: longer than a round.
                if (answer == "read, held")
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return n > 0 && read.append(buffer, n) == whole;
            },
            ends[0], bounds);
        const qint64 tookMs = took.elapsed();
        QCOMPARE(got.ok, taken);
        QCOMPARE(got.silenced, !taken);
        QCOMPARE(shut(0), !taken);
        if (!taken) {
            QVERIFY2(tookMs >= bounds.silenceMs, qPrintable(QString::number(tookMs)));
            const QString bounded = endedByTheBound(tookMs, bounds.silenceMs);
            QVERIFY2(bounded.isEmpty(), qPrintable(bounded));
        }
    }

    // A record that another workstation holds keeps a save waiting a bounded time: the wait window
    // shows it with "Avbryt", and the end says that the record is held. Released in time, the save
    // goes through.
    void recordHeldByAnother_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("kept");
        QTest::newRow("held past the bound")
            << "bound" << QStringList{"T holdes av en annen bruker; prøv igjen om litt."} << "fra start";
        QTest::newRow("Avbryt in the wait window") << "Avbryt" << QStringList() << "fra start";
        QTest::newRow("released while the wait window shows") << "released" << QStringList() << "min";
    }

    void recordHeldByAnother()
    {
        QFETCH(QString, end);
        QFETCH(QStringList, said);
        QFETCH(QString, kept);
        const bool rounds = testEngine() == Engine::Postgres;
        if (end != "bound" && !rounds)
            QSKIP("SQLite waits for a writer inside its busy time-out, in one piece");
        DbBounds bounds;
        // Past the bound at once, or long enough for the window to be what ends the wait.
        bounds.lockWaitMs = end == "bound" ? 300 : 60000;
        bounds.waitWindowAfterMs = end == "bound" ? 60000 : 0;
        db().setBounds(bounds);
        QVERIFY(other->transaction());
        QVERIFY(!other->exec("UPDATE T SET A = 'holdt' WHERE ID = 1"));
        auto release = qScopeGuard([&] { other->rollback(); });

        QString windowText;
        std::function<void()> inWindow = [&] {
            Wait* wait = Wait::current();
            if (!wait || !wait->cmdAvbryt) {
                QTimer::singleShot(0, inWindow);
                return;
            }
            windowText = wait->LblMsg->text();
            if (end == "Avbryt")
                wait->cmdAvbryt->click();
            else
                other->rollback();
        };
        if (end != "bound")
            QTimer::singleShot(0, inWindow);
        w->txtA->setText("min");
        DbError error;
        const bool saved = SaveFormRecord(w.get(), 1, "T", false, &error);
        QCOMPARE(saved, end == "released");
        QCOMPARE(ts->messages->texts(), said);
        if (!saved)
            QCOMPARE(error.text, "T holdes av en annen bruker; prøv igjen om litt.");
        if (end != "bound")
            QCOMPARE(windowText, "Venter på T, som en annen bruker holder ...");
        QVERIFY(!Wait::current());
        release.dismiss();
        other->rollback();
        QCOMPARE(stored(), kept);
        QCOMPARE(w->txtA->text(), "min");
    }

    // A list read ahead goes to the server at once, and the caller goes on while the server works at
    // it: its own read then takes its rows. Any other statement between the two comes first and the
    // rows read ahead go, so that no read returns rows from before a statement of its own; the same
    // statement with other values is another read.
    void readAheadServesItsOwnReadAlone_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QVariantList>("values");  // of the read taken, of ID >= 1
        QTest::addColumn<QVariantList>("rows");
        const QVariantList start{1, "fra start"};
        QTest::newRow("nothing: its own read takes the rows") << "nothing" << QVariantList{1} << start;
        QTest::newRow("a write of its own") << "write" << QVariantList{1} << (start + QVariantList{2, "egen"});
        QTest::newRow("a read of its own, then another workstation's write")
            << "read" << QVariantList{1} << (start + QVariantList{2, "den andre"});
        QTest::newRow("the same statement with other values") << "nothing" << QVariantList{2} << QVariantList{2, "fra start"};
        QTest::newRow("a session lost and found again") << "lost" << QVariantList{1} << start;
        QTest::newRow("the connection closed before the rows are taken") << "closed" << QVariantList{1} << QVariantList();
    }

    void readAheadServesItsOwnReadAlone()
    {
        QFETCH(QString, between);
        QFETCH(QVariantList, values);
        QFETCH(QVariantList, rows);
        const QString sql = "SELECT ID, A FROM T WHERE ID >= ? ORDER BY ID";
        if (values != QVariantList{1})
            QVERIFY(!other->exec("INSERT INTO T (ID, A) VALUES (2, 'fra start')"));
        if (between == "lost" && testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file opened by this process: there is no server session to lose");
        if (between == "lost")
            QCOMPARE(endServerSession(db(), *other), QString());
        readAhead(db(), sql, {1});
        if (between == "write")
            QVERIFY(!db().exec("INSERT INTO T (ID, A) VALUES (2, 'egen')"));
        if (between == "read") {
            // The read ahead has ended by the time this one has run; the write after it is news.
            QCOMPARE(db().scalar("SELECT count(*) FROM T").toInt(), 1);
            QVERIFY(!other->exec("INSERT INTO T (ID, A) VALUES (2, 'den andre')"));
        }
        if (between == "closed") {
            // The connection's thread may still be at the read: it ends before the connection goes.
            app().DbConnection.reset();
            QCOMPARE(other->scalar("SELECT A FROM T WHERE ID = 1").toString(), "fra start");
            return;
        }
        QStringList watched;
        watchStatements([&](const QString& statement, const QVariantList&) { watched << statement; });
        const auto unwatch = qScopeGuard([] { watchStatements({}); });
        DbError e;
        const DbTable t = readAll(db(), sql, values, &e);
        QCOMPARE(e.text, QString());
        QCOMPARE(t.columns.size(), 2);
        QVariantList got;
        for (qsizetype i = 0; i < t.values.size(); ++i)
            got << (i % 2 ? t.values[i].toString() : QVariant(t.values[i].toInt()));
        QCOMPARE(got, rows);
        QCOMPARE(watched, QStringList{sql});
        QCOMPARE(ts->messages->texts(), QStringList());
    }

    // The server works at a read ahead while its caller goes on: held up by another workstation's
    // lock, it has reached the server before the caller asks for its rows, and they come once the
    // lock goes.
    void readAheadReachesTheServerAtOnce()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("SQLite reads when the rows are asked for: the file is this process's own");
        QVERIFY(!other->exec("SELECT pg_advisory_lock(4711)"));
        const auto unlock = qScopeGuard([&] { other->exec("SELECT pg_advisory_unlock_all()"); });
        const int pid = backendPid(db());
        const QString sql = "SELECT T.ID, T.A FROM T, (SELECT pg_advisory_lock_shared(4711)) AS held";
        readAhead(db(), sql);
        // Waiting at the lock, not yet asked for.
        QTRY_COMPARE_WITH_TIMEOUT(other->scalar("SELECT count(*) FROM pg_locks WHERE pid = ? AND NOT granted", {pid}).toInt(),
                                  1, 20000);
        QVERIFY(!other->exec("SELECT pg_advisory_unlock(4711)"));
        DbError e;
        const DbTable t = readAll(db(), sql, {}, &e);
        QCOMPARE(e.text, QString());
        QCOMPARE(t.rows(), 1);
        QCOMPARE(t.values.value(1).toString(), "fra start");
    }

    // A read that the lost connection stops says that nothing could be read, not that nothing was
    // saved, and shows no statement; a write lost inside a transaction still says nothing was kept.
    void lostReadSaysWhatWasNotRead()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file opened by this process: there is no server session to lose");
        // A server that takes no new session either.
        db().setSessionBound(true);
        const auto unbind = qScopeGuard([&] { db().setSessionBound(false); });
        QCOMPARE(endServerSession(db(), *other), QString());
        QCOMPARE(LoadFormRecord(w.get(), 1, "T").text, "Forbindelsen til databasen ble brutt, så dataene kunne ikke leses.");
        QCOMPARE(db().exec("UPDATE T SET A = 'x' WHERE ID = 1").text,
                 "Forbindelsen til databasen ble brutt, og ingenting ble lagret.");
    }
};

QTEST_MAIN(TstDbSession)
#include "tst_dbsession.moc"
