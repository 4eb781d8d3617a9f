// The connection wizard against a folder of local databases or a PostgreSQL server: program
// databases are offered, and an empty one made by hand for the login; "<NY>" makes a new one, and
// finishing writes the stored connection.

#include "core/AppState.h"
#include "core/Login.h"
#include "core/db/Db.h"
#include "startup/Connections.h"
#include "startup/NewDatabase.h"
#include "startup/frmWizard.h"
#include "schema/SchemaObjects.h"
#include "support/Doubles.h"
#include "support/PgServers.h"
#include "support/XKeys.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QFile>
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

    // Program databases are listed, and an empty one made by hand for the login (the start asks
    // before it makes the program's tables there); another system's database is not.
    void listsProgramDatabasesOnly()
    {
        const QString first = name("vyra_wa"), second = name("vyra_wb"), other = name("vyra_wc"),
                      empty = name("vyra_wtom");
        QVERIFY(CreateSQLDB(server(), "S", first));
        QVERIFY(CreateSQLDB(server(), "S", second));
        const QString kunder = "CREATE TABLE kunder (id integer, navn varchar(40))";
        if (postgres()) {
            QVERIFY(!execOnServer(postgresServerParams(), "CREATE DATABASE " + other));
            QVERIFY(!execOnServer(postgresServerParams(), "CREATE DATABASE " + empty));
            DbParams p = postgresServerParams();
            p.database = other;
            QVERIFY(!execOnServer(p, kunder));
        } else {
            auto db = Db::open(DbParams{Engine::Sqlite, QDir(frmWizard::localFolder()).filePath(other + ".db"), {}, 0,
                                        {}, {}, {}, true});
            QVERIFY(db);
            QVERIFY(!db->exec(kunder));
            QFile f(QDir(frmWizard::localFolder()).filePath(empty + ".db"));
            QVERIFY(f.open(QIODevice::WriteOnly));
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
        QVERIFY(listed.contains(empty));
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

    // The database step opens ready where there is nothing to choose between: a folder's one firm
    // database and the one language are chosen and "Fullfør" finishes at once; with two
    // databases the user chooses.
    void databaseStepChoosesWhereThereIsNoChoice_data()
    {
        QTest::addColumn<int>("databases");
        QTest::newRow("one firm database") << 1;
        QTest::newRow("two firm databases") << 2;
    }
    void databaseStepChoosesWhereThereIsNoChoice()
    {
        QFETCH(int, databases);
        DatabaseServer local = server();
        local.engine = Engine::Sqlite;
        const QString first = name("vyra_en");
        QVERIFY(CreateSQLDB(local, "S", first));
        if (databases == 2)
            QVERIFY(CreateSQLDB(local, "S", name("vyra_to")));
        frmWizard w;
        w.show();
        QVERIFY(w.optSQLite->isChecked());
        w.Neste->click();
        QCOMPARE(w.step(), 3);
        QCOMPARE(w.LanguageCombo->currentText(), "Norsk");
        QCOMPARE(w.DatabaseCombo->currentText(), databases == 1 ? first : QString());
        QCOMPARE(w.Neste->text(), "Fullfør");
        QCOMPARE(w.Neste->isEnabled(), databases == 1);
        if (databases == 2)
            return;
        w.Neste->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(app().settings->get("Connections", "Database1"), first);
        QCOMPARE(app().settings->get("Connections", "Language1"), "Norsk");
        QCOMPARE(ts->messages->texts(), QStringList{});
    }

    // "<NY>" is offered only to a login that may make databases on the server.
    void newDatabaseOnlyForALoginThatMayMakeOne_data()
    {
        QTest::addColumn<QString>("options");  // of the login; empty: the test server's own
        QTest::addColumn<bool>("offered");
        QTest::newRow("the server's own login") << "" << true;
        QTest::newRow("a login with CREATEDB") << "CREATEDB" << true;
        QTest::newRow("a login without it") << "NOCREATEDB" << false;
    }
    void newDatabaseOnlyForALoginThatMayMakeOne()
    {
        if (!postgres())
            QSKIP("the logins of a PostgreSQL server");
        QFETCH(QString, options);
        QFETCH(bool, offered);
        const QString existing = name("vyra_ny");
        QVERIFY(CreateSQLDB(server(), "S", existing));
        std::unique_ptr<PgLogin> login;
        if (!options.isEmpty()) {
            login = std::make_unique<PgLogin>("vyra_wiz", options);
            QVERIFY2(login->ok(), qPrintable(login->error()));
        }
        frmWizard w;
        w.optPostgres->click();
        w.ServerCombo->setEditText(serverText());
        w.Neste->click();
        w.Option2->click();
        w.Username->setText(login ? login->name() : postgresServerParams().user);
        w.Password->setText(login ? QString() : postgresServerParams().password);
        w.Neste->click();
        QCOMPARE(w.step(), 3);
        QVERIFY(entries(w.DatabaseCombo).contains(existing));
        QCOMPARE(entries(w.DatabaseCombo).contains("<NY>"), offered);
        if (offered)
            QCOMPARE(entries(w.DatabaseCombo).last(), "<NY>");
        QCOMPARE(ts->messages->texts(), QStringList{});
    }

    // A home whose settings cannot be written (the folder is a file here; a read-only home alike):
    // the wizard's connection serves this run, and the user hears where it could not be kept.
    void unwritableSettingsAreSaid()
    {
        const QString existing = name("vyra_ro");
        QVERIFY(CreateSQLDB(server(), "S", existing));
        const QString blocker = ts->dir.filePath("blokkert");
        {
            QFile f(blocker);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        app().settings = std::make_unique<SettingsStore>(blocker + "/VYRA/VYRA.ini", true);
        frmWizard w;
        toDatabaseStep(w);
        QCOMPARE(w.step(), 3);
        w.DatabaseCombo->setCurrentIndex(w.DatabaseCombo->findText(existing));
        ts->messages->shown.clear();
        w.Neste->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(app().connection.Database, existing);
        QCOMPARE(ts->messages->texts(),
                 QStringList{QString("VYRA kunne ikke skrive innstillingene til %1/VYRA/VYRA.ini, så tilkoblingen blir "
                                     "ikke husket til neste start.\r\n\r\nSørg for at mappen %1/VYRA finnes og at du kan "
                                     "skrive i den.")
                                 .arg(blocker)});
        QCOMPARE(ts->messages->shown.constLast().icon, MsgIcon::Warning);
    }

    void newDatabaseFromTheList()
    {
        const QString existing = name("vyra_wd");
        QVERIFY(CreateSQLDB(server(), "S", existing));
        frmWizard w;
        toDatabaseStep(w);
        QCOMPARE(w.step(), 3);
        // A local database is a file in a folder, and is named so.
        const QString where = postgres() ? "på " + serverText() : "i mappen " + frmWizard::localFolder();

        // No: nothing chosen.
        ts->messages->answers.enqueue(MsgResult::No);
        w.DatabaseCombo->setCurrentIndex(w.DatabaseCombo->findText("<NY>"));
        QCOMPARE(w.DatabaseCombo->currentIndex(), -1);
        QVERIFY(!w.Neste->isEnabled());
        QCOMPARE(ts->messages->texts(), QStringList{"Ønsker du å opprette en ny VYRA database " + where + "?"});

        // A name that cannot be made: told once, with the reason; nothing chosen.
        ts->messages->shown.clear();
        const QString bad = postgres() ? QString(70, QChar('x')) : QString("../ut");
        ts->messages->inputs.enqueue(bad);
        w.DatabaseCombo->setCurrentIndex(w.DatabaseCombo->findText("<NY>"));
        QCOMPARE(w.DatabaseCombo->currentIndex(), -1);
        QCOMPARE(ts->messages->texts().size(), 2);
        QVERIFY2(ts->messages->texts()[1].startsWith("Kunne ikke opprette database " + bad + " på server "
                                                     + w.ServerCombo->currentText().trimmed() + ". (Ugyldig navn)\n"),
                 qPrintable(ts->messages->texts()[1]));
        QCOMPARE(ts->messages->shown[1].icon, MsgIcon::Critical);
        QVERIFY(!w.Neste->isEnabled());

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
        // Norsk, the one language, was chosen when the step opened.
        QCOMPARE(app().settings->get("Connections", "Language1"), "Norsk");
    }

    // "<NY>" with the name of a database that is there already (one the administrator made by
    // hand, a firm's, another system's): told once, in Norwegian, and the database is left as it was.
    void newDatabaseOfATakenName_data()
    {
        QTest::addColumn<QString>("there");
        QTest::newRow("made by hand, empty") << "empty";
        QTest::newRow("a VYRA database") << "vyra";
        QTest::newRow("another system's") << "foreign";
        QTest::newRow("made by hand, the name in other letter case") << "EMPTY";
    }
    void newDatabaseOfATakenName()
    {
        QFETCH(QString, there);
        const QString taken = name("vyra_tatt");
        QVERIFY(CreateSQLDB(server(), "S", name("vyra_annen")));
        const QString kunder = "CREATE TABLE kunder (id integer, navn varchar(40))";
        const QString file = QDir(frmWizard::localFolder()).filePath(taken + ".db");
        if (there == "vyra") {
            QVERIFY(CreateSQLDB(server(), "S", taken));
        } else if (postgres()) {
            QVERIFY(!execOnServer(postgresServerParams(), "CREATE DATABASE " + taken));
            DbParams p = postgresServerParams();
            p.database = taken;
            if (there == "foreign")
                QVERIFY(!execOnServer(p, kunder));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            if (there == "foreign") {
                auto db = Db::open(DbParams{Engine::Sqlite, file, {}, 0, {}, {}, {}, true});
                QVERIFY(db);
                QVERIFY(!db->exec(kunder));
            }
        }
        frmWizard w;
        toDatabaseStep(w);
        QCOMPARE(w.step(), 3);
        const QStringList before = entries(w.DatabaseCombo);
        QCOMPARE(before.contains(taken), there != "foreign");
        ts->messages->shown.clear();
        ts->messages->inputs.enqueue(there == "EMPTY" ? taken.toUpper() : taken);
        w.DatabaseCombo->setCurrentIndex(w.DatabaseCombo->findText("<NY>"));
        const QString typed = there == "EMPTY" ? taken.toUpper() : taken;
        const QString where = postgres() ? "på serveren." : "i mappen " + frmWizard::localFolder() + ".";
        QCOMPARE(ts->messages->texts().size(), 2);
        QCOMPARE(ts->messages->texts()[1], "Kunne ikke opprette database " + typed + " på server "
                                               + w.ServerCombo->currentText().trimmed()
                                               + ".\r\nÅrsak: Det finnes allerede en database med dette navnet " + where);
        QCOMPARE(ts->messages->shown[1].icon, MsgIcon::Critical);
        QCOMPARE(w.DatabaseCombo->currentIndex(), -1);
        QVERIFY(!w.Neste->isEnabled());
        QCOMPARE(entries(w.DatabaseCombo), before);
        // Left as it was: an empty one still empty, another system's table still there.
        DbParams look = postgres() ? postgresServerParams() : DbParams{Engine::Sqlite, file, {}, 0, {}, {}, {}, false};
        look.database = postgres() ? taken : QString();
        if (postgres()) {
            QVERIFY(!execOnServer(look, there == "vyra"      ? "SELECT 1 FROM joxidtbl"
                                        : there == "foreign" ? "SELECT 1 FROM kunder"
                                                             : "DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_class c JOIN "
                                                               "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
                                                               "'public') THEN RAISE 'tables'; END IF; END $$"));
        } else if (there != "vyra") {
            QCOMPARE(QFileInfo(file).size() == 0, there != "foreign");
        }
    }

    // A password typed for a login other than this machine's own account is kept only where the
    // user ticks the box for it; where it is to be kept and the keyring does not take it, finishing
    // says why: no keyring answers, or the user did not open it. What is not kept is asked for at
    // every start, so no one else at this machine opens VYRA as that login.
    void keepsThePasswordOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("box");  // "" left as the wizard sets it, "ticked" or "unticked"
        QTest::addColumn<QString>("keyring");  // "opens", "none" or "declined"
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QStringList>("said");
        const QString notKept = "VYRA spør etter det ved hver start.";
        QTest::newRow("another's login, box left") << "" << "opens" << false << QStringList{};
        QTest::newRow("another's login, box unticked, no keyring") << "unticked" << "none" << false << QStringList{};
        QTest::newRow("ticked, kept") << "ticked" << "opens" << true << QStringList{};
        QTest::newRow("ticked, no keyring") << "ticked" << "none" << false
                                            << QStringList{"Ingen nøkkelring svarer på denne maskinen, så passordet er "
                                                           "ikke lagret: " + notKept};
        QTest::newRow("ticked, keyring not opened") << "ticked" << "declined" << false
                                                    << QStringList{"Nøkkelringen ble ikke åpnet, så passordet er ikke "
                                                                   "lagret: " + notKept};
    }
    void keepsThePasswordOnlyWhenAsked()
    {
        if (!postgres())
            QSKIP("a local database has no password");
        QFETCH(QString, box);
        QFETCH(QString, keyring);
        QFETCH(bool, kept);
        QFETCH(QStringList, said);
        ts->secrets->available = keyring != "none";
        ts->secrets->declined = keyring == "declined";
        const QString existing = name("vyra_pw");
        QVERIFY(CreateSQLDB(server(), "S", existing));
        frmWizard w;
        w.optPostgres->click();
        w.ServerCombo->setEditText(serverText());
        w.Neste->click();
        QVERIFY(postgresServerParams().user != systemUserName());
        w.Username->setText(postgresServerParams().user);
        w.Password->setText("hemmelig");  // the test server trusts its logins
        // Another's login: the box starts unticked.
        auto* husk = w.findChild<QCheckBox*>("CheckHuskPassord");
        if (husk)
            QVERIFY(husk->isEnabled() && !husk->isChecked());
        if (!box.isEmpty()) {
            QVERIFY(husk);
            husk->setChecked(box == "ticked");
        }
        w.Neste->click();
        QCOMPARE(w.step(), 3);
        w.DatabaseCombo->setCurrentIndex(w.DatabaseCombo->findText(existing));
        ts->messages->shown.clear();
        w.Neste->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(ts->messages->texts(), said);
        QCOMPARE(app().settings->get("Connections", "Password1"),
                 kept ? "keychain:" + ts->secrets->values.keys().value(0) : QString("ask"));
        QCOMPARE(ts->secrets->values.values(), kept ? QStringList{"hemmelig"} : QStringList{});
        QCOMPARE(app().connection.Password, "hemmelig");
    }

    // The box follows the login name where it turns into this machine's own account or away from
    // it, and is left as the user set it otherwise; it goes with the password field.
    void keepBoxFollowsTheMachinesOwnLogin()
    {
        frmWizard w;
        auto* husk = w.findChild<QCheckBox*>("CheckHuskPassord");
        QVERIFY(husk);
        QCOMPARE(husk->text(), "Husk passordet i nøkkelringen på denne maskinen");
        QCOMPARE(w.Username->text(), systemUserName());
        QVERIFY(husk->isChecked());
        w.Username->setText("sjef");
        QVERIFY(!husk->isChecked());
        husk->setChecked(true);
        w.Username->setText("sjefen");
        QVERIFY(husk->isChecked());
        w.Username->setText(systemUserName());
        husk->setChecked(false);
        w.Username->setText(systemUserName() + " ");  // the same login, blank and all
        QVERIFY(!husk->isChecked());
        w.IntegreatedSequrity->click();
        QVERIFY(!husk->isEnabled() && !w.Password->isEnabled());
        w.Option2->click();
        QVERIFY(husk->isEnabled());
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
        w.Neste->click();
        QCOMPARE(w.step(), 2);
        QCOMPARE(ts->messages->texts().size(), 1);
        QVERIFY(ts->messages->lastText().startsWith("Tilkobling feilet!\r\nFeil nummer "));
        QCOMPARE(ts->messages->shown[0].icon, MsgIcon::Information);
    }

    // The authentication step as a standard server wants it: a user name and a password, the
    // user's own login name to start with; the system login says what it is here. What went wrong
    // is said in Norwegian, with the server's own words after it.
    void authenticationAsAStandardServerWantsIt_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("meaning");
        QTest::addColumn<QString>("serverSaid");
        QTest::newRow("server not answering") << "127.0.0.1:1" << QString() << "Serveren svarer ikke på denne adressen."
                                              << "Connection refused";
        QTest::newRow("unknown login") << QString() << "vyra_finnes_ikke" << "Brukeren finnes ikke på serveren."
                                       << "role \"vyra_finnes_ikke\" does not exist";
    }
    void authenticationAsAStandardServerWantsIt()
    {
        if (!postgres())
            QSKIP("the server steps belong to PostgreSQL");
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, meaning);
        QFETCH(QString, serverSaid);
        frmWizard w;
        w.optPostgres->click();
        w.ServerCombo->setEditText(server.isEmpty() ? serverText() : server);
        w.Neste->click();
        QCOMPARE(w.step(), 2);
        QVERIFY(w.Option2->isChecked());
        QVERIFY(w.Username->isEnabled() && w.Password->isEnabled());
        QCOMPARE(w.Username->text(), systemUserName());
        QCOMPARE(w.IntegreatedSequrity->text(), "Med min innlogging på denne maskinen (peer eller GSS, uten passord)");
        if (!user.isEmpty())
            w.Username->setText(user);
        w.Neste->click();
        QCOMPARE(w.step(), 2);
        QCOMPARE(ts->messages->texts().size(), 1);
        const QString text = ts->messages->lastText();
        QVERIFY2(text.startsWith("Tilkobling feilet!\r\nFeil nummer -1: \r\n  " + meaning + " Serverens svar: "),
                 qPrintable(text));
        QVERIFY2(text.contains(serverSaid), qPrintable(text));
    }
};

QTEST_MAIN(TstWizard)
#include "tst_wizard.moc"
