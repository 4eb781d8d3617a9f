// The booking window on the offscreen platform: its modes, the week it shows, choosing a cell, the
// lower list, dragging an order onto the grid with real drag-and-drop events, deleting, the order
// tab's checks and closing.

#include "booking/NyttOppdrag.h"
#include "core/AppState.h"
#include "core/Twips.h"
#include "core/Wait.h"
#include "core/db/Db.h"
#include "support/ErpFixture.h"
#include "output/frmVisSide.h"
#include "booking/NyttOppdragFane.h"
#include "booking/NyttOppdragIntern.h"
#include "BookingFixture.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/ReadFailure.h"
#include "support/WindowCheck.h"
#include "support/XKeys.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace vyra;
using namespace vyra::test;

// Drives the booking window with synthetic key, mouse and drag events and checks what it then
// shows, which messages it raised and what the database holds. init seeds the same small week for
// each test, with two technicians, a third person, three orders and two duty rows, under a clock
// fixed on a Thursday. A test normally opens the window with apne, finds a person's row with
// radFor, chooses a day with velg and reads the lower list with liste. Settings that the opening
// depends on, such as the login, the ERP connection or stored heights, are made before apne.
// cleanup deletes the windows before the database they work on is ended.
class TstNyttOppdrag : public QObject, public ProgramFixture {
    Q_OBJECT

    std::unique_ptr<BookingRows> f;
    // Record ids, written anew by init for each test, so a test may change or delete the records
    // without affecting the next one. kari and ola are seeded with type S, selger with type A.
    int ola = 0, kari = 0, selger = 0, anlegg = 0;
    // Two orders on the same Tuesday for the same technician. enDag starts and ends at the same
    // moment, while flereDager runs from 08:00 to 16:00, and that difference decides whether a
    // drop may move them.
    int enDag = 0, flereDager = 0;

    // The tag chooses the mode the window opens in: the tests pass "BOK", "Kunde" or an empty
    // string. The pointer is null when nothing was opened or the window is of another class, so
    // callers check it or rely on it being set.
    NyttOppdrag* apne(const QString& tag)
    {
        // Opening goes through the program's window register, which finds the window by name. That
        // is why init has to register it first and why cleanup can look it up under the same name.
        auto* w = qobject_cast<NyttOppdrag*>(app().windows.open(WindowNames::NyttOppdrag, tag));
        // Item rectangles used for mouse and drag positions need a laid-out window, so this waits
        // for it to be exposed. The result is dropped on purpose: a timeout here is not itself a
        // failure.
        if (w)
            (void)QTest::qWaitForWindowExposed(w);
        return w;
    }

    // Table row of a person in the grid.
    static int radFor(NyttOppdrag* w, int person)
    {
        // The person's id is kept as user data on the item in column 0, so the lookup does not
        // depend on the displayed name or on the sorting of the rows.
        for (int r = 0; r < w->BookeGrid->rowCount(); ++r)
            if (w->BookeGrid->item(r, 0)->data(Qt::UserRole).toInt() == person)
                return r;
        // A caller that passes -1 on to item() gets a null pointer, so the person must have a row
        // in the week shown.
        return -1;
    }

    // Goes through the table's current cell rather than a mouse click. Qt reports a change only
    // when the current cell differs from the one before, so choosing the same cell twice in a row
    // sets nothing off the second time.
    static void velg(NyttOppdrag* w, int r, int c)
    {
        w->BookeGrid->setCurrentCell(r, c);
    }

    // Reads one column from the top down, hidden or not. The tests use column 0 for the order's
    // id, 3 for the time span and 4 for the customer; an empty list means no orders are shown.
    static QStringList liste(NyttOppdrag* w, int kol)
    {
        // item() is dereferenced for each row, so the window must have filled the column with
        // items and not only with rows.
        QStringList r;
        for (int i = 0; i < w->MSFlexGrid1->rowCount(); ++i)
            r << w->MSFlexGrid1->item(i, kol)->text();
        return r;
    }

    // The events a drag from the list onto a grid cell delivers to the grid.
    static void dra(NyttOppdrag* w, int oppdrag, int r, int c, bool slipp = true)
    {
        // Lives on the stack for all the events below. sendEvent delivers synchronously, so the
        // data outlives each handler that reads it.
        QMimeData data;
        // The order travels as its id in decimal text under the program's own MIME type, the same
        // form that trykkHoyre reads back with toInt.
        data.setData(QString::fromLatin1(kOppdragMime), QByteArray::number(oppdrag));
        QWidget* vp = w->BookeGrid->viewport();
        // visualItemRect answers in viewport coordinates, which is why the events go to the
        // viewport and not to the table itself.
        const QPoint p = w->BookeGrid->visualItemRect(w->BookeGrid->item(r, c)).center();
        QDragEnterEvent inn(p, Qt::MoveAction, &data, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &inn);
        QDragMoveEvent over(p, Qt::MoveAction, &data, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &over);
        // QVERIFY only returns from this helper. The failure is recorded for the running test, but
        // no drop is sent and the calling test goes on to its next line.
        QVERIFY(over.isAccepted());
        // With slipp false the drag stays hovering over the cell, with neither a drop nor a leave
        // event, so the caller can look at the highlight.
        if (slipp) {
            QDropEvent drop(QPointF(p), Qt::MoveAction, &data, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &drop);
        }
    }

    // A right press on the lower list at a point of its viewport: the order the drag that starts
    // carries (read while a drag loop runs, which Esc then cancels, or once the press returns), -1
    // when no drag starts.
    static int trykkHoyre(NyttOppdrag* w, const QPoint& p)
    {
        // Stays -1 until a drag object with data has been seen, which separates no drag from a
        // drag carrying some id.
        int baret = -1;
        // Qt makes a drag a child of its source object, so the running drag is found among the
        // list's children; the last one is the newest.
        const auto les = [&] {
            const QList<QDrag*> drag = w->MSFlexGrid1->findChildren<QDrag*>();
            if (!drag.isEmpty() && drag.last()->mimeData())
                baret = drag.last()->mimeData()->data(QString::fromLatin1(kOppdragMime)).toInt();
        };
        // QDrag::exec can run its own event loop inside the mouse press, and then the press does
        // not return until the drag ends. A timer that fires within that loop is the way to look
        // at the drag and end it.
        QTimer avbryt;
        avbryt.setSingleShot(true);
        // Reads the data before sending Esc, because the drag object may be gone once the drag
        // loop has ended.
        QObject::connect(&avbryt, &QTimer::timeout, w, [&] {
            les();
            QTest::keyClick(w->MSFlexGrid1, Qt::Key_Escape);
        });
        // Has to be started before the press, since the next line may block in the drag loop. With
        // an interval of 0 it fires as soon as that loop handles events.
        avbryt.start(0);
        QTest::mousePress(w->MSFlexGrid1->viewport(), Qt::RightButton, Qt::NoModifier, p);
        // If no drag loop ran, the timer is still pending. Stopping it keeps a late Esc from
        // reaching the window, where that key closes things.
        avbryt.stop();
        // On a platform where the press returns at once, the timer has read nothing, so the drag
        // object left behind is read here instead.
        if (baret < 0)
            les();
        // Leftover drags would be found by the next call and mistaken for its own. findChildren
        // returns a separate list, so deleting the children does not disturb the loop.
        for (QDrag* d : w->MSFlexGrid1->findChildren<QDrag*>())
            delete d;
        return baret;
    }

    // The three columns a move rewrites: technician, start and end. Tests take this before and
    // after an action and compare the two, which shows that a refused drop left the row alone.
    QStringList oppdrag(int id)
    {
        return f->rows(QStringLiteral("SELECT AvtaltTeknikerID, Utføres, UtføresTil FROM Oppdrag WHERE ID = ?"), {id});
    }

private slots:
    // Runs once, before init and any window. The tests expect Norwegian day and month names such
    // as "Mandag 29 des", whatever the machine's own locale is.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    }

