// The site card and the windows its grids open, as a user meets them: opening from the main
// window and handing back, the next-visit rule, the exclusive contract options, the value-list
// pickers, the rights, and the deliveries, access cards and alarm lines with their messages.

#include "core/db/Db.h"
#include "support/BoundFields.h"
#include "support/ColumnDrag.h"
#include "support/SiteSeed.h"

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/DTPicker.h"
#include "core/NorwegianLocale.h"
#include "core/Twips.h"
#include "customers/FinnRecord.h"
#include "customers/ServiceMateriell.h"
#include "customers/frmKunde.h"
#include "output/frmVisSide.h"
#include "sites/FrmLeveranse.h"
#include "sites/frmAdgangsKort.h"
#include "sites/frmAlarmOverforing.h"
#include "sites/frmAnlegg.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/RealBoxes.h"
#include "support/XKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QToolButton>
#include <QPointer>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// The rights that init() gives the test user before each test. A test about a missing right takes
// one away with setRight(..., false) or calls loggInn() with a shorter list, so a right added to
// the card belongs here too, or the tests run without it.
const QStringList kKortRettigheter{
    "KanseKunde",       "KanEndreKunde",       "KanseAnlegg",        "KanEndreAnlegg",      "kanservicekontrakt",
    "KanseLeveranse",   "KanEndreLeveranse",   "KanSeAdgangskort",   "KanEndreAdgangskort", "KanSeAlarmoverføring",
    "KanEndreAlarmoverføring", "KanEndreVerdiliste", "KanseService"};

// The save question of the site card, compared letter for letter including the \r\n. Tests expect
// it in the message list whenever the card closes, or moves to another site, with unsaved changes.
const QString kSporsmal = QStringLiteral("Data er endret på: Anlegg\r\nØnsker du å lagre?");
// The refusal met when a contract option is ticked on the card and the next visit is empty,
// unreadable as a date or in the past.
const QString kNesteBesok =
    QStringLiteral("Det er valgt 'ServiceKontrakt', men 'NesteBesøk' ikke satt\r\nRett dette før du avslutter!");

// Reads one column from top to bottom. A cell without an item gives an empty string, not a skipped
// entry, so index n in the result is row n of the grid; radMed() depends on that.
QStringList kolonne(const QTableWidget* g, int c)
{
    QStringList r;
    for (int row = 0; row < g->rowCount(); ++row)
        r << (g->item(row, c) ? g->item(row, c)->text() : QString());
    return r;
}

// Finds a row by the ID written in a column. The whole cell text must match, so 1 does not hit
// "10", and the result is -1 when the ID is not in the grid.
int radMed(const QTableWidget* g, int col, int id)
{
    return int(kolonne(g, col).indexOf(QString::number(id)));
}

// The row of a work order's material line in a delivered-products list ("0" in column 0).
int materiellRad(const QTableWidget* g, int id)
{
    // The "0" in column 0 tells a material line from a delivery, whose own ID stands there, so
    // radMed() on column 0 cannot find these lines. A material line and a delivery may share an ID
    // number; checking both columns keeps them apart. Both cells must hold an item here.
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0)->text() == QLatin1String("0") && g->item(r, 1)->text() == QString::number(id))
            return r;
    return -1;
}

