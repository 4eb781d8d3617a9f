// A server process that a test stops, to make its server silent, runs again however the test's
// program ends: left stopped, it holds up every DROP DATABASE on the server, and every other test
// that drops its database times out for it.

#include "core/db/Db.h"
#include "schema/SchemaObjects.h"
#include "support/PgServers.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

using namespace vyra;
using namespace vyra::test;

class TstStoppedBackend : public QObject {
    Q_OBJECT

private slots:
    void resumedWhateverEndsTheTest_data()
    {
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("killed") << QByteArray();
        QTest::newRow("fatal error") << QByteArray("abort");
        QTest::newRow("crash") << QByteArray("segv");
        QTest::newRow("exit that unwinds nothing") << QByteArray("exit");
    }

    void resumedWhateverEndsTheTest()
    {
        QFETCH(QByteArray, end);
        if (testEngine() != Engine::Postgres)
            QSKIP("a server process of its own only on PostgreSQL");
        const DbParams server = postgresServerParams();
        const QString held = QStringLiteral("vyra_t_stopped_%1").arg(QCoreApplication::applicationPid());
        const QString next = QStringLiteral("vyra_t_next_%1").arg(QCoreApplication::applicationPid());
        int backend = 0;
        // Whatever happens below, the server process runs again and the databases go.
        const auto undo = qScopeGuard([&] {
            if (backend > 0)
                ::kill(backend, SIGCONT);
            for (const QString& d : {held, next})
                execOnServer(server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(d));
        });
        for (const QString& d : {held, next})
            QVERIFY(!execOnServer(server, QStringLiteral("CREATE DATABASE %1").arg(d)));

        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(QStringLiteral(STOPPET_BACKEND), {held});
        QByteArray said;
        while (!said.contains('\n') && holder.waitForReadyRead(30000))
            said += holder.readAll();
        QVERIFY2(said.startsWith("STOPPET "), said.constData());
        backend = said.mid(8).trimmed().toInt();
        QCOMPARE(processState(backend), 'T');
        if (end.isEmpty())
            holder.kill();
        else
            holder.write(end + '\n');
        QVERIFY(holder.waitForFinished(30000));
        QVERIFY(holder.exitStatus() == QProcess::CrashExit || holder.exitCode() == 5);

        QTRY_VERIFY_WITH_TIMEOUT(processState(backend) != 'T', 10000);
        // Another test's database drops at once; bounded, so that a server process still stopped
        // fails this test instead of holding it.
        std::unique_ptr<Db> s = Db::open(server);
        QVERIFY(s);
        QVERIFY(!s->exec(QStringLiteral("SET statement_timeout = 20000")));
        for (const QString& d : {next, held}) {
            const DbError e = s->exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(d));
            QVERIFY2(!e, qPrintable(e.text));
        }
    }
};

QTEST_GUILESS_MAIN(TstStoppedBackend)
#include "tst_stoppedbackend.moc"