    // A day cell's height in lines, against the grid's own word-wrapped layout of the text at every
    // width from past its widest line down to one pixel, in an upright and an italic font. Going
    // down, every width after the first takes the lines' widths measured before.
    void cellLinesMatchTheWrappedLayout_data()
    {
        // Each row is one cell text. CR LF is what the window puts between entries; the other rows
        // try breaks, blanks and shapes where a line count could differ from the real layout.
        QTest::addColumn<QString>("tekst");
        QTest::newRow("one line") << QStringLiteral("Ola Nordmann");
        QTest::newRow("entries on lines") << QStringLiteral("09:00 Kari Hansen AS\r\n13:00 Bygg og Alarm Østbø");
        QTest::newRow("a word longer than the cell") << QStringLiteral("Sikkerhetsinstallasjonsavdelingen");
        QTest::newRow("an empty entry between") << QStringLiteral("Ola\r\n\r\nKari");
        QTest::newRow("ending in a line break") << QStringLiteral("Ola Nordmann\r\n");
        QTest::newRow("trailing spaces") << QStringLiteral("Ola Nordmann   ");
        QTest::newRow("italic overhang") << QStringLiteral("Staff Ulf");
        QTest::newRow("tab") << QStringLiteral("09:00\tKari Hansen");
        QTest::newRow("bare line feed and carriage return") << QStringLiteral("Ola\nKari\rHansen");
        // U+2028 breaks a line without being a CR or LF, so a count that only splits on those two
        // would come out one too low.
        QTest::newRow("line separator") << QStringLiteral("Ola") + QChar(QChar::LineSeparator) + QStringLiteral("Kari Hansen");
    }

    void cellLinesMatchTheWrappedLayout()
    {
        QFETCH(QString, tekst);
        // Only the pair CR LF becomes a single LF for the reference layout; a lone CR stays as it
        // is. celleLinjer is given the unchanged text and has to come to the same count by itself.
        const QString t = QString(tekst).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QFont kursiv = QApplication::font();
        kursiv.setItalic(true);
        for (const QFont& font : {QApplication::font(), kursiv}) {
            const QFontMetrics fm(font);
            // Filled by the first call and reused by the later, narrower ones. It is made anew for
            // each font, because widths measured upright do not hold for italic.
            QHash<QString, qreal> bredder;
            // The advance of the whole text as one line is at least as wide as its widest line, so
            // the loop starts where nothing wraps. It then passes through each width at which a
            // break can move.
            for (int b = fm.horizontalAdvance(t) + 20; b >= 1; --b) {
                // The block's height can fall slightly short of a whole number of line spacings,
                // as the last line needs no leading below it. With a height of 17 and a spacing of
                // 18, two lines give 35 / 18 = 1.94, which rounds to 2.
                const int ventet =
                    int(std::lround(double(fm.boundingRect(QRect(0, 0, b, 1 << 20), Qt::TextWordWrap, t).height())
                                    / fm.lineSpacing()));
                // Compared at each pixel width, so an error of a single pixel in the wrapping
                // shows up, with the width, font and both counts in the message.
                const int fått = detail::celleLinjer(font, b, tekst, bredder);
                QVERIFY2(fått == ventet, qPrintable(QStringLiteral("%1 px%2: %3 lines, laid out %4")
                                                        .arg(b)
                                                        .arg(font.italic() ? QStringLiteral(" italic") : QString())
                                                        .arg(fått)
                                                        .arg(ventet)));
            }
        }
    }

    // The order matters: the database must be up before the window is registered and rows are
    // written, and the rows must be there before a test opens the window. Nothing here opens it,
    // so tests can still add records and settings first.
    void init()
    {
        // Returns an error text, empty on success, and that text becomes the failure message.
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        registerNyttOppdrag(app().windows);
        f = std::make_unique<BookingRows>(db());
        // The firm row every database has: the customer window the booking window makes reads it.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Firma (Navn) VALUES ('Korvane')")));
        ts->clock->current = at(2009, 1, 1, 9);  // Thursday: the week starts Monday 29 December 2008
        // The last argument is the short name the window shows for a chosen technician, as in
        // LblPerson. selger is made without one.
        ola = f->person(QStringLiteral("Ola Olsen"), QStringLiteral("S"), {}, QStringLiteral("Ola"));
        kari = f->person(QStringLiteral("Kari Dahl"), QStringLiteral("S"), {}, QStringLiteral("Kari"));
        selger = f->person(QStringLiteral("Selma Selger"), QStringLiteral("A"));
        anlegg = f->kunde(QStringLiteral("Bakeriet"));
        // Start and end are equal, and "08-12" is only the time text shown in the cell. This is
        // the order that the tests move and delete.
        enDag = f->oppdrag(anlegg, ola, at(2008, 12, 30), at(2008, 12, 30), QStringLiteral("08-12"));
        // The hours are in the start and end here and not only in the text. The drop test expects
        // the window to refuse this order, although both ends lie on the same day.
        flereDager = f->oppdrag(anlegg, ola, at(2008, 12, 30, 8), at(2008, 12, 30, 16), QStringLiteral("08-16"));
        // Gives the person who is no technician an order on Wednesday, column 3, for the tests of
        // her row. It is also the third order in the table, a count that
        // technicianOnlyUserOnlyLooks relies on.
        f->oppdrag(anlegg, selger, at(2008, 12, 31), at(2008, 12, 31), QStringLiteral("10"));
        // Two duty rows for week 1 of 2009, with ola in the first position and kari in the second.
        // The grid is expected to mark the first green and the second red.
        f->vakt(2009, 1, ola, 0);
        f->vakt(2009, 1, 0, kari);
        // Moving an order needs this right, so it is on by default; the "uten rett" case takes it
        // away again.
        app().login.setRight(Right::KanEndreService, true);
    }

    // Windows go first, the preview before the booking window, then f, then the database. A window
    // deleted after endProgramDb could still reach for a connection that is gone.
    void cleanup()
    {
        if (QWidget* v = frmVisSide::loaded())
            delete v;
        // find gives null when the test has already closed the window, as the Esc tests do.
        if (QWidget* w = app().windows.find(WindowNames::NyttOppdrag))
            delete w;
        f.reset();
        endProgramDb();
    }

    // Cells of two lines (a message written on two lines, two orders on a day) show both: their
    // rows are as tall as their lines, as the window check reads them.
    void aMessageOfTwoLinesShowsBoth()
    {
        // Monday 29 December is column 1 of the grid, since column 0 holds the names.
        f->melding(kari, at(2008, 12, 29), at(2008, 12, 29), QStringLiteral("Kurs"),
                   QStringLiteral("Kurs i Bergen\r\nTa med PC"));
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        QVERIFY(w);
        // The title and the message text are joined with a comma, so "Kurs" and "Kurs i
        // Bergen\r\nTa med PC" begin as "Kurs, Kurs i Bergen".
        QVERIFY(w->BookeGrid->item(radFor(w, kari), 1)->text().startsWith(QStringLiteral("Kurs, Kurs i Bergen")));
        QCOMPARE(w->BookeGrid->item(radFor(w, ola), 2)->text(), QStringLiteral("08-12-Bakeriet\r\n08-16-Bakeriet"));
        // Returns a list of findings, and an empty list means that it found nothing. Joining them
        // shows all findings in one failure.
        const QStringList findings = checkWindow(w, QStringLiteral("NyttOppdrag"));
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    }

