// The real start-up sequence on each engine: the wizard makes a new program database, the first
// user is created, the schema is brought up to date and the office window opens; later starts use
// the stored connection; a connection that does not open leads to the quick-connect list.

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/db/Db.h"
#include "startup/Connections.h"
#include "startup/StartUp.h"
#include "core/Wait.h"
#include "startup/frmQuickConnect.h"
#include "startup/frmWizard.h"
#include "schema/SchemaObjects.h"
#include "schema/FirmAccess.h"
#include "schema/SchemaUpgrade.h"
#include "startup/NewDatabase.h"
#include "support/Doubles.h"
#include "support/PgServers.h"
#include "support/TestDb.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "technician/frmTeknikker.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

class TstStartUp : public QObject {
    Q_OBJECT

    std::unique_ptr<TestState> ts;
    QTemporaryDir dataHome;
    std::unique_ptr<QTemporaryDir> dir;
    QStringList dialogs;
    QStringList createdDatabases;
    // What the scripted user does in each dialog, by the dialog's name.
    QHash<QString, std::function<void(QDialog&)>> act;

    bool postgres() const { return testEngine() == Engine::Postgres; }
    QString pgServerText() const
    {
        const DbParams p = postgresServerParams();
        return p.host + ":" + QString::number(p.port);
    }

    StartUpSeams seams()
    {
        StartUpSeams s = StartUpSeams::system();
        s.programFile = dir->filePath("vyra");
        s.lockFolder = dir->filePath("run");
        s.osUserName = "kari";
        s.runModal = [this](QDialog& d) {
            dialogs << d.objectName();
            d.show();
            if (act.contains(d.objectName()))
                act[d.objectName()](d);
            if (d.isVisible())
                d.reject();
            return d.result();
        };
        s.connect.runModal = s.runModal;
        s.connect.installationSettings = dir->filePath("install.ini");
        return s;
    }

    // A database name no other run of this test on the same server uses.
    static QString freshName(const QString& stem)
    {
        return QString("%1_%2_%3")
            .arg(stem)
            .arg(QCoreApplication::applicationPid())
            .arg(QRandomGenerator::global()->bounded(1000000));
    }

    // The wizard as a new user goes through it: a new database on this run's engine.
    void wizardMakesNewDatabase(const QString& name, const QString& login = {})
    {
        createdDatabases << name;
        ts->messages->inputs.enqueue(name);
        act["frmWizard"] = [this, login](QDialog& d) {
            auto& w = static_cast<frmWizard&>(d);
            if (postgres()) {
                w.optPostgres->click();
                w.ServerCombo->setEditText(pgServerText());
                w.Neste->click();
                QCOMPARE(w.step(), 2);
                w.Option2->click();
                w.Username->setText(login.isEmpty() ? postgresServerParams().user : login);
                w.Password->setText(login.isEmpty() ? postgresServerParams().password : QString());
            }
            w.Neste->click();
            // Other program databases on the server: pick "<NY>" on the last step.
            if (w.isVisible() && w.step() == 3) {
                w.DatabaseCombo->setCurrentIndex(w.DatabaseCombo->findText("<NY>"));
                QVERIFY(w.Neste->isEnabled());
                w.Neste->click();
            }
        };
    }

    // The wizard as a user of the firm goes through it: the server, his login and password (the
    // keep box as the wizard leaves it), and the firm's database.
    void wizardPicksDatabase(const QString& name, const QString& login, const QString& password)
    {
        act["frmWizard"] = [this, login, password, name](QDialog& d) {
            auto& w = static_cast<frmWizard&>(d);
            w.optPostgres->click();
            w.ServerCombo->setEditText(pgServerText());
            w.Neste->click();
            w.Option2->click();
            w.Username->setText(login);
            w.Password->setText(password);
            w.Neste->click();
            QCOMPARE(w.step(), 3);
            w.DatabaseCombo->setCurrentIndex(w.DatabaseCombo->findText(name));
            QVERIFY(w.Neste->isEnabled());
            w.Neste->click();
        };
    }

    void endRun()
    {
        if (QWidget* w = app().windows.find(WindowNames::frmKunde))
            delete w;
        if (QWidget* w = app().windows.find(WindowNames::frmTeknikker))
            delete w;
        app().DbConnection.reset();
        app().ErpConnection.reset();
        app().login = LoginState();
        ts->messages->shown.clear();
        dialogs.clear();
        act.clear();
    }

    void registerWindows()
    {
        registerFrmKunde(app().windows);
        registerFrmTeknikker(app().windows);
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        QCoreApplication::setOrganizationName("VYRA");
        QCoreApplication::setApplicationName("VYRA");
    }

    void init()
    {
        ts = std::make_unique<TestState>();
        dir = std::make_unique<QTemporaryDir>();
        registerWindows();
        dialogs.clear();
        act.clear();
        // The ERP fixture: an empty database is enough to be on-line.
        const QString erp = dir->filePath("erp.db");
        { auto db = Db::open(DbParams{Engine::Sqlite, erp, {}, 0, {}, {}, {}, true}); }
        SettingsStore install(dir->filePath("install.ini"));
        install.save("ERP", "Engine", "sqlite");
        install.save("ERP", "File", erp);
        install.sync();
    }

    void cleanup()
    {
        endRun();
        if (postgres())
            for (const QString& name : createdDatabases)
                execOnServer(postgresServerParams(), "DROP DATABASE IF EXISTS " + quoteIdentifier(name) + " WITH (FORCE)");
        createdDatabases.clear();
        QDir(frmWizard::localFolder()).removeRecursively();
        dir.reset();
        ts.reset();
    }

