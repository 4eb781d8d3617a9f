// The System window as a supervisor meets it: persons and their rights, passwords and login
// names, profiles, the rights reloaded at closing, the firm record and logos, post codes, order
// types and customer groups.

#include "admin/Rettigheter.h"
#include "app/ProgramWindows.h"
#include "core/db/Db.h"
#include "customers/KundegruppeFilter.h"
#include "output/frmVisSide.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/Login.h"
#include "core/PasswordHash.h"
#include "core/Twips.h"
#include "customers/frmKunde.h"
#include "output/WorkOrderOffset.h"
#include "startup/LoginUser.h"
#include "startup/StartUp.h"
#include "AdminTestSupport.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/ReadFailure.h"
#include "support/TestDb.h"
#include "support/ColumnsSeen.h"
#include "support/StatementSeam.h"
#include "support/UsedFirm.h"
#include "support/XKeys.h"

#include <QCheckBox>
#include <QBuffer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// Drives the System window against a database made anew for each test, with scripted answers in
// place of message boxes, input boxes and file dialogs. A test queues its answers, works the
// window through its controls or slots, and then compares the messages shown with the rows stored.
// The order matters: leaving a person or closing the window asks at once whether to save, so the
// answer has to be queued before that step. The question below is the one asked about a person
// with unsaved changes.
const QString kSporsmal = QStringLiteral("Data er endret på: Person\r\nØnsker du å lagre?");

}  // namespace

// Qt Test calls init() and cleanup() around every test and every data row, so a test may delete
// tables or change the login without putting them back.
class TstRettigheter : public QObject, public ProgramFixture {
    Q_OBJECT

    int sjef = 0, anne = 0, bjorn = 0, tekniker = 0;

    // Gives one text per row with the columns joined by "|", as in "1|1|0". NULL reads as empty
    // text, so a test that has to tell NULL from an empty value selects coalesce(column, '-').
    QStringList rows(const QString& sql, const QVariantList& params = {}) { return test::rows(db(), sql, params); }

    // Stores a person with only these three columns given and returns the new ID. A null QString
    // as login is stored as NULL, which is how Bjørn comes to have no login name.
    int person(const QString& navn, const QString& type, const QString& login)
    {
        return int(db().insertAndGetId(QStringLiteral("INSERT INTO Person (Navn, PersonType, LoginNavn) VALUES (?, ?, ?)"),
                                       {navn, type, login}));
    }

    // Loads first and shows only a window that loaded. The result is null when load() refuses, so
    // a caller has to check it before use. The caller owns the window, which is closed by the test
    // or destroyed at its end.
    std::unique_ptr<Rettigheter> apne()
    {
        auto w = std::make_unique<Rettigheter>();
        if (!w->load())
            return nullptr;
        w->show();
        return w;
    }

    // Chooses a person as a click in the grid would, by moving the current cell to the first row
    // with that name. If the person shown until now has changes, the save question comes inside
    // this call. A name not in the list fails the test but returns only from this helper; the
    // caller's next lines still run.
    void velgPerson(Rettigheter* w, const QString& navn)
    {
        const int row = int(column(w->Personergrid, 1).indexOf(navn));
        QVERIFY(row >= 0);
        w->Personergrid->setCurrentCell(row, 1);
    }

