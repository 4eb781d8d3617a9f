// The connection wizard against a folder of local databases or a PostgreSQL server: only program
// databases are offered, "<NY>" makes a new one, and finishing writes the stored connection.

#include "core/AppState.h"
#include "core/db/Db.h"
#include "startup/Connections.h"
#include "startup/NewDatabase.h"
#include "startup/frmWizard.h"
#include "schema/SchemaObjects.h"
#include "support/Doubles.h"
#include "support/XKeys.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

class TstWizard : public QObject {
    Q_OBJECT

    std::unique_ptr<TestState> ts;
    QTemporaryDir dataHome;
    QStringList made;
    QString tag;

    bool postgres() const { return testEngine() == Engine::Postgres; }
    QString serverText() const
    {
        const DbParams p = postgresServerParams();
        return p.host + ":" + QString::number(p.port);
    }
    DatabaseServer server() const
    {
        DatabaseServer s;
        s.engine = testEngine();
        s.folder = frmWizard::localFolder();
        s.server = postgresServerParams();
        return s;
    }
    QString name(const QString& base)
    {
        const QString n = base + "_" + tag;
        made << n;
        return n;
    }
    // Up to the database step (or wherever connecting leaves the wizard).
    void toDatabaseStep(frmWizard& w)
    {
        if (postgres()) {
            w.optPostgres->click();
            w.ServerCombo->setEditText(serverText());
            w.Neste->click();
            w.Option2->click();
            w.Username->setText(postgresServerParams().user);
            w.Password->setText(postgresServerParams().password);
        }
        w.Neste->click();
    }
    QStringList entries(QComboBox* c) const
    {
        QStringList r;
        for (int i = 0; i < c->count(); ++i)
            r << c->itemText(i);
        return r;
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        QCoreApplication::setOrganizationName("VYRA");
        QCoreApplication::setApplicationName("VYRA");
        tag = QString("%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->bounded(1000000));
    }
    void init()
    {
        ts = std::make_unique<TestState>();
        QDir().mkpath(frmWizard::localFolder());
    }
    void cleanup()
    {
        if (postgres())
            for (const QString& n : made)
                execOnServer(postgresServerParams(), "DROP DATABASE IF EXISTS " + quoteIdentifier(n) + " WITH (FORCE)");
        made.clear();
        QDir(frmWizard::localFolder()).removeRecursively();
        ts.reset();
    }

    void listsProgramDatabasesOnly()
    {
        const QString first = name("vyra_wa"), second = name("vyra_wb"), other = name("vyra_wc");
        QVERIFY(CreateSQLDB(server(), "S", first));
        QVERIFY(CreateSQLDB(server(), "S", second));
        if (postgres()) {
            QVERIFY(!execOnServer(postgresServerParams(), "CREATE DATABASE " + other));
        } else {
            auto db = Db::open(DbParams{Engine::Sqlite, QDir(frmWizard::localFolder()).filePath(other + ".db"), {}, 0,
                                        {}, {}, {}, true});
            QVERIFY(db);
        }
        frmWizard w;
        QCOMPARE(w.windowTitle(), "Tilkoblingsveiviser for VYRA");
        toDatabaseStep(w);
        QCOMPARE(w.step(), 3);
        QCOMPARE(w.Neste->text(), "Fullfør");
        QVERIFY(!w.Neste->isEnabled());
        QStringList listed = entries(w.DatabaseCombo);
        QCOMPARE(listed.last(), "<NY>");
        QVERIFY(listed.indexOf(first) >= 0 && listed.indexOf(first) < listed.indexOf(second));
        QVERIFY(!listed.contains(other));
        QCOMPARE(entries(w.LanguageCombo), QStringList{"Norsk"});

        // Back and forward again: listed once, not twice.
        w.Tilbake->click();
        QCOMPARE(w.step(), postgres() ? 2 : 1);
        QCOMPARE(w.Neste->text(), "Neste >");
        w.Neste->click();
        QCOMPARE(w.step(), 3);
        QCOMPARE(entries(w.DatabaseCombo).count(first), 1);
        QCOMPARE(entries(w.LanguageCombo), QStringList{"Norsk"});

        w.DatabaseCombo->setCurrentIndex(w.DatabaseCombo->findText(second));
        QVERIFY(w.Neste->isEnabled());
        w.LanguageCombo->setCurrentIndex(0);
        w.Neste->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        SettingsStore& s = *app().settings;
        QCOMPARE(s.get("Connections", "Database1"), second);
        QCOMPARE(s.get("Connections", "Language1"), "Norsk");
        QCOMPARE(app().connection.Database, second);
        QVERIFY(ts->messages->texts().isEmpty());
        // The stored connection opens the chosen database.
        auto db = Db::open(dbParams(app().connection));
        QVERIFY(db);
        QVERIFY(TableExists(*db, "JOXIDTBL"));

        // The wizard run again for the same database: still one stored connection.
        frmWizard again;
        toDatabaseStep(again);
        again.DatabaseCombo->setCurrentIndex(again.DatabaseCombo->findText(second));
        again.Neste->click();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(s.get("Connections", "Total"), "1");
        QCOMPARE(s.get("Connections", "LastConnection"), "1");
    }

    void newDatabaseFromTheList()
    {
        const QString existing = name("vyra_wd");
        QVERIFY(CreateSQLDB(server(), "S", existing));
        frmWizard w;
        toDatabaseStep(w);
        QCOMPARE(w.step(), 3);
        const QString where = postgres() ? serverText() : QSysInfo::machineHostName().toUpper();

        // No: nothing chosen.
        ts->messages->answers.enqueue(MsgResult::No);
        w.DatabaseCombo->setCurrentIndex(w.DatabaseCombo->findText("<NY>"));
        QCOMPARE(w.DatabaseCombo->currentIndex(), -1);
        QVERIFY(!w.Neste->isEnabled());
        QCOMPARE(ts->messages->texts(), QStringList{"Ønsker du å opprette en ny VYRA database på " + where + "?"});

        // A name that cannot be made: two messages, nothing chosen.
        ts->messages->shown.clear();
        const QString bad = postgres() ? QString(70, QChar('x')) : QString("../ut");
        ts->messages->inputs.enqueue(bad);
        w.DatabaseCombo->setCurrentIndex(w.DatabaseCombo->findText("<NY>"));
        QCOMPARE(w.DatabaseCombo->currentIndex(), -1);
        QCOMPARE(ts->messages->texts().size(), 3);
        QCOMPARE(ts->messages->texts()[2], "Kunne ikke opprette databasen " + bad + " på serveren " + where + "!");
        QCOMPARE(ts->messages->shown[2].icon, MsgIcon::Critical);

        // A good name: made, added at the end and chosen.
        const QString fresh = name("vyra_we");
        ts->messages->inputs.enqueue(fresh);
        w.DatabaseCombo->setCurrentIndex(w.DatabaseCombo->findText("<NY>"));
        QCOMPARE(w.DatabaseCombo->currentText(), fresh);
        QCOMPARE(w.DatabaseCombo->currentIndex(), w.DatabaseCombo->count() - 1);
        QVERIFY(w.Neste->isEnabled());
        QVERIFY(DatabaseExists(server(), fresh));
        w.Neste->click();
        QCOMPARE(app().settings->get("Connections", "Database1"), fresh);
        QVERIFY(!app().settings->contains("Connections", "Language1"));
    }

    void dialUpOnlyForAChosenEntryAndNoWayBackFromTheFirstStep()
    {
        ts->processes->results.enqueue(ProcessResult{true, 0, "Kontor\nMobil\n"});
        frmWizard w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(entries(w.DialupCombo), (QStringList{"Kontor", "Mobil"}));
        // A name typed and entered is not dialled, nor added to the phonebook's list.
        w.DialupCombo->lineEdit()->setText("Ukjent");
        xKeyClick(w.DialupCombo->lineEdit(), Qt::Key_Return);
        QCOMPARE(entries(w.DialupCombo), (QStringList{"Kontor", "Mobil"}));
        QCOMPARE(w.DialupCombo->currentIndex(), -1);
        w.CheckAutoDial->setChecked(true);

        // The folder holds no program database; "No" to a new one leaves the first step, with no
        // way back from it.
        w.optSQLite->click();
        ts->messages->answers.enqueue(MsgResult::No);
        w.Neste->click();
        QCOMPARE(w.step(), 1);
        QVERIFY(!w.Tilbake->isEnabled());
        for (const FakeProcesses::Run& r : ts->processes->runs)
            QVERIFY2(!r.args.contains("up"), qPrintable(r.args.join(' ')));

        // "Yes" and a name: stored without a dial-up entry, so without dialling at start.
        ts->messages->answers.enqueue(MsgResult::Yes);
        ts->messages->inputs.enqueue(name("vyra_wf"));
        w.Neste->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(app().settings->get("Connections", "DialUp1"), "");
        QCOMPARE(app().settings->get("Connections", "AutoDial1"), "0");
        QVERIFY(!app().connection.AutoDial);
    }

    void serverStepMessages()
    {
        if (!postgres())
            QSKIP("the server steps belong to PostgreSQL");
        frmWizard w;
        w.optPostgres->click();
        QVERIFY(!w.Neste->isEnabled());
        w.ServerCombo->setEditText("x");
        QVERIFY(w.Neste->isEnabled());
        w.ServerCombo->setEditText("  ");
        w.Neste->click();
        QCOMPARE(ts->messages->texts(), QStringList{"Vennligst oppgi servernavn!"});
        QCOMPARE(w.step(), 1);

        // A server that does not answer: the error is shown and the wizard stays on step 2.
        ts->messages->shown.clear();
        w.ServerCombo->setEditText("127.0.0.1:1");
        w.Neste->click();
        QCOMPARE(w.step(), 2);
        QVERIFY(!w.Username->isEnabled());
        w.Option2->click();
        QVERIFY(w.Username->isEnabled() && w.Password->isEnabled());
        QCOMPARE(w.Username->text(), "sa");
        w.Neste->click();
        QCOMPARE(w.step(), 2);
        QCOMPARE(ts->messages->texts().size(), 1);
        QVERIFY(ts->messages->lastText().startsWith("Tilkobling feilet!\r\nFeil nummer "));
        QCOMPARE(ts->messages->shown[0].icon, MsgIcon::Information);
    }
};

QTEST_MAIN(TstWizard)
#include "tst_wizard.moc"