    void newUserOnNewDatabase()
    {
        const QString name = freshName("vyra_start");
        wizardMakesNewDatabase(name);
        {
            StartUp start(seams());
            QVERIFY(start.StartProgram());
            QVERIFY(start.firstWindow());
            QVERIFY(qobject_cast<frmKunde*>(start.firstWindow()));
            QVERIFY(!Wait::current());  // every wait text was taken away again
        }
        QCOMPARE(dialogs, QStringList{"frmWizard"});
        QStringList expected;
        if (!postgres() || ts->messages->texts().first().startsWith("Det finnes"))
            expected << (postgres() ? QString("Det finnes ingen VYRA database på serveren %1!\r\n\r\nØnsker du å opprette en "
                                              "ny VYRA database på %1?")
                                          .arg(pgServerText().toUpper())
                                    : QString("Det finnes ingen VYRA database i mappen %1!\r\n\r\nØnsker du å opprette en "
                                              "ny VYRA database i mappen %1?")
                                          .arg(frmWizard::localFolder()));
        else
            expected << QString("Ønsker du å opprette en ny VYRA database på %1?").arg(pgServerText());
        expected << "Du er første bruker, og blir lagt inn med viktige rettigheter!";
        QCOMPARE(ts->messages->texts(), expected);
        QCOMPARE(ts->messages->prompts, QStringList{"Vennlig oppgi databasenavn:"});

        // The first user is the database login where the connection has one, else the system's.
        const QString me = postgres() ? postgresServerParams().user : QString("kari");
        Db& db = app().db();
        QCOMPARE(db.scalar("SELECT count(*) FROM Person").toInt(), 1);
        QCOMPARE(db.scalar("SELECT LoginNavn FROM Person WHERE PersonType = 'B' AND Supervisor = 1 AND KanseKunde = 1")
                     .toString(),
                 me);
        QCOMPARE(db.scalar("SELECT Navn || '/' || Opprettet_Av FROM Kunde").toString(), "Ny Kunde/" + me);
        QCOMPARE(db.scalar("SELECT Navn FROM Firma").toString(), "Nytt Firma");
        QCOMPARE(db.scalar("SELECT Username || '/' || OK FROM UserLog").toString(), me + "/1");
        QCOMPARE(db.scalar("SELECT max(Version) FROM SchemaVersion").toInt(), newestSchemaVersion());
        QCOMPARE(db.scalar("SELECT count(*) FROM SchemaVersion").toInt(), knownSchemaVersions().size());
        QVERIFY(app().erpOnline());
        QCOMPARE(app().login.AktivBrukerNavn, me);
        QCOMPARE(ts->clock->slept, 1000);
        // Norwegian dates, day names and numbers whatever the machine's locale.
        QCOMPARE(QLocale().name(), "nb_NO");
        QCOMPARE(RegionalDateText(QDateTime(QDate(2026, 12, 1), QTime(0, 0))), "01.12.2026");
        QCOMPARE(QLocale().toString(QDate(2026, 12, 14), "dddd d MMM"), "mandag 14 des.");
        QCOMPARE(QLocale().toString(2.5), "2,5");

        // The stored connection.
        SettingsStore& s = *app().settings;
        QCOMPARE(s.get("Connections", "Total"), "1");
        QCOMPARE(s.get("Connections", "LastConnection"), "1");
        QCOMPARE(s.get("Connections", "Engine1"), postgres() ? "PostgreSQL" : "SQLite");
        QCOMPARE(s.get("Connections", "Database1"), name);
        // Only Norsk is offered, chosen or left to the default.
        QCOMPARE(s.get("Connections", "Language1", "Norsk"), "Norsk");
        QCOMPARE(app().connection.Language, "Norsk");
        if (postgres()) {
            QCOMPARE(s.get("Connections", "Server1"), pgServerText());
            QCOMPARE(s.get("Connections", "Security1"), "0");
        } else {
            QCOMPARE(s.get("Connections", "File1"), QDir(frmWizard::localFolder()).filePath(name + ".db"));
            QCOMPARE(s.get("Connections", "Security1"), "1");
        }
        endRun();

        // The next start, told to skip the list, goes straight to the login and the window.
        s.save("Connections", "QuickConnect", "1");
        {
            StartUp start(seams());
            QVERIFY(start.StartProgram());
            QCOMPARE(start.firstWindow()->objectName(), WindowNames::frmKunde.text());
        }
        QCOMPARE(dialogs, QStringList{});
        QCOMPARE(ts->messages->texts(), QStringList{});
        QCOMPARE(app().db().scalar("SELECT count(*) FROM UserLog WHERE OK = 1").toInt(), 2);
        QCOMPARE(app().db().scalar("SELECT count(*) FROM SchemaVersion").toInt(), knownSchemaVersions().size());
        // A technician of the firm, with one open order and one done. On a server he logs in with
        // a login of his own, which names him.
        std::unique_ptr<PgLogin> torsLogin;
        if (postgres()) {
            QCOMPARE(ensureRole("vyra_users"), QString());
            torsLogin = std::make_unique<PgLogin>("vyra_tor", "IN ROLE vyra_users");
            QVERIFY2(torsLogin->ok(), qPrintable(torsLogin->error()));
            QVERIFY(!grantToFirmUsers(app().db()));
        }
        const QString torLogin = torsLogin ? torsLogin->name() : QString("tor");
        {
            Db& db = app().db();
            const qint64 tor = db.insertAndGetId(
                "INSERT INTO Person (PersonType, Navn, LoginNavn, Slettet, BrukPassord, KanBrukebegge) "
                "VALUES ('S', 'Tor Tekniker', ?, 0, 0, 1)",
                {torLogin});
            const qint64 anlegg = db.insertAndGetId("INSERT INTO Anlegg (KundeID, Betegnelse) SELECT ID, 'Lager' FROM Kunde");
            QVERIFY(tor > 0 && anlegg > 0);
            for (int ferdig : {0, 1})
                QVERIFY(!db.exec("INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID, OppdragsType, UtførtOK) VALUES (?, ?, ?, ?)",
                                 {anlegg, tor, ferdig ? "Ferdig" : "Service", ferdig}));
        }
        endRun();

        // The technician's start reaches the technician window with the open order.
        {
            StartUpSeams tekniker = seams();
            tekniker.osUserName = "tor";
            const QString before = s.get("Connections", "Username1");
            if (postgres())
                s.save("Connections", "Username1", torLogin);
            const auto restored = qScopeGuard([&] { s.save("Connections", "Username1", before); });
            StartUp start(tekniker);
            QVERIFY(start.StartProgram());
            auto* w = qobject_cast<frmTeknikker*>(start.firstWindow());
            QVERIFY(w);
            QCOMPARE(w->windowTitle(), "Vyra Tekniker: Tor Tekniker");
            QCOMPARE(w->SGrid->model()->rowCount(), 1);
            QCOMPARE(w->SGrid->model()->index(0, 7).data().toString(), "Service");
            QVERIFY(w->AktivtOppdragID > 0);
            QVERIFY(w->SSTab1->isEnabled());
        }
        QCOMPARE(ts->messages->texts(), QStringList{});
        endRun();

        // Without that setting the list comes first; OK takes the selected entry.
        s.save("Connections", "QuickConnect", "0");
        act["frmQuickConnect"] = [](QDialog& d) {
            auto& list = static_cast<frmQuickConnect&>(d);
            QCOMPARE(list.listedEntries(), QList<int>{1});
            QVERIFY(list.ListView1->currentItem());
            list.OKButton->click();
        };
        {
            StartUp start(seams());
            QVERIFY(start.StartProgram());
        }
        QCOMPARE(dialogs, QStringList{"frmQuickConnect"});
    }