    void bookingModeShowsTheWeekWithDuty()
    {
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        QVERIFY(w);
        QVERIFY(BookingBookOpen());
        QCOMPARE(w->windowTitle(), QStringLiteral("Booke Bok / Oppdrag"));
        // The clock stands on Thursday 1 January 2009, and three days back gives Monday 29
        // December 2008. The week is therefore number 1 of 2009 although it starts in the year
        // before.
        QCOMPARE(w->startDag(), QDate(2008, 12, 29));
        QCOMPARE(w->LblUke->text(), QStringLiteral("1"));
        QCOMPARE(w->LblÅr->text(), QStringLiteral("2009"));
        QCOMPARE(w->Combo2->currentText(), QStringLiteral("Alle"));
        // Index 1 is the order tab, which has no place in booking mode. The print button is the
        // other way round and is shown here.
        QVERIFY(!w->Tab1->isTabVisible(1));
        QVERIFY(!w->Anlegg->isVisible());
        QVERIFY(w->Utskrift->isVisible());
        QVERIFY(ts->messages->shown.isEmpty());
        QCOMPARE(w->BookeGrid->horizontalHeaderItem(1)->text(), QStringLiteral("Mandag 29 des"));
        QCOMPARE(w->BookeGrid->horizontalHeaderItem(4)->text(), QStringLiteral("Torsdag 01 jan"));
        // New Year's Day is red on the header and on the technicians' rows, not on the grey row.
        QCOMPARE(w->BookeGrid->horizontalHeaderItem(4)->background().color(), QColor(255, 0, 0));
        const int rOla = radFor(w, ola);
        const int rKari = radFor(w, kari);
        const int rSelger = radFor(w, selger);
        // ola was inserted before kari but stands below her, so rows do not follow the order of
        // insertion. The person who is no technician comes last.
        QCOMPARE(QList<int>({rKari, rOla, rSelger}), QList<int>({0, 1, 2}));
        // Duty colours the name cell: green for the first position of the week's duty row, red for
        // the second.
        QCOMPARE(w->BookeGrid->item(rOla, 0)->background().color(), QColor(0, 255, 0));
        QCOMPARE(w->BookeGrid->item(rKari, 0)->background().color(), QColor(255, 0, 0));
        QCOMPARE(w->BookeGrid->item(rOla, 4)->background().color(), QColor(255, 0, 0));
        QCOMPARE(w->BookeGrid->item(rSelger, 4)->background().color(), w->palette().color(QPalette::Button));
        QCOMPARE(w->BookeGrid->item(rSelger, 0)->text(), QStringLiteral("Selma Selger"));
        // The two orders of one day share a cell, separated by CR LF, with the time text, a hyphen
        // and the customer's name in each entry.
        QCOMPARE(w->BookeGrid->item(rOla, 2)->text(), QStringLiteral("08-12-Bakeriet\r\n08-16-Bakeriet"));
        QVERIFY(w->BookeGrid->rowHeight(rOla) > w->BookeGrid->rowHeight(rKari));

        // Frem[1] goes a whole week forward, from 29 December to 5 January.
        w->Frem[1]->click();
        QCOMPARE(w->startDag(), QDate(2009, 1, 5));
        QCOMPARE(w->LblUke->text(), QStringLiteral("2"));
        // No duty is stored for week 2, so the colour from week 1 must be cleared and not left on
        // the cell.
        QCOMPARE(w->BookeGrid->item(radFor(w, ola), 0)->background().style(), Qt::NoBrush);
        // Tilbake[0] goes back a single day. 4 January 2009 is a Sunday and so still belongs to
        // week 1, which shows that the week number follows the start day and that the grid may
        // start on any weekday.
        w->Tilbake[0]->click();
        QCOMPARE(w->startDag(), QDate(2009, 1, 4));
        QCOMPARE(w->LblUke->text(), QStringLiteral("1"));
        QVERIFY(w->Frem[0]->isEnabled());

        // No choice in the box is index -1. Closing the window stores the index as text, so "-1"
        // must be written like any other value.
        w->Combo2->setCurrentIndex(-1);
        w->close();
        QVERIFY(!BookingBookOpen());
        QCOMPARE(app().settings->get(QStringLiteral("Bookebok"), QStringLiteral("Combo2")), QStringLiteral("-1"));
    }

    void customerModeWithoutErpHidesTheOrderTab_data()
    {
        // The order tab needs both an ERP connection and initials that belong to an employee in
        // the right data area. Three rows each lack one of these, and the last has them all.
        QTest::addColumn<QString>("initialer");
        QTest::addColumn<bool>("erp");
        QTest::addColumn<bool>("fane");
        QTest::newRow("ERP off-line") << QStringLiteral("AB") << false << false;
        QTest::newRow("no initials") << QString() << true << false;
        QTest::newRow("employee of another data area") << QStringLiteral("AX") << true << false;
        QTest::newRow("known employee") << QStringLiteral("AB") << true << true;
    }

    void customerModeWithoutErpHidesTheOrderTab()
    {
        QFETCH(QString, initialer);
        QFETCH(bool, erp);
        QFETCH(bool, fane);
        // Initials and connection are set before the window opens, because the tab's visibility
        // and the message are checked right after opening.
        app().login.AktivBrukerInitialer = initialer;
        if (erp) {
            QString feil;
            app().ErpConnection = openErpFixture(ts->dir.filePath(QStringLiteral("erp.db")), &feil);
            QVERIFY2(app().ErpConnection, qPrintable(feil));
        }
        NyttOppdrag* w = apne(QStringLiteral("Kunde"));
        QVERIFY(w);
        QCOMPARE(w->Tab1->isTabVisible(1), fane);
        if (fane) {
            QVERIFY(ts->messages->shown.isEmpty());
        } else {
            // The window still opens in customer mode without the tab, and the user is told why in
            // exactly one message.
            QCOMPARE(ts->messages->texts(),
                     QStringList{QStringLiteral("Du kan ikke lage nytt Oppdrag, da dine Initialer (Axapta.emplid) ikke "
                                                "stemmer,\r\nEller Axapta basen er Off-line\r\nKontakt Systemansvarlige")});
        }
    }

    // Without a stored placement the window opens at its minimum, which holds the whole order tab:
    // its frames and "Lagre" lie inside the tab page and the window.
    void firstOpeningHoldsTheWholeOrderTab()
    {
        app().login.AktivBrukerInitialer = QStringLiteral("AB");
        QString feil;
        app().ErpConnection = openErpFixture(ts->dir.filePath(QStringLiteral("erp.db")), &feil);
        QVERIFY(app().ErpConnection);
        NyttOppdrag* w = apne(QStringLiteral("Kunde"));
        QVERIFY(w);
        // With nothing stored, the opening size is the minimum size, so what fits now also fits at
        // the smallest size a user can choose.
        QCOMPARE(w->size(), w->minimumSize());
        // The order tab opens only with a person and a day chosen. Column 4 is the clock's own
        // day, so no warning about a past date comes up either.
        velg(w, radFor(w, kari), 4);
        w->Tab1->setCurrentIndex(1);
        QCOMPARE(w->Tab1->currentIndex(), 1);
        // The tab's design size is given in twips. At 96 dpi a pixel is 15 twips, so 14520 by 7560
        // twips is 968 by 504 pixels.
        QVERIFY(w->Fane->width() >= twipsToPixels(14520));
        QVERIFY(w->Fane->height() >= twipsToPixels(7560));
        // The page's rectangle moved into the window's coordinates, so that it can be compared
        // with the window's own rectangle.
        const QRect side(w->Fane->mapTo(w, QPoint(0, 0)), w->Fane->size());
        QVERIFY(w->rect().contains(side));
        // Only direct children are taken, because geometry() is relative to the parent. A deeper
        // widget's rectangle would be measured from its own frame and could not be compared with
        // the page.
        for (QWidget* c : w->Fane->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (c->isHidden())
                continue;
            QVERIFY2(w->Fane->rect().contains(c->geometry()), qPrintable(c->objectName()));
        }
        QVERIFY(side.contains(QRect(w->Fane->Lagre->mapTo(w->Fane, QPoint(0, 0)), w->Fane->Lagre->size())));
    }

    // A day cell's entries wrap at the column's width; the row is as high as the wrapped lines, so
    // the second entry stays in sight.
    void wrappedEntriesSetTheRowHeight()
    {
        const int gard = f->kunde(QStringLiteral("Bjørnstad Gård"));
        f->oppdrag(gard, kari, at(2008, 12, 31), at(2008, 12, 31), QStringLiteral("08-12"));
        f->oppdrag(gard, kari, at(2008, 12, 31), at(2008, 12, 31), QStringLiteral("13-15"));
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        QVERIFY(w);
        const int r = radFor(w, kari);
        QCOMPARE(w->BookeGrid->item(r, 3)->text(), QStringLiteral("08-12-Bjørnstad Gård\r\n13-15-Bjørnstad Gård"));
        // The height with the columns at their opening width, kept for comparison with the height
        // after narrowing.
        const int toLinjer = w->BookeGrid->rowHeight(r);
        // Columns as narrow as a small screen makes them: each entry takes two lines.
        const int bredde = w->BookeGrid->fontMetrics().horizontalAdvance(QStringLiteral("08-12-Bjørnstad")) + 12;
        // The width set here holds the first entry only up to "Bjørnstad", so "Gård" has to go to
        // a line of its own.
        for (int c = 0; c < 6; ++c)
            w->BookeGrid->setColumnWidth(c, bredde);
        // One step forward and one back returns to the same week but fills the grid again, which
        // makes the window work out the row heights at the new column widths.
        w->Frem[0]->click();
        w->Tilbake[0]->click();
        const int hoyde = w->BookeGrid->rowHeight(r);
        QVERIFY(hoyde > toLinjer);
        // What the grid's own delegate needs for the row's wrapped texts.
        w->BookeGrid->resizeRowToContents(r);
        // The row may be taller than the delegate asks for but not lower, since a lower row would
        // hide the last wrapped line.
        QVERIFY2(hoyde >= w->BookeGrid->rowHeight(r),
                 qPrintable(QStringLiteral("%1 < %2").arg(hoyde).arg(w->BookeGrid->rowHeight(r))));
    }

