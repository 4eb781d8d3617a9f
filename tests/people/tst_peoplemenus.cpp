// The customer window opens the person and installer windows registered for the program: the
// "&Ansatte" menu's registers, a customer contact's card and the installer register.

#include "core/db/Db.h"
#include "support/KundeSeed.h"

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "people/frmInstallatoer.h"
#include "people/frmPerson.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Triggers the customer window's menu actions and its contact grid, then looks up in the program's
// window registry what opened. init() gives each test a new database, a user with rights and a
// customer window; cleanup() takes them down in the opposite order. The tests check the opened
// window's state, whether the customer window is enabled meanwhile, and what the message double
// was shown.
class TstPeopleMenus : public QObject, public ProgramFixture {
    Q_OBJECT

    std::unique_ptr<frmKunde> kunde;
    KundeSeed s;

private slots:
    void init()
    {
        // An empty string means the database started; otherwise the text becomes the failure
        // message.
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        s = seedKunder(app().db());
        app().login.AktivBrukerNavn = "Ola Tester";
        app().login.BrukerloggID = s.brukerlogg;
        for (const char* r : {"KanseKunde", "KanEndreKunde", "Kanseperson", "KanEndrePerson", "KanseInstallatør"})
            app().login.setRight(QString::fromUtf8(r), true);
        registerProgramWindows(app().windows);
        kunde = std::make_unique<frmKunde>();
        kunde->onProgramEnd = [] {};
        QVERIFY(kunde->load());
        kunde->show();
        // The window was made here and not by the registry, so it is entered under its name. The
        // unique_ptr still deletes it in cleanup().
        app().windows.adopt(WindowNames::frmKunde, kunde.get());
    }

    void cleanup()
    {
        // A test opens one of these at most. Deleting a null pointer does nothing, so the loop
        // need not know which.
        for (WindowName n : {WindowNames::frmPerson, WindowNames::frmInstallatør})
            delete app().windows.find(n);
        kunde.reset();
        endProgramDb();
    }

    void registersFromTheStaffMenu_data()
    {
        QTest::addColumn<QString>("meny");
        QTest::addColumn<QString>("tag");
        QTest::newRow("ServicePersonell") << "mnuServicePersoner" << "";
        QTest::newRow("Brukere av VYRA") << "mnuBrukere" << "Kunde";
    }

    void registersFromTheStaffMenu()
    {
        QFETCH(QString, meny);
        QFETCH(QString, tag);
        kunde->findChild<QAction*>(meny)->trigger();
        auto* w = qobject_cast<frmPerson*>(app().windows.find(WindowNames::frmPerson));
        QVERIFY(w);
        QCOMPARE(w->tag(), tag);
        QVERIFY(!w->isContactCard());
        // Option1 follows the tag: checked for the empty one, unchecked for "Kunde".
        QCOMPARE(w->Option1->isChecked(), tag.isEmpty());
        QVERIFY(!kunde->isEnabled());
        w->close();
        QVERIFY(kunde->isEnabled());
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void contactCardRefreshesTheCustomersContacts()
    {
        kunde->PersonGrid->selectRow(0);
        // Emitting the signal skips the mouse and leaves the selection alone, so the row is
        // selected first.
        emit kunde->PersonGrid->cellDoubleClicked(0, 1);
        auto* w = qobject_cast<frmPerson*>(app().windows.find(WindowNames::frmPerson));
        QVERIFY(w);
        QCOMPARE(w->tag(), "FraKunde");
        QVERIFY(w->isContactCard());
        QCOMPARE(w->personId(), s.kontakt);
        auto* navn = qobject_cast<QLineEdit*>(w->felt.value("Navn"));
        QCOMPARE(navn->text(), "Kari Kontakt");
        QVERIFY(!navn->isEnabled());  // the name needs Supervisor
        qobject_cast<QLineEdit*>(w->felt.value("Telefon"))->setText("99 88 77 66");
        // The answer must be waiting before close(), which runs the window's closing code before
        // it returns.
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->close();
        QCOMPARE(app().db().scalar("SELECT Telefon FROM Person WHERE ID = ?", {s.kontakt}).toString(), "99 88 77 66");
        QVERIFY(kunde->isEnabled());
        bool listed = false;
        // The phone's column is not assumed: the whole first row is searched. A cell without an
        // item gives null and is skipped.
        for (int c = 0; c < kunde->PersonGrid->columnCount(); ++c)
            listed = listed || (kunde->PersonGrid->item(0, c) && kunde->PersonGrid->item(0, c)->text() == "99 88 77 66");
        QVERIFY(listed);
    }

    void installerRegisterLeavesTheMainWindowEnabled()
    {
        kunde->MnuInstallatør->trigger();
        QWidget* w = app().windows.find(WindowNames::frmInstallatør);
        QVERIFY(qobject_cast<frmInstallatør*>(w));
        QCOMPARE(w->windowTitle(), "Installatør");
        // Unlike the person windows, this one leaves the customer window usable while open.
        QVERIFY(kunde->isEnabled());
        QVERIFY(ts->messages->shown.isEmpty());
    }
};

QTEST_MAIN(TstPeopleMenus)
#include "tst_peoplemenus.moc"