    // A firm on a PostgreSQL server, each user with a login of his own: the supervisor's login
    // makes the database with the wizard and owns it; another workstation whose login is a member
    // of the firm's group finds the database in the wizard and starts on it; a login outside the
    // group finds it too, and hears that it has no access instead of being offered a new database.
    void theFirmsLoginsShareItsDatabase()
    {
        if (!postgres())
            QSKIP("the logins of a PostgreSQL server");
        QCOMPARE(ensureRole("vyra_users"), QString());
        PgLogin owner("vyra_eier", "CREATEDB");
        PgLogin member("vyra_kollega", "IN ROLE vyra_users");
        PgLogin stranger("vyra_fremmed", "");
        QVERIFY2(owner.ok() && member.ok() && stranger.ok(), qPrintable(owner.error() + member.error() + stranger.error()));
        const QString name = QString("vyra_firma_%1").arg(QCoreApplication::applicationPid());
        // Gone before its owner's login is dropped.
        const auto dropped = qScopeGuard([&] {
            endRun();
            execOnServer(postgresServerParams(), "DROP DATABASE IF EXISTS " + quoteIdentifier(name) + " WITH (FORCE)");
        });
        wizardMakesNewDatabase(name, owner.name());
        {
            StartUp start(seams());
            QVERIFY2(start.StartProgram(), qPrintable(ts->messages->texts().join('|')));
        }
        // The supervisor is his login's person, whatever the workstation's account; he makes the
        // colleague's person, with the rights she is to have.
        QCOMPARE(app().login.AktivBrukerNavn, owner.name());
        QVERIFY(hasRight(Right::Supervisor));
        QVERIFY(!app().db().exec("INSERT INTO Person (PersonType, Navn, LoginNavn, Slettet, BrukPassord, KanseKunde) "
                                 "VALUES ('B', 'Kari Kollega', ?, 0, 0, 1)",
                                 {member.name()}));
        endRun();

        // Another workstation: its own stored connections, the wizard with its own login.
        auto otherWorkstation = [&](const QString& login) {
            while (storedConnectionTotal() > 0)
                deleteStoredConnection(1);
            wizardPicksDatabase(name, login, QString());
            StartUp start(seams());
            return start.StartProgram();
        };
        QVERIFY2(otherWorkstation(member.name()), qPrintable(ts->messages->texts().join('|')));
        QCOMPARE(dialogs, QStringList{"frmWizard"});
        QCOMPARE(ts->messages->texts(), QStringList{});
        QCOMPARE(app().login.AktivBrukerNavn, "Kari Kollega");
        QVERIFY(hasRight(Right::KanSeKunde) && !hasRight(Right::Supervisor));
        QVERIFY(!app().db().exec("INSERT INTO Kunde (Navn) VALUES ('Kollegaens Kunde')"));
        endRun();

        // Told on the wizard's last step, which then stores no connection that could only fail again.
        QVERIFY(!otherWorkstation(stranger.name()));
        QCOMPARE(storedConnectionTotal(), 0);
        QCOMPARE(dialogs, QStringList{"frmWizard"});
        QCOMPARE(ts->messages->texts(),
                 QStringList{QString("Innloggingen %1 har ikke tilgang til VYRA databasen %2.\r\n\r\nBe den som styrer "
                                     "databaseserveren gjøre %1 til medlem av rollen vyra_users.")
                                 .arg(stranger.name(), name)});
        QCOMPARE(ts->messages->shown.constLast().icon, MsgIcon::Critical);
    }