// Press, release, double-click and release at the point, as a person's double-click arrives.
void dobbeltklikkPa(QWidget* viewport, const QPoint& p)
{
    // The events go to the viewport, since that is the widget which receives the mouse in an item
    // view. sendEvent() delivers at once, so the double-click's handler has finished when this
    // returns and callers can check the result on the next line.
    const QPointF lp(p), gp(viewport->mapToGlobal(p));
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        // The button state of a mouse event describes the moment after it: the left button is held
        // after a press or a double-click, and none is held after a release.
        const Qt::MouseButtons held = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(t, lp, lp, gp, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
}

// Double-clicks a row of a grid as a person would, in its first visible cell.
void dobbeltklikk(QTableWidget* g, int row)
{
    // The ID columns may be hidden, and a hidden cell has no area to click. With columns 0 and 1
    // hidden, as in ProduktGrid, the click lands in column 2.
    int col = 0;
    while (col < g->columnCount() && g->isColumnHidden(col))
        ++col;
    g->setCurrentCell(row, col);
    dobbeltklikkPa(g->viewport(), g->visualRect(g->model()->index(row, col)).center());
}

// Double-clicks the list entry with exactly this text. QVERIFY leaves this helper and not the
// calling test: when the text is missing the failure is recorded, no click is sent and the test
// carries on.
void dobbeltklikk(QListWidget* l, const QString& text)
{
    const auto items = l->findItems(text, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    l->setCurrentItem(items.first());
    dobbeltklikkPa(l->viewport(), l->visualItemRect(items.first()).center());
}

// The entries in the order the list shows them, so a comparison checks the sorting as well as the
// content.
QStringList tekster(const QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

// Saves a picture of the window in the test output directory for a person to look at. Nothing
// compares the picture, and the result of save() is not checked, so it cannot fail a test.
void bilde(QWidget* w, const QString& name)
{
    w->grab().save(QDir(testOutputDir()).filePath(name + QStringLiteral(".png")));
}

// Looks up an open window by its name. The result is null both when no such window is registered
// and when the one found is of another type, so tests check it before use, or check for null to
// show that a window did not open.
template <typename T>
T* apen(WindowName name)
{
    return qobject_cast<T*>(app().windows.find(name));
}

}  // namespace

// Each test gets its own program database, seed data and login from init(), and cleanup() takes
// them down. The IDs of the seeded rows are kept in s. Message boxes are replaced by ts->messages:
// a test queues the answer before the key that raises the question, then compares the recorded
// texts in order, which also shows that no further question came.
class TstFrmAnlegg : public QObject, public ProgramFixture {
    Q_OBJECT

    SiteSeed s;

    // Reads one value straight from the database, past the windows, so a check shows what was
    // stored and not just what a field displays.
    QVariant verdi(const QString& sql, const QVariantList& p = {}) { return db().scalar(sql, p); }

    // Logs in a test user who has exactly the listed rights.
    void loggInn(const QStringList& rettigheter)
    {
        // Cleared first so that nothing is left from the previous login; rightsOfTheCard() calls
        // this a second time within one test and counts on it.
        app().login.BrukerRettigheter.fill(false);
        app().login.AktivBrukerNavn = QStringLiteral("Ola Tester");
        app().login.BrukerloggID = s.brukerlogg;
        for (const QString& r : rettigheter)
            app().login.setRight(r, true);
    }

    // Opens the site card without going through the main window, loads the site and waits until
    // the card is on screen. Returns null if the card could not be opened or never appeared, so
    // callers verify the pointer first. "Kunde" is passed as the opener even in tests where no
    // main window exists.
    frmAnlegg* apneKort(int id)
    {
        auto* w = qobject_cast<frmAnlegg*>(app().windows.open(WindowNames::frmAnlegg, QStringLiteral("Kunde")));
        if (!w)
            return nullptr;
        w->HentAnlegg(id);
        if (!QTest::qWaitForWindowExposed(w))
            return nullptr;
        return w;
    }

    // Closes a window the way the user does. Esc goes through the window's own key handling, so
    // the rules, the save question and the handing back to the opener all get their chance to run.
    static void esc(QWidget* w) { xKeyClick(w, Qt::Key_Escape); }

    // The main window loaded and shown, as the program's one main window.
    static bool visHovedvindu(frmKunde& k)
    {
        // The hook is emptied before load(), so whenever the window calls it, nothing happens
        // inside the test process.
        k.onProgramEnd = [] {};
        if (!k.load())
            return false;
        k.show();
        const bool vist = QTest::qWaitForWindowExposed(&k);
        // Registers the caller's window under the main window's name so that the card can find it
        // and hand back to it. The registry then points at an object on the caller's stack:
        // adopt(..., nullptr) must be called before that object goes out of scope.
        app().windows.adopt(WindowNames::frmKunde, &k);
        return vist;
    }

private slots:
    // Runs once, before the first test.
    void initTestCase()
    {
        // The tests type dates with the day first and compare Norwegian texts, so the locale has
        // to be in place before any window is built.
        useNorwegianLocale();
    }

    // Runs before each test, and before each data row of a test, so rows cannot disturb one
    // another.
    void init()
    {
        // Returns an error text, empty on success; QVERIFY2 prints it when the database could not
        // be started.
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        // The order matters: the seed needs the database, and loggInn() uses s.brukerlogg from the
        // seed.
        s = seedAnlegg(db());
        loggInn(kKortRettigheter);
        registerProgramWindows(app().windows);
    }

    // Runs after each test, also after one that failed halfway and left windows open.
    void cleanup()
    {
        // A window that deletes itself on closing is only marked for deletion until the event loop
        // gets to it. Those deletions are carried out now, so that the list of top-level windows
        // below holds what is really left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Hidden and not closed: hide() sends no close event, so a card with unsaved edits does
        // not ask its save question here.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->hide();
        // The windows are deleted before the database ends, so none of them outlives the
        // connection it reads from.
        qDeleteAll(QApplication::topLevelWidgets());
        endProgramDb();
    }

    // The whole round trip: double-click a site in the main window, look over the filled card, use
    // the code list and its printout, then close with Esc and find the main window enabled again
    // on the same row.
    void opensFromMainWindowAndHandsBack()
    {
        frmKunde k;
        QVERIFY(visHovedvindu(k));
        // The row is looked up by ID and not assumed, so the test does not depend on how the site
        // grid is sorted.
        const int row = radMed(k.AnleggGrid, 0, s.anleggTo);
        QVERIFY(row >= 0);
        dobbeltklikk(k.AnleggGrid, row);
        auto* kort = apen<frmAnlegg>(WindowNames::frmAnlegg);
        QVERIFY(kort);
        QCOMPARE(kort->windowTitle(), QStringLiteral("Anlegg"));
        // The label is expected to read 1000 more than the ID: a site with ID 2 would show 1002.
        QCOMPARE(kort->lblLabels14->text(), QString::number(s.anleggTo + 1000));
        QCOMPARE(kort->txtFields[0]->text(), QStringLiteral("Kontor"));
        QVERIFY(kort->CSupportDag->isChecked());
        // The main window is disabled while the card is up; it is enabled again only after the Esc
        // further down.
        QVERIFY(!k.isEnabled());
        // Deliveries newest first, then the material lines of the site's orders.
        QCOMPARE(kolonne(kort->ProduktGrid, 4), (QStringList{"Røykdetektor", "sentral", "Batteri 12V", "Kabel"}));
        QCOMPARE(kort->ProduktGrid->horizontalHeaderItem(5)->text(), QStringLiteral("Vare Nummer"));
        QCOMPARE(kolonne(kort->MSFlexGrid1, 1), (QStringList{"Prox", "Mifare", "Prox"}));
        // The transfer numbers are sorted as text, which is why "10" comes before "9" and the line
        // without a number comes first.
        QCOMPARE(kolonne(kort->Overforing, 2), (QStringList{"", "10", "9"}));
        // The two ID columns are there for the program and hidden from the user; the tests read
        // them to find rows.
        QVERIFY(kort->ProduktGrid->isColumnHidden(0) && kort->ProduktGrid->isColumnHidden(1));
        bilde(kort, QStringLiteral("frmAnlegg"));

        // The code list: the first header press sorts descending, the next ascending.
        db().exec("update Anlegg set KundeKode = 5 where ID = ?", {s.anleggEn});
        // The codes are written straight to the database after the card was loaded, so the card
        // has no unsaved change and the Esc at the end must ask nothing. The click that follows
        // reads them: code 5 is Lager and code 7 is Kontor, listed in that order.
        db().exec("update Anlegg set KundeKode = 7 where ID = ?", {s.anleggTo});
        kort->Command1->click();
        QVERIFY(kort->KodeFrame->isVisible() && kort->Command5->isVisible());
        QCOMPARE(kolonne(kort->KodeGrid, 3), (QStringList{"Lager", "Kontor"}));
        QHeaderView* h = kort->KodeGrid->horizontalHeader();
        // A point 5 pixels inside the header section and halfway down, clear of the border where a
        // press would start resizing the column.
        const QPoint kode(h->sectionViewportPosition(6) + 5, h->height() / 2);
        // A press without a release is enough, since the sorting acts on the press.
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, kode);
        QCOMPARE(kolonne(kort->KodeGrid, 6), (QStringList{"7", "5"}));
        // The direction flips from one press to the next whichever column is hit. The press on
        // column 6 gave 7 before 5; this one on column 3 is the second press and so ascending,
        // Kontor before Lager. A direction kept per column would have given Lager first.
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(3) + 5, h->height() / 2));
        QCOMPARE(kolonne(kort->KodeGrid, 3), (QStringList{"Kontor", "Lager"}));
        bilde(kort, QStringLiteral("frmAnlegg-kodeliste"));
        // The printout follows the list's order on screen, under its title.
        kort->Command5->click();
        frmVisSide* preview = frmVisSide::loaded();
        QVERIFY(preview);
        const QStringList side = preview->VSPrinter1->pageTexts(1);
        QVERIFY(side.contains(QStringLiteral("Oversikt Anleggs Koder")));
        // The page texts come in printing order, so the positions show that the printout took over
        // the last sorting on screen and not the order in which the list was first read.
        QVERIFY(side.indexOf(QStringLiteral("Kontor")) < side.indexOf(QStringLiteral("Lager")));
        preview->close();
        // The same button that opened the code list closes it, and the print button disappears
        // with it.
        kort->Command1->click();
        QVERIFY(!kort->KodeFrame->isVisible() && !kort->Command5->isVisible());

        esc(kort);
        QVERIFY(!kort->isVisible());
        QVERIFY(k.isEnabled());
        QCOMPARE(k.AnleggGrid->currentRow(), radMed(k.AnleggGrid, 0, s.anleggTo));
        QVERIFY(ts->messages->shown.isEmpty());
        // A closed card must leave the window registry too, or the next opening would find the old
        // one.
        QVERIFY(!app().windows.find(WindowNames::frmAnlegg));
        app().windows.adopt(WindowNames::frmKunde, nullptr);
    }

    // A site added in the main window (Insert in "Anlegg", "Ja", its card closed) is the chosen one:
    // the orders and deliveries under it are its own, none yet, never those of the site chosen
    // before, and they follow the lines added to an order of it. A customer with no site yet is
    // the boundary: nothing was chosen before.
    void newSiteListsItsOwnOrdersAndDeliveries_data()
    {
        // The two starting points: the lists hold another site's rows beforehand, or they are
        // empty because nothing has been chosen.
        QTest::addColumn<bool>("hadSite");
        QTest::newRow("customer with a site chosen") << true;
        QTest::newRow("customer with no site yet") << false;
    }

    void newSiteListsItsOwnOrdersAndDeliveries()
    {
        QFETCH(bool, hadSite);
        frmKunde k;
        QVERIFY(visHovedvindu(k));
        // Unregisters the main window however the test ends, including when a failed check returns
        // early. It is declared after k and therefore runs before k is destroyed.
        auto slipp = qScopeGuard([] { app().windows.adopt(WindowNames::frmKunde, nullptr); });
        if (hadSite) {
            const int row = radMed(k.AnleggGrid, 0, s.anleggTo);
            k.AnleggGrid->setCurrentCell(row, 1);
            k.AnleggGrid->selectRow(row);
            // Setting the current cell and selecting the row in code does not count as a click, so
            // the click handler is called directly to fill the two lists below.
            k.AnleggGrid_Click();
            // Both lists must hold rows now; otherwise the zero counts after the new site would
            // prove nothing.
            QVERIFY(k.ServiceGrid->rowCount() > 0);
            QVERIFY(k.LeveranseGrid->rowCount() > 0);
        } else {
            // The seeded customer without sites. The tab is switched by hand, because the site
            // grid must be visible to take the focus and the Insert key.
            QVERIFY(k.HentKunde(s.berit));
            k.SSTab1->setCurrentIndex(1);
            QCOMPARE(k.AnleggGrid->rowCount(), 0);
        }
        k.AnleggGrid->setFocus();
        // Queued before the key, since the question is asked while Insert is being handled.
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(k.AnleggGrid, Qt::Key_Insert);
        auto* kort = apen<frmAnlegg>(WindowNames::frmAnlegg);
        QVERIFY(kort);
        QVERIFY(QTest::qWaitForWindowExposed(kort));
        // The new site is the one with the highest ID, read from the database so that the card and
        // the main window can both be checked against it.
        const int nytt = verdi("select max(ID) from Anlegg").toInt();
        QCOMPARE(kort->txtFields[0]->text(), QStringLiteral("Nytt Anlegg"));
        esc(kort);
        QVERIFY(!kort->isVisible());
        // The one question is the one about creating the site. The card closed without a save
        // question, because nothing was typed in it.
        QCOMPARE(ts->messages->texts(), QStringList{"Ønsker du å lage nytt Anlegg? "});
        QCOMPARE(k.AnleggGrid->currentRow(), radMed(k.AnleggGrid, 0, nytt));
        QCOMPARE(k.AktivtAnleggID(), nytt);
        QCOMPARE(k.ServiceGrid->rowCount(), 0);
        QCOMPARE(k.LeveranseGrid->rowCount(), 0);

        // An order booked on the new site, and a line added to it as the costs window adds one.
        const int ordre = seedInsert(db(), "insert into Oppdrag (AnleggsID, OppdragsType, AvtaltTeknikerID, "
                                           "OppdragBeskrivelse, UtførtOK, Godkjent, Fakturert, Slettet) "
                                           "values (?, 'Service', ?, 'Første kontroll', 0, 0, 0, 0)",
                                     {nytt, s.tekniker});
        // The order was inserted by plain SQL, which no window can notice, so the change is
        // announced here by hand. The list may refresh a little later through the event loop,
        // hence the QTRY_COMPARE.
        changeNotice().notify(ChangedTable::Oppdrag, {ordre});
        QTRY_COMPARE(kolonne(k.ServiceGrid, 0), QStringList{QString::number(ordre)});
        const MateriellEndring hvem{false, QStringLiteral("Servicemateriell"), QStringLiteral("Test")};
        // Field names and values are matched by position: VareNr gets "B-7", Beskrivelse "Batteri
        // 12V" and Antall 1. A result above zero means the line was added. No announcement is made
        // by the test this time, yet the delivery list must still follow.
        QVERIFY(leggTilMateriellLinje(ordre, {QStringLiteral("VareNr"), QStringLiteral("Beskrivelse"), QStringLiteral("Antall")},
                                      {QStringLiteral("B-7"), QStringLiteral("Batteri 12V"), 1}, hvem)
                > 0);
        QTRY_COMPARE(kolonne(k.LeveranseGrid, 4), QStringList{"Batteri 12V"});
        QCOMPARE(ts->messages->texts(), QStringList{"Ønsker du å lage nytt Anlegg? "});
    }

    // Insert in the main window's delivery list opens the delivery window for the chosen site. A
    // delivery deleted there must be gone from the main window's list after closing.
    void deliveryWindowFromTheMainWindow()
    {
        frmKunde k;
        k.onProgramEnd = [] {};
        QVERIFY(k.load());
        k.show();
        app().windows.adopt(WindowNames::frmKunde, &k);
        const int row = radMed(k.AnleggGrid, 0, s.anleggTo);
        k.AnleggGrid->setCurrentCell(row, 1);
        k.AnleggGrid->selectRow(row);
        k.AnleggGrid_Click();
        // Counted before the window opens, as the figure that the single deletion is measured
        // against.
        const int rows = k.LeveranseGrid->rowCount();
        k.LeveranseGrid->setFocus();
        xKeyClick(k.LeveranseGrid, Qt::Key_Insert);
        auto* lev = apen<FrmLeveranse>(WindowNames::FrmLeveranse);
        QVERIFY(lev);
        // The Tag holds who opened the window; here it is "Kunde", the main window, and that is
        // the window enabled again on closing.
        QCOMPARE(lev->property("Tag").toString(), QStringLiteral("Kunde"));
        QCOMPARE(lev->anleggId(), s.anleggTo);
        QVERIFY(!k.isEnabled());
        lev->Mgrid->setCurrentCell(radMed(lev->Mgrid, 0, s.leveranseErp), 2);
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(lev->Mgrid, Qt::Key_Delete);
        esc(lev);
        QVERIFY(k.isEnabled());
        QCOMPARE(k.LeveranseGrid->rowCount(), rows - 1);
        QCOMPARE(ts->messages->texts(), QStringList{"Er det sikkert du vil slette levert produkt: D-100"});
        app().windows.adopt(WindowNames::frmKunde, nullptr);
    }

    // A double-click in the code list leads from the card to the customer behind the code. The
    // card's unsaved edit must be offered for saving on the way, before the main window changes
    // customer and the card closes.
    void codeRowShowsItsCustomerAndClosesTheCard()
    {
        frmKunde k;
        k.onProgramEnd = [] {};
        QVERIFY(k.load());
        k.show();
        app().windows.adopt(WindowNames::frmKunde, &k);
        db().exec("update Anlegg set KundeKode = 5 where ID = ?", {s.anleggEn});
        // A site of the other customer with code 6, next to code 5 for the first one. The list
        // comes in code order, so row 0 is Andersen AS and row 1, the one double-clicked below, is
        // berit Olsen.
        db().exec("insert into Anlegg (KundeID, Betegnelse, KundeKode) values (?, 'Hytte', 6)", {s.berit});
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        // An edit made just so that there is something to save when the double-click closes the
        // card.
        kort->txtFields[6]->setText("Perm 3");
        kort->Command1->click();
        QCOMPARE(kolonne(kort->KodeGrid, 2), (QStringList{"Andersen AS", "berit Olsen"}));
        ts->messages->answers << MsgResult::Yes;
        dobbeltklikk(kort->KodeGrid, 1);
        QCOMPARE(ts->messages->texts(), QStringList{kSporsmal});
        QCOMPARE(verdi("select Dokumentasjon from Anlegg where ID = ?", {s.anleggTo}).toString(), QStringLiteral("Perm 3"));
        QCOMPARE(k.AktivKundeID(), s.berit);
        QVERIFY(!kort->isVisible());
        QVERIFY(k.isEnabled());
        app().windows.adopt(WindowNames::frmKunde, nullptr);
    }

    void nextVisitRuleOnClose_data()
    {
        QTest::addColumn<QString>("boks");     // "ÅrligSK", "FG", or "FG av" (ticked, then unticked)
        QTest::addColumn<int>("dager");        // next visit relative to today; 9999: letters, -9999: empty
        QTest::addColumn<bool>("nekter");
        QTest::newRow("ÅrligSK, no next visit") << "ÅrligSK" << -9999 << true;
        QTest::newRow("FG, yesterday") << "FG" << -1 << true;
        QTest::newRow("FG, letters") << "FG" << 9999 << true;
        // Today is the earliest date that passes: -1 day is refused and 0 is accepted.
        QTest::newRow("ÅrligSK, today") << "ÅrligSK" << 0 << false;
        QTest::newRow("FG, tomorrow") << "FG" << 1 << false;
        // Once the option is unticked the rule no longer applies, even with an empty next visit.
        // The card still counts as changed, so the save question is expected.
        QTest::newRow("FG ticked and unticked") << "FG av" << -9999 << false;
    }

    // Ticks a contract option, sets the next visit and presses Esc. A refused close must leave the
    // card as it was, and correcting the date must be enough to get out.
    void nextVisitRuleOnClose()
    {
        QFETCH(QString, boks);
        QFETCH(int, dager);
        QFETCH(bool, nekter);
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        QCheckBox* c = boks == "ÅrligSK" ? kort->CArligSK : kort->CFGKontroll;
        c->setChecked(true);
        if (boks == "FG av")
            c->setChecked(false);
        // The date comes from the test clock, so yesterday, today and tomorrow are counted from
        // the same day that the program is given.
        const QDate idag = ts->clock->current.date();
        // Turns the number of days into the text typed: -9999 gives an empty field, 9999 gives
        // letters, and anything else is added to today, so -1 gives yesterday's date in the
        // regional form.
        const QString neste = dager == -9999 ? QString()
                            : dager == 9999  ? QStringLiteral("snart")
                                             : RegionalDateText(idag.addDays(dager).startOfDay());
        kort->txtFields[2]->setText(neste);
        ts->messages->answers << MsgResult::Yes;
        esc(kort);
        if (nekter) {
            QCOMPARE(ts->messages->texts(), QStringList{kNesteBesok});
            // The card stays open with the typed text untouched, and nothing has reached the
            // database.
            QVERIFY(kort->isVisible());
            QCOMPARE(kort->txtFields[2]->text(), neste);
            QVERIFY(verdi("select NesteBesøk from Anlegg where ID = ?", {s.anleggTo}).isNull());
            // Putting it right lets the next Esc close the card, after the save question.
            kort->txtFields[2]->setText(RegionalDateText(idag.startOfDay()));
            esc(kort);
            QCOMPARE(ts->messages->texts(), (QStringList{kNesteBesok, kSporsmal}));
        } else {
            QCOMPARE(ts->messages->texts(), QStringList{kSporsmal});
        }
        QVERIFY(!kort->isVisible());
    }

    // Dates typed as people type them pass the next-visit rule and are saved with the card.
    void typedDatesOnTheCard_data()
    {
        QTest::addColumn<QString>("form");  // how tomorrow is typed, as a date format
        QTest::newRow("d.M.yy") << "d.M.yy";
        QTest::newRow("d/M/yyyy") << "d/M/yyyy";
        QTest::newRow("dd-MM-yy") << "dd-MM-yy";
    }
    void typedDatesOnTheCard()
    {
        QFETCH(QString, form);
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        // Tomorrow satisfies the next-visit rule, so a refusal in this test can only mean that the
        // typed form was not understood as that date.
        const QDate imorgen = ts->clock->current.date().addDays(1);
        kort->CArligSK->setChecked(true);
        kort->txtFields[2]->setText(imorgen.toString(form));
        // Day first and a two-digit year: "1.6.24" must be stored as 1 June 2024 at midnight, as
        // checked at the end.
        kort->txtFields[5]->setText(QStringLiteral("1.6.24"));  // FGAttest
        ts->messages->answers << MsgResult::Yes;
        esc(kort);
        QCOMPARE(ts->messages->texts(), QStringList{kSporsmal});
        QVERIFY(!kort->isVisible());
        QCOMPARE(dbDateTime(verdi("select NesteBesøk from Anlegg where ID = ?", {s.anleggTo})), imorgen.startOfDay());
        QCOMPARE(dbDateTime(verdi("select FGAttest from Anlegg where ID = ?", {s.anleggTo})), QDate(2024, 6, 1).startOfDay());
    }

    // Tab runs through the card as it reads: top to bottom, left to right along a row.
    void tabOrderReadsTheCard()
    {
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        // The order in which the card is read. The indexes of txtFields do not follow the layout,
        // so a field moved on the card must be moved in this list as well.
        const QList<QWidget*> forventet{kort->Check9,         kort->txtFields[0],  kort->txtFields[7], kort->txtFields[1],
                                        kort->txtFields[10],  kort->txtFields[2],  kort->txtFields[11], kort->txtFields[3],
                                        kort->txtFields[4],   kort->txtFields[5],  kort->txtFields[6], kort->chkFields7,
                                        kort->txtFields[8],   kort->CArligSK,      kort->CFGKontroll,  kort->Service[1],
                                        kort->SText1,         kort->ProduktGrid,   kort->MSFlexGrid1};
        // The Tab chain from the first control, as far as the listed ones go.
        QList<QWidget*> kjede;
        // The focus chain is a ring that also holds labels, buttons and inner widgets. Just the
        // listed controls are kept, each the first time it is met, and the limit of 200 steps ends
        // the loop if one of them is not in the ring.
        QWidget* w = kort->Check9;
        for (int i = 0; i < 200 && kjede.size() < forventet.size(); ++i, w = w->nextInFocusChain())
            if (forventet.contains(w) && !kjede.contains(w))
                kjede << w;
        // Tab pressed from the first control takes the same road up to the grids (which keep Tab
        // for their cells): a multi-line field lets it move on and takes no TAB into its text.
        kort->activateWindow();
        // Without an active window QApplication has no focus widget, and the key presses below
        // would have nothing to go to.
        QVERIFY(QTest::qWaitForWindowActive(kort));
        kort->Check9->setFocus(Qt::TabFocusReason);
        // The listed controls up to and including SText1: 17 of the 19, leaving out the two grids
        // at the end.
        const QList<QWidget*> felter = forventet.mid(0, forventet.indexOf(kort->SText1) + 1);
        // Starts with the control that really has the focus, so a Check9 that did not accept it
        // shows up as a wrong first name in the comparison.
        QList<QWidget*> trykket{QApplication::focusWidget()};
        for (int i = 0; i < 200 && trykket.size() < felter.size(); ++i) {
            QWidget* f = QApplication::focusWidget();
            QVERIFY(f);
            // The key goes to whatever holds the focus at that moment, so each Tab continues from
            // where the last one ended. Controls outside the list are passed through without being
            // recorded.
            xKeyClick(f, Qt::Key_Tab);
            if (auto* p = qobject_cast<QPlainTextEdit*>(f))
                QVERIFY2(!p->toPlainText().contains(QLatin1Char('\t')), qPrintable(p->objectName()));
            QWidget* neste = QApplication::focusWidget();
            if (felter.contains(neste) && !trykket.contains(neste))
                trykket << neste;
        }
        // Names each control by its bound database field, or by its object name if it has none, so
        // that a failed comparison shows readable names and not addresses.
        auto navn = [](const QList<QWidget*>& l) {
            QStringList r;
            for (QWidget* x : l)
                r << (x->property(kDataField).toString().isEmpty() ? x->objectName() : x->property(kDataField).toString());
            return r;
        };
        QCOMPARE(navn(kjede), navn(forventet));
        QCOMPARE(navn(trykket), navn(felter));
    }

    // The next-visit rule concerns options changed on the card. A site already stored with a
    // yearly contract and no next visit can be opened and closed without a message.
    void storedContractOptionsDoNotTriggerTheRule()
    {
        db().exec("update Anlegg set ÅrligSK = 1, NesteBesøk = NULL where ID = ?", {s.anleggEn});
        auto* kort = apneKort(s.anleggEn);
        QVERIFY(kort);
        QVERIFY(kort->CArligSK->isChecked());
        esc(kort);
        QVERIFY(ts->messages->shown.isEmpty());
        QVERIFY(!kort->isVisible());
    }

    // A site whose read fails (here a second workstation renamed the table away) is shown empty
    // and read-only, so nothing typed is dropped unseen; the next site that loads is editable
    // again. Closing then asks nothing and writes nothing.
    void loadThatFailsLeavesTheFieldsEmptyAndReadOnly_data()
    {
        QTest::addColumn<bool>("lastesIgjen");  // the next site loads afterwards
        QTest::newRow("the site's read fails") << false;
        QTest::newRow("the next site loads again") << true;
    }
    void loadThatFailsLeavesTheFieldsEmptyAndReadOnly()
    {
        QFETCH(bool, lastesIgjen);
        // A QPointer, because the card may delete itself when it is closed further down; it then
        // turns null and the last check can tell.
        QPointer<frmAnlegg> kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        // The fields open for editing while the site is properly loaded, kept for comparison once
        // the next load has succeeded.
        const QList<QWidget*> redigerbare = editableBoundFields(kort, "Anlegg");
        QVERIFY(redigerbare.contains(kort->txtFields[0]));
        QVERIFY(!filledBoundFields(kort, "Anlegg").isEmpty());
        // The content of the table before anything goes wrong, compared at the end to show that
        // the failed load and the closing wrote nothing.
        const QStringList før = tableRows(db(), "Anlegg");
        // The rename goes over a connection of its own, as another workstation's would.
        TableRenamedAway borte(pdb->connect(), "Anlegg");
        QVERIFY(borte.isAway());
        kort->HentAnlegg(s.anleggEn);
        QVERIFY(!ts->messages->shown.isEmpty());
        // Just the start of the message is fixed; what follows the line break is left open by the
        // check.
        QVERIFY2(ts->messages->texts().first().startsWith(QStringLiteral("Greide ikke hente Anlegg nr: %1\r\n").arg(s.anleggEn)),
                 qPrintable(ts->messages->texts().join(" | ")));
        QCOMPARE(ts->messages->shown.first().icon, MsgIcon::Critical);
        QCOMPARE(filledBoundFields(kort, "Anlegg"), QStringList());
        QCOMPARE(editableBoundFields(kort, "Anlegg"), QList<QWidget*>());
        // Typed text has nowhere to go.
        xKeyClicks(kort->txtFields[0], QStringLiteral("Ny adresse"));
        QCOMPARE(kort->txtFields[0]->text(), QString());
        // The table must be back before the next site is loaded and before its rows are compared
        // at the end.
        QVERIFY(borte.putBack());
        // The count so far. From here on neither a successful load nor the closing may add a
        // message.
        const int meldinger = int(ts->messages->shown.size());
        if (lastesIgjen) {
            kort->HentAnlegg(s.anleggTo);
            QVERIFY(!filledBoundFields(kort, "Anlegg").isEmpty());
            QCOMPARE(editableBoundFields(kort, "Anlegg"), redigerbare);
            QCOMPARE(int(ts->messages->shown.size()), meldinger);
        }
        kort->close();
        QTRY_VERIFY(!kort || !kort->isVisible());
        QCOMPARE(int(ts->messages->shown.size()), meldinger);
        QCOMPARE(tableRows(db(), "Anlegg"), før);
    }

    // Loading another site into an open card saves the first one after the usual question. The
    // next-visit rule is held back for closing: the yearly option is ticked with no next visit,
    // and still no refusal comes.
    void switchingSitesSavesWithoutTheRule()
    {
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        kort->CArligSK->setChecked(true);
        ts->messages->answers << MsgResult::Yes;
        // The question is asked and the first site stored before the fields are filled with the
        // second, as the two checks of site number and name after it show.
        kort->HentAnlegg(s.anleggEn);
        QCOMPARE(ts->messages->texts(), QStringList{kSporsmal});
        QCOMPARE(verdi("select ÅrligSK from Anlegg where ID = ?", {s.anleggTo}).toInt(), 1);
        QCOMPARE(kort->lblLabels14->text(), QString::number(s.anleggEn + 1000));
        QCOMPARE(kort->txtFields[0]->text(), QStringLiteral("Lager"));
    }

    // The options come in pairs of which one at most may be ticked: FG control or yearly contract,
    // and 24-hour or daytime support. The test covers both a site stored with both ticked and a
    // change made by hand.
    void exclusiveOptionsWhenFilledAndWhenTicked()
    {
        // Stores a contradiction in both pairs. When the card is filled, FG control wins over the
        // yearly contract and 24-hour support wins over daytime.
        db().exec("update Anlegg set FGKontroll = 1, ÅrligSK = 1, TelefonSupport24T = 1, TelefonSupportDag = 1 "
                  "where ID = ?",
                  {s.anleggTo});
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        QVERIFY(kort->CFGKontroll->isChecked() && !kort->CArligSK->isChecked());
        QVERIFY(kort->CSupport24T->isChecked() && !kort->CSupportDag->isChecked());
        // Ticking the day support unticks the 24-hour one; both go to the database.
        kort->CSupportDag->setChecked(true);
        QVERIFY(!kort->CSupport24T->isChecked());
        kort->CArligSK->setChecked(true);
        QVERIFY(!kort->CFGKontroll->isChecked());
        // The yearly contract was just ticked by hand, so the card needs a valid next visit before
        // it can be closed.
        kort->txtFields[2]->setText(RegionalDateText(ts->clock->current.date().startOfDay()));
        ts->messages->answers << MsgResult::Yes;
        esc(kort);
        QCOMPARE(ts->messages->texts(), QStringList{kSporsmal});
        QSqlQuery q = db().query("select FGKontroll, ÅrligSK, TelefonSupport24T, TelefonSupportDag from Anlegg where ID = ?",
                                 {s.anleggTo});
        QVERIFY(q.next());
        // The opposite of what the card showed when it was filled: 1, 0, 1, 0 there has become 0,
        // 1, 0, 1 in the database.
        QCOMPARE((QList<int>{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()}),
                 (QList<int>{0, 1, 0, 1}));
    }

    // The user changes nothing here. Filling the card has itself unticked one of two options
    // stored together, and that correction counts as a change, so the save question comes. The
    // next-visit rule does not apply, although FG control is ticked.
    void filledCorrectionIsSavedOnClose()
    {
        db().exec("update Anlegg set FGKontroll = 1, ÅrligSK = 1 where ID = ?", {s.anleggTo});
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        ts->messages->answers << MsgResult::Yes;
        esc(kort);
        QCOMPARE(ts->messages->texts(), QStringList{kSporsmal});
        QCOMPARE(verdi("select ÅrligSK from Anlegg where ID = ?", {s.anleggTo}).toInt(), 0);
        QCOMPARE(verdi("select FGKontroll from Anlegg where ID = ?", {s.anleggTo}).toInt(), 1);
    }

    void rightsOfTheCard()
    {
        db().exec("update Anlegg set FGKontroll = 1, ÅrligSK = 1 where ID = ?", {s.anleggTo});
        // Rights to look but not to change.
        loggInn({"KanseAnlegg", "KanseLeveranse", "KanSeAdgangskort"});
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        QVERIFY(!kort->txtFields[0]->isEnabled() && !kort->Command1->isEnabled() && !kort->ProduktGrid->isEnabled());
        QCOMPARE(kort->txtFields[0]->text(), QStringLiteral("Kontor"));
        // Looking only: the filled correction is not offered for saving, and Esc still closes.
        esc(kort);
        QVERIFY(ts->messages->shown.isEmpty());
        QVERIFY(!kort->isVisible());
        // Still 1: the correction was made on the screen alone, and the contradiction remains in
        // the database.
        QCOMPARE(verdi("select ÅrligSK from Anlegg where ID = ?", {s.anleggTo}).toInt(), 1);

        // The login replaces the earlier rights, and the card is then opened anew to apply them.
        // The right to change sites opens the fields, but Frame5 stays disabled without a further
        // right.
        loggInn({"KanEndreAnlegg"});
        kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        QVERIFY(kort->txtFields[0]->isEnabled());
        QVERIFY(!kort->Frame5->isEnabled());
    }

    // Column widths are stored in twips and shown in pixels. They are read when the card opens and
    // written when it closes, so the settings are made before apneKort() and checked after Esc.
    void columnWidthsAndPlacementGoToTheSettings()
    {
        app().settings->save("AnleggProd_Flex", "ColWidth5", "2000");
        app().settings->save("AnleggProd_Flex", "ColWidth2", "30");
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        QCOMPARE(kort->ProduktGrid->columnWidth(5), twipsToPixels(2000));
        // Unset: 800 twips; never narrower than the heading.
        QCOMPARE(kort->MSFlexGrid1->columnWidth(4), twipsToPixels(800));
        // Stored narrower than its heading: as wide as the heading, and as its dates where it shows
        // any (a date is never cut).
        const int dates = static_cast<QAbstractItemView*>(kort->ProduktGrid)->sizeHintForColumn(2);
        // The stored 30 twips is too narrow for either heading or dates, so the wider of the two
        // decides. Without rows there are no dates to make room for.
        QCOMPARE(kort->ProduktGrid->columnWidth(2),
                 qMax(headingWidth(kort->ProduktGrid->horizontalHeader(), 2), kort->ProduktGrid->rowCount() ? dates : 0));
        QVERIFY(dragColumnWidth(kort->Overforing, 3, 100));
        esc(kort);
        QCOMPARE(app().settings->get("Overføring_Flex", "ColWidth3"), QString::number(pixelsToTwips(100)));
        // The expected width goes to pixels and back, because whole pixels may lose a little: were
        // a pixel 15 twips, 2000 would become 133 pixels and return as 1995.
        QCOMPARE(app().settings->get("AnleggProd_Flex", "ColWidth5"),
                 QString::number(pixelsToTwips(twipsToPixels(2000))));
        QVERIFY(!app().settings->get("frmAnlegg", "Width").isEmpty());
    }

    void valueListPicker()
    {
        // The Type decides which list a value belongs to: 'ABL' values appear in BetList and 'AKL'
        // values in AlarmKlList.
        db().exec("insert into Verdiliste (Type, Verdi) values ('ABL', 'Bolig')");
        db().exec("insert into Verdiliste (Type, Verdi) values ('ABL', 'Næring')");
        db().exec("insert into Verdiliste (Type, Verdi) values ('AKL', 'Klasse 2')");
        app().login.setRight(Right::KanEndreVerdiliste, false);
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        QCOMPARE(kort->Command2->toolTip(), QStringLiteral("Klikk for å vise/fjerne liste."));
        kort->Command2->click();
        QVERIFY(kort->BetList->isVisible());
        // "Ikke Spesifisert" heads both lists without being inserted by the test.
        QCOMPARE(tekster(kort->BetList), (QStringList{"Ikke Spesifisert", "Bolig", "Næring"}));
        // Without the right to change value lists even a plain arrow key is answered with the
        // refusal. With the right the same key does nothing, as valueListKeysWithTheRight() shows.
        xKeyClick(kort->BetList, Qt::Key_Down);
        QCOMPARE(ts->messages->texts(), QStringList{"Du har ikke rettighet til å endre Verdiliste"});
        // A double-click copies the value into the field and closes the list.
        dobbeltklikk(kort->BetList, "Næring");
        QVERIFY(!kort->BetList->isVisible());
        QCOMPARE(kort->txtFields[0]->text(), QStringLiteral("Næring"));
        kort->VisAListe->click();
        QCOMPARE(tekster(kort->AlarmKlList), (QStringList{"Ikke Spesifisert", "Klasse 2"}));
        kort->VisAListe->click();
        QVERIFY(!kort->AlarmKlList->isVisible());
        // Digits only in the price fields: the letter is dropped.
        kort->txtFields[8]->clear();
        xKeyClicks(kort->txtFields[8], "12a");
        QCOMPARE(kort->txtFields[8]->text(), QStringLiteral("12"));
        ts->messages->answers << MsgResult::Yes;
        esc(kort);
        QCOMPARE(verdi("select Betegnelse from Anlegg where ID = ?", {s.anleggTo}).toString(), QStringLiteral("Næring"));
        QCOMPARE(verdi("select KostPris from Anlegg where ID = ?", {s.anleggTo}).toInt(), 12);
    }

    // Escape twice on an edited card with a box over it, the keys as X sends them (the press and
    // the release apart): the first closes the box alone, its release reaching the card does
    // nothing, and no save question stands where the second Esc would answer it "Nei". The second
    // is the card's own: it asks the save question, and the edits are kept.
    void escapeTwiceOverABoxKeepsTheEdits()
    {
        // exec() returns an error that is empty on success, hence the negation.
        QVERIFY(!db().exec("insert into Verdiliste (Type, Verdi) values ('ABL', 'Bolig')"));
        app().login.setRight(Right::KanEndreVerdiliste, false);
        QPointer<frmAnlegg> kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        // Kept after a close: a wrong close fails the test rather than deleting the box's parent
        // under the box.
        kort->setAttribute(Qt::WA_DeleteOnClose, false);
        // Real message boxes are used while this object lives. The doubles answer at once and
        // never take the focus, so they could not show where the second Esc ends up.
        const RealBoxesInUse real;
        QApplication::setActiveWindow(kort);
        kort->txtFields[8]->setFocus();
        kort->txtFields[8]->clear();
        xKeyClicks(kort->txtFields[8], QStringLiteral("250"));
        kort->Command2->click();
        QVERIFY(kort->BetList->isVisible());
        kort->BetList->setFocus();
        // The focus may arrive a moment later, and the keys below go to whichever widget has it.
        QTRY_COMPARE(QApplication::focusWidget(), kort->BetList);

        // The message box on top at this moment, or null if there is none.
        const auto box = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
        QString afterFirst;   // the box up once the first Esc is done
        QString afterSecond;  // and once the second is
        // The steps are only queued here and run in order by steps.run(), because a modal box
        // would otherwise hold up the test at the first key.
        DeskSteps steps;
        // Down in the list without the right to change it: a box.
        steps.key(Qt::Key_Down);
        steps.key(Qt::Key_Escape);
        // Notes the text of any box still up after the first Esc. It must be empty: the rights box
        // is gone and no save question has taken its place.
        steps.then([&] { afterFirst = box() ? box()->text() : QString(); });
        steps.key(Qt::Key_Escape);
        // The second Esc must have raised the save question. Its Yes button is clicked here, which
        // ends the box and lets the card save 250 and close.
        steps.then([&] {
            afterSecond = box() ? box()->text() : QString();
            if (box())
                box()->button(QMessageBox::Yes)->click();
        });
        QVERIFY(steps.run());
        QCOMPARE(afterFirst, QString());
        QCOMPARE(afterSecond, kSporsmal);
        QCOMPARE(real.boxes().texts, (QStringList{"Du har ikke rettighet til å endre Verdiliste", kSporsmal}));
        QTRY_VERIFY(!kort || !kort->isVisible());
        QCOMPARE(verdi("select KostPris from Anlegg where ID = ?", {s.anleggTo}).toInt(), 250);
    }

    void valueListKeysWithTheRight()
    {
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        kort->VisAListe->click();
        // The text that the prompt for a new value will return when Insert is pressed.
        ts->messages->inputs << QStringLiteral("Klasse 3");
        xKeyClick(kort->AlarmKlList, Qt::Key_Insert);
        QCOMPARE(ts->messages->prompts, QStringList{"Skriv inn ny verdi:"});
        QCOMPARE(tekster(kort->AlarmKlList), (QStringList{"Ikke Spesifisert", "Klasse 3"}));
        // One row in the database: the value was stored at once, without waiting for the card to
        // be saved.
        QCOMPARE(verdi("select count(*) from Verdiliste where Type = 'AKL' and Verdi = 'Klasse 3'").toInt(), 1);
        // Keys other than Insert and Delete do nothing.
        xKeyClick(kort->AlarmKlList, Qt::Key_Down);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void deletingFromTheProductGrid_data()
    {
        // Which seeded row is deleted: "leveranse" is a delivery, while "materiell" and "godkjent"
        // are material lines on an open and on an approved order.
        QTest::addColumn<QString>("rad");
        QTest::addColumn<bool>("rett");
        QTest::addColumn<QStringList>("meldinger");
        QTest::addColumn<bool>("slettet");
        QTest::newRow("delivery") << "leveranse" << true
                                  << QStringList{"Er det sikkert du vil slette levert produkt: D-100"} << true;
        QTest::newRow("material line, open order")
            << "materiell" << true << QStringList{"Er det sikkert du vil slette levert produkt: B-12"} << true;
        // Refused at once, before the question, naming the state or the right.
        QTest::newRow("material line, approved order")
            << "godkjent" << true << QStringList{QString::fromUtf8(kMateriellGodkjent)} << false;
        QTest::newRow("without the right")
            << "leveranse" << false << QStringList{"Du har ikke rettigheten \"Kan Endre Leveranse\".\r\nRettigheter gis i System, fanen Rettigheter."} << false;
    }

    void deletingFromTheProductGrid()
    {
        QFETCH(QString, rad);
        QFETCH(bool, rett);
        QFETCH(QStringList, meldinger);
        QFETCH(bool, slettet);
        app().login.setRight(Right::KanEndreLeveranse, rett);
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        // A delivery is found by its ID in column 0, a material line by materiellRad(), since its
        // column 0 holds "0".
        const int id = rad == "leveranse" ? s.leveranseErp : rad == "materiell" ? s.materiell : s.materiellGodkjent;
        const int row = rad == "leveranse" ? radMed(kort->ProduktGrid, 0, id) : materiellRad(kort->ProduktGrid, id);
        QVERIFY(row >= 0);
        const int rows = kort->ProduktGrid->rowCount();
        kort->ProduktGrid->setCurrentCell(row, 2);
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(kort->ProduktGrid, Qt::Key_Delete);
        QCOMPARE(ts->messages->texts(), meldinger);
        // The question is actually asked just in the cases that end in a deletion; there it must
        // offer Yes as the default and carry no icon.
        if (meldinger.size() == 1 && slettet) {
            QCOMPARE(ts->messages->shown[0].defaultButton, std::optional<MsgResult>(MsgResult::Yes));
            QCOMPARE(ts->messages->shown[0].icon, MsgIcon::None);
        }
        const QString tabell = rad == "leveranse" ? "Leveranse" : "ServiceMateriell";
        QCOMPARE(verdi("select count(*) from " + tabell + " where ID = ?", {id}).toInt(), slettet ? 0 : 1);
        // The grid must agree with the database: one row fewer after a deletion, unchanged after a
        // refusal.
        QCOMPARE(kort->ProduktGrid->rowCount(), slettet ? rows - 1 : rows);
    }

    // An empty list of installers or technicians says at once where they are registered, instead
    // of an empty list that "Produkter" only later refuses.
    void deliveryWindowSaysWhenAListIsEmpty_data()
    {
        QTest::addColumn<bool>("installatør");
        QTest::addColumn<QString>("melding");
        QTest::newRow("no installer") << true
                                      << "Ingen Installatør er registrert. Legg den inn under menyen \"Installatør\" i hovedvinduet.";
        QTest::newRow("no technician")
            << false << "Ingen Tekniker er registrert. Legg ham inn under menyen \"Ansatte\", \"ServicePersonell\".";
    }
    void deliveryWindowSaysWhenAListIsEmpty()
    {
        QFETCH(bool, installatør);
        QFETCH(QString, melding);
        // The rows are marked as deleted and stay in the table; the window must treat them as not
        // registered. Technicians are the persons of type 'S'.
        QVERIFY(!db().exec(installatør ? QStringLiteral("update Installatør set Slettet = 1")
                                       : QStringLiteral("update Person set Slettet = 1 where PersonType = 'S'")));
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        xKeyClick(kort->ProduktGrid, Qt::Key_Insert);
        auto* lev = apen<FrmLeveranse>(WindowNames::FrmLeveranse);
        QVERIFY(lev);
        // Drops whatever was recorded while the windows opened, so that the comparison covers the
        // click on the list button alone.
        ts->messages->shown.clear();
        (installatør ? lev->Command3 : lev->Command4)->click();
        QCOMPARE(ts->messages->texts(), QStringList{melding});
        QVERIFY(!lev->List1->isVisible() && !lev->List2->isVisible());
        // The other list still opens.
        (installatør ? lev->Command4 : lev->Command3)->click();
        QVERIFY((installatør ? lev->List2 : lev->List1)->isVisible());
        QCOMPARE(ts->messages->texts(), QStringList{melding});
    }

    // A full session in the delivery window opened from the card: choosing installer and
    // technician, going on to the costs window, deleting, and handing back to the card.
    void deliveryWindowFromTheCard()
    {
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        xKeyClick(kort->ProduktGrid, Qt::Key_Insert);
        auto* lev = apen<FrmLeveranse>(WindowNames::FrmLeveranse);
        QVERIFY(lev);
        QCOMPARE(lev->windowTitle(), QStringLiteral("Nye Leveranser"));
        QVERIFY(!kort->isEnabled());
        QCOMPARE(kolonne(lev->Mgrid, 5), kolonne(kort->ProduktGrid, 5));
        QCOMPARE(lev->Combo1->currentText(), QStringLiteral("Ikke spesifisert"));
        QCOMPARE(lev->DTPicker1->value().toDateTime().date(), ts->clock->current.date());

        // Nothing is chosen yet, so this gives the first refusal in the list of messages below.
        lev->Command1->click();
        lev->Command3->click();
        QVERIFY(lev->List1->isVisible());
        QCOMPARE(tekster(lev->List1), QStringList{"Lås og Alarm AS"});
        lev->Command4->click();
        // Opening one list closes the other, so they never cover each other.
        QVERIFY(lev->List2->isVisible() && !lev->List1->isVisible());
        dobbeltklikk(lev->List2, "Tore Tekniker");
        QCOMPARE(lev->Text1_7->text(), QStringLiteral("Tore Tekniker"));
        // The field shows the name, while its Tag carries the ID of the person chosen.
        QCOMPARE(lev->Text1_7->property("Tag").toString(), QString::number(s.tekniker));
        // The technician alone is not enough: the second refusal.
        lev->Command1->click();
        lev->Command3->click();
        dobbeltklikk(lev->List1, "Lås og Alarm AS");
        QCOMPARE(lev->Text1_6->property("Tag").toString(), QString::number(s.installatør));
        lev->Command1->click();
        // Both chosen: the costs window opens for the main warehouse and holds the delivery window
        // until it closes.
        QWidget* kost = app().windows.find(WindowNames::frmKostnader);
        QVERIFY(kost);
        // The costs window is reached through its base class and object names, so this test needs
        // no knowledge of its type.
        QCOMPARE(kost->findChild<QGroupBox*>(QStringLiteral("Frame5"))->title(), QStringLiteral("Søk i HovedLager"));
        QVERIFY(!lev->isEnabled());
        kost->close();
        // The closed window's deferred deletion is carried out before the check that the delivery
        // window is enabled again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(lev->isEnabled());
        bilde(lev, QStringLiteral("FrmLeveranse"));
        // The technician cleared with Delete must be chosen again.
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(lev->Text1_7, Qt::Key_Delete);
        QVERIFY(lev->Text1_7->text().isEmpty());
        lev->Command1->click();

        // A material line belongs to a work order and cannot be deleted in this window: the
        // refusal comes without a question, so no answer is queued. In the card's own grid the
        // same line can be deleted while its order is open.
        lev->Mgrid->setCurrentCell(materiellRad(lev->Mgrid, s.materiell), 2);
        xKeyClick(lev->Mgrid, Qt::Key_Delete);
        lev->Mgrid->setCurrentCell(radMed(lev->Mgrid, 0, s.leveranse), 2);
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(lev->Mgrid, Qt::Key_Delete);
        // Six messages in order: nothing chosen, technician only, the question about clearing him,
        // technician missing again, the refused material line, and the question before the
        // delivery is deleted.
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Både Installatør og Tekniker MÅ velges!", "Både Installatør og Tekniker MÅ velges!",
                              "Vil du slette denne Tekniker ?", "Både Installatør og Tekniker MÅ velges!",
                              "Kan ikke slette Produkt levert på Oppdrag!",
                              "Er det sikkert du vil slette levert produkt: Galaxy 520"}));
        QCOMPARE(verdi("select count(*) from Leveranse where ID = ?", {s.leveranse}).toInt(), 0);
        QCOMPARE(verdi("select count(*) from ServiceMateriell where ID = ?", {s.materiell}).toInt(), 1);

        esc(lev);
        QVERIFY(!lev->isVisible());
        QVERIFY(kort->isEnabled());
        // The card has read its list again on return: "sentral", the deleted delivery, is gone and
        // the other three keep their order.
        QCOMPARE(kolonne(kort->ProduktGrid, 4), (QStringList{"Røykdetektor", "Batteri 12V", "Kabel"}));
    }

    // Without the right to change, Insert still opens the window for looking, but "Produkter" is
    // disabled and Delete is refused with the name of the missing right.
    void deliveryWindowReadOnlyWithoutTheRightToChange()
    {
        app().login.setRight(Right::KanEndreLeveranse, false);
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        xKeyClick(kort->ProduktGrid, Qt::Key_Insert);
        auto* lev = apen<FrmLeveranse>(WindowNames::FrmLeveranse);
        QVERIFY(lev);
        QVERIFY(!lev->Command1->isEnabled());
        lev->Mgrid->setCurrentCell(0, 2);
        xKeyClick(lev->Mgrid, Qt::Key_Delete);
        QCOMPARE(ts->messages->texts(), QStringList{"Du har ikke rettigheten \"Kan Endre Leveranse\".\r\nRettigheter gis i System, fanen Rettigheter."});
        QCOMPARE(verdi("select count(*) from Leveranse where AnleggsID = ? and Slettet = 0", {s.anleggTo}).toInt(), 2);
    }

    // Every digits-only field of the card and of the access-card window: editing, moving and
    // clipboard keys pass with the texts X gives them; the prices refuse a decimal comma or point
    // with a message, other characters with a beep only.
    void digitsOnlyFields_data()
    {
        QTest::addColumn<bool>("adgangskort");
        // The index into txtFields, of the access-card window when adgangskort is set and of the
        // site card otherwise.
        QTest::addColumn<int>("felt");
        QTest::addColumn<QString>("melding");
        const QString komma = QStringLiteral("Prisen skrives i hele kroner, uten komma!");
        QTest::newRow("card TilbudService") << false << 3 << "";
        QTest::newRow("card KostPris") << false << 8 << komma;
        QTest::newRow("access cards Antall") << true << 2 << "";
        QTest::newRow("access cards TagNrFra") << true << 4 << "";
        QTest::newRow("access cards TagNrTil") << true << 5 << "";
        QTest::newRow("access cards AvtaltPris") << true << 7 << komma;
    }

    void digitsOnlyFields()
    {
        QFETCH(bool, adgangskort);
        QFETCH(int, felt);
        QFETCH(QString, melding);
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        QLineEdit* f = kort->txtFields[felt];
        if (adgangskort) {
            ts->messages->answers << MsgResult::Yes;
            xKeyClick(kort->MSFlexGrid1, Qt::Key_Insert);
            auto* w = apen<frmAdgangsKort>(WindowNames::frmAdgangsKort);
            QVERIFY(w);
            f = w->txtFields[felt];
            // Removes the question about the new batch, so that only messages caused by typing are
            // compared.
            ts->messages->shown.clear();
        }
        // Returns a description of what went wrong, empty when the editing keys behaved.
        QCOMPARE(editDigitsWithXKeys(f), QString());
        QCOMPARE(ts->messages->texts(), QStringList());
        // The field now holds 3434 and the cursor stands behind it. Of "x,5" only the 5 is let in,
        // which makes 34345; the comma gives the message in a price field and the x gives none.
        f->setCursorPosition(4);
        xKeyClicks(f, QStringLiteral("x,5"));
        QCOMPARE(f->text(), QStringLiteral("34345"));
        QCOMPARE(ts->messages->texts(), melding.isEmpty() ? QStringList() : QStringList{melding});
    }

    // Insert in the card's access-card grid creates a batch after a question, opens it for editing
    // and returns to the same row when it is closed.
    void newAccessCardBatch()
    {
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(kort->MSFlexGrid1, Qt::Key_Insert);
        QCOMPARE(ts->messages->texts(), QStringList{"Ønsker du å lage ny Adgangskort leveranse? "});
        // The default is No, so a stray Enter does not create a batch.
        QCOMPARE(ts->messages->shown[0].defaultButton, std::optional<MsgResult>(MsgResult::No));
        auto* w = apen<frmAdgangsKort>(WindowNames::frmAdgangsKort);
        QVERIFY(w);
        // The batch already has its ID when the window opens, and its row is the current one in
        // the card behind it.
        const int id = w->batchId();
        QVERIFY(id > 0);
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        QCOMPARE(kolonne(kort->MSFlexGrid1, 0).value(kort->MSFlexGrid1->currentRow()), QString::number(id));
        QCOMPARE(w->txtFields[3]->text(), QStringLiteral("Ola Tester"));
        w->txtFields[6]->setText("Mifare");
        w->txtFields[2]->clear();
        xKeyClicks(w->txtFields[2], "1-2");
        QCOMPARE(w->txtFields[2]->text(), QStringLiteral("12"));
        // Editing keys with the texts X gives them; the price refuses a decimal comma with a message.
        w->txtFields[2]->setCursorPosition(0);
        // From "12" with the cursor in front: Delete leaves "2", typing 3 gives "32", End and
        // Backspace leave "3", and typing 2 gives "32" again.
        xKeyClick(w->txtFields[2], Qt::Key_Delete);
        xKeyClicks(w->txtFields[2], "3");
        xKeyClick(w->txtFields[2], Qt::Key_End);
        xKeyClick(w->txtFields[2], Qt::Key_Backspace);
        xKeyClicks(w->txtFields[2], "2");
        QCOMPARE(w->txtFields[2]->text(), QStringLiteral("32"));
        w->txtFields[7]->clear();
        xKeyClicks(w->txtFields[7], "250,");
        QCOMPARE(w->txtFields[7]->text(), QStringLiteral("250"));
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Prisen skrives i hele kroner, uten komma!"));
        ts->messages->shown.clear();
        bilde(w, QStringLiteral("frmAdgangsKort"));
        ts->messages->answers << MsgResult::Yes;
        esc(w);
        QVERIFY(!w->isVisible());
        QCOMPARE(verdi("select Kortype from AdgangsKort where ID = ?", {id}).toString(), QStringLiteral("Mifare"));
        QCOMPARE(verdi("select Antall from AdgangsKort where ID = ?", {id}).toInt(), 32);
        QCOMPARE(verdi("select AvtaltPris from AdgangsKort where ID = ?", {id}).toInt(), 250);
        QCOMPARE(kolonne(kort->MSFlexGrid1, 0).value(kort->MSFlexGrid1->currentRow()), QString::number(id));
    }

    void closingABatchWithoutCardType_data()
    {
        QTest::addColumn<QString>("kortype");
        QTest::addColumn<bool>("rett");
        QTest::addColumn<QStringList>("meldinger");
        QTest::addColumn<bool>("finnes");
        QTest::addColumn<bool>("nektet");  // the database refuses the delete
        // The second question, asked when the card type is blank on closing. The first is the
        // ordinary save question, and it comes before this one.
        const QString slett = QStringLiteral("Intet Adgangskort er spesifisert!\r\nSkal jeg slette det?");
        const QString lagre = QStringLiteral("Data er endret på: Adgangskort\r\nØnsker du å lagre?");
        const QString feil = QStringLiteral("Feil Oppstod i Modulen/Prosedyren: frmAdgangsKort / Form_QueryUnload\r\n\r\n"
                                            "SQL:delete from AdgangsKort where ID = ?");
        // Blanks count as no card type. The stored type is still "Prox" because saving is
        // declined, so it is the text in the window that decides whether deletion is offered.
        QTest::newRow("blanks, not saved, deleted") << "   " << true << QStringList{lagre, slett} << false << false;
        QTest::newRow("delete refused") << "" << true << QStringList{lagre, slett, feil} << true << true;
        // The text "Ikke Spesifisert" counts as a card type, so no deletion is offered.
        QTest::newRow("picked card type") << "Ikke Spesifisert" << true << QStringList{lagre} << true << false;
        QTest::newRow("read-only") << "" << false << QStringList{} << true << false;
    }

    void closingABatchWithoutCardType()
    {
        QFETCH(QString, kortype);
        QFETCH(bool, rett);
        QFETCH(QStringList, meldinger);
        QFETCH(bool, finnes);
        QFETCH(bool, nektet);
        // Makes the database refuse deletions from AdgangsKort for this row of the test.
        if (nektet)
            QCOMPARE(failStatementsOn(db(), "DELETE", "AdgangsKort"), QString());
        // The next test's seed empties the table again.
        const auto tillat = qScopeGuard([&] {
            if (nektet)
                allowStatementsOn(db(), "DELETE", "AdgangsKort");
        });
        app().login.setRight(Right::KanEndreAdgangskort, rett);
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        dobbeltklikk(kort->MSFlexGrid1, radMed(kort->MSFlexGrid1, 0, s.kortNy));
        auto* w = apen<frmAdgangsKort>(WindowNames::frmAdgangsKort);
        QVERIFY(w);
        QCOMPARE(w->txtFields[6]->text(), QStringLiteral("Prox"));
        QCOMPARE(w->txtFields[6]->isEnabled(), rett);
        w->txtFields[6]->setText(kortype);
        // No to saving, then Yes to deleting. Rows that expect fewer questions leave the remaining
        // answers unused.
        ts->messages->answers << MsgResult::No << MsgResult::Yes;
        esc(w);
        QStringList texts = ts->messages->texts();
        // The engine's own words stand between the error number and where it happened.
        if (nektet && texts.size() == 3 && texts[2].startsWith("Det oppstod feil nr: ") && texts[2].contains("stoppet"))
            texts[2] = texts[2].mid(texts[2].indexOf("Feil Oppstod"));
        QCOMPARE(texts, meldinger);
        QCOMPARE(verdi("select count(*) from AdgangsKort where ID = ?", {s.kortNy}).toInt(), finnes ? 1 : 0);
        // The card's grid must show the batch exactly when it still exists in the database.
        QCOMPARE(radMed(kort->MSFlexGrid1, 0, s.kortNy) >= 0, finnes);
    }

    // The delivery date of a batch typed as people type it.
    void accessCardDateAsTyped()
    {
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        dobbeltklikk(kort->MSFlexGrid1, radMed(kort->MSFlexGrid1, 0, s.kortNy));
        auto* w = apen<frmAdgangsKort>(WindowNames::frmAdgangsKort);
        QVERIFY(w);
        // Day, month and a two-digit year: it must be stored as 1 June 2024.
        w->txtFields[1]->setText(QStringLiteral("1.6.24"));
        ts->messages->answers << MsgResult::Yes;
        esc(w);
        QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Adgangskort\r\nØnsker du å lagre?"});
        QCOMPARE(dbDateTime(verdi("select LevertDato from AdgangsKort where ID = ?", {s.kortNy})),
                 QDate(2024, 6, 1).startOfDay());
    }

    void accessCardRights_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("melding");
        QTest::newRow("Insert") << int(Qt::Key_Insert) << "Du har ikke rettighet til å lage nye Adgangskort!";
        QTest::newRow("Delete") << int(Qt::Key_Delete) << "Du har ikke rettighet til å slette Adgangskort!";
    }

    void accessCardRights()
    {
        QFETCH(int, key);
        QFETCH(QString, melding);
        // Two rights are taken away because two are tested: creating and deleting need the right
        // to change, while the double-click further down needs the right to see.
        app().login.setRight(Right::KanEndreAdgangskort, false);
        app().login.setRight(Right::KanSeAdgangskort, false);
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        kort->MSFlexGrid1->setCurrentCell(0, 1);
        xKeyClick(kort->MSFlexGrid1, Qt::Key(key));
        dobbeltklikk(kort->MSFlexGrid1, 0);
        QCOMPARE(ts->messages->texts(), (QStringList{melding, "Du har ikke rettigheten \"Kan Se Adgangskort\".\r\nRettigheter gis i System, fanen Rettigheter."}));
        QVERIFY(!apen<frmAdgangsKort>(WindowNames::frmAdgangsKort));
        // The three seeded batches are all that is there: nothing was created and nothing deleted.
        QCOMPARE(verdi("select count(*) from AdgangsKort").toInt(), 3);
    }

    void deletingAnAccessCardBatch()
    {
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        kort->MSFlexGrid1->setCurrentCell(radMed(kort->MSFlexGrid1, 0, s.kortGammel), 1);
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(kort->MSFlexGrid1, Qt::Key_Delete);
        QCOMPARE(ts->messages->texts(), QStringList{"Ønsker du å slette denne leveranse adgangskort?"});
        // The remaining batches keep their order, the newest first and the one without a date
        // last.
        QCOMPARE(kolonne(kort->MSFlexGrid1, 0), (QStringList{QString::number(s.kortNy), QString::number(s.kortUdatert)}));
    }

    void newAlarmLine()
    {
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        ts->messages->answers << MsgResult::Yes;
        xKeyClick(kort->Overforing, Qt::Key_Insert);
        auto* w = apen<frmAlarmOverforing>(WindowNames::frmAlarmOverføring);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("AlarmOverføring"));
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        // The line exists in the database as soon as the window is open, already tied to the site
        // of the card.
        const int id = w->linjeId();
        QCOMPARE(verdi("select AnleggsID from AlarmOverføring where ID = ?", {id}).toInt(), s.anleggTo);
        w->txtFields[0]->setText("11");
        w->Command1->click();
        // The empty entry on top lets the receiver be cleared again; the names follow in
        // alphabetical order.
        QCOMPARE(tekster(w->List1), (QStringList{"", "Alarmsentralen", "Nokas", "Securitas"}));
        dobbeltklikk(w->List1, "Nokas");
        bilde(w, QStringLiteral("frmAlarmOverføring"));
        ts->messages->answers << MsgResult::Yes;
        esc(w);
        QCOMPARE(ts->messages->texts(), (QStringList{"Ønsker du å lage ny Alarmoverføring?",
                                                     "Data er endret på: Alarmoverføring\r\nØnsker du å lagre?"}));
        QCOMPARE(verdi("select OverførtTil from AlarmOverføring where ID = ?", {id}).toString(), QStringLiteral("Nokas"));
        // No product was picked, which is stored as 0.
        QCOMPARE(verdi("select ProduktID from AlarmOverføring where ID = ?", {id}).toInt(), 0);
        // The new number takes its place by text order: "11" stands after "10" and before "9".
        QCOMPARE(kolonne(kort->Overforing, 2), (QStringList{"", "10", "11", "9"}));
    }

    void existingAlarmLineAndItsProduct()
    {
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        dobbeltklikk(kort->Overforing, radMed(kort->Overforing, 0, s.alarm9));
        auto* w = apen<frmAlarmOverforing>(WindowNames::frmAlarmOverføring);
        QVERIFY(w);
        // An existing line opens without blocking the card, unlike a new one, so that another line
        // can be double-clicked while the window is up.
        QCOMPARE(w->windowModality(), Qt::NonModal);
        QCOMPARE(w->txtFields[0]->text(), QStringLiteral("9"));
        QCOMPARE(w->txtFields[3]->text(), QStringLiteral("Innbrudd - sentral - Galaxy 520"));
        QCOMPARE(w->txtFields2->toPlainText(), langMerknad());
        // Another line double-clicked in the card: what was typed for the first is offered for saving.
        w->txtFields[1]->setText("Endret");
        ts->messages->answers << MsgResult::Yes;
        dobbeltklikk(kort->Overforing, radMed(kort->Overforing, 0, s.alarm10));
        QCOMPARE(verdi("select OverførtTil from AlarmOverføring where ID = ?", {s.alarm9}).toString(),
                 QStringLiteral("Endret"));
        // The same window now shows the other line; no second one was opened.
        QCOMPARE(w->linjeId(), s.alarm10);
        QCOMPARE(w->txtFields[0]->text(), QStringLiteral("10"));
        QVERIFY(w->txtFields[3]->text().isEmpty());
        // The product picked is stored even when the text save is declined.
        w->Command2->click();
        QCOMPARE(tekster(w->List2), QStringList{"Innbrudd - sentral - Galaxy 520"});
        dobbeltklikk(w->List2, "Innbrudd - sentral - Galaxy 520");
        w->txtFields[0]->setText("12");
        ts->messages->answers << MsgResult::No;
        esc(w);
        // The product was stored when it was picked. The No on closing discards just the typed 12,
        // so the number is still 10.
        QCOMPARE(verdi("select ProduktID from AlarmOverføring where ID = ?", {s.alarm10}).toInt(), s.produkt);
        QCOMPARE(verdi("select OverføringsNummer from AlarmOverføring where ID = ?", {s.alarm10}).toString(),
                 QStringLiteral("10"));
        QCOMPARE(kolonne(kort->Overforing, 4), (QStringList{"", "Galaxy 520", "Galaxy 520"}));
    }

    void alarmLineRightsAndDelete_data()
    {
        QTest::addColumn<bool>("rett");
        QTest::addColumn<QStringList>("meldinger");
        QTest::newRow("without the right") << false
                                           << QStringList{"Du har ikke rettighet til å lage ny Alarmoverføring!",
                                                          "Du har ikke rettighet til å slette ny Alarmoverføring!"};
        QTest::newRow("with the right") << true
                                        << QStringList{"Ønsker du å lage ny Alarmoverføring?",
                                                       "Ønsker du å slette denne Alarmoverføring?"};
    }

    void alarmLineRightsAndDelete()
    {
        QFETCH(bool, rett);
        QFETCH(QStringList, meldinger);
        app().login.setRight(Right::KanEndreAlarmoverfoering, rett);
        auto* kort = apneKort(s.anleggTo);
        QVERIFY(kort);
        // No to creating and Yes to deleting. Without the right neither question is asked, as the
        // expected messages show, and both answers stay unused.
        ts->messages->answers << MsgResult::No << MsgResult::Yes;
        xKeyClick(kort->Overforing, Qt::Key_Insert);
        kort->Overforing->setCurrentCell(radMed(kort->Overforing, 0, s.alarmUten), 1);
        xKeyClick(kort->Overforing, Qt::Key_Delete);
        QCOMPARE(ts->messages->texts(), meldinger);
        QCOMPARE(verdi("select count(*) from AlarmOverføring where ID = ?", {s.alarmUten}).toInt(), rett ? 0 : 1);
        // Three seeded lines, and two once the one without a number has been deleted.
        QCOMPARE(kort->Overforing->rowCount(), rett ? 2 : 3);

        // Opening a line needs the right to see them: a double-click without it says so.
        ts->messages->shown.clear();
        // Seeing and changing are separate rights; this one is set to the same value so that each
        // row of the test covers both.
        app().login.setRight(Right::KanSeAlarmoverfoering, rett);
        dobbeltklikk(kort->Overforing, 0);
        QCOMPARE(ts->messages->texts(),
                 rett ? QStringList() : QStringList{"Du har ikke rettigheten \"Kan Se AlarmOverføring\".\r\nRettigheter gis i System, fanen Rettigheter."});
        QCOMPARE(bool(apen<frmAlarmOverforing>(WindowNames::frmAlarmOverføring)), rett);
    }
};

// Provides main() with a QApplication and runs the tests. The .moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstFrmAnlegg)
#include "tst_frmanlegg.moc"
