// Login at start: password hashes, the first user of an empty database, the password dialog with
// its three tries, and the rights that decide whether the user is let in.

#include "core/db/Db.h"
#include "support/LoginFixture.h"
#include "support/XKeys.h"

#include "core/AppState.h"
#include "core/Login.h"
#include "core/PasswordHash.h"
#include "startup/LoginUser.h"
#include "startup/frmLogin.h"
#include "support/Doubles.h"
#include "support/ProgramFixture.h"
#include "support/StatementSeam.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Fills the tables of an empty database with persons, calls LoginUser() with the workstation's
// account name and a runner that plays the user at the dialog, and checks four things that must
// agree: the result, the messages, the rows of UserLog and app().login. QObject has to stay the
// first base, as moc requires it.
class TstLogin : public QObject, public ProgramFixture {
    Q_OBJECT

    QStringList logRows()
    {
        QStringList r;
        // One "name/OK" text per attempt, so "per/1" is a login let in and "per/0" one refused.
        // ORDER BY ID keeps the rows in the order they were written, which the tests compare.
        QSqlQuery q = db().query("SELECT Username, OK FROM UserLog ORDER BY ID");
        while (q.next())
            r << q.value(0).toString() + "/" + q.value(1).toString();
        return r;
    }

    // A runner that types into the dialog and presses OK once per password; returns the result.
    static ModalRunner typing(const QString& user, const QStringList& passwords, QString* shownUser = nullptr)
    {
        // The arguments are captured by value, as the runner is called after typing() has
        // returned. shownUser is captured as a pointer, so the caller's string must live until the
        // login is done.
        return [=](QDialog& d) {
            auto& dlg = static_cast<frmLogin&>(d);
            dlg.show();
            if (shownUser)
                *shownUser = dlg.txtUserName->text();
            // A null name leaves the one the dialog proposes. An empty name that is not null would
            // replace it.
            if (!user.isNull())
                dlg.txtUserName->setText(user);
            for (const QString& pw : passwords) {
                // The dialog closes on success and when the tries are used up, so passwords left
                // in the list are not typed into a closed dialog.
                if (!dlg.isVisible())
                    break;
                dlg.txtPassword->setText(pw);
                dlg.cmdOK->click();
            }
            // A dialog still open when the passwords run out is cancelled, so the runner returns a
            // settled result.
            if (dlg.isVisible())
                dlg.reject();
            return dlg.result();
        };
    }

private slots:
    void init()
    {
        // An empty text means the database is ready; otherwise it holds the reason, which is
        // printed with the failure.
        const QString fresh = startEmptyDb(ts, edb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        QVERIFY(createLoginTables(db()));
    }
    void cleanup() { endProgramDb(); }

    void passwordMatches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("matches");
        // One hash serves three rows: the right password, one wrong letter case and an empty
        // entry.
        const QString hash = MakePasswordHash("Hemmelig æøå");
        QTest::newRow("hash, right") << "Hemmelig æøå" << QVariant(hash) << true;
        QTest::newRow("hash, wrong case") << "hemmelig æøå" << QVariant(hash) << false;
        QTest::newRow("hash, empty typed") << "" << QVariant(hash) << false;
        // A stored value that is not a hash is compared as plain text, so databases with such
        // passwords still let their users in.
        QTest::newRow("plain stored, same") << "abc" << QVariant("abc") << true;
        QTest::newRow("plain stored, other") << "abd" << QVariant("abc") << false;
        QTest::newRow("empty stored, empty typed") << "" << QVariant("") << true;
        QTest::newRow("empty stored, typed") << "x" << QVariant("") << false;
        // A null column counts as an empty password: an empty entry matches it and any text fails.
        QTest::newRow("null stored, empty typed") << "" << QVariant() << true;
        QTest::newRow("null stored, typed") << "x" << QVariant() << false;
    }
    void passwordMatches()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(bool, matches);
        QCOMPARE(PasswordMatches(typed, stored), matches);
    }

    void passwordHashIsSaltedAndNamesItsAlgorithm()
    {
        // The '-' cannot occur in the hash's alphabet, so the password cannot show up in it by chance.
        const QString a = MakePasswordHash("hemmelig-ord");
        // The same password is hashed twice. The salt makes the two texts differ, so hashes cannot
        // be compared with each other; PasswordMatches() has to do it.
        const QString b = MakePasswordHash("hemmelig-ord");
        QVERIFY(a != b);
        QVERIFY(a.startsWith("$argon2id$"));
        QVERIFY(!a.contains("hemmelig-ord"));
        QVERIFY(IsPasswordHash(a));
        QVERIFY(!IsPasswordHash("pw"));
    }

    void firstUserOfEmptyDatabase()
    {
        // The apostrophe would end a quoted SQL text, so this name gets through only if it is
        // passed as a value and not pasted into the statement.
        const QString user = "o'brien";
        // The runner aborts the test run if a dialog is asked for. Its return type is written out
        // because qFatal does not return and there is nothing to deduce it from.
        QVERIFY(LoginUser(user, [](QDialog&) -> int { qFatal("no dialog expected"); }));
        QCOMPARE(ts->messages->texts(), QStringList{"Du er første bruker, og blir lagt inn med viktige rettigheter!"});
        QSqlQuery q = db().query("SELECT ID, PersonType, Navn, LoginNavn, BrukPassord, Passord, KanseKunde, Supervisor, "
                                 "KanEndreService, KanSeVerdiliste, KanSeMelding FROM Person");
        QVERIFY(q.next());
        QCOMPARE(q.value(1).toString(), "B");
        QCOMPARE(q.value(2).toString(), user);
        QCOMPARE(q.value(3).toString(), user);
        QCOMPARE(q.value(4).toInt(), 0);
        QCOMPARE(q.value(5).toString(), "");
        // The three rights are each stored as 1, so their sum is 3. The next check adds the two
        // that are not given and expects 0.
        QCOMPARE(q.value(6).toInt() + q.value(7).toInt() + q.value(8).toInt(), 3);
        QCOMPARE(q.value(9).toInt() + q.value(10).toInt(), 0);
        // No second row: exactly one person is made.
        QVERIFY(!q.next());
        QCOMPARE(db().scalar("SELECT Navn || '/' || Opprettet_Av FROM Kunde").toString(), "Ny Kunde/o'brien");
        QCOMPARE(db().scalar("SELECT Navn FROM Firma").toString(), "Nytt Firma");
        QCOMPARE(logRows(), QStringList{"o'brien/1"});
        const LoginState& l = app().login;
        QVERIFY(l.AktivBrukerID > 0);
        // The session keeps the ID of its own row in UserLog.
        QCOMPARE(l.BrukerloggID, db().scalar("SELECT ID FROM UserLog").toInt());
        QVERIFY(hasRight(Right::KanSeKunde) && hasRight(Right::Supervisor) && hasRight(Right::KanSeInstallatoer));
        // Columns that later schema steps add count as false.
        QVERIFY(!hasRight(Right::KanBrukeBegge) && !hasRight(Right::KanGodkjenne));
        QVERIFY(!l.AktivBrukerErTekniker);
    }

    // Two workstations start on the empty database at once: both find no person, one makes the
    // first user, the firm and the first customer, and the other logs in as any user does, as the
    // person of its account where that is the same, else through the login dialog.
    void firstUserMadeOnceByTwoWorkstations_data()
    {
        QTest::addColumn<QString>("other");  // the other workstation's account
        QTest::addColumn<bool>("dialog");
        QTest::newRow("the same account") << "kontor" << false;
        QTest::newRow("another account") << "kari" << true;
    }
    void firstUserMadeOnceByTwoWorkstations()
    {
        QFETCH(QString, other);
        QFETCH(bool, dialog);
        // A second connection to the same database, which plays the other workstation in this one
        // process.
        std::unique_ptr<Db> desk = edb->connect();
        QVERIFY(desk);
        bool otherMade = false;
        // The other workstation runs its whole start after this one found no person.
        ChangeBetweenStatements race(ChangeBetweenStatements::after("FROM Person"), [&] {
            // LoginUser() works on app().DbConnection, so swapping the connections makes the inner
            // call run as the other workstation. They are swapped back before the outer login goes
            // on.
            std::swap(app().DbConnection, desk);
            // Both workstations share one app() here, so the login state the inner call fills in
            // has to be undone, or the outer login would go on with the other user's rights.
            const LoginState before = app().login;
            otherMade = LoginUser(other, [](QDialog&) -> int { qFatal("no dialog expected"); });
            app().login = before;
            std::swap(app().DbConnection, desk);
        });
        bool asked = false;
        const bool in = LoginUser("kontor", [&](QDialog&) {
            asked = true;
            return int(QDialog::Rejected);
        });
        // Proves that the other login did run in between. Without this the test could pass with no
        // race at all.
        QVERIFY(race.done());
        QVERIFY(otherMade);
        QCOMPARE(asked, dialog);
        // With the same account the person just made is found and let in. With another account the
        // dialog comes up, and this runner cancels it.
        QCOMPARE(in, !dialog);
        // Told once, on the workstation that made it.
        QCOMPARE(ts->messages->texts(), QStringList{"Du er første bruker, og blir lagt inn med viktige rettigheter!"});
        QCOMPARE(db().scalar("SELECT count(*) FROM Person").toInt(), 1);
        // The first user is the other workstation's account in both rows, as its login was
        // finished first.
        QCOMPARE(db().scalar("SELECT LoginNavn FROM Person WHERE Supervisor = 1").toString(), other);
        QCOMPARE(db().scalar("SELECT count(*) FROM Firma").toInt(), 1);
        QCOMPARE(db().scalar("SELECT count(*) FROM Kunde WHERE Navn = 'Ny Kunde'").toInt(), 1);
        if (!dialog)
            QCOMPARE(app().login.AktivBrukerID, db().scalar("SELECT ID FROM Person").toInt());
    }

    // A new database that takes no writes (a read-only file, a read-only login): the first user
    // is not made, and the message says why, in the database layer's words, without first telling
    // the user that he was made.
    void firstUserRefusedSaysWhy()
    {
        const bool sqlite = testEngine() == Engine::Sqlite;
        // Each engine has its own switch for refusing writes on an open connection. exec() tests
        // true when it failed, hence the negation.
        QVERIFY(!db().exec(sqlite ? "PRAGMA query_only = 1" : "SET default_transaction_read_only = on"));
        QVERIFY(!LoginUser("kari", [](QDialog&) -> int { qFatal("no dialog expected"); }));
        const QStringList texts = ts->messages->texts();
        QCOMPARE(texts.size(), 1);
        QCOMPARE(ts->messages->shown[0].icon, MsgIcon::Critical);
        // For SQLite the whole sentence with the file's path is expected. For the server just a
        // part of its own message is looked for.
        const QString why = sqlite ? QString("Databasen er skrivebeskyttet: du har ikke skrivetilgang til databasefilen "
                                             "%1, og ingenting ble lagret.")
                                         .arg(db().params().file)
                                   : QString("read-only transaction");
        QVERIFY2(texts[0].startsWith("Feil ved opprettelse av første bruker!\r\n") && texts[0].contains(why),
                 qPrintable(texts[0]));
        // Nobody is logged in: the ID must not be set from a person that could not be stored.
        QCOMPARE(app().login.AktivBrukerID, 0);
        QVERIFY(!db().exec(sqlite ? "PRAGMA query_only = 0" : "SET default_transaction_read_only = off"));
        QCOMPARE(db().scalar("SELECT count(*) FROM Person").toInt(), 0);
    }

    // The server's session ends while the first user is being made: nothing of him is kept, and
    // the user hears that, never that he was made.
    void firstUserLostConnectionSaysSo()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a server's session");
        // This connection ends the first one's session, and afterwards it does the counting, as
        // the first one can no longer be used.
        std::unique_ptr<Db> other = edb->connect();
        QVERIFY(other);
        // Asked for on the first connection while it is alive, because the number names the
        // session to be ended.
        const QVariant pid = db().scalar("SELECT pg_backend_pid()");
        // Cuts the session at the statement that inserts the firm, in the middle of making the
        // first user. The 10000 makes the server wait up to ten seconds for the session to be
        // gone, so the next statement is sure to meet a closed one.
        ChangeBetweenStatements cut([](const QString& sql) { return sql.contains("INSERT INTO Firma"); },
                                    [&] { other->scalar("SELECT pg_terminate_backend(?, 10000)", {pid}); });
        QVERIFY(!LoginUser("kari", [](QDialog&) -> int { qFatal("no dialog expected"); }));
        QVERIFY(cut.done());
        QCOMPARE(ts->messages->texts(),
                 QStringList{"Feil ved opprettelse av første bruker!\r\n" + lostConnectionText()});
        QCOMPARE(app().login.AktivBrukerID, 0);
        // Counted from the other connection: whatever was written before the cut must have been
        // rolled back with it.
        QCOMPARE(other->scalar("SELECT count(*) FROM Person").toInt(), 0);
        QCOMPARE(other->scalar("SELECT count(*) FROM Kunde WHERE Navn = 'Ny Kunde'").toInt(), 0);
    }

    void loginByOperatingSystemName()
    {
        addPerson(db(), "kari", "Kari Old", {"KanseKunde"}, "S", false, {}, 1);
        addPerson(db(), "KARI", "Kari Én", {"KanseKunde"});
        // The last of the two persons still in use is the one logged in. He is of type "S" and
        // lacks the right the other has, so the checks below can tell them apart.
        const int last = addPerson(db(), "Kari", "Kari To", {"KanBrukebegge"}, "S");
        QVERIFY(LoginUser("kari", [](QDialog&) -> int { qFatal("no dialog expected"); }));
        // Login names compare without regard to case; the deleted row is not counted.
        QCOMPARE(ts->messages->texts(), QStringList{"Det er Dubletter av Login-Navn i Basen\r\nKontakt SystemAnsvarlige!"});
        QCOMPARE(app().login.AktivBrukerID, last);
        QCOMPARE(app().login.AktivBrukerNavn, "Kari To");
        QVERIFY(app().login.AktivBrukerErTekniker);
        // The right belongs to the other persons of that name. Rights are taken from the chosen
        // person and not added up over duplicates.
        QVERIFY(!hasRight(Right::KanSeKunde));
        // The log holds the login name as stored, "Kari", and not the account name "kari" it was
        // looked up by.
        QCOMPARE(logRows(), QStringList{"Kari/1"});
    }

    // A connection with a login of its own names the user, whoever the workstation's account is:
    // the person of that login name, never the account's person with its rights.
    void databaseLoginNamesTheUser_data()
    {
        QTest::addColumn<int>("engine");          // Engine of the connection
        QTest::addColumn<QString>("login");       // its own login name; empty: the system's login
        QTest::addColumn<bool>("karisPassword");  // kari's person asks for a password
        QTest::addColumn<QString>("person");      // who is logged in; empty: refused
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("log");
        const int pg = int(Engine::Postgres);
        QTest::newRow("own login, its person") << pg << "kari" << false << "Kari Kollega" << QStringList{}
                                               << QStringList{"kari/1"};
        // Blanks and letter case in the connection's login do not matter; the log shows the stored
        // name.
        QTest::newRow("own login in other letters and blanks") << pg << " KARI " << false << "Kari Kollega"
                                                               << QStringList{} << QStringList{"kari/1"};
        QTest::newRow("own login, its person asks for a password")
            << pg << "kari" << true << "Kari Kollega" << QStringList{} << QStringList{"kari/1"};
        // No fallback to the workstation's account: the login is refused with a text naming the
        // missing user, and no log row is written.
        QTest::newRow("own login without a person")
            << pg << "vikar" << false << ""
            << QStringList{"Innloggingen vikar er ikke lagt inn som bruker av VYRA.\r\n\r\nBe systemansvarlig lage en "
                           "bruker med LoginNavn vikar og gi den rettigheter (System, fanen Rettigheter), og start VYRA "
                           "igjen."}
            << QStringList{};
        // Without a login name of its own the connection uses the system's, so the workstation's
        // account "sjef" decides.
        QTest::newRow("the system's login on the server") << pg << "" << false << "Sjefen" << QStringList{}
                                                          << QStringList{"sjef/1"};
        // A local file has no logins. The user name in the settings is disregarded there, and the
        // account decides again.
        QTest::newRow("local file") << int(Engine::Sqlite) << "kari" << false << "Sjefen" << QStringList{}
                                    << QStringList{"sjef/1"};
    }
    void databaseLoginNamesTheUser()
    {
        QFETCH(int, engine);
        QFETCH(QString, login);
        QFETCH(bool, karisPassword);
        QFETCH(QString, person);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, log);
        // Sjefen is a supervisor and owns the workstation's account; Kari is neither. A mix-up of
        // the two therefore shows in the name and in the rights.
        addPerson(db(), "sjef", "Sjefen", {"KanseKunde", "Supervisor"});
        const int kari = addPerson(db(), "kari", "Kari Kollega", {"KanseKunde"}, "B", karisPassword,
                                   karisPassword ? QVariant(MakePasswordHash("karis")) : QVariant());
        ConnectionSettings& c = app().connection;
        // Only the settings are changed; the open test connection stays as it is.
        c.engine = Engine(engine);
        c.IntegratedLogin = login.isEmpty();
        c.UserName = login;
        QStringList dialogs;
        QString shownName;
        bool nameFixed = false;
        const bool in = LoginUser("sjef", [&](QDialog& d) {
            auto& dlg = static_cast<frmLogin&>(d);
            dialogs << d.objectName();
            dlg.show();
            shownName = dlg.txtUserName->text();
            // The name is locked in the dialog, because the connection has already settled who the
            // user is.
            nameFixed = dlg.txtUserName->isReadOnly();
            // Another person's login name typed over it logs nobody else in.
            dlg.txtUserName->setText("sjef");
            // This is Kari's password, while the name box now says "sjef". The login succeeds only
            // if the password is checked against Kari, in spite of the typed name.
            dlg.txtPassword->setText("karis");
            dlg.cmdOK->click();
            if (dlg.isVisible())
                dlg.reject();
            return dlg.result();
        });
        QCOMPARE(in, !person.isEmpty());
        QCOMPARE(ts->messages->texts(), messages);
        QCOMPARE(logRows(), log);
        QCOMPARE(dialogs, karisPassword ? QStringList{"frmLogin"} : QStringList{});
        if (karisPassword) {
            QCOMPARE(shownName, "kari");
            QVERIFY(nameFixed);
            QCOMPARE(app().login.AktivBrukerID, kari);
            // A name given by the connection is not remembered as the last typed login name.
            QCOMPARE(app().settings->get("Login", "Navn", "<none>"), "<none>");
        }
        if (person.isEmpty()) {
            QVERIFY(!hasRight(Right::Supervisor) && !hasRight(Right::KanSeKunde));
            return;
        }
        QCOMPARE(app().login.AktivBrukerNavn, person);
        // Expected for Sjefen alone, so Kari must not inherit the right from the workstation's
        // account.
        QCOMPARE(hasRight(Right::Supervisor), person == "Sjefen");
    }

    // The first user of an empty database reached with a login of its own is that login.
    void firstUserOfADatabaseLogin()
    {
        app().connection.engine = Engine::Postgres;
        app().connection.IntegratedLogin = false;
        app().connection.UserName = "sjef";
        // The account "root" must leave no trace: the person, his login name and the creator of
        // the first customer all come from the connection's login.
        QVERIFY(LoginUser("root", [](QDialog&) -> int { qFatal("no dialog expected"); }));
        QCOMPARE(db().scalar("SELECT Navn || '/' || LoginNavn FROM Person").toString(), "sjef/sjef");
        QCOMPARE(db().scalar("SELECT Opprettet_Av FROM Kunde").toString(), "sjef");
        QVERIFY(hasRight(Right::Supervisor));
    }

    void refusedWithoutAdmittingRight()
    {
        // He has rights, but none that admits him to the program.
        addPerson(db(), "ola", "Ola", {"KanEndreKunde", "KanseAnlegg"});
        QVERIFY(!LoginUser("ola"));
        QCOMPARE(ts->messages->lastText(), noLoginRightText());
        QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Critical);
        // Two rows for one attempt: the user was recognised and logged with 1, and the refusal for
        // lack of rights then adds one with 0.
        QCOMPARE(logRows(), (QStringList{"ola/1", "ola/0"}));
    }

    void passwordDialogRightPassword()
    {
        addPerson(db(), "ola", "Ola Normann", {"Supervisor"});
        addPerson(db(), "per", "Per Persen", {"KanseKunde"}, "B", true, MakePasswordHash("rett"));
        // The remembered name differs from the account's, so the next checks can tell which of
        // them the dialog proposes.
        app().settings->save("Login", "Navn", "ola");
        QString shown;
        QVERIFY(LoginUser("per", typing("per", {"rett"}, &shown)));
        QCOMPARE(shown, "ola");  // the remembered login name, not the system's
        QCOMPARE(ts->messages->texts(), QStringList{});
        QCOMPARE(app().login.AktivBrukerNavn, "Per Persen");
        // After a successful login the typed name replaces the remembered one.
        QCOMPARE(app().settings->get("Login", "Navn"), "per");
        QCOMPARE(logRows(), QStringList{"per/1"});
    }

    void aPlainStoredPasswordIsHashedOnceItProvesRight_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("hashedAfter");
        // The plain text is replaced by a hash once it has been typed correctly, the one moment at
        // which it is known to be right.
        QTest::newRow("plain, right") << "rett" << QStringList{"rett"} << true;
        // Four entries, since three wrong ones leave the dialog open and the fourth press of OK
        // ends it. The stored text must stay as it was: a wrong entry proves nothing.
        QTest::newRow("plain, wrong three times") << "rett" << QStringList{"feil", "feil", "feil", "feil"} << false;
        // An empty password is not hashed; it counts as none and stays empty.
        QTest::newRow("no password") << "" << QStringList{""} << false;
    }
    void aPlainStoredPasswordIsHashedOnceItProvesRight()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, typed);
        QFETCH(bool, hashedAfter);
        addPerson(db(), "per", "Per Persen", {"KanseKunde"}, "B", true, stored);
        // The result is not looked at here, because the rows end differently; what counts is the
        // stored password afterwards.
        LoginUser("per", typing("per", typed));
        const QString after = db().scalar("SELECT Passord FROM Person").toString();
        QCOMPARE(IsPasswordHash(after), hashedAfter);
        if (hashedAfter)
            QVERIFY(PasswordMatches("rett", after));
        else
            QCOMPARE(after, stored);
    }

    void passwordDialogThreeTries()
    {
        addPerson(db(), "per", "Per Persen", {"KanseKunde"}, "B", true, MakePasswordHash("rett"));
        // The fourth entry is the right password and is refused all the same: three tries are used
        // up by then, and OK gives the closing message.
        QVERIFY(!LoginUser("per", typing("per", {"feil1", "feil2", "feil3", "rett"})));
        QStringList expected(3, "Feil Passord, Prøv igjen!");
        expected << "Det kan bare forsøkes 3 ganger!\r\nKontakt Systemansvarlige";
        QCOMPARE(ts->messages->texts(), expected);
        QCOMPARE(ts->messages->shown.first().caption, "Login");
        QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Critical);
        // Four rows: one for each of the three wrong passwords and one for the refusal that ends
        // the login.
        QCOMPARE(logRows(), (QStringList(4, "per/0")));
        // The ID is set although the login was refused. Whether a user was let in has to be read
        // from the result of LoginUser(), not from this field.
        QCOMPARE(app().login.AktivBrukerID, db().scalar("SELECT ID FROM Person").toInt());
    }

    void passwordDialogUnknownName()
    {
        // The account's person needs a password, so the dialog comes up, and the name is then
        // typed over with one nobody has.
        addPerson(db(), "per", "Per", {"KanseKunde"}, "B", true, "");
        QVERIFY(!LoginUser("per", typing("ukjent", {"a", "b", "c", "d"})));
        QStringList expected(3, "Ingen Bruker med dette Navn, Prøv igjen!");
        expected << "Det kan bare forsøkes 3 ganger!\r\nKontakt Systemansvarlige";
        QCOMPARE(ts->messages->texts(), expected);
        // An unknown name is logged once, when the tries are used up, whereas a known one gets a
        // row for each wrong password.
        QCOMPARE(logRows(), QStringList{"ukjent/0"});
    }

    void passwordDialogEnterInPasswordBoxAndCancel()
    {
        addPerson(db(), "per", "Per", {"KanseKunde"}, "B", true, MakePasswordHash("rett"));
        // Nobody has the system name: the dialog comes up; Enter in the password box presses OK.
        QVERIFY(LoginUser("noen", [](QDialog& d) {
            auto& dlg = static_cast<frmLogin&>(d);
            dlg.show();
            dlg.txtUserName->setText("per");
            // Enter in the name box must not press OK, as the password is still empty. The single
            // log row below shows that it did not.
            xKeyClick(dlg.txtUserName, Qt::Key_Return);
            dlg.txtPassword->setText("rett");
            xKeyClick(dlg.txtPassword, Qt::Key_Return);
            return dlg.result();
        }));
        QCOMPARE(logRows(), QStringList{"per/1"});
        QVERIFY(!LoginUser("noen", [](QDialog& d) {
            d.show();
            xKeyClick(&d, Qt::Key_Escape);
            return d.result();
        }));
        // A cancelled dialog is no attempt, so no row is added to the one from the first login.
        QCOMPARE(logRows(), QStringList{"per/1"});
    }

    // A person who must log in with a password and has none yet: only the user the program already
    // knows him to be (the system account's person, or the connection's own login) chooses it;
    // whoever else types his name is sent to a supervisor, and nothing is stored.
    void passwordIsChosenOnlyByTheUserHimself_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("dbLogin");  // the connection's own login; empty: the system's
        QTest::addColumn<QString>("osUser");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QVariant>("before");  // sjef's stored password
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("log");
        const int sqlite = int(Engine::Sqlite), pg = int(Engine::Postgres);
        const QString refused = "Brukeren sjef har ikke fått passord ennå.\r\n\r\nBe systemansvarlig sette passordet "
                                "(System, fanen Rettigheter, eller Ansatte, Brukere av VYRA).";
        // Shown after the first entry of a new password. The second entry confirms it, so choosing
        // takes two presses of OK.
        const QString again = "Skriv det nye passordet en gang til og trykk OK.";
        // Each press of OK is refused and logged by itself; typing the same password twice must
        // not count as choosing it.
        QTest::newRow("a colleague types another user's name")
            << sqlite << "" << "per" << "sjef" << QVariant() << QStringList{"ny", "ny"} << false
            << QStringList{refused, refused} << QStringList{"sjef/0", "sjef/0"};
        // An empty stored password counts as none, just like null. It does not let a colleague in
        // with an empty entry.
        QTest::newRow("a colleague, an empty password stored")
            << sqlite << "" << "per" << "sjef" << QVariant("") << QStringList{""} << false << QStringList{refused}
            << QStringList{"sjef/0"};
        QTest::newRow("a colleague on a server reached with the system's login")
            << pg << "" << "per" << "sjef" << QVariant() << QStringList{"ny", "ny"} << false
            << QStringList{refused, refused} << QStringList{"sjef/0", "sjef/0"};
        // The account belongs to no person, so the program does not know who is at the keyboard
        // and lets nobody choose.
        QTest::newRow("an account without a person") << sqlite << "" << "vikar" << "sjef" << QVariant()
                                                     << QStringList{"ny"} << false << QStringList{refused}
                                                     << QStringList{"sjef/0"};
        QTest::newRow("the user himself") << sqlite << "" << "sjef" << "sjef" << QVariant() << QStringList{"ny", "ny"}
                                          << true << QStringList{again} << QStringList{"sjef/1"};
        // The typed name is matched without regard to case and blanks, so he is still recognised
        // as the account's own person.
        QTest::newRow("himself, in other letters and blanks")
            << sqlite << "" << "sjef" << " SJEF " << QVariant("") << QStringList{"ny", "ny"} << true
            << QStringList{again} << QStringList{"sjef/1"};
        // The connection settles that this is sjef. Neither the account "per" nor the typed "per"
        // changes that, and the password is stored for sjef.
        QTest::newRow("the connection's own login") << pg << "sjef" << "per" << "per" << QVariant()
                                                    << QStringList{"ny", "ny"} << true << QStringList{again}
                                                    << QStringList{"sjef/1"};
    }
    void passwordIsChosenOnlyByTheUserHimself()
    {
        QFETCH(int, engine);
        QFETCH(QString, dbLogin);
        QFETCH(QString, osUser);
        QFETCH(QString, typedName);
        QFETCH(QVariant, before);
        QFETCH(QStringList, passwords);
        QFETCH(bool, chosen);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, log);
        const int sjef = addPerson(db(), "sjef", "Sjefen", {"KanseKunde", "Supervisor"}, "B", true, before);
        // Per has a password already, so what happens in these rows concerns the person without
        // one.
        addPerson(db(), "per", "Per Persen", {"KanseKunde"}, "B", true, MakePasswordHash("pers"));
        ConnectionSettings& c = app().connection;
        c.engine = Engine(engine);
        c.IntegratedLogin = dbLogin.isEmpty();
        c.UserName = dbLogin;
        const bool in = LoginUser(osUser, typing(typedName, passwords));
        QCOMPARE(in, chosen);
        QCOMPARE(ts->messages->texts(), messages);
        QCOMPARE(logRows(), log);
        const QVariant after = db().scalar("SELECT Passord FROM Person WHERE ID = ?", {sjef});
        if (chosen) {
            QVERIFY(IsPasswordHash(after.toString()));
            QVERIFY(PasswordMatches("ny", after));
            QCOMPARE(app().login.AktivBrukerID, sjef);
            QVERIFY(hasRight(Right::Supervisor));
        } else {
            // Null and empty are compared separately, as toString() gives an empty text for both
            // and would hide a change from one to the other.
            QCOMPARE(after.isNull(), before.isNull());
            QCOMPARE(after.toString(), before.toString());
            // A refusal must not leave the rights of the typed person behind.
            QVERIFY(!hasRight(Right::Supervisor));
        }
    }

    // Two persons with one login name (letter case, æøå and blanks around it count for nothing):
    // the login asks one rule which of them logs in, with or without the password dialog, so that
    // a password is checked against the person whose rights are then given.
    void oneRulePicksThePersonOfALoginName_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("firstDeleted");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("lastDeleted");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("lastPicked");
        QTest::newRow("the same name") << "kari" << false << "kari" << false << "kari" << true;
        QTest::newRow("letter case") << "kari" << false << "KARI" << false << "Kari" << true;
        QTest::newRow("æøå in other case") << "øyvind" << false << "ØYVIND" << false << "Øyvind" << true;
        QTest::newRow("blanks around") << " kari" << false << "kari " << false << "kari" << true;
        // A deleted person is passed over, so the earlier one is picked. Among persons still in
        // use the one added last wins.
        QTest::newRow("the last one deleted") << "kari" << false << "kari" << true << "kari" << false;
        QTest::newRow("the first one deleted") << "kari" << true << "kari" << false << "KARI" << true;
    }
    void oneRulePicksThePersonOfALoginName()
    {
        QFETCH(QString, first);
        QFETCH(bool, firstDeleted);
        QFETCH(QString, last);
        QFETCH(bool, lastDeleted);
        QFETCH(QString, typed);
        QFETCH(bool, lastPicked);
        // The two have different passwords, so the password that is accepted tells which person
        // was picked.
        const int a = addPerson(db(), first, "Først", {"KanseKunde"}, "B", true, MakePasswordHash("første"),
                                firstDeleted ? 1 : 0);
        const int b = addPerson(db(), last, "Sist", {"KanseKunde"}, "B", true, MakePasswordHash("siste"),
                                lastDeleted ? 1 : 0);
        const int picked = lastPicked ? b : a;
        // The log is expected to hold the stored name without its blanks, in the letter case of
        // the picked person.
        const QString pickedLogin = (lastPicked ? last : first).trimmed();
        // Through the dialog: the other person's password is wrong, the picked one's right.
        QVERIFY(LoginUser("noen", typing(typed, {lastPicked ? "første" : "siste", lastPicked ? "siste" : "første"})));
        // One refusal, for the other person's password, and no notice of duplicates when the login
        // goes through the dialog.
        QCOMPARE(ts->messages->texts(), QStringList{"Feil Passord, Prøv igjen!"});
        QCOMPARE(app().login.AktivBrukerID, picked);
        QCOMPARE(logRows(), (QStringList{pickedLogin + "/0", pickedLogin + "/1"}));

        // Without a password, by the system account's name: the same person.
        QVERIFY(!db().exec("UPDATE Person SET BrukPassord = 0"));
        // Messages and login state from the first half are cleared, so the checks below see just
        // what the second login does.
        ts->messages->shown.clear();
        app().login = LoginState();
        QVERIFY(LoginUser(typed, [](QDialog&) -> int { qFatal("no dialog expected"); }));
        QCOMPARE(app().login.AktivBrukerID, picked);
        // The notice of duplicates comes when two persons in use share the name. A deleted one
        // does not count, so those rows give no message.
        QCOMPARE(ts->messages->texts(),
                 firstDeleted || lastDeleted
                     ? QStringList{}
                     : QStringList{"Det er Dubletter av Login-Navn i Basen\r\nKontakt SystemAnsvarlige!"});
    }

    void hentRettigheterUnknownIdChangesNothing()
    {
        // Set beforehand to values that could not come from the database, as no person has been
        // added. A failed lookup must return false and leave them as they are.
        app().login.AktivBrukerID = 7;
        app().login.AktivBrukerNavn = "x";
        QVERIFY(!HentRettigheter(999));
        QCOMPARE(app().login.AktivBrukerID, 7);
        QCOMPARE(app().login.AktivBrukerNavn, "x");
    }
};

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