    void orderTabNeedsTechnicianAndDay()
    {
        app().login.AktivBrukerInitialer = QStringLiteral("AB");
        QString feil;
        app().ErpConnection = openErpFixture(ts->dir.filePath(QStringLiteral("erp.db")), &feil);
        QVERIFY(app().ErpConnection);
        NyttOppdrag* w = apne(QStringLiteral("Kunde"));
        QVERIFY(w->Tab1->isTabVisible(1));
        // Nothing has been chosen yet, so the change of tab is answered with a message and taken
        // back: the index is 0 again and the list stays visible.
        w->Tab1->setCurrentIndex(1);
        QCOMPARE(ts->messages->texts(), QStringList{QStringLiteral("Det MÅ først velges Person OG Service-Dato!")});
        QCOMPARE(w->Tab1->currentIndex(), 0);
        QVERIFY(!w->MSFlexGrid1->isHidden());

        // Monday is more than a day before Thursday 09:00; Wednesday 31 December is not.
        velg(w, radFor(w, kari), 1);
        QCOMPARE(w->LblPerson->text(), QStringLiteral("Kari"));
        QCOMPARE(w->LblDato->text(), QStringLiteral("Mandag 29 des 2008"));
        // A past day only warns. The message comes up, but the tab opens all the same and the
        // lower list is hidden while it is showing.
        w->Tab1->setCurrentIndex(1);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("NB! Det er valgt dato FØR dagens dato!!"));
        QCOMPARE(w->Tab1->currentIndex(), 1);
        QVERIFY(w->MSFlexGrid1->isHidden());
        // Back to the grid with the earlier messages cleared, so that the check at the end sees
        // only what choosing today's column brings.
        w->Tab1->setCurrentIndex(0);
        ts->messages->shown.clear();
        velg(w, radFor(w, kari), 4);  // today
        w->Tab1->setCurrentIndex(1);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // At the first opening, with no widths stored, the lower list shows an order's date and a
    // customer's name of a common length whole.
    void firstOpeningListShowsDateAndCustomerWhole()
    {
        f->oppdrag(f->kunde(QStringLiteral("Bjørnstad Eiendom AS")), ola, at(2008, 12, 31), at(2008, 12, 31),
                   QStringLiteral("09"));
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        velg(w, radFor(w, ola), 3);
        QCOMPARE(w->MSFlexGrid1->rowCount(), 1);
        const QFontMetrics fm(w->MSFlexGrid1->font());
        // Qt's common style keeps the focus frame margin plus one pixel free on each side of an
        // item's text. A margin of 2 gives 2 * (2 + 1) = 6 pixels to add to the text's width.
        const int marg = 2 * (w->MSFlexGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w->MSFlexGrid1) + 1);
        // Column 2 holds the order's date and column 4 the customer's name.
        for (int kol : {2, 4}) {
            const QString tekst = w->MSFlexGrid1->item(0, kol)->text().trimmed();
            QVERIFY2(w->MSFlexGrid1->columnWidth(kol) >= fm.horizontalAdvance(tekst) + marg,
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(tekst).arg(w->MSFlexGrid1->columnWidth(kol)).arg(fm.horizontalAdvance(tekst) + marg)));
        }
    }

    // The week of a technician in use, on a laptop at 120 dpi as on a desk: every day cell shows
    // all of its entries, an order booked without a time of day ("-Hansen Bakeri A") as well as a
    // day of several, neither cut at the top nor at the bottom.
    void dayCellsShowTheirEntriesWhole_data()
    {
        QTest::addColumn<QStringList>("tidsrom");  // Ola's orders on Wednesday, one entry each
        // A null QString stands for no time text; the test turns it into a null QVariant, so the
        // database gets NULL and not an empty string.
        QTest::newRow("one order without a time of day") << QStringList{QString()};
        QTest::newRow("one order with a time of day") << QStringList{QStringLiteral("08-16")};
        QTest::newRow("three orders, one without a time of day")
            << QStringList{QString(), QStringLiteral("08-12"), QStringLiteral("13-15")};
    }

    void dayCellsShowTheirEntriesWhole()
    {
        QFETCH(QStringList, tidsrom);
        const int bakeri = f->kunde(QStringLiteral("Hansen Bakeri AS"));
        for (const QString& t : tidsrom)
            f->oppdrag(bakeri, ola, at(2008, 12, 31), at(2008, 12, 31), t.isEmpty() ? QVariant() : QVariant(t));
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        QVERIFY(w);
        QTableWidget* g = w->BookeGrid;
        // The text looked for is a hyphen and the first fifteen characters of the customer's name.
        // The hyphen is there even for an order without a time text.
        QVERIFY(g->item(radFor(w, ola), 3)->text().contains(QStringLiteral("-Hansen Bakeri A")));
        // The height the grid's own delegate needs for each row's wrapped texts at their columns'
        // widths, against the height the row has.
        QStringList cut;
        // Measures each row by letting the table fit it to its contents and comparing that with
        // the height the window had set. Only rows that are too low are collected, so all of them
        // appear in one message.
        for (int r = 0; r < g->rowCount(); ++r) {
            const int høyde = g->rowHeight(r);
            g->resizeRowToContents(r);
            if (g->rowHeight(r) > høyde)
                cut << QStringLiteral("row of %1: %2 px high, its texts need %3").arg(g->item(r, 0)->text()).arg(høyde).arg(g->rowHeight(r));
            // Puts the window's own height back, so that measuring one row leaves the grid as it
            // was for the next.
            g->setRowHeight(r, høyde);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // Tab leaves the grid and the list under it for the next control, the chosen cell and the
    // list as they were; the arrow keys still move in the grid.
    void tabLeavesTheGridsForTheNextControl()
    {
        f->oppdrag(f->kunde(QStringLiteral("Bjørnstad Eiendom AS")), ola, at(2008, 12, 31), at(2008, 12, 31),
                   QStringLiteral("09"));
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        QVERIFY(w);
        w->activateWindow();
        // Keyboard focus can only be checked in an active window; without this wait focusWidget()
        // could still be null.
        QVERIFY(QTest::qWaitForWindowActive(w));
        velg(w, radFor(w, ola), 3);
        QCOMPARE(w->MSFlexGrid1->rowCount(), 1);
        for (QTableWidget* g : {w->BookeGrid, w->MSFlexGrid1}) {
            g->setFocus();
            QCOMPARE(QApplication::focusWidget(), g);
            // Taken before the key press, because a table with Tab navigation on would move its
            // current cell instead of giving up the focus.
            const int rad = g->currentRow(), kolonne = g->currentColumn();
            xKeyClick(g, Qt::Key_Tab);
            QVERIFY2(QApplication::focusWidget() != g, qPrintable(g->objectName()));
            QCOMPARE(g->currentRow(), rad);
            QCOMPARE(g->currentColumn(), kolonne);
        }
        // Leaving the grid must not count as choosing another cell, which would have filled the
        // list again or emptied it.
        QCOMPARE(w->MSFlexGrid1->rowCount(), 1);
        w->BookeGrid->setFocus();
        // From column 3, chosen above, one step right gives column 4, so cell navigation by arrow
        // keys is still on.
        xKeyClick(w->BookeGrid, Qt::Key_Right);
        QCOMPARE(w->BookeGrid->currentColumn(), 4);
    }

    void choosingACellListsTheDaysOrders()
    {
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        const int rOla = radFor(w, ola);
        velg(w, rOla, 2);
        // Choosing a day turns the print button into one for that day's work orders; its tag
        // carries the date in month/day/year order. LblDato's tag below holds the same day as
        // day.month.year, so the two must not be swapped.
        QCOMPARE(w->CmdSkrivService->text(), QStringLiteral("Arbeidsordre 30 Des"));
        QCOMPARE(w->CmdSkrivService->property("Tag").toString(), QStringLiteral("12/30/2008"));
        QCOMPARE(liste(w, 3), (QStringList{QStringLiteral("08-12"), QStringLiteral("08-16")}));
        QCOMPARE(w->LblPerson->text(), QStringLiteral("Ola"));
        QCOMPARE(w->LblPerson->property("Tag").toString(), QString::number(ola));
        QCOMPARE(w->LblDato->property("Tag").toString(), QStringLiteral("30.12.2008"));

        // Choosing a row in the list switches the same button from the whole day to that one
        // order, and the tag changes from a date to the word "Oppdrag".
        w->MSFlexGrid1->setCurrentCell(1, 1);
        QCOMPARE(w->CmdSkrivService->text(), QStringLiteral("Arbeidsordre Bakeriet"));
        QCOMPARE(w->CmdSkrivService->property("Tag").toString(), QStringLiteral("Oppdrag"));

        // An empty day cuts the list; a row added for another person leaves the labels empty.
        velg(w, rOla, 5);
        // ola has nothing on Friday, so the list is emptied, while the labels still follow the
        // chosen technician.
        QCOMPARE(w->MSFlexGrid1->rowCount(), 0);
        QCOMPARE(w->LblPerson->text(), QStringLiteral("Ola"));
        // The list does show the order of a person who is no technician, but the labels that name
        // the person and day for a new order are cleared.
        velg(w, radFor(w, selger), 3);
        QCOMPARE(liste(w, 4), QStringList{QStringLiteral("Bakeriet")});
        QVERIFY(w->LblPerson->text().isEmpty());
        QVERIFY(w->LblDato->text().isEmpty());
    }

    void dragOverHighlightsTheTargetCell()
    {
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        const int rKari = radFor(w, kari);
        velg(w, radFor(w, ola), 2);
        w->MSFlexGrid1->setCurrentCell(0, 1);
        // Copies of the brushes from before the drag, since the highlight overwrites the cell's
        // background and the test needs the original to compare with.
        const QBrush før = w->BookeGrid->item(rKari, 3)->background();
        const QBrush før4 = w->BookeGrid->item(rKari, 4)->background();
        const QStringList rad = oppdrag(enDag);
        dra(w, enDag, rKari, 3, false);
        // MerketRad counts from 1, so a highlight on grid row 0 gives 1 and 0 is left to mean no
        // highlight. MerketKol is the plain grid column.
        QCOMPARE(w->MerketRad(), rKari + 1);
        QCOMPARE(w->MerketKol(), 3);
        QCOMPARE(w->BookeGrid->item(rKari, 3)->background().color(), QColor(255, 0, 0));
        // moving on gives the first cell its colour back
        dra(w, enDag, rKari, 4, false);
        QCOMPARE(w->BookeGrid->item(rKari, 3)->background(), før);
        QCOMPARE(w->BookeGrid->item(rKari, 4)->background().color(), QColor(255, 0, 0));
        // dropping back on the list removes the highlight and writes nothing
        QMimeData data;
        data.setData(QString::fromLatin1(kOppdragMime), QByteArray::number(enDag));
        // The list accepts the same kind of data as the grid, so an order can be taken back to
        // where it came from. The point only has to lie inside the list's viewport.
        QDragEnterEvent inn(QPoint(5, 5), Qt::MoveAction, &data, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(w->MSFlexGrid1->viewport(), &inn);
        QDropEvent tilbake(QPointF(5, 5), Qt::MoveAction, &data, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(w->MSFlexGrid1->viewport(), &tilbake);
        QCOMPARE(w->BookeGrid->item(rKari, 4)->background(), før4);
        QCOMPARE(w->MerketRad(), 0);
        QVERIFY(ts->messages->shown.isEmpty());
        QCOMPARE(oppdrag(enDag), rad);
    }

    // A right press drags the order of the row pressed, whichever row is current, and leaves the
    // current row where it is; a press below the rows drags nothing.
    void rightPressDragsTheRowPressed_data()
    {
        QTest::addColumn<int>("gjeldende");
        QTest::addColumn<int>("trykket");  // -1: below the last row
        QTest::addColumn<QString>("baret");
        QTest::newRow("second row pressed, first current") << 0 << 1 << QStringLiteral("flereDager");
        QTest::newRow("first row pressed, second current") << 1 << 0 << QStringLiteral("enDag");
        QTest::newRow("the current row pressed") << 1 << 1 << QStringLiteral("flereDager");
        QTest::newRow("below the rows") << 0 << -1 << QString();
    }

    void rightPressDragsTheRowPressed()
    {
        QFETCH(int, gjeldende);
        QFETCH(int, trykket);
        QFETCH(QString, baret);
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        velg(w, radFor(w, ola), 2);
        // The data rows name orders by their place, so this first makes sure that row 0 is enDag
        // and row 1 is flereDager.
        QCOMPARE(liste(w, 0), (QStringList{QString::number(enDag), QString::number(flereDager)}));
        w->MSFlexGrid1->setCurrentCell(gjeldende, 1);
        const QRect siste = w->MSFlexGrid1->visualItemRect(w->MSFlexGrid1->item(1, 1));
        // One row height below the bottom edge of the last row, in the same column, is a spot
        // inside the list without a row under it.
        const QPoint p = trykket < 0 ? QPoint(siste.center().x(), siste.bottom() + siste.height())
                                     : w->MSFlexGrid1->visualItemRect(w->MSFlexGrid1->item(trykket, 1)).center();
        // Makes sure that the empty spot really has no row, as otherwise the case would pass or
        // fail for the wrong reason.
        QVERIFY(trykket >= 0 || w->MSFlexGrid1->rowAt(p.y()) < 0);
        const int ventet = baret == QLatin1String("enDag") ? enDag : baret == QLatin1String("flereDager") ? flereDager : -1;
        QCOMPARE(trykkHoyre(w, p), ventet);
        // The press must not select, since the list's current row also decides what the print
        // button and the Delete key act on.
        QCOMPARE(w->MSFlexGrid1->currentRow(), gjeldende);
    }

    void dropMovesTheOrder_data()
    {
        QTest::addColumn<QString>("tilfelle");
        QTest::addColumn<QStringList>("meldinger");
        QTest::addColumn<bool>("flyttet");
        // The question names the order by its time text and gives the day it leaves and the day it
        // goes to. Drops land in column 5, which is Friday 2 January.
        const QString spm = QStringLiteral("Ønsker du å flytte 08-12\r\n FRA Tirsdag 30 des\r\n TIL Fredag 02 jan");
        QTest::newRow("yes") << QStringLiteral("ja") << QStringList{spm} << true;
        QTest::newRow("the order dragged, another row current") << QStringLiteral("annen gjeldende") << QStringList{spm}
                                                               << true;
        QTest::newRow("no") << QStringLiteral("nei") << QStringList{spm} << false;
        QTest::newRow("order over several hours")
            << QStringLiteral("flere") << QStringList{QStringLiteral("Service over flere dager kan ikke flyttes i denne versjon av VYRA")}
            << false;
        QTest::newRow("order gone meanwhile") << QStringLiteral("borte")
                                              << QStringList{QStringLiteral("Fant ikke Oppdraget som skulle flyttes!")} << false;
        QTest::newRow("approved order") << QStringLiteral("godkjent")
                                        << QStringList{QStringLiteral("Oppdraget er godkjent eller fakturert og kan ikke flyttes!")}
                                        << false;
        // An ERP invoice number closes the order with neither flag set.
        QTest::newRow("order with an ERP invoice number")
            << QStringLiteral("erp") << QStringList{QStringLiteral("Oppdraget er godkjent eller fakturert og kan ikke flyttes!")}
            << false;
        // Closed on another workstation while the question was open: the move itself refuses and says why.
        for (const char* siden : {"godkjent siden", "fakturert siden", "erp siden"})
            QTest::addRow("%s, while asked", siden)
                << QString(siden) << QStringList{spm, QStringLiteral("Oppdraget er godkjent eller fakturert og kan ikke flyttes!")}
                << false;
        // Deleted from a list on another workstation, before the drop or while asked: said as for
        // a record gone, and the list no longer shows it.
        const QString slettet = QStringLiteral("Oppdrag er slettet av en annen bruker siden du hentet den, og endringene kan ikke lagres.");
        // The mark is set before the drop, so the refusal comes without the question. In the next
        // row it is set while the question is open, so the question comes first and then the
        // refusal.
        QTest::newRow("marked deleted") << QStringLiteral("merket slettet") << QStringList{slettet} << false;
        QTest::newRow("marked deleted, while asked") << QStringLiteral("slettet siden") << QStringList{spm, slettet} << false;
        QTest::newRow("onto a person who is no technician")
            << QStringLiteral("selger") << QStringList{QStringLiteral("Oppdrag kan bare flyttes til en tekniker!")} << false;
        QTest::newRow("without the right")
            << QStringLiteral("uten rett") << QStringList{QStringLiteral("Du har ikke rettigheten \"Kan Endre Oppdrag\".\r\nRettigheter gis i System, fanen Rettigheter.")}
            << false;
        // A check that cannot be read is no answer about the order or the person: the user hears
        // that the read failed and why, and nothing moves. The server stopped fails the first read,
        // the order's.
        for (const QString& feil : readFailureKinds())
            for (const char* lest : {"ordren", "teknikeren"})
                if (feil != QLatin1String("server stoppet") || lest == QByteArray("ordren"))
                    QTest::addRow("%s unread, %s", lest == QByteArray("ordren") ? "order" : "technician", qPrintable(feil))
                        << QStringLiteral("%1 ulest, %2").arg(lest, feil) << QStringList() << false;
    }

    void dropMovesTheOrder()
    {
        QFETCH(QString, tilfelle);
        QFETCH(QStringList, meldinger);
        QFETCH(bool, flyttet);
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        velg(w, radFor(w, ola), 2);
        // The id that is dragged. It is kept apart from the list's current row below, so a window
        // that moved the current row instead would be caught.
        const int id = tilfelle == QLatin1String("flere") ? flereDager : enDag;
        // The list's current row is the order dragged, or the other order of the day.
        const int gjeldende = tilfelle == QLatin1String("annen gjeldende") ? flereDager : id;
        w->MSFlexGrid1->setCurrentCell(liste(w, 0).indexOf(QString::number(gjeldende)), 1);
        // This and the changes below are made after the list has been read, so the window still
        // shows the old state and has to check the database when the drop comes.
        if (tilfelle == QLatin1String("borte"))
            QVERIFY(!db().exec(QStringLiteral("DELETE FROM Oppdrag WHERE ID = ?"), {id}));
        if (tilfelle == QLatin1String("godkjent"))
            QVERIFY(!db().exec(QStringLiteral("UPDATE Oppdrag SET Godkjent = 1 WHERE ID = ?"), {id}));
        if (tilfelle == QLatin1String("erp"))
            QVERIFY(!db().exec(QStringLiteral("UPDATE Oppdrag SET AxaptaFakNr = 'F-1001' WHERE ID = ?"), {id}));
        // Taken away with the window already open, so the right has to be checked at the drop and
        // not only at opening.
        if (tilfelle == QLatin1String("uten rett"))
            app().login.setRight(Right::KanEndreService, false);
        if (tilfelle == QLatin1String("merket slettet"))
            QVERIFY(!pdb->connect()->exec(QStringLiteral("UPDATE Oppdrag SET Slettet = 1 WHERE ID = ?"), {id}));
        // The part of the UPDATE that another workstation makes while the question is open; empty
        // for the cases where nothing happens in between.
        const QString siden = tilfelle == QLatin1String("slettet siden")      ? QStringLiteral("Slettet = 1")
                              : tilfelle == QLatin1String("godkjent siden")    ? QStringLiteral("Godkjent = 1")
                              : tilfelle == QLatin1String("fakturert siden") ? QStringLiteral("Godkjent = 1, Fakturert = 1")
                              : tilfelle == QLatin1String("erp siden")       ? QStringLiteral("AxaptaFakNr = 'F-1001'")
                                                                             : QString();
        // A connection of its own, as another workstation would have, opened only when there is a
        // change to make.
        std::unique_ptr<Db> annen = siden.isEmpty() ? nullptr : pdb->connect();
        // Called when a message is shown, before its answer takes effect. The change therefore
        // lands between the window's first check and the move itself, and only the move's own
        // check can discover it.
        ts->messages->onShow = [&](const MessageRequest& r) {
            if (annen && r.text.startsWith(QStringLiteral("Ønsker du å flytte")))
                QVERIFY(!annen->exec(QStringLiteral("UPDATE Oppdrag SET %1 WHERE ID = ?").arg(siden), {id}));
        };
        // Queued for all cases. Where the drop is refused without a question the answer is simply
        // left over, and the comparison of messages below shows that nothing was asked.
        ts->messages->answers.enqueue(tilfelle == QLatin1String("nei") ? MsgResult::No : MsgResult::Yes);
        const QStringList før = oppdrag(id);
        const int mål = tilfelle == QLatin1String("selger") ? radFor(w, selger) : radFor(w, kari);
        // The target cell's colour before the drag, which a refused drop has to bring back.
        const QBrush farge = w->BookeGrid->item(mål, 5)->background();
        std::unique_ptr<Db> skranke;
        std::optional<ReadFailure> lesefeil;
        if (tilfelle.contains(QLatin1String(" ulest, "))) {
            // The read failures need a server that can be stopped or kept waiting, so these rows
            // run on PostgreSQL only.
            if (testEngine() != Engine::Postgres)
                QSKIP("a SQLite database is a file of this process: no server to stop, no wait for its answer");
            skranke = pdb->connect();
            QVERIFY(skranke);
            // The case name holds both choices. "ordren ulest, server stoppet" gives the kind
            // "server stoppet" after the comma, and its beginning picks the table Oppdrag; the
            // other beginning picks Person.
            lesefeil.emplace(db(), *skranke, tilfelle.section(QLatin1String(", "), 1),
                             tilfelle.startsWith(QLatin1String("ordren")) ? QStringLiteral("Oppdrag") : QStringLiteral("Person"));
            QCOMPARE(lesefeil->error(), QString());
            // The data row carries no text for these cases, because the wording depends on the
            // kind of failure and comes from the helper.
            meldinger = QStringList{lesefeil->message()};
        }
        dra(w, id, mål, 5);
        // The handler refers to local variables of this test, so it must not stay in place after
        // they are gone.
        ts->messages->onShow = nullptr;
        if (lesefeil) {
            // Ends the failure before the checks below, which read through the same database
            // connection.
            QCOMPARE(lesefeil->release(), QString());
            if (!tilfelle.contains(QLatin1String("server stoppet")))
                QCOMPARE(lesefeil->waitText(), QStringLiteral("Venter på databaseserveren ..."));
            QVERIFY(!Wait::current());
        }
        QCOMPARE(ts->messages->texts(), meldinger);
        QCOMPARE(w->MerketRad(), 0);
        if (flyttet) {
            QSqlQuery q = db().query(QStringLiteral("SELECT AvtaltTeknikerID, Utføres, UtføresTil FROM Oppdrag WHERE ID = ?"), {id});
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), kari);
            // Both the start and the end move to the new day. Since they were equal before, they
            // are equal afterwards too.
            QCOMPARE(dbDateTime(q.value(1)), at(2009, 1, 2));
            QCOMPARE(dbDateTime(q.value(2)), at(2009, 1, 2));
            // the grid was rebuilt, the target cell chosen again and the list shows the moved order
            QCOMPARE(w->BookeGrid->currentRow(), radFor(w, kari));
            QCOMPARE(w->BookeGrid->currentColumn(), 5);
            QCOMPARE(w->BookeGrid->item(radFor(w, kari), 5)->text(), QStringLiteral("08-12-Bakeriet"));
            QCOMPARE(liste(w, 0), QStringList{QString::number(id)});
            QCOMPARE(w->LblPerson->text(), QStringLiteral("Kari"));
        } else {
            QCOMPARE(oppdrag(id), før);
            // Whatever the reason for the refusal, the highlight of the drag is gone and the cell
            // has its earlier colour.
            QCOMPARE(w->BookeGrid->item(mål, 5)->background(), farge);
        }
        // An order gone or deleted meanwhile leaves the list; one closed meanwhile stays in it.
        const bool borte = tilfelle == QLatin1String("borte") || tilfelle.contains(QLatin1String("slettet"));
        // For a refused drop the list has to follow the database: the row goes when the order is
        // gone or marked deleted, and stays when it is merely closed.
        if (!flyttet)
            QCOMPARE(liste(w, 0).contains(QString::number(id)), !borte);
    }

    // An order dropped on the week while a wait lets events run (the drag came over the grid
    // before it): the window refuses the drop, and nothing is asked or moved in the middle of the
    // caller's work. The same drag after the wait moves it.
    void aDropDuringAWaitMovesNothing()
    {
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        velg(w, radFor(w, ola), 2);
        w->MSFlexGrid1->setCurrentCell(liste(w, 0).indexOf(QString::number(enDag)), 1);
        const QStringList før = oppdrag(enDag);
        QMimeData data;
        data.setData(QString::fromLatin1(kOppdragMime), QByteArray::number(enDag));
        QWidget* vp = w->BookeGrid->viewport();
        const int mål = radFor(w, kari);
        // The events go to the window and not to the viewport, so the cell's centre is converted
        // to the window's coordinates.
        const QPoint p = vp->mapTo(w, w->BookeGrid->visualItemRect(w->BookeGrid->item(mål, 5)).center());
        // As the window system hands a drag to the window.
        const auto kommer = [&] {
            QDragEnterEvent inn(p, Qt::MoveAction, &data, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(w->windowHandle(), &inn);
            return inn.isAccepted();
        };
        const auto slipp = [&] {
            QDropEvent drop(QPointF(p), Qt::MoveAction, &data, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(w->windowHandle(), &drop);
            // Both signs are needed: a drop counts as taken only if it was accepted and its action
            // is something other than ignoring it.
            return drop.isAccepted() && drop.dropAction() != Qt::IgnoreAction;
        };
        QVERIFY(kommer());
        // Starts as true so that the check further down passes only if the drop was really sent
        // and turned away.
        bool sluppet = true;
        bool ferdig = false;
        // Queued, so it does not run here but at the first handling of events, which is inside the
        // wait below.
        QMetaObject::invokeMethod(
            w,
            [&] {
                sluppet = slipp();
                ferdig = true;
            },
            Qt::QueuedConnection);
        // Runs the queued drop in the middle of a wait. It ends as soon as ferdig is set, and the
        // limit keeps a drop that is not delivered from hanging the test.
        QVERIFY(Wait::letEventsRunUntil([&ferdig] { return ferdig; }, 10000));
        QVERIFY(!sluppet);
        QCOMPARE(ts->messages->texts(), QStringList());
        QCOMPARE(oppdrag(enDag), før);

        ts->messages->answers.enqueue(MsgResult::Yes);
        // The first drop ended its drag, so a new one has to enter the window before it can be
        // dropped.
        QVERIFY(kommer());
        QVERIFY(slipp());
        QCOMPARE(ts->messages->texts(),
                 QStringList{QStringLiteral("Ønsker du å flytte 08-12\r\n FRA Tirsdag 30 des\r\n TIL Fredag 02 jan")});
        QVERIFY(oppdrag(enDag) != før);
    }

    void deleteKey_data()
    {
        // The column spørsmål is the number of questions expected, which the test uses to take
        // that many from the front of the list of texts.
        QTest::addColumn<bool>("utfort");
        QTest::addColumn<QList<MsgResult>>("svar");
        QTest::addColumn<int>("spørsmål");
        QTest::addColumn<bool>("slettet");
        QTest::newRow("yes") << false << QList<MsgResult>{MsgResult::Yes} << 1 << true;
        QTest::newRow("no") << false << QList<MsgResult>{MsgResult::No} << 1 << false;
        QTest::newRow("done: yes twice") << true << QList<MsgResult>{MsgResult::Yes, MsgResult::Yes} << 2 << true;
        QTest::newRow("done: no the second time") << true << QList<MsgResult>{MsgResult::Yes, MsgResult::No} << 2 << false;
        // Marked deleted on another workstation while the list showed it: said, asked nothing,
        // and the list no longer shows it.
        QTest::newRow("marked deleted meanwhile") << false << QList<MsgResult>{} << 0 << false;
    }

    void deleteKey()
    {
        QFETCH(bool, utfort);
        QFETCH(QList<MsgResult>, svar);
        QFETCH(int, spørsmål);
        QFETCH(bool, slettet);
        if (utfort)
            QVERIFY(!db().exec(QStringLiteral("UPDATE Oppdrag SET Utført = ? WHERE ID = ?"), {at(2008, 12, 30, 12), enDag}));
        // A material line that belongs to the order. It has to disappear together with the order
        // and to stay when the deletion is declined.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO ServiceMateriell (OppdragsID, VareNr) VALUES (?, 'V1')"), {enDag}));
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        velg(w, radFor(w, ola), 2);
        w->MSFlexGrid1->setCurrentCell(liste(w, 0).indexOf(QString::number(enDag)), 1);
        for (MsgResult s : svar)
            ts->messages->answers.enqueue(s);
        // The row without answers is the one marked deleted elsewhere, so the empty list serves as
        // its sign.
        const bool merket = svar.isEmpty();
        if (merket)
            QVERIFY(!pdb->connect()->exec(QStringLiteral("UPDATE Oppdrag SET Slettet = 1 WHERE ID = ?"), {enDag}));
        xKeyClick(w->MSFlexGrid1, Qt::Key_Delete);
        // The two questions in the order they come. The second is only for an order that has been
        // carried out, and a no to it stops the deletion even after a yes to the first.
        const QStringList spm{QStringLiteral("Sikkert du vil slette denne SERVICE ?"),
                              QStringLiteral("SERVICEN er UTFØRT! Vil du LIKEVEL SLETTE DEN ?")};
        QCOMPARE(ts->messages->texts(),
                 merket ? QStringList{QStringLiteral("Oppdrag er slettet av en annen bruker siden du hentet den, og endringene kan ikke lagres.")}
                        : spm.mid(0, spørsmål));
        if (merket)
            QVERIFY(!liste(w, 0).contains(QString::number(enDag)));
        QCOMPARE(f->rows(QStringLiteral("SELECT count(*) FROM Oppdrag WHERE ID = ?"), {enDag}),
                 QStringList{slettet ? QStringLiteral("0") : QStringLiteral("1")});
        QCOMPARE(f->rows(QStringLiteral("SELECT count(*) FROM ServiceMateriell WHERE OppdragsID = ?"), {enDag}),
                 QStringList{slettet ? QStringLiteral("0") : QStringLiteral("1")});
        // The grid is filled again after the deletion, and only the day's other order is left in
        // the cell.
        if (slettet)
            QCOMPARE(w->BookeGrid->item(radFor(w, ola), 2)->text(), QStringLiteral("08-16-Bakeriet"));
    }

    void deletingAnInvoicedOrderIsRefused()
    {
        // Only the invoiced flag is set, without the approved one, so it must be enough on its own
        // to stop the deletion. No answer is queued, as the refusal comes without a question.
        QVERIFY(!db().exec(QStringLiteral("UPDATE Oppdrag SET Fakturert = 1 WHERE ID = ?"), {enDag}));
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        velg(w, radFor(w, ola), 2);
        w->MSFlexGrid1->setCurrentCell(liste(w, 0).indexOf(QString::number(enDag)), 1);
        xKeyClick(w->MSFlexGrid1, Qt::Key_Delete);
        QCOMPARE(ts->messages->texts(), QStringList{QStringLiteral("Oppdraget er fakturert og kan ikke slettes!")});
        QCOMPARE(f->rows(QStringLiteral("SELECT count(*) FROM Oppdrag WHERE ID = ?"), {enDag}), QStringList{QStringLiteral("1")});
    }

    void technicianOnlyUserOnlyLooks()
    {
        // Set before the window opens, because this kind of user gets the window with its buttons
        // and order tab hidden.
        app().login.AktivBrukerErTekniker = true;
        NyttOppdrag* w = apne(QString());
        QVERIFY(!w->Tab1->isTabVisible(1));
        QVERIFY(w->Utskrift->isHidden());
        QVERIFY(w->CmdSkrivService->isHidden());
        QVERIFY(w->Command1->isHidden());
        velg(w, radFor(w, ola), 2);
        w->MSFlexGrid1->setCurrentCell(0, 1);
        // Delete and a double-click on an order name the right he lacks, and ask nothing.
        const QString mangler = QStringLiteral("Du har ikke rettigheten \"Kan Benytte Begge Moduler\".\r\nRettigheter gis i System, fanen Rettigheter.");
        xKeyClick(w->MSFlexGrid1, Qt::Key_Delete);
        QCOMPARE(ts->messages->texts(), QStringList{mangler});
        // The three orders from init are all still there.
        QCOMPARE(f->rows(QStringLiteral("SELECT count(*) FROM Oppdrag")), QStringList{QStringLiteral("3")});
        ts->messages->shown.clear();
        const QPoint rad = w->MSFlexGrid1->visualRect(w->MSFlexGrid1->model()->index(0, 3)).center();
        // A real double-click is preceded by an ordinary click, so both are sent, in that order.
        QTest::mouseClick(w->MSFlexGrid1->viewport(), Qt::LeftButton, {}, rad);
        QTest::mouseDClick(w->MSFlexGrid1->viewport(), Qt::LeftButton, {}, rad);
        QCOMPARE(ts->messages->texts(), QStringList{mangler});
        QVERIFY(!app().windows.find(WindowNames::frmOppdrag));
        ts->messages->shown.clear();
        // click() works on a hidden button as long as it is enabled. The handler therefore has to
        // check the right itself and cannot rely on the button being out of sight.
        w->Utskrift->click();
        QCOMPARE(ts->messages->texts(), QStringList{QStringLiteral("Du har ikke Rettighet til å skrive ut!")});
        QVERIFY(!frmVisSide::loaded());
    }

    void printoutShowsTheGridsWeek()
    {
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        w->Utskrift->click();
        frmVisSide* vis = frmVisSide::loaded();
        QVERIFY(vis);
        const QStringList t = vis->VSPrinter1->pageTexts(1);
        // The period runs from the grid's first day to its fifth, Monday to Friday, in the same
        // wording as the column headings.
        QVERIFY(t.contains(QStringLiteral("Booke Bok for perioden Mandag 29 des til Fredag 02 jan")));
        QVERIFY(t.contains(QStringLiteral("08-12-Bakeriet")));
        QVERIFY(t.contains(QStringLiteral("08-16-Bakeriet")));
        QVERIFY(t.contains(QStringLiteral("Selma Selger")));
    }

    void escClosesTheCalendarFirst()
    {
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        w->VelgDato->click();
        QVERIFY(w->Calendar1->isVisible());
        // The key goes to the grid although the calendar is open, so the window has to handle Esc
        // wherever the focus is. The first press closes only the calendar and the second the
        // window.
        xKeyClick(w->BookeGrid, Qt::Key_Escape);
        QVERIFY(!w->Calendar1->isVisible());
        xKeyClick(w->BookeGrid, Qt::Key_Escape);
        QTRY_VERIFY(!BookingBookOpen());
    }

    // The keyboard in the calendar and the settings frame: Enter picks the chosen day, Esc closes
    // what is open and leaves the window; with nothing open, Esc closes the window.
    void keysInTheCalendarAndTheSettingsFrame_data()
    {
        QTest::addColumn<QString>("open");  // "calendar", "settings" or nothing
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("days");      // the start day moved by so many days
        QTest::addColumn<bool>("windowStays");
        // Right moves the calendar one day on from the start day and Enter takes it, so 29
        // December becomes 30 December.
        QTest::newRow("calendar, Enter on the next day") << "calendar" << int(Qt::Key_Return) << 1 << true;
        QTest::newRow("calendar, Esc") << "calendar" << int(Qt::Key_Escape) << 0 << true;
        QTest::newRow("settings, Esc") << "settings" << int(Qt::Key_Escape) << 0 << true;
        QTest::newRow("nothing open, Esc") << "" << int(Qt::Key_Escape) << 0 << false;
    }
    void keysInTheCalendarAndTheSettingsFrame()
    {
        QFETCH(QString, open);
        QFETCH(int, key);
        QFETCH(int, days);
        QFETCH(bool, windowStays);
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        const QDate før = w->startDag();
        QWidget* mål = w->BookeGrid;
        if (open == "calendar") {
            w->VelgDato->click();
            QVERIFY(w->Calendar1->isVisible());
            // The calendar gives the focus to a widget inside itself, so the test asks for a
            // descendant and sends the keys to that one. The focus may arrive a little later,
            // hence the retry.
            QTRY_VERIFY(QApplication::focusWidget() && w->Calendar1->isAncestorOf(QApplication::focusWidget()));
            mål = QApplication::focusWidget();
            if (days)
                xKeyClick(mål, Qt::Key_Right);
        } else if (open == "settings") {
            w->Command1->click();
            QVERIFY(w->Frame3->isVisible());
            mål = w->Text3;
        }
        xKeyClick(mål, Qt::Key(key));
        // Leaves at once when the window has closed, since w may no longer point to a living
        // window for the checks below.
        if (!windowStays) {
            QTRY_VERIFY(!BookingBookOpen());
            return;
        }
        QVERIFY(BookingBookOpen());
        QVERIFY(w->isVisible());
        QVERIFY(!w->Calendar1->isVisible());
        QVERIFY(!w->Frame3->isVisible());
        // The tabs must be usable again once the calendar or the frame is closed.
        QVERIFY(w->Tab1->isEnabled());
        QCOMPARE(w->startDag(), før.addDays(days));
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void splitterMovesBothGridsAndStoresTheirHeights()
    {
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        // The y value is measured from the splitter bar's own top, so after the bar has moved, the
        // same y means another place in the window. As in Qt's real events, a move names no button
        // and only lists those held down.
        auto mus = [&](QEvent::Type t, int y, Qt::MouseButtons knapper) {
            QMouseEvent e(t, QPointF(10, y), w->Frame6->mapToGlobal(QPointF(10, y)),
                          t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, knapper, Qt::NoModifier);
            QApplication::sendEvent(w->Frame6, &e);
        };
        const int topp = w->Frame6->y();
        // The bar is gripped 2 pixels below its top. A move to 22 is then a shift of 20, and that
        // offset of 2 comes back in all the positions below.
        mus(QEvent::MouseButtonPress, 2, Qt::LeftButton);
        mus(QEvent::MouseMove, 22, Qt::LeftButton);
        QCOMPARE(w->Frame6->y(), topp + 20);
        QCOMPARE(w->BookeGrid->height(), w->Frame6->y() - w->BookeGrid->y());
        // Positions and heights are stored in twips and not in pixels, so the expected values are
        // converted in the same way.
        QCOMPARE(app().settings->get(QStringLiteral("Nyttopdrag_Frame"), QStringLiteral("Top")),
                 QString::number(pixelsToTwips(w->Frame6->y())));
        QCOMPARE(app().settings->get(QStringLiteral("Nyttopdrag_Booke"), QStringLiteral("Height")),
                 QString::number(pixelsToTwips(w->BookeGrid->height())));
        QCOMPARE(app().settings->get(QStringLiteral("Nyttopdrag_Flex"), QStringLiteral("Height")),
                 QString::number(pixelsToTwips(w->MSFlexGrid1->height())));
        // Up to within two header heights of the grid's top, and no further.
        const int grense = w->BookeGrid->y() + 2 * w->BookeGrid->horizontalHeader()->height();
        // Aims the bar exactly at the limit. If it stands 100 pixels below the limit, y is 2 - 100
        // = -98, a shift of -100, and this must not be carried out.
        mus(QEvent::MouseMove, 2 - (w->Frame6->y() - grense), Qt::LeftButton);
        QVERIFY(w->Frame6->y() > grense);
        // One pixel less than the distance to the limit, so the bar ends at grense + 1, the
        // highest place it may take.
        mus(QEvent::MouseMove, 2 - (w->Frame6->y() - grense - 1), Qt::LeftButton);
        const int før = w->Frame6->y();
        QCOMPARE(før, grense + 1);
        // A shift of 1 - 2 = -1 would put the bar on the limit itself, so it stays where it is.
        mus(QEvent::MouseMove, 1, Qt::LeftButton);
        QCOMPARE(w->Frame6->y(), før);
        // a move without the left button does nothing
        mus(QEvent::MouseMove, 40, Qt::NoButton);
        QCOMPARE(w->Frame6->y(), før);
    }

    void storedHeightsThatDoNotFitAreReset()
    {
        // Only the list's height is stored, without the splitter's position or the grid's height,
        // so the three cannot fit together.
        app().settings->save(QStringLiteral("Nyttopdrag_Flex"), QStringLiteral("Height"), QStringLiteral("500"));
        NyttOppdrag* w = apne(QStringLiteral("BOK"));
        QVERIFY(w->MSFlexGrid1->height() > 0);
        QVERIFY(w->Frame6->y() > w->BookeGrid->y());
        // The grid must end exactly where the splitter begins, the same rule that the dragging
        // test checks after a move.
        QCOMPARE(w->BookeGrid->height(), w->Frame6->y() - w->BookeGrid->y());
    }
};

// Makes a QApplication, which the widgets need, and runs the private slots, with init and cleanup
// around each one. The .moc file is included below because the class with Q_OBJECT is declared in
// a source file and not in a header.
QTEST_MAIN(TstNyttOppdrag)
#include "tst_nyttoppdrag.moc"