    // The update round on a desk that others use: the supervisor comes by, adds his own login in
    // the wizard, starts, installs the update, and the program restarts. The next one at the desk
    // finds his row chosen in the list, but opening it asks his password; "Avbryt" there leads
    // back to the list, and her own row opens as herself. The office window says who works.
    void updateRoundOnASharedDesk()
    {
        if (!postgres())
            QSKIP("a local file knows its user by the desk's own account, never by a typed login");
        QCOMPARE(ensureRole("vyra_users"), QString());
        PgLogin kari("vyra_kari", "IN ROLE vyra_users");
        PgLogin sjef("vyra_sjef", "IN ROLE vyra_users");
        QVERIFY2(kari.ok() && sjef.ok(), qPrintable(kari.error() + sjef.error()));
        // The sessions as these logins end before the logins go.
        const auto ended = qScopeGuard([this] { endRun(); });
        const QString name = freshName("vyra_pult");
        wizardMakesNewDatabase(name);
        {
            StartUp start(seams());
            QVERIFY2(start.StartProgram(), qPrintable(ts->messages->texts().join('|')));
        }
        Db& db = app().db();
        QVERIFY(!grantToFirmUsers(db));
        QVERIFY(!db.exec("INSERT INTO Person (PersonType, Navn, LoginNavn, Slettet, BrukPassord, KanseKunde) "
                         "VALUES ('B', 'Kari Kollega', ?, 0, 0, 1)",
                         {kari.name()}));
        QVERIFY(!db.exec("INSERT INTO Person (PersonType, Navn, LoginNavn, Slettet, BrukPassord, KanseKunde, Supervisor) "
                         "VALUES ('B', 'Sjef Supervisor', ?, 0, 0, 1, 1)",
                         {sjef.name()}));
        endRun();
        // The desk: its one stored connection is Kari's login, which needs no password here.
        while (storedConnectionTotal() > 0)
            deleteStoredConnection(1);
        SettingsStore& s = *app().settings;
        wizardPicksDatabase(name, kari.name(), QString());
        {
            StartUp start(seams());
            QVERIFY2(start.StartProgram(), qPrintable(ts->messages->texts().join('|')));
        }
        QCOMPARE(app().login.AktivBrukerNavn, "Kari Kollega");
        endRun();

        // The supervisor's visit: from the list to the wizard with his own login and password;
        // his start installs the update, and the program restarts.
        s.save("Connections", "QuickConnect", "0");
        act["frmQuickConnect"] = [](QDialog& d) { static_cast<frmQuickConnect&>(d).Command1->click(); };
        wizardPicksDatabase(name, sjef.name(), "sjefens-passord");
        const QString restart = "Ny programversjon er installert.\r\nVYRA Starter på nytt!";
        {
            StartUpSeams visit = seams();
            visit.installProgramUpdate = [restart] { msgBox(restart, MsgButtons::Ok, MsgIcon::Information); };
            StartUp start(visit);
            QVERIFY2(start.StartProgram(), qPrintable(ts->messages->texts().join('|')));
            QVERIFY(hasRight(Right::Supervisor));
            QCOMPARE(start.firstWindow()->windowTitle().section(" (Innlogget: ", 1), "Sjef Supervisor)");
        }
        QCOMPARE(dialogs, (QStringList{"frmQuickConnect", "frmWizard"}));
        QCOMPARE(ts->messages->texts(), QStringList{restart});
        QCOMPARE(s.get("Connections", "LastConnection"), "2");
        // Nothing of his password stays at the desk.
        QCOMPARE(s.get("Connections", "Password2"), "ask");
        QVERIFY(!ts->secrets->values.values().contains("sjefens-passord"));
        endRun();

        // The restarted program, and the next one at the desk: his row is chosen; OK asks his
        // password; she has none, so "Avbryt" leads back to the list, and she opens her own row.
        int lists = 0;
        QString asked;
        act["frmQuickConnect"] = [&lists](QDialog& d) {
            auto& list = static_cast<frmQuickConnect&>(d);
            QCOMPARE(list.listedEntries(), (QList<int>{1, 2}));
            QTreeWidgetItem* row = list.ListView1->topLevelItem(lists == 0 ? 1 : 0);
            if (lists++ == 0)
                QCOMPARE(list.ListView1->currentItem(), row);
            list.ListView1->setCurrentItem(row);
            list.OKButton->click();
        };
        act["frmPassord"] = [&asked](QDialog& d) {
            for (QLabel* l : d.findChildren<QLabel*>())
                asked += l->text();
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text() == "Avbryt")
                    b->click();
        };
        {
            StartUp start(seams());
            QVERIFY2(start.StartProgram(), qPrintable(ts->messages->texts().join('|')));
            QCOMPARE(start.firstWindow()->windowTitle().section(" (Innlogget: ", 1), "Kari Kollega)");
        }
        QCOMPARE(dialogs, (QStringList{"frmQuickConnect", "frmPassord", "frmQuickConnect"}));
        QCOMPARE(asked, QString("Passord for %1 på %2:").arg(sjef.name(), pgServerText()));
        QCOMPARE(ts->messages->texts(), QStringList{});
        QCOMPARE(app().login.AktivBrukerNavn, "Kari Kollega");
        QVERIFY(!hasRight(Right::Supervisor));
        QCOMPARE(s.get("Connections", "LastConnection"), "1");
        QCOMPARE(app().db().scalar("SELECT count(*) FROM UserLog WHERE Username = ?", {sjef.name()}).toInt(), 1);
    }

    // Only the owner changes the tables: a member's start on a database that needs a step says
    // who must start the new version first, and changes nothing.
    void onlyTheOwnerUpgrades()
    {
        if (!postgres())
            QSKIP("the logins of a PostgreSQL server");
        QCOMPARE(ensureRole("vyra_users"), QString());
        PgLogin owner("vyra_eier", "CREATEDB");
        PgLogin member("vyra_kollega", "IN ROLE vyra_users");
        QVERIFY(owner.ok() && member.ok());
        const QString name = QString("vyra_steg_%1").arg(QCoreApplication::applicationPid());
        const auto dropped = qScopeGuard([&] {
            execOnServer(postgresServerParams(), "DROP DATABASE IF EXISTS " + quoteIdentifier(name) + " WITH (FORCE)");
        });
        DatabaseServer server;
        server.engine = Engine::Postgres;
        server.server = owner.params();
        DbParams made;
        QVERIFY(CreateSQLDB(server, "S", name, &made));
        QString error;
        {
            std::unique_ptr<Db> db = Db::open(made);
            QVERIFY(db);
            QVERIFY2(UpdateSchema(*db, 10000, &error), qPrintable(error));
        }
        DbParams asMember = made;
        asMember.user = member.name();
        std::unique_ptr<Db> db = Db::open(asMember);
        QVERIFY(db);
        QCOMPARE(firmAccessProblem(*db), QString());
        QVERIFY(!UpdateSchema(*db, 0, &error));
        QCOMPARE(error, QString("Databasen må oppdateres til denne versjonen av VYRA, og det kan bare eieren av den, %1, "
                                "gjøre.\r\n\r\nBe %1 starte denne versjonen av VYRA først.")
                            .arg(owner.name()));
        QCOMPARE(recordedSchemaVersion(*db), 10000);
    }

    // A stored connection that does not open: the sentence with the reason, then the question.
    // "Nei" ends the start; "Ja" shows the quick-connect list with the entry tried chosen, and what
    // the user does there decides the next attempt.
    void wrongStoredConnection_data()
    {
        QTest::addColumn<QString>("answers");  // to each question, in turn
        QTest::addColumn<int>("pick");  // the row the user picks in the list, -1 to leave the chosen one
        QTest::addColumn<QString>("button");  // pressed in the list
        QTest::addColumn<QStringList>("dialogsShown");
        QTest::addColumn<int>("opened");  // the entry the start runs on, 0 for a start that ends
        QTest::addColumn<int>("total");
        QTest::newRow("Nei ends the start") << "Nei" << -1 << "" << QStringList{} << 0 << 2;
        QTest::newRow("Avbryt in the list ends the start")
            << "Ja" << -1 << "Avbryt" << QStringList{"frmQuickConnect"} << 0 << 2;
        QTest::newRow("the same entry once more, then Nei")
            << "Ja Nei" << -1 << "OK" << QStringList{"frmQuickConnect"} << 0 << 2;
        QTest::newRow("another entry from the list") << "Ja" << 0 << "OK" << QStringList{"frmQuickConnect"} << 1 << 2;
        QTest::newRow("the wizard from the list")
            << "Ja" << -1 << "Veiviser" << QStringList{"frmQuickConnect", "frmWizard"} << 3 << 3;
    }
    void wrongStoredConnection()
    {
        QFETCH(QString, answers);
        QFETCH(int, pick);
        QFETCH(QString, button);
        QFETCH(QStringList, dialogsShown);
        QFETCH(int, opened);
        QFETCH(int, total);
        // Entry 1 opens: the wizard made its database on an earlier start.
        const QString firm = freshName("vyra_igjen");
        wizardMakesNewDatabase(firm);
        {
            StartUp start(seams());
            QVERIFY2(start.StartProgram(), qPrintable(ts->messages->texts().join('|')));
        }
        endRun();

        // Entry 2, the one used last, does not.
        SettingsStore& s = *app().settings;
        s.save("Connections", "Total", "2");
        s.save("Connections", "Server2", postgres() ? pgServerText() : QString("maskin"));
        if (postgres()) {
            s.save("Connections", "Engine2", "PostgreSQL");
            s.save("Connections", "Database2", "finnes_ikke_vyra");
            s.save("Connections", "Security2", "0");
            s.save("Connections", "Username2", postgresServerParams().user);
        } else {
            s.save("Connections", "Engine2", "SQLite");
            s.save("Connections", "File2", dir->filePath("borte/finnes-ikke.db"));
            s.save("Connections", "Security2", "1");
        }
        s.save("Connections", "QuickConnect", "1");
        s.save("Connections", "LastConnection", "2");

        // The reason stands under the sentence: the file that is not there, the server's word.
        const QString why = postgres() ? QString("database \"finnes_ikke_vyra\" does not exist")
                                       : "Finner ikke databasefilen: " + dir->filePath("borte/finnes-ikke.db");
        const QStringList said = answers.split(' ');
        for (const QString& answer : said)
            ts->messages->answers << MsgResult::Ok << (answer == "Ja" ? MsgResult::Yes : MsgResult::No);
        bool entryTriedChosen = false;
        act["frmQuickConnect"] = [&](QDialog& d) {
            auto& list = static_cast<frmQuickConnect&>(d);
            QTreeWidgetItem* row = list.ListView1->currentItem();
            entryTriedChosen = row == list.ListView1->topLevelItem(1) && row->isSelected();
            if (pick >= 0)
                QTest::mouseClick(list.ListView1->viewport(), Qt::LeftButton, {},
                                  list.ListView1->visualItemRect(list.ListView1->topLevelItem(pick)).center());
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text() == button)
                    b->click();
        };
        const QString made = freshName("vyra_ny");
        if (button == "Veiviser")
            wizardMakesNewDatabase(made);
        {
            StartUp start(seams());
            QCOMPARE(start.StartProgram(), opened != 0);
        }
        // A new database from the wizard is asked for and gets its first user.
        QStringList after;
        if (button == "Veiviser")
            after << (postgres() ? QString("Ønsker du å opprette en ny VYRA database på %1?").arg(pgServerText())
                                 : QString("Ønsker du å opprette en ny VYRA database i mappen %1?")
                                       .arg(frmWizard::localFolder()))
                  << "Du er første bruker, og blir lagt inn med viktige rettigheter!";
        const QStringList texts = ts->messages->texts();
        QVERIFY2(texts.size() == 2 * said.size() + after.size(), qPrintable(texts.join('|')));
        QCOMPARE(texts.mid(2 * said.size()), after);
        for (int i = 0; i < 2 * said.size(); i += 2) {
            QVERIFY2(texts[i].startsWith("Greide ikke å Koble til VYRA Basen!\r\n") && texts[i].contains(why),
                     qPrintable(texts[i]));
            QCOMPARE(texts[i + 1], "Ønsker du å starte tilkoblings veiviseren?");
            const MessageRequest question = ts->messages->shown[i + 1];
            QCOMPARE(question.buttons, MsgButtons::YesNo);
            QCOMPARE(question.icon, MsgIcon::Question);
            QCOMPARE(question.defaultButton.value_or(MsgResult::No), MsgResult::Yes);
        }
        QCOMPARE(dialogs, dialogsShown);
        QCOMPARE(entryTriedChosen, !dialogsShown.isEmpty());
        QCOMPARE(storedConnectionTotal(), total);
        QCOMPARE(s.get("Connections", "LastConnection"), QString::number(opened ? opened : 2));
        if (opened) {
            QCOMPARE(app().connection.Database, opened == 1 ? firm : made);
            QVERIFY(app().DbConnection && app().DbConnection->isOpen());
        } else {
            QVERIFY(!app().DbConnection);
        }
    }

    // A stored connection to a database without the program's tables: one made by hand (an IT
    // department's CREATE DATABASE, an empty file) or left by a making that stopped before its
    // tables. An empty one is offered the tables of a new database, and "Ja" starts on it as on a
    // new one from the wizard; another system's database, or one the login may not make tables in,
    // is told in words; "Nei" and a refusal lead to the wizard's question.
    void databaseWithoutTables_data()
    {
        QTest::addColumn<QString>("made");      // how the database came to be
        QTest::addColumn<QString>("answers");   // to the questions, in turn
        QTest::addColumn<QString>("told");      // the first message: "empty", "foreign" or "refused"
        QTest::addColumn<bool>("started");
        QTest::newRow("empty, Ja") << "empty" << "Ja" << "empty" << true;
        QTest::newRow("empty, Nei, Nei") << "empty" << "Nei Nei" << "empty" << false;
        QTest::newRow("empty, another desk makes the tables while asked, Ja")
            << "empty, made meanwhile" << "Ja" << "empty" << true;
        QTest::newRow("a file with a header and no table, Ja") << "header" << "Ja" << "empty" << true;
        QTest::newRow("made by IT for the firm's login, Ja") << "owned by the login" << "Ja" << "empty" << true;
        QTest::newRow("another system's tables") << "foreign" << "Nei" << "foreign" << false;
        QTest::newRow("another's database, no right to make anything") << "owned by another" << "Nei" << "refused" << false;
        QTest::newRow("another's database with the program's functions, no right to make tables")
            << "owned by another, functions made" << "Nei" << "no tables" << false;
    }
    void databaseWithoutTables()
    {
        QFETCH(QString, made);
        QFETCH(QString, answers);
        QFETCH(QString, told);
        QFETCH(bool, started);
        if (postgres() && made == "header")
            QSKIP("a file of SQLite's");
        if (!postgres() && made.startsWith("owned by"))
            QSKIP("the logins of a PostgreSQL server");
        std::unique_ptr<PgLogin> login;
        if (made.startsWith("owned by")) {
            login = std::make_unique<PgLogin>("vyra_it", "");
            QVERIFY2(login->ok(), qPrintable(login->error()));
        }
        const QString name = freshName("vyra_tom");
        const QString file = dir->filePath("tom.db");
        DbParams params;
        // Gone before the login that may own it.
        const auto dropped = qScopeGuard([&] {
            endRun();
            if (postgres())
                execOnServer(postgresServerParams(), "DROP DATABASE IF EXISTS " + quoteIdentifier(name) + " WITH (FORCE)");
        });
        if (postgres()) {
            QString create = "CREATE DATABASE " + quoteIdentifier(name);
            if (made == "owned by the login")
                create += " OWNER " + login->name();
            QVERIFY(!execOnServer(postgresServerParams(), create));
            params = login ? login->params() : postgresServerParams();
            params.database = name;
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            params = DbParams{Engine::Sqlite, file, {}, 0, {}, {}, {}, true};
        }
        if (made == "header" || made == "foreign" || made.endsWith("functions made")) {
            DbParams owner = params;
            if (postgres())
                owner.user = postgresServerParams().user;
            std::unique_ptr<Db> db = Db::open(owner);
            QVERIFY(db);
            if (made == "foreign")
                QVERIFY(!db->execBatch("CREATE TABLE kunder (id integer, navn varchar(40)); "
                                       "INSERT INTO kunder VALUES (1, 'Åse')"));
        }
        SettingsStore& s = *app().settings;
        s.save("Connections", "Total", "1");
        s.save("Connections", "Engine1", postgres() ? "PostgreSQL" : "SQLite");
        if (postgres()) {
            s.save("Connections", "Server1", pgServerText());
            s.save("Connections", "Database1", name);
            s.save("Connections", "Security1", "0");
            s.save("Connections", "Username1", params.user);
        } else {
            s.save("Connections", "File1", file);
            s.save("Connections", "Security1", "1");
        }
        s.save("Connections", "QuickConnect", "1");
        s.save("Connections", "LastConnection", "1");

        for (const QString& answer : answers.split(' '))
            ts->messages->answers << (answer == "Ja" ? MsgResult::Yes : MsgResult::No);
        // The other desk's answer lands first: this one's making finds the tables there.
        bool madeMeanwhile = false;
        if (made.endsWith("meanwhile"))
            ts->messages->onShow = [&](const MessageRequest& r) {
                if (madeMeanwhile || r.buttons != MsgButtons::YesNo)
                    return;
                madeMeanwhile = true;
                std::unique_ptr<Db> other = Db::open(params);
                QVERIFY(other);
                QVERIFY(!makeProgramDatabase(*other));
            };
        if (told != "empty")
            ts->messages->answers.prepend(MsgResult::Ok);
        {
            StartUp start(seams());
            QCOMPARE(start.StartProgram(), started);
            QCOMPARE(qobject_cast<frmKunde*>(start.firstWindow()) != nullptr, started);
        }
        ts->messages->onShow = nullptr;
        QCOMPARE(madeMeanwhile, made.endsWith("meanwhile"));
        const QString what = postgres() ? "Databasen " + name + " på " + pgServerText() : "Databasefilen " + file;
        QStringList expected;
        if (told == "empty")
            expected << what + " er tom.\r\n\r\nØnsker du å opprette en ny VYRA database i den?";
        else if (told == "foreign")
            expected << what + " er ingen VYRA database: den har andre tabeller enn VYRA sine, og VYRA endrer den ikke.";
        else if (told == "refused")
            expected << QString("Greide ikke å Koble til VYRA Basen!\r\nVYRA kan ikke bruke databasen %2 ennå: innloggingen "
                                "%1 har ikke rett til å opprette VYRA sine funksjoner og tabeller i den.\r\n\r\nBe eieren "
                                "av databasen, %3, starte VYRA på den først, eller be den som styrer databaseserveren "
                                "gjøre %1 til eier av databasen.")
                            .arg(login->name(), name, postgresServerParams().user);
        else
            expected << QString("Databasen %2 har ingen VYRA tabeller, og innloggingen %1 har ikke rett til å opprette "
                                "dem.\r\n\r\nBe eieren av databasen, %3, starte VYRA på den først, eller be den som "
                                "styrer databaseserveren gjøre %1 til eier av databasen.")
                            .arg(login->name(), name, postgresServerParams().user);
        if (started)
            expected << "Du er første bruker, og blir lagt inn med viktige rettigheter!";
        else
            expected << "Ønsker du å starte tilkoblings veiviseren?";
        QCOMPARE(ts->messages->texts(), expected);
        QCOMPARE(ts->messages->shown.first().icon, told == "empty"     ? MsgIcon::Question
                                                   : told == "refused" ? MsgIcon::None
                                                                       : MsgIcon::Critical);
        QCOMPARE(dialogs, QStringList{});

        if (started) {
            // A new program database, as the wizard's: every step, the marker, the first user.
            Db& db = app().db();
            QCOMPARE(db.scalar("SELECT max(Version) FROM SchemaVersion").toInt(), newestSchemaVersion());
            QVERIFY(db.tableExists("JOXIDTBL"));
            QCOMPARE(db.scalar("SELECT LoginNavn FROM Person WHERE Supervisor = 1").toString(),
                     postgres() ? params.user : QString("kari"));
            return;
        }
        // Nothing made or changed.
        QVERIFY(!app().DbConnection);
        DbParams look = postgres() ? params : DbParams{Engine::Sqlite, file, {}, 0, {}, {}, {}, true};
        if (postgres())
            look.user = postgresServerParams().user;
        std::unique_ptr<Db> db = Db::open(look);
        QVERIFY(db);
        DbError e;
        QCOMPARE(int(databaseContent(*db, &e)), int(made == "foreign" ? DatabaseContent::Foreign : DatabaseContent::Empty));
        QVERIFY(!e);
        if (made == "foreign")
            QCOMPARE(db->scalar("SELECT navn FROM kunder").toString(), "Åse");
    }

    // What a database holds as a login (or a desk's local file) meets it, at start from a stored
    // connection and in the wizard. A login may have a schema of his own, as a server that lets no
    // login create in public sets it up: the firm's tables in public are opened whatever his own
    // schema holds, a database the login may make the program's tables in is asked about once, and
    // no table is ever made in his own schema.
    void databaseContentsAtStartAndInTheWizard_data()
    {
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("via");      // "stored" connection or the "wizard"
        QTest::addColumn<QString>("outcome");  // "opens", "asked", "refused", "foreign" or "not listed"
        QTest::addColumn<int>("ownTables");    // tables of his own in the login's schema, there before
        for (const QString via : {"stored", "wizard"}) {
            auto row = [&](const char* contents, const QString& outcome, int ownTables) {
                QTest::addRow("%s, %s", contents, qPrintable(via)) << QString(contents) << via << outcome << ownTables;
            };
            row("empty, made for the login", "asked", 0);
            row("empty, made for the login, his own schema", "asked", 0);
            row("empty, another's, his own schema", via == "stored" ? "refused" : "not listed", 0);
            row("another system's tables", via == "stored" ? "foreign" : "not listed", 0);
            row("the firm's, his own schema", "opens", 0);
            row("the firm's, a table of his own in his schema", "opens", 1);
            row("the firm's, a table of the program's name in his schema", "opens", 1);
        }
    }
    void databaseContentsAtStartAndInTheWizard()
    {
        QFETCH(QString, contents);
        QFETCH(QString, via);
        QFETCH(QString, outcome);
        QFETCH(int, ownTables);
        const bool ownSchema = contents.contains("his own schema") || contents.contains("in his schema");
        const bool firm = contents.startsWith("the firm's");
        if (!postgres() && (ownSchema || firm))
            QSKIP("the schemas and logins of a PostgreSQL server");
        std::unique_ptr<PgLogin> login;
        if (postgres()) {
            QCOMPARE(ensureRole("vyra_users"), QString());
            login = std::make_unique<PgLogin>("vyra_ola", "IN ROLE vyra_users");
            QVERIFY2(login->ok(), qPrintable(login->error()));
        }
        const QString name = freshName("vyra_innhold");
        const QString file = QDir(frmWizard::localFolder()).filePath(name + ".db");
        // Gone before the login that may own it.
        const auto dropped = qScopeGuard([&] {
            endRun();
            if (postgres())
                execOnServer(postgresServerParams(), "DROP DATABASE IF EXISTS " + quoteIdentifier(name) + " WITH (FORCE)");
        });
        const DbParams super = [&] {
            DbParams p = postgresServerParams();
            p.database = name;
            return p;
        }();
        if (firm) {
            // The supervisor makes the firm's database, grants the group its tables and makes Ola's person.
            wizardMakesNewDatabase(name);
            {
                StartUp start(seams());
                QVERIFY2(start.StartProgram(), qPrintable(ts->messages->texts().join('|')));
            }
            QVERIFY(!grantToFirmUsers(app().db()));
            QVERIFY(!app().db().exec("INSERT INTO Person (PersonType, Navn, LoginNavn, Slettet, BrukPassord, KanseKunde) "
                                     "VALUES ('B', 'Ola Egen', ?, 0, 0, 1)",
                                     {login->name()}));
            endRun();
            while (storedConnectionTotal() > 0)
                deleteStoredConnection(1);
        } else if (postgres()) {
            QString create = "CREATE DATABASE " + quoteIdentifier(name);
            if (contents.startsWith("empty, made for the login"))
                create += " OWNER " + login->name();
            QVERIFY(!execOnServer(postgresServerParams(), create));
        } else {
            QVERIFY(QDir().mkpath(frmWizard::localFolder()));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Made as the server's administrator makes them, on a plain connection: the program's own
        // would prepare the database as its own.
        const QString kunder = "CREATE TABLE kunder (id integer, navn varchar(40)); INSERT INTO kunder VALUES (1, 'Åse')";
        if (contents == "another system's tables") {
            if (postgres()) {
                // A login that may create there: what decides is what the database holds.
                QVERIFY(!execOnServer(super, kunder + "; GRANT ALL ON SCHEMA public TO " + login->name()));
            } else {
                std::unique_ptr<Db> db = Db::open(DbParams{Engine::Sqlite, file, {}, 0, {}, {}, {}, true});
                QVERIFY(db);
                QVERIFY(!db->execBatch(kunder));
            }
        }
        // The login's own schema, as the server's manual sets one up, and what he keeps in it.
        if (ownSchema) {
            const QString own = login->name();
            QString sql = "CREATE SCHEMA " + own + " AUTHORIZATION " + own;
            if (contents.contains("a table of his own"))
                sql += "; CREATE TABLE " + own + ".notater (id integer, tekst varchar(40))";
            if (contents.contains("the program's name"))
                sql += "; CREATE TABLE " + own + ".kunde (id integer, navn varchar(40)); INSERT INTO " + own
                       + ".kunde VALUES (1, 'Privat')";
            QVERIFY(!execOnServer(super, sql));
        }

        SettingsStore& s = *app().settings;
        bool listed = false;
        if (via == "stored") {
            s.save("Connections", "Total", "1");
            s.save("Connections", "Engine1", postgres() ? "PostgreSQL" : "SQLite");
            if (postgres()) {
                s.save("Connections", "Server1", pgServerText());
                s.save("Connections", "Database1", name);
                s.save("Connections", "Security1", "0");
                s.save("Connections", "Username1", login->name());
            } else {
                s.save("Connections", "File1", file);
                s.save("Connections", "Security1", "1");
            }
            s.save("Connections", "QuickConnect", "1");
            s.save("Connections", "LastConnection", "1");
        } else {
            act["frmWizard"] = [&](QDialog& d) {
                auto& w = static_cast<frmWizard&>(d);
                if (postgres()) {
                    w.optPostgres->click();
                    w.ServerCombo->setEditText(pgServerText());
                    w.Neste->click();
                    w.Option2->click();
                    w.Username->setText(login->name());
                    w.Password->clear();
                }
                w.Neste->click();
                const QString entry = postgres() ? name : QFileInfo(file).completeBaseName();
                listed = w.isVisible() && w.step() == 3 && w.DatabaseCombo->findText(entry) >= 0;
                if (!listed)
                    return;
                w.DatabaseCombo->setCurrentIndex(w.DatabaseCombo->findText(entry));
                QVERIFY(w.Neste->isEnabled());
                w.Neste->click();
            };
        }
        ts->messages->answers << MsgResult::Yes;  // the empty database made a VYRA database
        if (outcome == "refused" || outcome == "foreign")
            ts->messages->answers = QQueue<MsgResult>({MsgResult::Ok, MsgResult::No});
        bool started = false;
        {
            StartUp start(seams());
            started = start.StartProgram();
            QCOMPARE(qobject_cast<frmKunde*>(start.firstWindow()) != nullptr, started);
        }
        QCOMPARE(listed, via == "wizard" && outcome != "not listed");

        const QString what = postgres() ? "Databasen " + name + " på " + pgServerText() : "Databasefilen " + file;
        QStringList expected;
        if (outcome == "asked")
            expected << what + " er tom.\r\n\r\nØnsker du å opprette en ny VYRA database i den?"
                     << "Du er første bruker, og blir lagt inn med viktige rettigheter!";
        if (outcome == "refused")
            expected << QString("Greide ikke å Koble til VYRA Basen!\r\nVYRA kan ikke bruke databasen %2 ennå: innloggingen "
                                "%1 har ikke rett til å opprette VYRA sine funksjoner og tabeller i den.\r\n\r\nBe eieren "
                                "av databasen, %3, starte VYRA på den først, eller be den som styrer databaseserveren "
                                "gjøre %1 til eier av databasen.")
                            .arg(login->name(), name, postgresServerParams().user)
                     << "Ønsker du å starte tilkoblings veiviseren?";
        if (outcome == "foreign")
            expected << what + " er ingen VYRA database: den har andre tabeller enn VYRA sine, og VYRA endrer den ikke."
                     << "Ønsker du å starte tilkoblings veiviseren?";
        // A server without other program databases asks about a new one first; nothing is typed.
        QStringList texts = ts->messages->texts();
        texts.removeIf([](const QString& t) { return t.startsWith("Det finnes ingen VYRA database "); });
        QCOMPARE(texts, expected);
        QCOMPARE(started, outcome == "opens" || outcome == "asked");

        if (started) {
            const QString me = postgres() ? login->name() : QString("kari");
            QCOMPARE(app().login.AktivBrukerNavn, outcome == "opens" ? QString("Ola Egen") : me);
            // What he types reaches the firm's tables, where every other desk sees it.
            QVERIFY(!app().db().exec("INSERT INTO Kunde (Navn) VALUES ('Olas Kunde')"));
            QCOMPARE(app().db().scalar("SELECT count(*) FROM Kunde WHERE Navn = 'Privat'").toInt(), 0);
        }
        endRun();
        if (!postgres())
            return;
        std::unique_ptr<Db> db = Db::open(super);
        QVERIFY(db);
        QCOMPARE(db->scalar("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE n.nspname = ? AND c.relkind IN ('r', 'v', 'p')",
                            {login->name()})
                     .toInt(),
                 ownTables);
        if (started)
            QCOMPARE(db->scalar("SELECT count(*) FROM public.kunde WHERE navn = 'Olas Kunde'").toInt(), 1);
        if (contents.contains("the program's name"))
            QCOMPARE(db->scalar("SELECT navn FROM " + login->name() + ".kunde").toString(), "Privat");
        if (!started)
            QCOMPARE(db->scalar("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                "WHERE n.nspname = 'public' AND c.relkind = 'r'")
                         .toInt(),
                     contents == "another system's tables" ? 1 : 0);
    }

    // A start that ends before the user can work was no login: its row in the login log says
    // refused, and a start that opens the first window says logged in.
    void aRefusedStartIsNoLogin_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("log");  // the start's rows after the first start's "1"
        QTest::newRow("started") << "" << QStringList{} << "1";
        QTest::newRow("the database cannot be brought up to date")
            << "upgrade" << QStringList{"Oppdatering av databasen feilet:\r\nBare eieren kan oppdatere."} << "0";
        // The supervisor's right lets him past the login; the module choice refuses him, naming the
        // right an office person needs.
        QTest::newRow("no module to work in")
            << "module"
            << QStringList{"Du har ingen rettigheter. Kontakt Systemansvarlige!\r\n\r\nFor å starte VYRA trengs "
                           "rettigheten \"Kan Se Kunde\".\r\nRettigheter gis i System, fanen Rettigheter."}
            << "0";
        QTest::newRow("no customer to show") << "customer" << QStringList{"Det finnes Ingen Kunder i Basen??!"} << "0";
    }
    void aRefusedStartIsNoLogin()
    {
        QFETCH(QString, refusal);
        QFETCH(QStringList, messages);
        QFETCH(QString, log);
        const QString name = freshName("vyra_nekt");
        wizardMakesNewDatabase(name);
        {
            StartUp start(seams());
            QVERIFY(start.StartProgram());
        }
        // A supervisor without the customer right is let in by the login and has no module.
        if (refusal == "module")
            QVERIFY(!app().db().exec("UPDATE Person SET KanseKunde = 0"));
        // The main window, with no customer at all to show, ends the program as it opens.
        if (refusal == "customer")
            QVERIFY(!app().db().exec("DELETE FROM Kunde"));
        endRun();
        app().settings->save("Connections", "QuickConnect", "1");
        StartUpSeams s = seams();
        if (refusal == "upgrade")
            s.updateSchema = [](Db&, int highestStep, QString* error) {
                if (highestStep != 0)
                    return true;
                *error = "Bare eieren kan oppdatere.";
                return false;
            };
        {
            StartUp start(s);
            QCOMPARE(start.StartProgram(), refusal.isEmpty());
        }
        QCOMPARE(ts->messages->texts(), messages);
        const QString me = postgres() ? postgresServerParams().user : QString("kari");
        QStringList rows;
        QSqlQuery q = app().db().query("SELECT Username, OK FROM UserLog ORDER BY ID");
        while (q.next())
            rows << q.value(0).toString() + "/" + q.value(1).toString();
        QStringList expected{me + "/1"};
        for (const QString& ok : log.split(' '))
            expected << me + "/" + ok;
        QCOMPARE(rows, expected);
    }

    // Which module each person starts, by his type and the rights that let a person in: any of the
    // three passes the login, the office window needs the customers' right, a technician opens in
    // his own with any; a person with the customers' right and the right to both chooses. Every
    // refusal, the login's and the module choice's, names the right that would let that person in.
    void whoStartsWhichModule_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("button");  // pressed in "Velg Modul"; empty: no choice expected
        QTest::addColumn<QString>("window");  // the first window; empty: the program ends
        QTest::addColumn<QStringList>("messages");
        const QString gitt = "\r\nRettigheter gis i System, fanen Rettigheter.";
        const QStringList kontor{"Du har ingen rettigheter. Kontakt systemansvarlig!\r\n\r\nFor å starte VYRA trengs "
                                 "rettigheten \"Kan Se Kunde\"."
                                 + gitt};
        const QStringList tekniker{"Du har ingen rettigheter. Kontakt systemansvarlig!\r\n\r\nFor å starte VYRA trenger "
                                   "en tekniker en av rettighetene \"Kan Se Kunde\", \"SuperVisor\" eller \"Kan Benytte "
                                   "Begge Moduler\"."
                                   + gitt};
        // Past the login on the supervisor's or the right to both, an office person is refused by
        // the module choice.
        const QStringList modul{"Du har ingen rettigheter. Kontakt Systemansvarlige!\r\n\r\nFor å starte VYRA "
                                "trengs rettigheten \"Kan Se Kunde\"."
                                + gitt};
        const QString kunde = WindowNames::frmKunde.text();
        const QString tek = WindowNames::frmTeknikker.text();
        const QStringList ingen{"Ingen registrerte Servicer (Oppdrag)"};
        const QStringList se{"KanseKunde"}, sup{"Supervisor"}, begge{"KanBrukeBegge"};
        QTest::newRow("office, none") << "B" << QStringList{} << "" << "" << kontor;
        QTest::newRow("office, Kan Se Kunde") << "B" << se << "" << kunde << QStringList{};
        QTest::newRow("office, SuperVisor") << "B" << sup << "" << "" << modul;
        QTest::newRow("office, Begge") << "B" << begge << "" << "" << modul;
        QTest::newRow("office, SuperVisor and Begge") << "B" << sup + begge << "" << "" << modul;
        QTest::newRow("office, Kan Se Kunde and SuperVisor") << "B" << se + sup << "" << kunde << QStringList{};
        QTest::newRow("office, Kan Se Kunde and Begge, VYRA") << "B" << se + begge << "Command1" << kunde << QStringList{};
        QTest::newRow("office, Kan Se Kunde and Begge, Tekniker") << "B" << se + begge << "Command2" << tek << ingen;
        QTest::newRow("technician, none") << "S" << QStringList{} << "" << "" << tekniker;
        QTest::newRow("technician, Kan Se Kunde") << "S" << se << "" << tek << ingen;
        QTest::newRow("technician, SuperVisor") << "S" << sup << "" << tek << ingen;
        QTest::newRow("technician, Begge") << "S" << begge << "" << tek << ingen;
        QTest::newRow("technician, SuperVisor and Begge") << "S" << sup + begge << "" << tek << ingen;
        QTest::newRow("technician, Kan Se Kunde and Begge, Tekniker") << "S" << se + begge << "Command2" << tek << ingen;
        QTest::newRow("technician, Kan Se Kunde and Begge, Avbryt") << "S" << se + begge << "Command3" << "" << QStringList{};
    }
    void whoStartsWhichModule()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, rights);
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(QStringList, messages);
        const QString name = freshName("vyra_modul");
        wizardMakesNewDatabase(name);
        {
            StartUp start(seams());
            QVERIFY(start.StartProgram());
        }
        // The first user, made with the supervisor's rights, becomes the row's person: the other
        // rights he keeps let no one in.
        QVERIFY(!app().db().exec("UPDATE Person SET PersonType = ?, KanseKunde = ?, Supervisor = ?, KanBrukeBegge = ?",
                                 {type, int(rights.contains("KanseKunde")), int(rights.contains("Supervisor")),
                                  int(rights.contains("KanBrukeBegge"))}));
        endRun();
        app().settings->save("Connections", "QuickConnect", "1");
        QString choice;
        act["frmVelgModul"] = [&](QDialog& d) {
            choice = d.windowTitle();
            if (auto* b = d.findChild<QPushButton*>(button))
                QTest::mouseClick(b, Qt::LeftButton);
        };
        QString first;
        bool started = false;
        {
            StartUp start(seams());
            started = start.StartProgram();
            if (start.firstWindow())
                first = start.firstWindow()->objectName();
        }
        QCOMPARE(ts->messages->texts(), messages);
        QCOMPARE(first, window);
        QCOMPARE(started, !window.isEmpty());
        QCOMPARE(dialogs, button.isEmpty() ? QStringList{} : QStringList{"frmVelgModul"});
        QCOMPARE(choice, button.isEmpty() ? QString() : QString("Velg Modul"));
        // The login's refusal carries the critical icon, the module choice's none.
        if (!messages.isEmpty() && window.isEmpty())
            QCOMPARE(ts->messages->shown.first().icon,
                     messages.first().contains("systemansvarlig!") ? MsgIcon::Critical : MsgIcon::None);
        // The login log says whether he came in.
        if (!window.isEmpty() || !messages.isEmpty())
            QCOMPARE(app().db().scalar("SELECT OK FROM UserLog ORDER BY ID DESC LIMIT 1").toInt(), window.isEmpty() ? 0 : 1);
    }
};

QTEST_MAIN(TstStartUp)
#include "tst_startup.moc"
