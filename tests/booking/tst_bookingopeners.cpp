// The main window's openers of the booking window: the menu, the button and the Insert key, the
// one window they share, the customer it takes over, and what its closing gives back.

#include "booking/NyttOppdrag.h"
#include "core/AppState.h"
#include "core/db/Db.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "support/KundeSeed.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/XKeys.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Drives a shown customer window against a freshly seeded database and checks what its menu
// action, button, and Insert and Delete keys do to the single booking window held by the window
// registry. Before each test row, init sets up the database, the rights, the registry and then the
// customer window; cleanup removes the windows before it ends the database. The tests fetch the
// booking window through bok() after an action and compare the texts the message double has
// recorded, so leftover messages must be cleared first.
class TstBookingOpeners : public QObject, public ProgramFixture {
    Q_OBJECT

    KundeSeed s;
    std::unique_ptr<frmKunde> kunde;

    // Asks the registry on each call instead of keeping a pointer, so it gives null while no
    // booking window is registered.
    NyttOppdrag* bok() { return qobject_cast<NyttOppdrag*>(app().windows.find(WindowNames::NyttOppdrag)); }

private slots:
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        s = seedKunder(app().db());
        app().login.AktivBrukerNavn = QStringLiteral("Ola Tester");
        for (const QString& r : kAlleRettigheter)
            app().login.setRight(r, true);
        registerNyttOppdrag(app().windows);
        kunde = std::make_unique<frmKunde>();
        kunde->onProgramEnd = [] {};
        QVERIFY(kunde->load());
        kunde->show();
        QVERIFY(QTest::qWaitForWindowExposed(kunde.get()));
        // The window is constructed here and not opened by the registry, so it is registered under
        // its name for code that looks it up there. The unique_ptr still owns it.
        app().windows.adopt(WindowNames::frmKunde, kunde.get());
        ts->messages->shown.clear();
    }

    void cleanup()
    {
        if (QWidget* w = bok())
            delete w;
        kunde.reset();
        endProgramDb();
    }

    void menuOpensBookingOnlyWithTheCustomer()
    {
        kunde->Bok->trigger();
        NyttOppdrag* w = bok();
        QVERIFY(w);
        QVERIFY(BookingBookOpen());
        QCOMPARE(w->Tag, QStringLiteral("BOK"));
        QCOMPARE(w->AktivKundeID(), s.andersen);
        QCOMPARE(w->Anlegg->count(), kunde->AnleggGrid->rowCount());
        // The tab is hidden by an event that may arrive after trigger() returns, hence the
        // retrying check.
        QTRY_VERIFY(!w->Tab1->isTabVisible(1));  // at its activation
        QVERIFY(ts->messages->shown.isEmpty());

        // Open with "BOK": the button only warns, the Insert key only says it is open, and the
        // window keeps its mode.
        kunde->Command8->click();
        xKeyClick(kunde->ServiceGrid, Qt::Key_Insert);
        QCOMPARE(ts->messages->texts(), (QStringList{QStringLiteral("Bookebok er allerede Åpen, og må først lukkes!"),
                                                     QStringLiteral("Bookebok allerede åpen!")}));
        QCOMPARE(bok(), w);
        QCOMPARE(w->Tag, QStringLiteral("BOK"));

        // Disabled by hand so that the last check proves closing the booking window enables it
        // again; otherwise it could pass without that.
        kunde->setEnabled(false);
        w->close();
        QVERIFY(!BookingBookOpen());
        QVERIFY(kunde->isEnabled());
    }

    void buttonOpensWithTagKunde()
    {
        kunde->Command8->click();
        NyttOppdrag* w = bok();
        QVERIFY(w);
        QCOMPARE(w->Tag, QStringLiteral("Kunde"));
        // Drops whatever the first opening said, so the check below covers the second click alone:
        // in this mode it reuses the window without a warning.
        ts->messages->shown.clear();
        kunde->Command8->click();
        QVERIFY(ts->messages->shown.isEmpty());
        QCOMPARE(bok(), w);
    }

    // The keys of the site's orders without "Kan Endre Oppdrag": each refusal names the right and
    // where it is given, and nothing opens or changes; with it, Delete asks before it deletes.
    void orderKeysNeedTheRight_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QStringList>("texts");
        const QString given = QStringLiteral("\r\n\r\nDet krever rettigheten \"Kan Endre Oppdrag\".\r\n"
                                             "Rettigheter gis i System, fanen Rettigheter.");
        QTest::newRow("Insert without the right")
            << int(Qt::Key_Insert) << false << QStringList{"Du har ikke rettigheter til å lage ny Service!" + given};
        QTest::newRow("Delete without the right")
            << int(Qt::Key_Delete) << false << QStringList{"Du har ikke rettigheter til å slette Service!" + given};
        QTest::newRow("Delete with the right, answered Nei")
            << int(Qt::Key_Delete) << true << QStringList{"Sikkert du vil slette denne SERVICE ?"};
    }
    void orderKeysNeedTheRight()
    {
        QFETCH(int, key);
        QFETCH(bool, right);
        QFETCH(QStringList, texts);
        // init grants all rights, so the rows with false take this one away again.
        app().login.setRight(Right::KanEndreService, right);
        kunde->SSTab1->setCurrentIndex(1);
        kunde->AnleggGrid->selectRow(1);
        // selectRow sends no mouse click, so the handler is called directly; the next check makes
        // sure there is an order to act on.
        kunde->AnleggGrid_Click();
        QVERIFY(kunde->ServiceGrid->rowCount() > 0);
        kunde->ServiceGrid->selectRow(0);
        const int rows = kunde->ServiceGrid->rowCount();
        // Queued for the refusal rows too, where no question is expected; the compared texts show
        // whether one was asked.
        ts->messages->answers.enqueue(MsgResult::No);
        xKeyClick(kunde->ServiceGrid, Qt::Key(key));
        QCOMPARE(ts->messages->texts(), texts);
        QVERIFY(!bok());
        QCOMPARE(kunde->ServiceGrid->rowCount(), rows);
        // The seed already has one order marked deleted, so one more would make the count 2.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Oppdrag WHERE Slettet = 1")).toInt(), 1);
    }
};

QTEST_MAIN(TstBookingOpeners)
#include "tst_bookingopeners.moc"
