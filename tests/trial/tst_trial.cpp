// The README's trial on one machine, as a new user follows it: scripts/trial.sh prepares a folder
// with the sample ERP database and installation-wide settings of its own, and the program started
// in that environment connects to the ERP database and lets a user with an ERP employee's initials
// make work orders. The README's ODBC example reads back as the connection it shows.

#include "booking/NyttOppdrag.h"
#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "startup/Connections.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

using namespace vyra;
using namespace vyra::test;

namespace {

QTemporaryDir* trialDir = nullptr;
QString prepareError;

// Runs the script's preparation, then takes over the environment it writes for the program.
void prepareTrial()
{
    trialDir = new QTemporaryDir;
    const QString script = qEnvironmentVariable("VYRA_SOURCE_DIR") + QStringLiteral("/scripts/trial.sh");
    const QString folder = trialDir->filePath(QStringLiteral("trial"));
    const QString command = QStringLiteral("bash '%1' --prepare '%2' 2>&1").arg(script, folder);
    if (std::system(command.toLocal8Bit().constData()) != 0) {
        prepareError = QStringLiteral("scripts/trial.sh --prepare failed");
        return;
    }
    QFile env(folder + QStringLiteral("/trial.env"));
    if (!env.open(QIODevice::ReadOnly)) {
        prepareError = QStringLiteral("no trial.env");
        return;
    }
    for (const QByteArray& line : env.readAll().split('\n')) {
        if (!line.startsWith("export "))
            continue;
        const QByteArray pair = line.mid(7);
        const qsizetype eq = pair.indexOf('=');
        QByteArray value = pair.mid(eq + 1);
        if (value.startsWith('\'') && value.endsWith('\''))
            value = value.mid(1, value.size() - 2);
        qputenv(pair.left(eq).constData(), value);
    }
}

}  // namespace

class TstTrial : public QObject {
    Q_OBJECT

    std::unique_ptr<TestState> ts;
    QString trial() const { return trialDir->filePath(QStringLiteral("trial")); }

private slots:
    void init()
    {
        QVERIFY2(prepareError.isEmpty(), qPrintable(prepareError));
        ts = std::make_unique<TestState>();
    }
    void cleanup() { ts.reset(); }

    void theTrialConnectsToTheSampleErp()
    {
        // The program's own lookup of the installation-wide file finds the trial's, not /etc/xdg's.
        const QString installation = installationSettingsFile();
        QCOMPARE(installation, trial() + QStringLiteral("/xdg/VYRA/VYRA.ini"));
        QVERIFY(QFile::exists(installation));

        // A program database the wizard would have made, stored as its connection.
        const QString file = trial() + QStringLiteral("/home/vyra.db");
        {
            auto db = Db::open(DbParams{Engine::Sqlite, file, {}, 0, {}, {}, {}, true});
            QVERIFY(db);
            QVERIFY(!db->exec(QStringLiteral("CREATE TABLE Forsok (ID INTEGER)")));
        }
        SettingsStore& s = *app().settings;
        s.save(QStringLiteral("Connections"), QStringLiteral("Total"), QStringLiteral("1"));
        s.save(QStringLiteral("Connections"), QStringLiteral("Engine1"), QStringLiteral("SQLite"));
        s.save(QStringLiteral("Connections"), QStringLiteral("File1"), file);
        s.save(QStringLiteral("Connections"), QStringLiteral("LastConnection"), QStringLiteral("1"));
        s.save(QStringLiteral("Connections"), QStringLiteral("QuickConnect"), QStringLiteral("1"));
        ConnectOptions o;
        o.runModal = [](QDialog& d) -> int { qFatal("unexpected %s", qPrintable(d.objectName())); };
        QVERIFY(ConnectToDatabase(o));
        QVERIFY(ts->messages->texts().isEmpty());
        QVERIFY(app().erpOnline());

        // The employees a user's initials must name.
        QSqlQuery q = app().ErpConnection->query(
            QStringLiteral("SELECT emplid FROM empltable WHERE dataareaid = 'JWF' ORDER BY emplid"));
        QStringList employees;
        while (q.next())
            employees << q.value(0).toString();
        QCOMPARE(employees, (QStringList{"AB", "AK", "BH"}));
    }

    // With the sample ERP database on line and the initials of one of its employees, the new-order
    // tab is there; with initials it does not know, the user hears why not.
    void initialsOfAnErpEmployeeMakeWorkOrders_data()
    {
        QTest::addColumn<QString>("initials");
        QTest::addColumn<bool>("orders");
        QTest::newRow("an ERP employee") << "AB" << true;
        QTest::newRow("another employee") << "BH" << true;
        QTest::newRow("no initials") << "" << false;
        QTest::newRow("unknown") << "ZZ" << false;
    }
    void initialsOfAnErpEmployeeMakeWorkOrders()
    {
        QFETCH(QString, initials);
        QFETCH(bool, orders);
        ProgramDatabase program;
        QVERIFY2(program.schemaError().isEmpty(), qPrintable(program.schemaError()));
        app().DbConnection = program.connect();
        // A firm's record and a first customer: the calendar's customer window reads them.
        QVERIFY(!app().db().exec(QStringLiteral("INSERT INTO Firma (Navn) VALUES ('Prøvefirma')")));
        QVERIFY(!app().db().exec(QStringLiteral("INSERT INTO Kunde (Navn) VALUES ('Første Kunde')")));
        DbError e;
        app().ErpConnection = Db::open(erpParams(SettingsStore(installationSettingsFile())), e);
        QVERIFY2(app().erpOnline(), qPrintable(e.text));
        registerProgramWindows(app().windows);
        app().login.AktivBrukerInitialer = initials;
        auto* w = qobject_cast<NyttOppdrag*>(app().windows.open(QStringLiteral("NyttOppdrag"), QStringLiteral("Kunde")));
        QVERIFY(w);
        const std::unique_ptr<QWidget> owned(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->Tab1->isTabVisible(1), orders);
        QCOMPARE(ts->messages->texts().isEmpty(), orders);
        app().ErpConnection.reset();
    }

    // The README's example for the firm's SQL Server, written as it stands there.
    void theReadmeOdbcExampleReadsBack()
    {
        const QString file = ts->dir.filePath(QStringLiteral("VYRA.ini"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[erp]\n"
                "engine=odbc\n"
                "server=\"DRIVER={FreeTDS};SERVER=sql01.firma.local;PORT=1433;DATABASE=RizoRadu;TDS_Version=7.4\"\n");
        f.close();
        const SettingsStore installation(file);
        QVERIFY(erpConfigured(installation));
        const DbParams p = erpParams(installation);
        QCOMPARE(p.engine, Engine::Odbc);
        QCOMPARE(p.database,
                 QStringLiteral("DRIVER={FreeTDS};SERVER=sql01.firma.local;PORT=1433;DATABASE=RizoRadu;TDS_Version=7.4"));
    }
};

int main(int argc, char** argv)
{
    // The environment must be the trial's before anything reads a settings path.
    prepareTrial();
    QApplication a(argc, argv);
    TstTrial t;
    QTEST_SET_MAIN_SOURCE_PATH
    const int r = QTest::qExec(&t, argc, argv);
    delete trialDir;
    return r;
}

#include "tst_trial.moc"