    // A new firm's first start: the first user logs in and the main window opens, shown.
    void førsteStart(frmKunde& main)
    {
        // exec() gives back an error that counts as false when the statement went well, hence the
        // negation here and in the tests below.
        for (const char* t : {"Person", "Firma", "Kunde"})
            QVERIFY(!db().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t))));
        // Drops the supervisor login made by init(), so the right found two lines down can only
        // have come from LoginUser().
        app().login = LoginState{};
        QVERIFY(LoginUser(QStringLiteral("ola")));
        QVERIFY(hasRight(Right::Supervisor));
        registerProgramWindows(app().windows);
        // The hook for the program's end is emptied, so that closing this main window runs nothing
        // more inside the test.
        main.onProgramEnd = [] {};
        // The window belongs to the calling test. Adopting it under its name lets the program find
        // it where it would otherwise open one of its own.
        app().windows.adopt(WindowNames::frmKunde, &main);
        QVERIFY(main.load());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
    }

    // Writes a small red PNG under the given name and returns its path. The size of 8 by 4 is what
    // logos() looks for again in the main window's label.
    QString bilde(const QString& name)
    {
        QImage img(8, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString path = ts->dir.filePath(name);
        img.save(path, "PNG");
        return path;
    }

private slots:
    void init()
    {
        // Must come first: db(), app() and the doubles in ts are used by everything below. An
        // empty text means it went well, otherwise the text is the reason.
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        // Three persons of type "B" and one of type "S". The window lists one type at a time, so
        // Tore is missing until "Tekniker" is chosen, yet his login name still counts as taken.
        sjef = person(QStringLiteral("Sjef Supervisor"), QStringLiteral("B"), QStringLiteral("sjef"));
        anne = person(QStringLiteral("Anne"), QStringLiteral("B"), QStringLiteral("anne"));
        bjorn = person(QStringLiteral("Bjørn"), QStringLiteral("B"), QString());
        tekniker = person(QStringLiteral("Tore Tekniker"), QStringLiteral("S"), QStringLiteral("tore"));
        QVERIFY(!db().exec(QStringLiteral("UPDATE Person SET Supervisor = 1, KanSeKunde = 1 WHERE ID = ?"), {sjef}));
        // The invoicing flag is set and the batch number is 17, so the unlock button starts
        // enabled and lblBatchNr has something to show.
        app().FirmaID = int(db().insertAndGetId(
            QStringLiteral("INSERT INTO Firma (Navn, Xoffset, Yoffset, Faktureres, FakturaBatchnr) VALUES ('Korvane', 2, 3, 1, 17)")));
        // Only the description of the connection is changed, after the database has been opened.
        // It feeds the label with the database's place; the statements still go to the engine the
        // tests run on.
        app().connection.engine = Engine::Postgres;
        app().connection.Server = QStringLiteral("server");
        app().connection.Database = QStringLiteral("vyra");
        // The rights of the session are set by hand, not read from the Person row, and differ from
        // it: KanSeKunde stands only in the row and KanEndreVerdiliste only here.
        // closingReloadsRightsAndSavesFirm() uses that difference to see that the rights were read
        // again.
        app().login.AktivBrukerID = sjef;
        app().login.setRight(Right::Supervisor, true);
        app().login.setRight(Right::KanEndreVerdiliste, true);
    }

    void cleanup() { endProgramDb(); }

    void opensOnFirmTabWithOwnRowLoaded()
    {
        // A user without a name stands first on both engines; a deleted one is not listed.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Person (PersonType, Slettet) VALUES ('B', 0), ('B', 1)")));
        auto w = apne();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("System"));
        QCOMPARE(w->SSTab1->currentIndex(), 1);
        QCOMPARE(w->SSTab1->tabText(0), QStringLiteral("Rettigheter"));
        QCOMPARE(w->SSTab1->tabText(1), QStringLiteral("Firma Opplysninger"));
        // The technician is left out because the window starts with the users. The nameless person
        // comes as an empty text, first in the order.
        QCOMPARE(column(w->Personergrid, 1), (QStringList{"", "Anne", "Bjørn", "Sjef Supervisor"}));
        // The grid's first row is somebody else, so this shows that the logged-in user's row is
        // looked up and not just the top one taken.
        QCOMPARE(w->aktivPersonId(), sjef);
        QCOMPARE(w->lblNavn->text(), QStringLiteral("Sjef Supervisor"));
        QCOMPARE(w->txtLoginNavn->text(), QStringLiteral("sjef"));
        // Box 2 follows Supervisor and box 0 KanSeKunde, the two columns init() sets to 1. Box 1
        // stands for those left at their default.
        QVERIFY(w->Check1[2]->isChecked());
        QVERIFY(w->Check1[0]->isChecked());
        QVERIFY(!w->Check1[1]->isChecked());
        // The blank at the end belongs to the caption.
        QCOMPARE(w->Check1[24]->text(), QStringLiteral("Kan Endre Alarmoverføring "));
        QVERIFY(w->Frame6[0]->isEnabled());
        QCOMPARE(w->Command9->text(), QStringLiteral("Lag Ny Bruker"));
        QCOMPARE(w->lblDatabase->text(), QStringLiteral("vyra på server"));
        QCOMPARE(w->Text2[0]->text(), QStringLiteral("Korvane"));
        QCOMPARE(w->LblFirmaID->text(), QString::number(app().FirmaID));
        QVERIFY(w->Command6->isEnabled());
        QCOMPARE(w->Command6->text(), QStringLiteral("Åpne Fakturering"));
        QVERIFY(w->Command10->isVisibleTo(w.get()));
        QCOMPARE(w->lblBatchNr->text(), QStringLiteral("17"));
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // Where the database lies, named as this program keeps it: a local file by its path, a
    // server's database by its name and its server.
    void showsWhereTheDatabaseLies_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("shown");
        QTest::newRow("local file") << int(Engine::Sqlite) << "/home/kari/.local/share/VYRA/Prøvefirma.db";
        QTest::newRow("server") << int(Engine::Postgres) << "Prøvefirma på db.firma.local:5432";
    }
    void showsWhereTheDatabaseLies()
    {
        QFETCH(int, engine);
        QFETCH(QString, shown);
        app().connection.engine = Engine(engine);
        // The server and the database name are filled in for both rows, while the file is given
        // only for the local one. The local row thereby also shows that server details left in the
        // settings do not get into the label.
        app().connection.File = engine == int(Engine::Sqlite) ? shown : QString();
        app().connection.Server = QStringLiteral("db.firma.local:5432");
        app().connection.Database = QStringLiteral("Prøvefirma");
        auto w = apne();
        QVERIFY(w);
        QCOMPARE(w->lblDatabase->text(), shown);
    }

    // Opened by name as the main window's menu does: the main window waits disabled until Esc.
    void openedByNameAndClosedByEsc()
    {
        registerProgramWindows(app().windows);
        QWidget main;
        app().windows.adopt(WindowNames::frmKunde, &main);
        // A window opened by name is deleted after closing, so it is held by a QPointer, which
        // turns null by itself. A plain pointer would dangle after the Esc below.
        QPointer<QWidget> w = app().windows.open(WindowNames::Rettigheter);
        QVERIFY(w);
        QVERIFY(!main.isEnabled());
        // Disabling the main window must not disable this one with it.
        QVERIFY(w->isEnabled());
        QVERIFY(w->findChild<QLineEdit*>(QStringLiteral("Text2_0"))->isEnabled());
        // The key goes to the window whichever of its controls has the focus.
        w->findChild<QLineEdit*>(QStringLiteral("Text2_0"))->setFocus();
        // The press alone must leave the window open; it goes on the release. The two are
        // therefore sent one by one, with a look at the window in between.
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_Escape, xKeyText(Qt::Key_Escape), Qt::NoModifier);
        QVERIFY(w->isVisible());
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_Escape, xKeyText(Qt::Key_Escape), Qt::NoModifier);
        // The deletion happens only when the event loop runs again, so the test waits for it
        // instead of checking at once.
        QTRY_VERIFY(!w);
        QVERIFY(main.isEnabled());
        // With the first window gone another one can be opened by name, and a plain close()
        // deletes it just as Esc did the first.
        QPointer<QWidget> vakt = app().windows.open(WindowNames::frmVaktListe);
        QVERIFY(vakt);
        vakt->close();
        QTRY_VERIFY(!vakt);
    }

    void withoutSupervisorThePersonGridIsLocked()
    {
        // Has to be taken away before the window is opened, as the grid's state is looked at right
        // after loading. The Person row still says supervisor; what counts here is the right held
        // by the session.
        app().login.setRight(Right::Supervisor, false);
        auto w = apne();
        QVERIFY(w);
        QVERIFY(!w->Personergrid->isEnabled());
    }

    void withoutFirmRowTheWindowCloses()
    {
        // Both the remembered ID and the row are removed, so neither a lookup by ID nor a read of
        // whatever firm there is can succeed. load() then returns false after its message, and the
        // window is never shown.
        app().FirmaID = 0;
        QVERIFY(!db().exec(QStringLiteral("DELETE FROM Firma")));
        Rettigheter w;
        QVERIFY(!w.load());
        QCOMPARE(ts->messages->texts(), QStringList{"Noe er MEGET galt.! \r\nFinner ikke Firma Opplysningene!"});
    }

    // A ticked right reaches the database only through the question at the next save point.
    void rightsRoundTrip_data()
    {
        QTest::addColumn<int>("svar");
        // The three columns KanSeInstallatør, KanFakturere and Supervisor, in that order. The last
        // stays 0 in both rows: a box nobody ticked must not be stored as ticked.
        QTest::addColumn<QString>("lagret");
        QTest::newRow("Yes stores") << int(MsgResult::Yes) << "1|1|0";
        QTest::newRow("No drops") << int(MsgResult::No) << "0|0|0";
    }

    void rightsRoundTrip()
    {
        QFETCH(int, svar);
        QFETCH(QString, lagret);
        auto w = apne();
        QVERIFY(w);
        velgPerson(w.get(), QStringLiteral("Anne"));
        w->Check1[5]->setChecked(true);   // Kan Se Installatør
        w->Check1[30]->setChecked(true);  // Kan Fakturere Oppdrag
        // Queued before the move, since velgPerson() brings up the question before it returns.
        ts->messages->answers.enqueue(MsgResult(svar));
        velgPerson(w.get(), QStringLiteral("Bjørn"));
        QCOMPARE(ts->messages->texts(), QStringList{kSporsmal});
        // The boxes now show Bjørn. Had Anne's tick been left standing, it would be saved as his
        // at the next save point.
        QVERIFY(!w->Check1[5]->isChecked());
        QCOMPARE(rows(QStringLiteral("SELECT KanSeInstallatør, KanFakturere, Supervisor FROM Person WHERE ID = ?"), {anne}),
                 QStringList{lagret});
        // Switching the type is a save point as well; a technician list shows the technicians.
        w->Check1[9]->setChecked(true);
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->optTekniker->click();
        QCOMPARE(column(w->Personergrid, 1), QStringList{"Tore Tekniker"});
        QCOMPARE(w->Command9->text(), QStringLiteral("Lag Ny Tekniker"));
        QCOMPARE(rows(QStringLiteral("SELECT KanSeAnlegg FROM Person WHERE ID = ?"), {bjorn}), QStringList{"1"});
    }

    void passwordIsStoredAsHashOnly()
    {
        auto w = apne();
        QVERIFY(w);
        velgPerson(w.get(), QStringLiteral("Anne"));
        // Typed key by key with the texts X gives the keys, so the field's own key handling takes
        // part, which setText() would pass by.
        xKeyClicks(w->txtPassord, QStringLiteral("hemmelig"));
        w->Check1[18]->setChecked(true);
        ts->messages->answers.enqueue(MsgResult::Yes);
        velgPerson(w.get(), QStringLiteral("Bjørn"));
        const QString stored = db().scalar(QStringLiteral("SELECT Passord FROM Person WHERE ID = ?"), {anne}).toString();
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(PasswordMatches(QStringLiteral("hemmelig"), stored));
        QVERIFY(!stored.contains(QStringLiteral("hemmelig")));
        velgPerson(w.get(), QStringLiteral("Anne"));
        // The hash is not put into the field on loading. An empty field therefore means
        // "unchanged" and must not be saved as an empty password.
        QCOMPARE(w->txtPassord->text(), QString());
        QVERIFY(w->Check1[18]->isChecked());
        // Loading and leaving without typing keeps the stored hash.
        velgPerson(w.get(), QStringLiteral("Bjørn"));
        // Compared with the whole text read earlier, so a hash made anew from the empty field
        // would show up as well as a lost one.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Passord FROM Person WHERE ID = ?"), {anne}).toString(), stored);
    }

    void takenLoginNameIsNeverStored()
    {
        auto w = apne();
        QVERIFY(w);
        velgPerson(w.get(), QStringLiteral("Bjørn"));
        // "TORE" differs from the stored "tore" only in letter case, and its owner is a technician
        // who is not in the list on screen. The check must ignore case and look at persons of both
        // types.
        w->txtLoginNavn->setText(QStringLiteral("TORE"));
        QCOMPARE(w->txtLoginNavn->styleSheet(), QStringLiteral("color: rgb(255, 0, 0);"));
        velgPerson(w.get(), QStringLiteral("Anne"));
        // With the taken name as the only edit nothing is left to save: no question is asked and
        // Bjørn's login name stays empty.
        QVERIFY(ts->messages->shown.isEmpty());
        QCOMPARE(rows(QStringLiteral("SELECT LoginNavn FROM Person WHERE ID = ?"), {bjorn}), QStringList{""});
        velgPerson(w.get(), QStringLiteral("Bjørn"));
        w->txtLoginNavn->setText(QStringLiteral("bjorn"));
        QCOMPARE(w->txtLoginNavn->styleSheet(), QStringLiteral("color: rgb(0, 0, 0);"));
        // The grid follows the typing before anything is saved. Bjørn is the second row, index 1.
        QCOMPARE(column(w->Personergrid, 2).value(1), QStringLiteral("bjorn"));
        ts->messages->answers.enqueue(MsgResult::Yes);
        velgPerson(w.get(), QStringLiteral("Anne"));
        QCOMPARE(rows(QStringLiteral("SELECT LoginNavn FROM Person WHERE ID = ?"), {bjorn}), QStringList{"bjorn"});
    }

    // The red name is a hint: a second workstation that gives the name to another person after it
    // was typed and before the save makes the save refuse it, with nothing written; the person stays
    // chosen with the typed name. Another name given meanwhile stops nothing.
    void loginNameTakenBetweenTheCheckAndTheSave_data()
    {
        QTest::addColumn<QString>("taken");  // what the second workstation gives Anne
        QTest::addColumn<bool>("saved");
        QTest::newRow("the same name") << "bjorn" << false;
        // Login names are compared without regard to letter case or to blanks around them, so "
        // BJORN" followed by a tab blocks "bjorn".
        QTest::newRow("other case and blanks") << " BJORN\t" << false;
        QTest::newRow("another name") << "bjorna" << true;
    }
    void loginNameTakenBetweenTheCheckAndTheSave()
    {
        QFETCH(QString, taken);
        QFETCH(bool, saved);
        auto w = apne();
        QVERIFY(w);
        velgPerson(w.get(), QStringLiteral("Bjørn"));
        w->txtLoginNavn->setFocus();
        xKeyClicks(w->txtLoginNavn, QStringLiteral("bjorn"));
        QCOMPARE(w->txtLoginNavn->styleSheet(), QStringLiteral("color: rgb(0, 0, 0);"));
        // The state of everybody but Anne, whose row the second workstation changes itself. Endret
        // is read along, so that a refused save that still touched a row's change stamp would be
        // noticed.
        const QStringList før = rows(QStringLiteral("SELECT ID, coalesce(LoginNavn, '-'), coalesce(Endret, '-') FROM Person "
                                                    "WHERE ID <> ? ORDER BY ID"),
                                     {anne});
        // A connection of its own stands for the second workstation, so its change reaches the
        // window only through the database.
        const std::unique_ptr<Db> second = pdb->connect();
        QVERIFY(second);
        // Set up only after the name has been typed and found free, so the change comes during the
        // save that the next velgPerson() sets off. Put in earlier, the name would turn red while
        // typing and the check at saving would not be tried.
        ChangeBetweenStatements meanwhile(ChangeBetweenStatements::at(QString()), [&] {
            QVERIFY(!second->exec(QStringLiteral("UPDATE Person SET LoginNavn = ? WHERE ID = ?"), {taken, anne}));
        });
        ts->messages->answers.enqueue(MsgResult::Yes);
        velgPerson(w.get(), QStringLiteral("Sjef Supervisor"));
        // Without this the row "another name" would pass even if the second workstation had never
        // got its turn.
        QVERIFY(meanwhile.done());
        // The refusal comes after the question: the user has answered "Ja" before the name is
        // found to be taken.
        const QStringList refused{kSporsmal, "LoginNavn \"bjorn\" er allerede i bruk av en annen person, og blir ikke lagret!"};
        QCOMPARE(ts->messages->texts(), saved ? QStringList{kSporsmal} : refused);
        QCOMPARE(rows(QStringLiteral("SELECT LoginNavn FROM Person WHERE ID = ?"), {bjorn}),
                 QStringList{saved ? QStringLiteral("bjorn") : QString()});
        if (saved)
            return;
        QCOMPARE(rows(QStringLiteral("SELECT ID, coalesce(LoginNavn, '-'), coalesce(Endret, '-') FROM Person WHERE ID <> ? "
                                     "ORDER BY ID"),
                      {anne}),
                 før);
        // The grid was told to go to Sjef Supervisor, yet the window stays with Bjørn and what was
        // typed, so the user can correct the name without starting over.
        QCOMPARE(w->lblNavn->text(), QStringLiteral("Bjørn"));
        QCOMPARE(w->txtLoginNavn->text(), QStringLiteral("bjorn"));
    }

    void newPersonAndRename()
    {
        auto w = apne();
        QVERIFY(w);
        ts->messages->answers << MsgResult::Yes << MsgResult::Yes;
        ts->messages->inputs.enqueue(QStringLiteral("Cecilie"));
        w->on_Command9_clicked();
        QCOMPARE(ts->messages->texts(), QStringList{"Er det sikker du vil lage ny Bruker?"});
        QCOMPARE(w->lblNavn->text(), QStringLiteral("Cecilie"));
        // The new person is sorted in among the others by name, and is the one shown.
        QCOMPARE(column(w->Personergrid, 1), (QStringList{"Anne", "Bjørn", "Cecilie", "Sjef Supervisor"}));
        // A new user starts without supervisor right and without password use, and with NULL as
        // login name, not an empty text: coalesce gives "-" only for NULL.
        QCOMPARE(rows(QStringLiteral("SELECT PersonType, Supervisor, BrukPassord, coalesce(LoginNavn, '-'), Slettet FROM Person "
                                     "WHERE Navn = 'Cecilie'")),
                 QStringList{"B|0|0|-|0"});
        // The apostrophe would end a text put straight into a statement, so this name shows that
        // the rename passes it on as a value.
        ts->messages->inputs.enqueue(QStringLiteral("Cecilie O'Hara"));
        w->on_Label7_dblClick();
        // The list shows the new name at once, while the row gets it only at the save point two
        // lines down.
        QCOMPARE(column(w->Personergrid, 1).value(2), QStringLiteral("Cecilie O'Hara"));
        ts->messages->answers.enqueue(MsgResult::Yes);
        velgPerson(w.get(), QStringLiteral("Anne"));
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM Person WHERE Navn = ?"), {QStringLiteral("Cecilie O'Hara")}),
                 QStringList{"1"});
        // A cancelled name box makes nobody.
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->on_Command9_clicked();
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Kan ikke lage Person uten Navn!"));
    }

    // A login name typed for the one on screen, then the next person made: the question about him
    // comes after the name of the new one, and the list shows what it saved.
    void newPersonAfterAnEditKeepsTheListsLoginNames()
    {
        auto w = apne();
        QVERIFY(w);
        velgPerson(w.get(), QStringLiteral("Bjørn"));
        w->txtLoginNavn->setFocus();
        xKeyClicks(w->txtLoginNavn, QStringLiteral("bjorn"));
        ts->messages->answers << MsgResult::Yes << MsgResult::Yes;
        ts->messages->inputs.enqueue(QStringLiteral("Cecilie"));
        w->on_Command9_clicked();
        // The order shows when Bjørn is saved: only once the new person is certain, so a cancelled
        // name box would not have forced the question about him.
        QCOMPARE(ts->messages->texts(), (QStringList{"Er det sikker du vil lage ny Bruker?", kSporsmal}));
        QCOMPARE(w->lblNavn->text(), QStringLiteral("Cecilie"));
        QCOMPARE(rows(QStringLiteral("SELECT LoginNavn FROM Person WHERE ID = ?"), {bjorn}), QStringList{"bjorn"});
        QCOMPARE(column(w->Personergrid, 1), (QStringList{"Anne", "Bjørn", "Cecilie", "Sjef Supervisor"}));
        // Cecilie is put in right below Bjørn, so the rows move while his login name is being
        // saved. It has to end in his row, index 1, and the row below must stay empty.
        QCOMPARE(column(w->Personergrid, 2).value(1), QStringLiteral("bjorn"));
        QCOMPARE(column(w->Personergrid, 2).value(2), QString());
    }

    void profileSavedFromUnsavedBoxesAndGiven()
    {
        auto w = apne();
        QVERIFY(w);
        velgPerson(w.get(), QStringLiteral("Anne"));
        w->Check1[13]->setChecked(true);  // Kan Se VaktListe
        // The blanks around the name are taken off, and the apostrophe must come through both the
        // storing and the later lookup.
        ts->messages->inputs.enqueue(QStringLiteral(" Vakt's "));
        w->on_Command1_clicked();
        QCOMPARE(items(w->List2), QStringList{"Vakt's"});
        // A profile is stored as 32 rows of the same name, one value in each. The sum of 1 says
        // that only the box ticked above is set.
        QCOMPARE(rows(QStringLiteral("SELECT count(*), sum(Verdi) FROM Profil WHERE Navn = 'Vakt''s'")), QStringList{"32|1"});
        // Saving a profile reads the boxes but does not save the person: Anne's row keeps its 0,
        // and her edit is still waiting for an answer.
        QCOMPARE(rows(QStringLiteral("SELECT KanSeVaktListe FROM Person WHERE ID = ?"), {anne}), QStringList{"0"});
        ts->messages->inputs.enqueue(QStringLiteral("Vakt's"));
        w->on_Command1_clicked();
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Kan ikke lagre Profilen.\r\nNavnet: Vakt's finnes allerede"));
        // Given to Bjørn: written at once, his unsaved edits are gone without a question.
        ts->messages->answers.enqueue(MsgResult::No);
        velgPerson(w.get(), QStringLiteral("Bjørn"));
        w->txtLoginNavn->setText(QStringLiteral("bjorn"));
        w->List2->setCurrentRow(0);
        // Counted beforehand, so that the check below catches a second question. The one about the
        // profile is the only one allowed, although Bjørn has an unsaved login name.
        const int before = int(ts->messages->shown.size());
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->on_List2_dblClick();
        QCOMPARE(ts->messages->shown.size(), before + 1);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Er det sikker at du vil gi: Bjørn\r\nProfilen: Vakt's"));
        // The window has been filled anew from the row: the profile's right is ticked and the
        // typed login name is gone, in the field as in the database.
        QVERIFY(w->Check1[13]->isChecked());
        QCOMPARE(w->txtLoginNavn->text(), QString());
        QCOMPARE(rows(QStringLiteral("SELECT KanSeVaktListe, coalesce(LoginNavn, '-') FROM Person WHERE ID = ?"), {bjorn}),
                 QStringList{"1|-"});
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->on_List2_key(Qt::Key_Delete);
        QVERIFY(items(w->List2).isEmpty());
        // Deleting takes the rows that make up the profile along with its line in the list; a few
        // left behind would keep the name taken.
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM Profil")), QStringList{"0"});
    }

    // The offsets follow the booking window's frame: the number the text starts with ("." as decimal
    // point), rounded a half to even for the run, stored unrounded for the next start.
    void offsetsRoundAsTheBookingFrame_data()
    {
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<int>("mm");
        QTest::addColumn<QString>("lagret");
        QTest::newRow("a half to even, down") << "2.5" << 2 << "2.5";
        QTest::newRow("a half to even, up") << "3.5" << 4 << "3.5";
        QTest::newRow("negative half") << "-2.5" << -2 << "-2.5";
        // Whatever follows the leading number is dropped before rounding. "2,5" is thus 2 from the
        // start, and the stored text is "2", not "2.5".
        QTest::newRow("comma ends the number") << "2,5" << 2 << "2";
        QTest::newRow("unit after the number") << "12mm" << 12 << "12";
        QTest::newRow("no number") << "mm" << 0 << "0";
    }

    void offsetsRoundAsTheBookingFrame()
    {
        QFETCH(QString, tekst);
        QFETCH(int, mm);
        QFETCH(QString, lagret);
        auto w = apne();
        QVERIFY(w);
        // Text3 is the X offset, stored as "Left", and Text1 the Y offset, stored as "Top". Both
        // get the same text here, so both must give the same number.
        w->Text3->setText(tekst);
        w->Text1->setText(tekst);
        // The answers waiting are "Nei", yet the offsets take effect and go into the settings.
        // They do not depend on the firm record being saved.
        ts->messages->answers << MsgResult::No << MsgResult::No;
        w->close();
        QCOMPARE(workOrderOffset().X, mm);
        QCOMPARE(workOrderOffset().Y, mm);
        QCOMPARE(app().settings->get(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Left")), lagret);
        QCOMPARE(app().settings->get(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Top")), lagret);
    }

    // Closing saves the shown person, reloads the logged-in user's rights and the firm record.
    void closingReloadsRightsAndSavesFirm()
    {
        auto w = apne();
        QVERIFY(w);
        // The supervisor takes the right from himself. It holds for the open window and must be
        // gone from the session once the window has closed.
        w->Check1[2]->setChecked(false);
        w->Text3->setText(QStringLiteral("-4"));
        w->Text1->clear();
        w->Text5->setText(QStringLiteral("/srv/faktura"));
        // Stored beforehand to see what an empty field does. Text1 is blank, so the run uses 0,
        // while the setting keeps its 9 and is not overwritten.
        app().settings->save(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Top"), QStringLiteral("9"));
        ts->messages->answers << MsgResult::Yes << MsgResult::Yes;
        w->close();
        // The person is asked about before the firm. The answers are taken in that order, so a
        // swap would matter as soon as they differed.
        QCOMPARE(ts->messages->texts(), (QStringList{kSporsmal, "Data er endret på: Firma\r\nØnsker du å lagre?"}));
        QVERIFY(!hasRight(Right::Supervisor));
        // init() never gave this right to the session, only to the row. Finding it here proves
        // that the rights were read from the database again.
        QVERIFY(hasRight(Right::KanSeKunde));
        QCOMPARE(workOrderOffset().X, -4);
        QCOMPARE(workOrderOffset().Y, 0);
        QCOMPARE(app().settings->get(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Left")), QStringLiteral("-4"));
        QCOMPARE(app().settings->get(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Top")), QStringLiteral("9"));
        // The folder was typed without a slash at its end and is stored with one. The value kept
        // in app() must have it too.
        QCOMPARE(rows(QStringLiteral("SELECT Xoffset, Yoffset, FakturaMappe FROM Firma")), QStringList{"-4|0|/srv/faktura/"});
        QCOMPARE(app().FakturaMappe, QStringLiteral("/srv/faktura/"));
    }

    // A technician made as the README says: "Tekniker", "Lag Ny Tekniker", his name and login, the
    // window closed with "Ja". With no box ticked his start is refused, naming the rights that let
    // him in and where they are given; once the supervisor ticks "Kan Se Kunde" he starts in the
    // technician module.
    void technicianStartsOnceHisBoxIsTicked()
    {
        // Lives as long as the test, because the program's window list holds it by name while the
        // System window is opened and closed twice.
        frmKunde main;
        førsteStart(main);
        // A failed check inside førsteStart() returns only from that helper, so the test has to
        // stop by itself here.
        if (QTest::currentTestFailed())
            return;
        // A copy of the whole login, rights included. The test logs in as the technician in
        // between and needs the supervisor back without another login.
        const LoginState sjefen = app().login;
        // Opens the window through the menu and then finds it by name, as the menu gives nothing
        // back. The pointer is null if no window of that type is open.
        const auto system = [&] {
            main.mnuSystem->trigger();
            return QPointer<Rettigheter>(qobject_cast<Rettigheter*>(app().windows.find(WindowNames::Rettigheter)));
        };

        const auto rettigheter = [](Rettigheter* r) {
            QTabBar* faner = r->SSTab1->tabBar();
            // A real click on the tab, since the System window opens on the firm's tab and the
            // person controls are on the other one.
            QTest::mouseClick(faner, Qt::LeftButton, {}, faner->tabRect(0).center());
            QCOMPARE(r->SSTab1->tabText(r->SSTab1->currentIndex()), QStringLiteral("Rettigheter"));
            r->optTekniker->click();
        };
        QPointer<Rettigheter> w = system();
        QVERIFY(w);
        rettigheter(w);
        QCOMPARE(w->Command9->text(), QStringLiteral("Lag Ny Tekniker"));
        // The first start has already shown its greeting; cleared so that the comparison below
        // holds only the messages of this step.
        ts->messages->shown.clear();
        ts->messages->answers << MsgResult::Yes;
        ts->messages->inputs.enqueue(QStringLiteral("Kai Tekniker"));
        w->Command9->click();
        QCOMPARE(w->lblNavn->text(), QStringLiteral("Kai Tekniker"));
        // The fresh person has no login name yet. It is typed into his open record and saved only
        // by the answer given at closing.
        w->txtLoginNavn->setFocus();
        xKeyClicks(w->txtLoginNavn, QStringLiteral("kai"));
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!w);
        QCOMPARE(ts->messages->texts(), (QStringList{"Er det sikker du vil lage ny Tekniker?", kSporsmal}));
        // The login name is stored and the box "Kan Se Kunde" is still 0. That is the state in
        // which the start below has to be refused.
        QCOMPARE(rows(QStringLiteral("SELECT PersonType, LoginNavn, KanSeKunde FROM Person WHERE Navn = 'Kai Tekniker'")),
                 QStringList{"S|kai|0"});

        // His first start.
        ts->messages->shown.clear();
        // Emptied first, so that no right of the supervisor is left in the session to let the
        // technician through.
        app().login = LoginState{};
        QVERIFY(!LoginUser(QStringLiteral("kai")));
        QCOMPARE(ts->messages->texts(),
                 QStringList{"Du har ingen rettigheter. Kontakt systemansvarlig!\r\n\r\nFor å starte VYRA trenger en "
                             "tekniker en av rettighetene \"Kan Se Kunde\", \"SuperVisor\" eller \"Kan Benytte Begge "
                             "Moduler\".\r\nRettigheter gis i System, fanen Rettigheter."});
        QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Critical);
        // One refused start leaves two rows for the name, first with OK 1 and then with OK 0.
        QCOMPARE(rows(QStringLiteral("SELECT Username, OK FROM UserLog WHERE Username = 'kai' ORDER BY ID")),
                 (QStringList{"kai|1", "kai|0"}));

        // The supervisor ticks the box the message names, on the tab and in the frame it stands in.
        app().login = sjefen;
        w = system();
        QVERIFY(w);
        rettigheter(w);
        velgPerson(w.get(), QStringLiteral("Kai Tekniker"));
        // The caption and the frame are compared with what the message told the user to look for.
        // If either is renamed, the message has to follow.
        QCOMPARE(w->Check1[0]->text(), QStringLiteral("Kan Se Kunde"));
        QCOMPARE(qobject_cast<QGroupBox*>(w->Check1[0]->parentWidget())->title(), QStringLiteral("Kunde"));
        // Clicked near the left edge at half height, where the tick box itself is drawn, as a user
        // would do it.
        QTest::mouseClick(w->Check1[0], Qt::LeftButton, {}, QPoint(4, w->Check1[0]->height() / 2));
        QVERIFY(w->Check1[0]->isChecked());
        ts->messages->shown.clear();
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!w);
        QCOMPARE(ts->messages->texts(), QStringList{kSporsmal});

        ts->messages->shown.clear();
        app().login = LoginState{};
        QVERIFY(LoginUser(QStringLiteral("kai")));
        // With only one module open to him the choice must be made without a dialog. Should it be
        // asked for after all, qFatal ends the run instead of leaving a dialog waiting.
        QCOMPARE(ChooseModule([](QDialog&) -> int { qFatal("no module choice expected"); }), Module::Technician);
        QCOMPARE(ts->messages->texts(), QStringList());
        QCOMPARE(app().login.AktivBrukerNavn, QStringLiteral("Kai Tekniker"));
        app().login = sjefen;
    }

    // A new firm's first user opens the System window from the main window's menu and gives
    // himself the rights to documents, approval and invoicing: the open main window follows them
    // as soon as the System window closes.
    void grantedRightsReachTheOpenMainWindow()
    {
        frmKunde main;
        førsteStart(main);
        if (QTest::currentTestFailed())
            return;
        // Reads four things from the open main window: the status menu, the invoicing entry, the
        // tab with index 2 and the System menu. It is called anew each time, so the lists compared
        // below are states before, with and without the rights.
        auto shown = [&main] {
            return QList<bool>{main.mnuStatus->menuAction()->isVisible(), main.mnuFakturering->isVisible(),
                               main.SSTab1->isTabVisible(2), main.MnuHSystem->menuAction()->isVisible()};
        };
        // The starting point: the first user gets supervisor right but none of the three tested,
        // so only the System menu is there.
        QCOMPARE(shown(), (QList<bool>{false, false, false, true}));

        main.mnuSystem->trigger();
        QPointer<Rettigheter> w = qobject_cast<Rettigheter*>(app().windows.find(WindowNames::Rettigheter));
        QVERIFY(w);
        QVERIFY(!main.isEnabled());
        for (int box : {26, 29, 30})  // "Kan Se Dokumenter", "Kan Godkjenne Oppdrag", "Kan Fakturere Oppdrag"
            w->Check1[box]->setChecked(true);
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!w);
        // The first text comes from the login in førsteStart(), as the messages have not been
        // cleared since; the second is the question at closing.
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Du er første bruker, og blir lagt inn med viktige rettigheter!", kSporsmal}));
        QVERIFY(main.isEnabled());
        QCOMPARE(shown(), (QList<bool>{true, true, true, true}));

        // Taken away again: gone again.
        main.mnuSystem->trigger();
        w = qobject_cast<Rettigheter*>(app().windows.find(WindowNames::Rettigheter));
        QVERIFY(w);
        for (int box : {26, 29, 30})
            w->Check1[box]->setChecked(false);
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!w);
        // Back to the starting point. Reading the rights again must also take away, not just add
        // to what is already shown.
        QCOMPARE(shown(), (QList<bool>{false, false, false, true}));
    }

    void digitsOnlyFields()
    {
        auto w = apne();
        QVERIFY(w);
        w->Text2[9]->clear();
        // Of the four keys two are refused, "a" and "-", each with a message of its own, and the
        // text left is "12". This field takes no sign.
        xKeyClicks(w->Text2[9], QStringLiteral("1a-2"));
        QCOMPARE(w->Text2[9]->text(), QStringLiteral("12"));
        QCOMPARE(ts->messages->texts(), (QStringList{"Bare Tall er tillatt", "Bare Tall er tillatt"}));
        w->Text3->clear();
        // The offsets may be negative, so the minus is taken here and only "x" is refused, with
        // another wording than the number field above.
        xKeyClicks(w->Text3, QStringLiteral("-5x"));
        QCOMPARE(w->Text3->text(), QStringLiteral("-5"));
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Kun Tall!"));
    }

    // Editing and moving keys work in the digits-only fields with the texts X gives them.
    void digitsOnlyFieldsTakeEditingKeys_data()
    {
        QTest::addColumn<QString>("felt");
        QTest::newRow("Oppdrag Start Nummer") << "Text2_9";
        QTest::newRow("X offset") << "Text3";
        QTest::newRow("Y offset") << "Text1";
    }

    void digitsOnlyFieldsTakeEditingKeys()
    {
        QFETCH(QString, felt);
        auto w = apne();
        QVERIFY(w);
        auto* f = w->findChild<QLineEdit*>(felt);
        QVERIFY(f);
        // Gives an empty text when every step went as it should, otherwise what went wrong. A
        // filter that takes any non-digit for a wrong character would stop the editing keys here.
        QCOMPARE(editDigitsWithXKeys(f), QString());
        QCOMPARE(ts->messages->texts(), QStringList());
        // The focus has to have left the field in the end, so the keys for moving on must get past
        // the filter too.
        QVERIFY(!f->hasFocus());
    }

    void logos()
    {
        QWidget main;
        auto* mainLogo = new QLabel(&main);
        mainLogo->setObjectName(QStringLiteral("Image2"));
        app().windows.adopt(WindowNames::frmKunde, &main);
        auto w = apne();
        QVERIFY(w);
        // Queued for the file dialog, one path for each click. Command3 handles Logo2, the one the
        // main window shows, and Command2 handles Logo1.
        ts->files->answers << bilde(QStringLiteral("utskrift.png"));
        w->on_Command3_clicked();
        QCOMPARE(rows(QStringLiteral("SELECT FileName FROM Fil WHERE FeltNavn = 'Logo2'")), QStringList{"utskrift.png"});
        QCOMPARE(mainLogo->pixmap().size(), QSize(8, 4));
        // Two pictures one after the other for the same logo: the second must replace the first,
        // in Fil as in Firma.
        ts->files->answers << bilde(QStringLiteral("a.png")) << bilde(QStringLiteral("b.png"));
        w->on_Command2_clicked();
        w->on_Command2_clicked();
        QCOMPARE(rows(QStringLiteral("SELECT FileName FROM Fil WHERE FeltNavn = 'Logo1'")), QStringList{"b.png"});
        // The picture's data lies in a table of its own. Rows there whose Fil row is gone would
        // stay in the database unseen, so both have to go together.
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM FilData WHERE FilID NOT IN (SELECT ID FROM Fil)")), QStringList{"0"});
        QCOMPARE(rows(QStringLiteral("SELECT Logo1 FROM Firma")), QStringList{"b.png"});
        QCOMPARE(w->Label2->text(), QStringLiteral("b.png"));
        QVERIFY(!w->Image1->pixmap().isNull());
        // A file that is no picture leaves the logo.
        const QString tekst = ts->dir.filePath(QStringLiteral("tekst.png"));
        QFile f(tekst);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The name ends in .png but the content is text, so it is the content that has to decide.
        // Nothing may have been deleted by the time this is found out.
        f.write("ikke et bilde");
        f.close();
        ts->files->answers << tekst;
        w->on_Command2_clicked();
        QCOMPARE(ts->messages->texts(), QStringList{"Ikke gyldig bildefil!"});
        QCOMPARE(rows(QStringLiteral("SELECT FileName FROM Fil WHERE FeltNavn = 'Logo1'")), QStringList{"b.png"});
        QCOMPARE(rows(QStringLiteral("SELECT Logo1, Logo2 FROM Firma")), QStringList{"b.png|utskrift.png"});
        // A dialog that gives no file asks first; No keeps the logo.
        ts->messages->answers << MsgResult::No;
        w->on_Command2_clicked();
        const QString sporsmal = QStringLiteral("Ingen fil er valgt.\r\nSkal logoen fjernes?");
        QCOMPARE(ts->messages->lastText(), sporsmal);
        // The question is about removing something, so a mere Enter must land on "Nei".
        QCOMPARE(ts->messages->shown.last().defaultButton, std::optional<MsgResult>(MsgResult::No));
        QCOMPARE(rows(QStringLiteral("SELECT Logo1, Logo2 FROM Firma")), QStringList{"b.png|utskrift.png"});
        // Yes removes it: the stored file, the firm's column and both pictures.
        ts->messages->answers << MsgResult::Yes;
        w->on_Command3_clicked();
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM Fil WHERE FeltNavn = 'Logo2'")), QStringList{"0"});
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM FilData WHERE FilID NOT IN (SELECT ID FROM Fil)")), QStringList{"0"});
        // Only Logo2 is removed: its column is empty, while Logo1 keeps both its name here and its
        // stored file below.
        QCOMPARE(rows(QStringLiteral("SELECT Logo1, Logo2 FROM Firma")), QStringList{"b.png|"});
        QCOMPARE(rows(QStringLiteral("SELECT FileName FROM Fil WHERE FeltNavn = 'Logo1'")), QStringList{"b.png"});
        QCOMPARE(w->Label4->text(), QString());
        QVERIFY(w->Image2->pixmap().isNull());
        QVERIFY(mainLogo->pixmap().isNull());
        // With no logo left there is nothing to ask.
        const qsizetype n = ts->messages->texts().size();
        w->on_Command3_clicked();
        QCOMPARE(ts->messages->texts().size(), n);
        QCOMPARE(ts->messages->texts(), (QStringList{"Ikke gyldig bildefil!", sporsmal, sporsmal}));
    }

    // A logo is taken only when its file decodes whole: one cut short would print grey on every page.
    void logoTakenOnlyWhenWhole_data()
    {
        QTest::addColumn<QString>("format");
        // A positive value is the share of the file that is kept, a negative one the number of
        // bytes cut from its end: 1.0 / 3 keeps the first third, -2.0 drops two bytes.
        QTest::addColumn<double>("part");  // of the file that is left
        QTest::addColumn<bool>("taken");
        for (const char* format : {"JPEG", "BMP", "PNG"}) {
            QTest::addRow("%s whole", format) << format << 1.0 << true;
            QTest::addRow("%s cut to a third", format) << format << 1.0 / 3 << false;
        }
        // The last two bytes of a JPEG are its end marker. The picture before them is complete, so
        // this is the smallest cut that still has to be noticed.
        QTest::newRow("JPEG without its last two bytes") << "JPEG" << -2.0 << false;
        QTest::newRow("BMP without its last byte") << "BMP" << -1.0 << false;
    }

    void logoTakenOnlyWhenWhole()
    {
        QFETCH(QString, format);
        QFETCH(double, part);
        QFETCH(bool, taken);
        // Varied pixels, so that the picture's data is most of the file, well past its headers.
        QImage img(240, 120, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x * 5 + y * 91) % 256));
        QByteArray bytes;
        QBuffer buf(&bytes);
        QVERIFY(buf.open(QIODevice::WriteOnly));
        QVERIFY(img.save(&buf, qPrintable(format)));
        // For a file of 30000 bytes 1.0 / 3 leaves about the first 10000 and -2.0 leaves 29998.
        // The beginning is kept in every case, so the file can still be recognised as its format.
        bytes = part < 0 ? bytes.chopped(qsizetype(-part)) : bytes.left(qsizetype(bytes.size() * part));
        const QString path = ts->dir.filePath("logo." + format.toLower());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        auto w = apne();
        QVERIFY(w);
        ts->files->answers << path;
        w->on_Command2_clicked();
        QCOMPARE(ts->messages->texts(), taken ? QStringList() : QStringList{"Ikke gyldig bildefil!"});
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM Fil WHERE FeltNavn = 'Logo1'")), QStringList{taken ? "1" : "0"});
        QCOMPARE(w->Image1->pixmap().isNull(), !taken);
    }

    void postCodesThroughTheButton()
    {
        auto w = apne();
        QVERIFY(w);
        // The caption has a capital N in the middle until the first import and a small one
        // afterwards; the two comparisons are meant to differ.
        QCOMPARE(w->Command8->text(), QStringLiteral("Nye PostNummer"));
        const QString path = ts->dir.filePath(QStringLiteral("PostnrSS.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The codes run from 1000 to 1024, all different, so 25 lines must give 25 rows.
        for (int i = 0; i < 25; ++i)
            f.write("\"" + QByteArray::number(1000 + i) + "\";\"STED\";\r\n");
        f.close();
        ts->files->answers << path;
        w->on_Command8_clicked();
        QCOMPARE(ts->messages->texts(), QStringList{"Postnummer ferdig Importert!"});
        QCOMPARE(w->Command8->text(), QStringLiteral("Nye Postnummer"));
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM PostSted")), QStringList{"25"});
        // No file is queued this time, so the path is empty, and so is the place for it at the end
        // of the message.
        w->on_Command8_clicked();
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Fant ikke, eller kunne ikke åpne: "));
    }

    void orderTypesInTheGrid()
    {
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1)")));
        // This order is marked as deleted and has a blank after the type's name. It must still
        // count as use of "Service" when the type is deleted further down.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (OppdragsType, Slettet) VALUES ('Service ', 1)")));
        auto w = apne();
        QVERIFY(w);
        QCOMPARE(w->TypeGrid->horizontalHeaderItem(5)->text(), QStringLiteral("Faktureres"));
        // The bar in the first name is stored as "-". The second name differs from an existing one
        // only in letter case and is refused.
        ts->messages->inputs << QStringLiteral("Garanti|Ny") << QStringLiteral("SERVICE");
        w->on_Command11_clicked();
        w->on_Command11_clicked();
        QCOMPARE(ts->messages->texts(), QStringList{"Oppdragstypen: 'SERVICE' eksisterer allerede!"});
        QCOMPARE(column(w->TypeGrid, 1), (QStringList{"Garanti-Ny", "Service"}));
        // The new type is to be invoiced from the start, without the user having said so.
        QCOMPARE(column(w->TypeGrid, 5), (QStringList{"Ja", "Ja"}));
        w->on_TypeGrid_dblClick(0, 4);
        ts->messages->answers.enqueue(MsgResult::No);
        // The answer to the question is the new value: "Nei" sets the column to "Nei" for row 0,
        // "Garanti-Ny", and leaves the other row alone.
        w->on_TypeGrid_dblClick(0, 5);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Faktureres?"));
        QCOMPARE(column(w->TypeGrid, 5), (QStringList{"Nei", "Ja"}));
        w->TypeGrid->setCurrentCell(1, 1);
        w->on_TypeGrid_key(Qt::Key_Delete);
        QCOMPARE(ts->messages->lastText(),
                 QStringLiteral("Oppdragstype: Service\r\ner benyttet på tidligere Oppdrag,\r\nog kan ikke slettes!"));
        w->on_Command11_clicked();
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Kan ikke lage Type uten Tekst!"));
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM OppdragsType")), QStringList{"2"});
    }

    // At the default widths every column of the order types, "Faktureres" too, lies within the
    // grid and its heading is not cut; a width the user stored is kept.
    void orderTypesGridShowsEveryColumn()
    {
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1)")));
        auto w = apne();
        QVERIFY(w);
        QTableWidget* g = w->TypeGrid;
        QCOMPARE(g->horizontalHeaderItem(5)->text(), QStringLiteral("Faktureres"));
        const QFontMetrics fm(g->horizontalHeader()->font());
        // From 1, as column 0 is not one of the columns with a heading to be read.
        for (int c = 1; c <= 5; ++c) {
            // Left edge plus width is the column's right edge inside the visible part. It may
            // touch the edge of the viewport but not pass it.
            QVERIFY2(g->columnViewportPosition(c) + g->columnWidth(c) <= g->viewport()->width(),
                     qPrintable(QStringLiteral("%1 ends at %2 of %3").arg(g->horizontalHeaderItem(c)->text())
                                    .arg(g->columnViewportPosition(c) + g->columnWidth(c)).arg(g->viewport()->width())));
            QVERIFY2(fm.horizontalAdvance(g->horizontalHeaderItem(c)->text()) < g->columnWidth(c),
                     qPrintable(g->horizontalHeaderItem(c)->text()));
        }
        QCOMPARE(g->horizontalScrollBar()->maximum(), 0);
        w->close();
        // Widths are stored in twips, 1440 to the inch, so 1500 is 100 pixels at 96 dpi. The
        // stored width applies only to a window opened afterwards, which is why a second one is
        // made.
        app().settings->save(QStringLiteral("Typegrid"), QStringLiteral("Colwidth1"), QStringLiteral("1500"));
        w = apne();
        QCOMPARE(w->TypeGrid->columnWidth(1), twipsToPixels(1500));
    }

    // The order types of a firm in use, on a laptop at 120 dpi as on a desk: the texts show whole and
    // every flag, "Faktureres" above all, stands beside them without scrolling sideways; a text as
    // long as a type may have takes the room the flags leave.
    void orderTypesShowTextsAndFlags_data()
    {
        QTest::addColumn<QStringList>("types");  // besides the firm's "Service" and "Intern"
        // The columns whose texts must not be cut. In the last row "Tekst" is left out: the flags
        // keep their room and the long text is cut instead.
        QTest::addColumn<QStringList>("whole");
        const QStringList flags{"Garanti", "Service", "Ledig", "Faktureres"};
        QTest::newRow("the firm's types") << QStringList() << (QStringList{"Tekst"} + flags);
        QTest::newRow("types as a firm names them")
            << QStringList{"Årskontroll", "Garantiarbeid", "Utrykning"} << (QStringList{"Tekst"} + flags);
        QTest::newRow("a type of 50 characters") << QStringList{QStringLiteral("Service og ettersyn av innbruddsalarm, sone 1 – 12")}
                                                 << flags;
    }

    void orderTypesShowTextsAndFlags()
    {
        QFETCH(QStringList, types);
        QFETCH(QStringList, whole);
        UsedFirm firm;
        // Fills the database with a firm in use over a connection of its own, made from the same
        // parameters. It brings two order types, which the row count below adds to those of the
        // data row.
        const QString used = makeUsedFirm(pdb->params(), ts->dir.path(), &firm);
        QVERIFY2(used.isEmpty(), qPrintable(used));
        // Put in before the window opens, so that they are there when it fills its grid.
        for (const QString& t : types)
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO OppdragsType (Tekst, Garanti, Faktureres) VALUES (?, 1, 1)"), {t}));
        registerProgramWindows(app().windows);
        QPointer<QWidget> w = app().windows.open(WindowNames::Rettigheter);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* grid = w->findChild<QTableWidget*>(QStringLiteral("TypeGrid"));
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), int(types.size()) + 2);
        const QStringList flags{"Garanti", "Service", "Ledig", "Faktureres"};
        // The columns get their final widths only after the window is on screen, so the check is
        // repeated for up to two seconds. It gives one line per fault, and the same call builds
        // the text of a failure.
        QTRY_VERIFY2_WITH_TIMEOUT(columnsSeen(grid, QStringLiteral("TypeGrid"), whole, flags).isEmpty(),
                                  qPrintable(columnsSeen(grid, QStringLiteral("TypeGrid"), whole, flags).join(QLatin1Char('\n'))),
                                  2000);
        w->close();
    }

    // A type's text names one type only, whatever its letter case, and fits the orders' column;
    // what would not is refused before anything is stored.
    void orderTypeTextsThatCannotBeStored()
    {
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1), ('Kontroll', 1)")));
        // An order that uses the type to be renamed. It refers to the type by its text, so the
        // rename has to change the order as well.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (OppdragsType) VALUES ('Kontroll')")));
        auto w = apne();
        QVERIFY(w);
        QCOMPARE(column(w->TypeGrid, 1), (QStringList{"Kontroll", "Service"}));
        const QString lang(51, QLatin1Char('x'));
        // Three new names for row 0, "Kontroll": one taken by another type in other letters, one
        // with 51 characters and one with exactly 50. Only the last goes through.
        ts->messages->inputs << QStringLiteral("SERVICE") << lang << QString(50, QLatin1Char('y'));
        w->on_TypeGrid_dblClick(0, 1);
        w->on_TypeGrid_dblClick(0, 1);
        w->on_TypeGrid_dblClick(0, 1);
        ts->messages->inputs << lang;
        w->on_Command11_clicked();
        QCOMPARE(ts->messages->texts(), (QStringList{"Oppdragstypen: 'SERVICE' eksisterer allerede!",
                                                     "Oppdragstypen kan ha høyst 50 tegn, denne har 51!",
                                                     "Oppdragstypen kan ha høyst 50 tegn, denne har 51!"}));
        // Fifty characters fit, and the order goes along.
        QCOMPARE(rows(QStringLiteral("SELECT Tekst FROM OppdragsType ORDER BY Tekst")),
                 (QStringList{"Service", QString(50, QLatin1Char('y'))}));
        QCOMPARE(rows(QStringLiteral("SELECT OppdragsType FROM Oppdrag")), QStringList{QString(50, QLatin1Char('y'))});
        // The database sorts the new text after "Service", but the grid leaves the renamed row
        // where it was. "Service" is therefore still row 1 in the next step.
        QCOMPARE(column(w->TypeGrid, 1), (QStringList{QString(50, QLatin1Char('y')), "Service"}));
        // Only the letter case of its own text changed: no other type has it.
        ts->messages->inputs << QStringLiteral("SERVICE");
        w->on_TypeGrid_dblClick(1, 1);
        QCOMPARE(rows(QStringLiteral("SELECT Tekst FROM OppdragsType WHERE Tekst LIKE 'S%'")), QStringList{"SERVICE"});
        QCOMPARE(ts->messages->texts().size(), 3);
    }

    void customerGroupsInTheList()
    {
        auto w = apne();
        QVERIFY(w);
        // "10" gets a "%" added and "10%" is kept as typed, so both give the same line. The "%"
        // makes the group match whatever begins with 10.
        ts->messages->inputs << QStringLiteral("10") << QStringLiteral("10%");
        w->on_List3_key(Qt::Key_Insert);
        w->on_List3_key(Qt::Key_Insert);
        w->on_List3_key(Qt::Key_Insert);  // cancelled: nothing, no message
        QCOMPARE(items(w->List3), (QStringList{"10%", "10%"}));
        w->List3->setCurrentRow(1);
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->on_List3_key(Qt::Key_Delete);
        QCOMPARE(ts->messages->texts(), QStringList{"Er det sikkert du vil slette: 10%"});
        QCOMPARE(items(w->List3), QStringList{"10%"});
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM CustomerGroups")), QStringList{"0"});
        // The ERP searches follow the groups once the window has closed.
        ts->messages->inputs << QStringLiteral("20");
        w->on_List3_key(Qt::Key_Insert);
        // The filter the searches use is still the old one while the window is open, although the
        // new group is already in the list.
        QVERIFY(kundegruppeFilter().isEmpty());
        w->close();
        QCOMPARE(kundegruppeFilter(), QStringList{"20%"});
    }

    void workPlaceList()
    {
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Verdiliste (Type, Verdi) VALUES ('AS', 'Bergen')")));
        auto w = apne();
        QVERIFY(w);
        // The list stands on the first tab, and the window opens on the second. On a hidden tab
        // isVisible() would be false whatever the button did.
        w->SSTab1->setCurrentIndex(0);
        w->on_Command7_clicked();
        QVERIFY(w->List1->isVisible());
        // The line for no work place comes first and is not among the stored values.
        QCOMPARE(items(w->List1), (QStringList{"Ikke Spesifisert", "Bergen"}));
        w->List1->setCurrentRow(1);
        w->on_List1_dblClick();
        QVERIFY(!w->List1->isVisible());
        QCOMPARE(w->lblArbeidsSted->text(), QStringLiteral("Bergen"));
        // Taken away with the window already open: the right is looked at when the key is pressed,
        // not once at loading.
        app().login.setRight(Right::KanEndreVerdiliste, false);
        w->on_List1_key(Qt::Key_Insert);
        QCOMPARE(ts->messages->texts(), QStringList{"Du har ikke rettighet til å endre Verdiliste"});
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->close();
        // Nobody was chosen in the grid, so the work place belongs to the logged-in user, whose
        // row the window opens with.
        QCOMPARE(rows(QStringLiteral("SELECT ArbeidsSted FROM Person WHERE ID = ?"), {sjef}), QStringList{"Bergen"});
    }

    // A date deletes up to and including its day; a date that is none deletes nothing.
    void loginLogButtons()
    {
        QVERIFY(!db().exec(QStringLiteral("DELETE FROM UserLog")));
        // One second apart, on either side of midnight. Deleting up to 15.10.2023 has to take the
        // first and leave the second.
        for (const char* t : {"2023-10-15 23:59:59", "2023-10-16 00:00:00"})
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO UserLog (Opprettet, Username, OK) VALUES (?, 'ola', 1)"),
                               {QDateTime::fromString(QString::fromLatin1(t), QStringLiteral("yyyy-MM-dd HH:mm:ss"))}));
        auto w = apne();
        QVERIFY(w);
        ts->messages->inputs << QStringLiteral("31.02.2023");
        // Even a "Ja" must not delete here, as February has no 31st and the text gives no date to
        // delete up to.
        ts->messages->answers << MsgResult::Yes;
        w->on_Command4_clicked();
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Ikke gyldig dato: 31.02.2023\r\nIngenting er slettet."));
        w->on_Command4_clicked();  // the input box is cancelled: nothing asked, nothing deleted
        // Both messages come from the first try, the question and then the refusal. The cancelled
        // box has added none.
        QCOMPARE(ts->messages->shown.size(), 2);
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM UserLog")), QStringList{"2"});
        ts->messages->inputs << QStringLiteral("15.10.2023");
        w->on_Command4_clicked();
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Er det sikker du vil slette LOG til og med den: 15.10.2023"));
        QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM UserLog")), QStringList{"1"});
        w->on_Command5_clicked();
        frmVisSide* vis = frmVisSide::loaded();
        QVERIFY(vis && vis->isVisible());
        QVERIFY(vis->VSPrinter1->pageTexts(1).contains(QStringLiteral("Login Log")));
        vis->close();
    }

    // The invoicing button shows the firm's flag as read: taken, the button opens it; free, it says
    // so. A flag that cannot be read is neither: the user hears why, the button offers nothing and
    // nothing is changed.
    void theInvoicingFlagAsRead_data()
    {
        // The value of the firm's flag in the database: 0 is free, 1 is taken. Each kind of read
        // failure is tried with both, so that neither value can be guessed from what the button
        // shows.
        QTest::addColumn<int>("faktureres");
        QTest::addColumn<QString>("feil");
        QTest::newRow("fri") << 0 << QString();
        QTest::newRow("tatt") << 1 << QString();
        for (const QString& feil : readFailureKinds()) {
            QTest::addRow("fri, %s", qPrintable(feil)) << 0 << feil;
            QTest::addRow("tatt, %s", qPrintable(feil)) << 1 << feil;
        }
    }

    void theInvoicingFlagAsRead()
    {
        QFETCH(int, faktureres);
        QFETCH(QString, feil);
        if (!feil.isEmpty() && testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no server to stop, no wait for its answer");
        QVERIFY(!db().exec(QStringLiteral("UPDATE Firma SET Faktureres = ?"), {faktureres}));
        // A second connection, used to bring about the failure and at the end to read the flag
        // without relying on the one that failed.
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        // Only the flag's read fails: the failure ends before the window's next statement.
        std::optional<ReadFailsAt> underveis;
        if (!feil.isEmpty())
            underveis.emplace(db(), *annen, feil, QStringLiteral("Firma"), QStringLiteral("SELECT Faktureres FROM Firma"));
        auto w = apne();
        // Null when no failure was ordered and also when the chosen statement never came. The
        // comparison below tells the two apart, so a reworded statement in the window cannot make
        // the test pass without a failure.
        const ReadFailure* lesefeil = underveis && underveis->failure ? &*underveis->failure : nullptr;
        QCOMPARE(bool(lesefeil), bool(underveis));
        const QString sluppet = underveis ? underveis->released : QString();
        QVERIFY(w);
        if (lesefeil) {
            QCOMPARE(lesefeil->error(), QString());
            QCOMPARE(sluppet, QString());
            QCOMPARE(ts->messages->texts(), QStringList{lesefeil->message()});
            // Disabled as if there were nothing to open, but with the caption for a taken flag:
            // the button must not claim that invoicing is free when nobody knows.
            QVERIFY(!w->Command6->isEnabled());
            QCOMPARE(w->Command6->text(), QStringLiteral("Åpne Fakturering"));
        } else {
            QCOMPARE(ts->messages->texts(), QStringList());
            QCOMPARE(w->Command6->isEnabled(), faktureres == 1);
            QCOMPARE(w->Command6->text(), faktureres == 1 ? QStringLiteral("Åpne Fakturering") : QStringLiteral("Fakturering Åpen"));
        }
        // The window must not have written the flag, least of all set it to free after a read that
        // failed.
        QCOMPARE(annen->scalar(QStringLiteral("SELECT Faktureres FROM Firma")).toInt(), faktureres);
    }

    void unlockButton()
    {
        auto w = apne();
        QVERIFY(w);
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->on_Command6_clicked();
        QVERIFY(!w->Command6->isEnabled());
        QCOMPARE(w->Command6->text(), QStringLiteral("Fakturering Åpen"));
        QCOMPARE(rows(QStringLiteral("SELECT Faktureres FROM Firma")), QStringList{"0"});
        // A second window while the first is still open. It reads the flag from the database for
        // itself, so the disabled button shows that the change was stored and not just drawn.
        auto igjen = apne();
        QVERIFY(!igjen->Command6->isEnabled());
    }
};

QTEST_MAIN(TstRettigheter)
#include "tst_rettigheter.moc"
