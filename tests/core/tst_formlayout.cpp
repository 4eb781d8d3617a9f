// Window placement in the settings store, on real widgets on the offscreen screen.

#include "core/ColumnWidths.h"
#include "core/FormLayout.h"
#include "core/ListLayout.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"
#include "core/Wait.h"
#include "support/Doubles.h"

#include <QPointer>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <QTest>

#include <functional>

using namespace vyra;
using namespace vyra::test;

namespace {

const QRect design(30, 40, 300, 200);
constexpr int keep = -1;      // expected: the design value stays
constexpr int huge = 999999;  // twips beyond any screen

int pxX(int twips) { return twipsToPixels(twips); }
int pxY(int twips) { return twipsToPixels(twips); }

std::unique_ptr<QWidget> designWindow(bool fixedBorder)
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(QStringLiteral("frmOppdrag"));
    w->setGeometry(design);
    if (fixedBorder)
        w->setFixedSize(design.size());
    return w;
}

// A grid's width with room for every column's width.
constexpr int kRoom = -1000;

}  // namespace

class TstFormLayout : public QObject {
    Q_OBJECT

private slots:
    void settingsNamesIgnoreCase()
    {
        TestState ts;
        SettingsStore& s = *ts.state.settings;
        s.save(QStringLiteral("Connections"), QStringLiteral("UserName1"), QStringLiteral("ola"));
        QCOMPARE(s.get(QStringLiteral("connections"), QStringLiteral("Username1")), QStringLiteral("ola"));
        s.save(QStringLiteral("CONNECTIONS"), QStringLiteral("USERNAME1"), QStringLiteral("kari"));
        QCOMPARE(s.get(QStringLiteral("Connections"), QStringLiteral("UserName1")), QStringLiteral("kari"));
        QCOMPARE(s.get(QStringLiteral("Connections"), QStringLiteral("Mangler"), QStringLiteral("std")),
                 QStringLiteral("std"));
        s.sync();
        SettingsStore reopened(s.fileName());
        QCOMPARE(reopened.get(QStringLiteral("cOnnections"), QStringLiteral("userName1")), QStringLiteral("kari"));
        s.remove(QStringLiteral("connections"), QStringLiteral("username1"));
        QVERIFY(!s.contains(QStringLiteral("Connections"), QStringLiteral("UserName1")));
    }

    void savingTheStoredValueWritesNothing()
    {
        // The file is taken away after a sync: only a save that changes something brings it back.
        TestState ts;
        SettingsStore s(ts.dir.filePath(QStringLiteral("vis.ini")));
        s.save(QStringLiteral("frmVisSide"), QStringLiteral("Zoom"), QStringLiteral("100"));
        s.sync();
        QVERIFY(QFile::remove(s.fileName()));
        s.save(QStringLiteral("FRMVISSIDE"), QStringLiteral("zoom"), QStringLiteral("100"));
        s.sync();
        QVERIFY(!QFile::exists(s.fileName()));
        s.save(QStringLiteral("frmVisSide"), QStringLiteral("Zoom"), QStringLiteral("75"));
        s.sync();
        QCOMPARE(SettingsStore(s.fileName()).get(QStringLiteral("frmVisSide"), QStringLiteral("Zoom")), QStringLiteral("75"));
        // An empty value is saved like any other, also where nothing was stored.
        s.save(QStringLiteral("frmVisSide"), QStringLiteral("Ny"), QString());
        QVERIFY(s.contains(QStringLiteral("frmVisSide"), QStringLiteral("Ny")));
    }

    void getFormLayout_data()
    {
        QTest::addColumn<QStringList>("stored");  // Left, Top, Width, Height; empty: not stored
        QTest::addColumn<bool>("fixedBorder");
        QTest::addColumn<QRect>("twips");         // expected, keep = the design value
        QTest::newRow("nothing stored") << QStringList{"", "", "", ""} << false << QRect(0, 0, 7000, 5000);
        QTest::newRow("nothing stored, fixed border")
            << QStringList{"", "", "", ""} << true << QRect(0, 0, keep, keep);
        QTest::newRow("within the screen") << QStringList{"1500", "750", "6000", "4500"} << false
                                           << QRect(1500, 750, 6000, 4500);
        QTest::newRow("left below 0") << QStringList{"-1500", "300", "6000", "4000"} << false
                                      << QRect(0, 300, 6000, 4000);
        QTest::newRow("top beyond the screen") << QStringList{"600", QString::number(huge), "6000", "4000"} << false
                                               << QRect(600, 0, 6000, 4000);
        QTest::newRow("width beyond the screen") << QStringList{"1500", "750", QString::number(huge), "4000"} << false
                                                 << QRect(1500, 750, keep, 4000);
        QTest::newRow("height below 0") << QStringList{"1500", "750", "6000", "-5"} << false
                                        << QRect(1500, 750, 6000, keep);
        QTest::newRow("fixed border: place only") << QStringList{"1500", "750", "6000", "4500"} << true
                                                  << QRect(1500, 750, keep, keep);
        QTest::newRow("not numbers are skipped") << QStringList{"abc", "750", "", "x"} << false
                                                 << QRect(keep, 750, 7000, keep);
    }
    void getFormLayout()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, fixedBorder);
        QFETCH(QRect, twips);
        TestState ts;
        const QStringList keys{"Left", "Top", "Width", "Height"};
        for (int i = 0; i < keys.size(); ++i)
            if (!stored[i].isEmpty())
                ts.state.settings->save(QStringLiteral("frmOppdrag"), keys[i], stored[i]);
        auto w = designWindow(fixedBorder);
        GetFormLayout(w.get());
        const QRect expected(twips.x() == keep ? design.x() : pxX(twips.x()),
                             twips.y() == keep ? design.y() : pxY(twips.y()),
                             twips.width() == keep ? design.width() : pxX(twips.width()),
                             twips.height() == keep ? design.height() : pxY(twips.height()));
        QCOMPARE(w->pos(), expected.topLeft());
        QCOMPARE(w->size(), expected.size());
        QVERIFY(ts.messages->shown.isEmpty());
    }

    // A sizable window opened, closed and opened again keeps its place and size: what one opening
    // stores in twips, the next restores to the pixel. The size is the window's own, so no frame
    // the window manager gives it, early or late, comes into it.
    void placementRoundTripIsExact_data()
    {
        QTest::addColumn<QRect>("placed");
        QTest::newRow("at the corner") << QRect(0, 0, 557, 400);
        QTest::newRow("odd pixels") << QRect(40, 30, 557, 583);
        QTest::newRow("large") << QRect(113, 7, 701, 543);
        QTest::newRow("one pixel") << QRect(1, 1, 1, 1);
    }
    void placementRoundTripIsExact()
    {
        QFETCH(QRect, placed);
        TestState ts;
        QWidget first;
        first.setObjectName(QStringLiteral("frmBookeBok"));
        first.setGeometry(placed);
        SaveFormLayout(&first);
        for (int opening = 0; opening < 3; ++opening) {
            QWidget w;
            w.setObjectName(QStringLiteral("frmBookeBok"));
            GetFormLayout(&w);
            QCOMPARE(w.geometry(), placed);
            SaveFormLayout(&w);
        }
    }

    // Opened again and again as a user does, on a screen whose windows have a frame.
    void aReopenedWindowKeepsItsSize()
    {
        TestState ts;
        QRect first;
        for (int opening = 0; opening < 3; ++opening) {
            auto w = std::make_unique<QWidget>();
            w->setObjectName(QStringLiteral("frmBookeBok"));
            w->resize(557, 400);
            GetFormLayout(w.get());
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            if (opening == 0)
                first = w->frameGeometry();
            QCOMPARE(w->frameGeometry(), first);
            SaveFormLayout(w.get());
        }
    }

    void getFormLayoutLeavesAMaximizedWindowAlone()
    {
        TestState ts;
        ts.state.settings->save(QStringLiteral("frmOppdrag"), QStringLiteral("Left"), QStringLiteral("1500"));
        auto w = designWindow(false);
        w->setWindowState(Qt::WindowMaximized);
        GetFormLayout(w.get());
        QCOMPARE(w->geometry(), design);
    }

    void saveFormLayoutWritesThePlaceTheSizeAndTheState()
    {
        TestState ts;
        auto w = designWindow(true);
        w->move(45, 30);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        SaveFormLayout(w.get());
        const QRect frame = w->frameGeometry();
        auto stored = [&ts](const char* key) { return ts.state.settings->get(QStringLiteral("FRMOPPDRAG"), QString::fromLatin1(key)); };
        QCOMPARE(stored("State"), QStringLiteral("0"));
        QCOMPARE(stored("Left"), QString::number(pixelsToTwips(frame.x())));
        QCOMPARE(stored("Top"), QString::number(pixelsToTwips(frame.y())));
        // A fixed border restores no size, but the size, the window's own, is written all the same.
        QCOMPARE(stored("Width"), QString::number(pixelsToTwips(w->width())));
        QCOMPARE(stored("Height"), QString::number(pixelsToTwips(w->height())));

        // What is saved comes back in the next window, framed as this one.
        auto next = std::make_unique<QWidget>();
        next->setObjectName(QStringLiteral("frmOppdrag"));
        GetFormLayout(next.get());
        next->show();
        QVERIFY(QTest::qWaitForWindowExposed(next.get()));
        QCOMPARE(next->frameGeometry(), frame);

        w->setWindowState(Qt::WindowMinimized);
        SaveFormLayout(w.get());
        QCOMPARE(stored("State"), QStringLiteral("1"));
        w->setWindowState(Qt::WindowMaximized);
        SaveFormLayout(w.get());
        QCOMPARE(stored("State"), QStringLiteral("2"));
    }

    // A width the user gave the window comes back as his; one the program stored for him, or one an
    // earlier version stored without saying whose it was, comes back as the program's, which the
    // window may widen past for its lists. The mark is a key beside the width: "Width" keeps its
    // meaning for every reader of the store.
    void aWidthTheUserGaveComesBackAsHis_data()
    {
        QTest::addColumn<QString>("width");   // stored "Width"; empty: none
        QTest::addColumn<QString>("byUser");  // stored "WidthByUser"; empty: none
        QTest::addColumn<bool>("his");
        QTest::newRow("nothing stored") << QString() << QString() << false;
        QTest::newRow("a width stored for him") << QStringLiteral("6000") << QString() << false;
        QTest::newRow("a width marked as not his") << QStringLiteral("6000") << QStringLiteral("0") << false;
        QTest::newRow("his width") << QStringLiteral("6000") << QStringLiteral("1") << true;
        QTest::newRow("a mark that is not a number") << QStringLiteral("6000") << QStringLiteral("ja") << false;
        QTest::newRow("a mark without a width") << QString() << QStringLiteral("1") << false;
        QTest::newRow("his width beyond the screen") << QString::number(huge) << QStringLiteral("1") << false;
    }

    void aWidthTheUserGaveComesBackAsHis()
    {
        QFETCH(QString, width);
        QFETCH(QString, byUser);
        QFETCH(bool, his);
        TestState ts;
        const QString section = QStringLiteral("frmFakturering");
        if (!width.isEmpty())
            ts.state.settings->save(section, QStringLiteral("Width"), width);
        if (!byUser.isEmpty())
            ts.state.settings->save(section, QStringLiteral("WidthByUser"), byUser);
        QWidget w;
        w.setObjectName(section);
        w.resize(300, 200);
        GetFormLayout(&w);
        QCOMPARE(hasUsersWidth(&w), his);
        SaveFormLayout(&w);
        QCOMPARE(ts.state.settings->contains(section, QStringLiteral("WidthByUser")), his);
        if (his)
            QCOMPARE(ts.state.settings->get(section, QStringLiteral("WidthByUser")), QStringLiteral("1"));
        QCOMPARE(ts.state.settings->get(section, QStringLiteral("Width")), QString::number(pixelsToTwips(w.width())));
        // Sized by him in this run, the width is his from now on.
        widthIsUsers(&w);
        SaveFormLayout(&w);
        QCOMPARE(ts.state.settings->get(section, QStringLiteral("WidthByUser")), QStringLiteral("1"));
        QWidget next;
        next.setObjectName(section);
        GetFormLayout(&next);
        QVERIFY(hasUsersWidth(&next));
    }

    void listColumnsComeBackAsStored_data()
    {
        QTest::addColumn<QString>("stored");  // the column's setting; empty: none
        QTest::addColumn<int>("twips");       // the width it opens with, in twips; -2: its heading's
        QTest::newRow("stored") << "1500" << 1500;
        QTest::newRow("narrower than its heading") << "150" << -2;
        QTest::newRow("zero") << "0" << -2;
        // Its own width is narrower than its heading too.
        QTest::newRow("not stored") << "" << -2;
        QTest::newRow("not a number") << "bred" << -2;
    }
    void listColumnsComeBackAsStored()
    {
        QFETCH(QString, stored);
        QFETCH(int, twips);
        TestState ts;
        QWidget form;
        form.setObjectName(QStringLiteral("frmQuickConnect"));
        auto* list = new QTreeWidget(&form);
        list->setObjectName(QStringLiteral("ListView1"));
        list->setHeaderLabels({QStringLiteral("Server"), QStringLiteral("Nettverkstilkobling"), QStringLiteral("Språk")});
        (new QVBoxLayout(&form))->addWidget(list);
        list->header()->resizeSection(1, 77);
        if (!stored.isEmpty())
            ts.state.settings->save(QStringLiteral("Settings"), QStringLiteral("frmQuickConnect!ListView1.Hdr2.Width"), stored);
        GetListLayout(&form, list);
        const int shown = list->header()->sectionSize(1);
        if (twips == -2)
            QCOMPARE(shown, headingWidth(list->header(), 1));
        else
            QCOMPARE(shown, twipsToPixels(twips));
        // The list shows with its window, and what is saved opens the same width again.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(list->isVisible());
        // A width is stored only where it is the user's: one he stored before (or dragged); the
        // others fit their values again at the next opening.
        const QString key = QStringLiteral("frmQuickConnect!ListView1.Hdr2.Width");
        bool number = false;
        const bool users = stored.toInt(&number) >= 0 && number;
        ts.state.settings->remove(QStringLiteral("Settings"), key);
        SaveListLayout(&form, list);
        if (users)
            QCOMPARE(twipsToPixels(ts.state.settings->get(QStringLiteral("Settings"), key).toInt()), shown);
        else
            QVERIFY(!ts.state.settings->contains(QStringLiteral("Settings"), key));
        QVERIFY(!ts.state.settings->contains(QStringLiteral("Settings"), QStringLiteral("frmQuickConnect!ListView1.Hdr1.Width")));
    }

    // A grid's columns as a user meets them: a width is stored only for a column he dragged; a
    // column fits its values where the grid has room, or all the way where the grid scrolls
    // sideways already; a date or a number is never cut, not even in a column he sized.
    void gridColumnsFitTheirValues_data()
    {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<QStringList>("values");  // columns 1 to 3 of one row
        QTest::addColumn<QString>("storedWidth");  // column 2's stored width in twips; empty: none
        QTest::addColumn<int>("drag");             // px added to column 1 by the mouse; 0: none
        QTest::addColumn<QList<bool>>("whole");    // columns 1 to 3 show their values whole
        QTest::addColumn<QStringList>("storedKeys");
        const QStringList kort{"Oslo", "12", "Ok"};
        const QStringList navn{"Espen Rasmussen Holmboe og Sønner", "Sted", "Ok"};
        const QStringList dato{"Espen Rasmussen Holmboe og Sønner", "16.12.2026 14:30", "Oslo"};
        const QList<bool> alle{true, true, true};
        QTest::newRow("fresh: nothing stored") << 500 << kort << QString() << 0 << alle << QStringList{};
        QTest::newRow("dragged: that one stored") << 500 << kort << QString() << 40 << alle << QStringList{"ColWidth1"};
        QTest::newRow("stored: kept and stored again") << 500 << kort << "1000" << 0 << alle << QStringList{"ColWidth2"};
        QTest::newRow("name with a little room") << 150 << navn << QString() << 0 << QList<bool>{false, true, true}
                                                 << QStringList{};
        QTest::newRow("name in a grid that scrolls sideways") << 100 << navn << QString() << 0 << alle << QStringList{};
        QTest::newRow("name before a number in a grid too narrow for both whole")
            << 100 << QStringList{"Espen Rasmussen Holmboe og Sønner", "12", "Ok"} << QString() << 0
            << QList<bool>{false, true, true} << QStringList{};
        QTest::newRow("date in a full grid") << 150 << dato << QString() << 0 << alle << QStringList{};
        QTest::newRow("date in a column the user sized") << 150 << dato << "300" << 0 << alle << QStringList{"ColWidth2"};
    }

    void gridColumnsFitTheirValues()
    {
        QFETCH(int, gridWidth);
        QFETCH(QStringList, values);
        QFETCH(QString, storedWidth);
        QFETCH(int, drag);
        QFETCH(QList<bool>, whole);
        QFETCH(QStringList, storedKeys);
        TestState ts;
        const Kolonnebredder k{QStringLiteral("Prøve_Flex"), 1, 3, 500};
        if (!storedWidth.isEmpty())
            ts.state.settings->save(k.seksjon, QStringLiteral("ColWidth2"), storedWidth);
        QWidget form;
        auto* grid = new QTableWidget(1, 4, &form);
        grid->setGeometry(0, 0, gridWidth, 150);
        grid->setHorizontalHeaderLabels({"ID", "Navn", "Dato", "Sted"});
        grid->setWordWrap(false);
        grid->verticalHeader()->hide();
        for (int c = 0; c < 3; ++c)
            grid->setItem(0, c + 1, new QTableWidgetItem(values[c]));
        grid->setColumnWidth(0, 0);
        lesBredder(grid, k);
        form.resize(gridWidth, 150);
        useWindowFont(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (drag) {
            QHeaderView* h = grid->horizontalHeader();
            const QPoint edge(h->sectionViewportPosition(1) + h->sectionSize(1) - 1, h->height() / 2);
            const int was = h->sectionSize(1);
            QTest::mousePress(h->viewport(), Qt::LeftButton, {}, edge);
            QTest::mouseMove(h->viewport(), edge + QPoint(drag, 0));
            QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, edge + QPoint(drag, 0));
            QCOMPARE(h->sectionSize(1), was + drag);
        }
        QCoreApplication::processEvents();
        for (int c = 1; c <= 3; ++c) {
            const int needs = static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c);
            const QString shown = QStringLiteral("column %1: %2 px for %3").arg(c).arg(grid->columnWidth(c)).arg(needs);
            if (whole[c - 1])
                QTRY_VERIFY2(grid->columnWidth(c) >= needs, qPrintable(shown));
            else
                QVERIFY2(grid->columnWidth(c) < needs, qPrintable(shown));
        }
        lagreBredder(grid, k);
        QStringList keys;
        for (int c = 1; c <= 3; ++c)
            if (ts.state.settings->contains(k.seksjon, k.nøkkel(c)))
                keys << k.nøkkel(c);
        QCOMPARE(keys, storedKeys);
    }

    // A grid without rows shows its headings: too narrow for its columns' widths, they give way
    // down to their headings, those that fit side by side standing in view; with room they keep
    // their widths, and a column the user sized keeps his. One row of text instead scrolls rather
    // than cut its texts. Widened, the columns take their widths back.
    void gridWithoutRowsShowsItsHeadings_data()
    {
        QTest::addColumn<int>("beside");     // px beside the columns' least together; kRoom: room for every width
        QTest::addColumn<QString>("stored");  // column 1's stored width in twips; empty: none
        QTest::addColumn<int>("rows");    // -1: one, taken away once the grid is shown
        QTest::addColumn<int>("inView");  // the first columns that must stand whole in view
        QTest::newRow("room for every width") << kRoom << QString() << 0 << 4;
        QTest::newRow("as wide as its headings") << 0 << QString() << 0 << 4;
        QTest::newRow("a pixel narrower") << -1 << QString() << 0 << 3;
        QTest::newRow("a pixel narrower, a column the user sized") << -1 << QStringLiteral("600") << 0 << 3;
        QTest::newRow("as wide as its headings, one row") << 0 << QString() << 1 << 0;
        QTest::newRow("a pixel narrower, its one row taken away") << -1 << QString() << -1 << 3;
    }

    void gridWithoutRowsShowsItsHeadings()
    {
        QFETCH(int, beside);
        QFETCH(QString, stored);
        QFETCH(int, rows);
        QFETCH(int, inView);
        TestState ts;
        const Kolonnebredder k{QStringLiteral("Prøve_Flex"), 0, 3, 2000};
        if (!stored.isEmpty())
            ts.state.settings->save(k.seksjon, k.nøkkel(1), stored);
        QWidget form;
        useWindowFont(&form);
        auto* grid = new QTableWidget(std::abs(rows), 4, &form);
        grid->setHorizontalHeaderLabels({"Dato", "Beskrivelse", "Installatør", "Navn"});
        grid->setWordWrap(false);
        grid->verticalHeader()->hide();
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < 4; ++c)
                grid->setItem(r, c, new QTableWidgetItem(QStringLiteral("Tekst")));
        lesBredder(grid, k);
        QHeaderView* h = grid->horizontalHeader();
        // Each column's least: its heading, or the width the user gave it.
        QList<int> least;
        for (int c = 0; c < 4; ++c)
            least << (harLagretBredde(k, c) ? grid->columnWidth(c) : headingWidth(h, c));
        const int given = std::max(twipsToPixels(2000), headingWidth(h, 0));
        int sum = 0;
        for (int c = 0; c < 4; ++c)
            sum += least[c];
        const int frame = 2 * grid->frameWidth() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
        const int room = beside == kRoom ? 4 * given + twipsToPixels(2000) : sum + beside;
        grid->setGeometry(0, 0, room + frame, 150);
        form.resize(room + frame, 150);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        følgInnholdet(grid);
        if (rows < 0) {
            QCoreApplication::processEvents();
            grid->setRowCount(0);
        }
        const auto findings = [&] {
            QStringList found;
            int end = 0;
            for (int c = 0; c < 4; ++c) {
                end += grid->columnWidth(c);
                if (c < inView && end > room)
                    found << QStringLiteral("column %1 ends at %2 px, the grid shows %3").arg(c).arg(end).arg(room);
                if (grid->columnWidth(c) < least[c])
                    found << QStringLiteral("column %1 has %2 px for %3").arg(c).arg(grid->columnWidth(c)).arg(least[c]);
                if (beside == kRoom && !harLagretBredde(k, c) && grid->columnWidth(c) != std::max(given, headingWidth(h, c)))
                    found << QStringLiteral("column %1 has %2 px, its width is %3").arg(c).arg(grid->columnWidth(c)).arg(given);
            }
            if (!stored.isEmpty() && grid->columnWidth(1) != least[1])
                found << QStringLiteral("the user's column has %1 px, he gave it %2").arg(grid->columnWidth(1)).arg(least[1]);
            return found;
        };
        QTRY_VERIFY2(findings().isEmpty(), qPrintable(findings().join(QStringLiteral("; "))));
        // Widened, every column not the user's has its width again.
        grid->resize(4 * given + twipsToPixels(2000) + frame, grid->height());
        const auto widths = [&] {
            QList<int> w;
            for (int c = 0; c < 4; ++c)
                w << grid->columnWidth(c);
            return w;
        };
        QList<int> wanted;
        for (int c = 0; c < 4; ++c)
            wanted << (harLagretBredde(k, c) ? least[c] : std::max(given, headingWidth(h, c)));
        QTRY_COMPARE(widths(), wanted);
    }

    // A list whose last column takes the room beside its columns, opened and closed three times:
    // no blank right of its columns where it has room, the same widths at each opening, and the
    // width the user gave the last column stored as he gave it, never with the room it was lent.
    void lastColumnFillsTheRoomButStoresTheUsersWidth_data()
    {
        QTest::addColumn<QString>("stored");  // the last column's stored width in twips; empty: none
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<bool>("listLayout");  // stored through the list layout, else the grid's widths
        QTest::addColumn<int>("narrowBy");     // px the list is narrowed by once shown
        QTest::newRow("no width stored") << QString() << 500 << false << 0;
        QTest::newRow("the user's width") << QStringLiteral("1200") << 500 << false << 0;
        QTest::newRow("the user's width, through the list layout") << QStringLiteral("1200") << 500 << true << 0;
        QTest::newRow("the user's width, the list narrowed") << QStringLiteral("1200") << 500 << false << 60;
        // The boundary: a width the list has no room for is kept, with nothing to lend.
        QTest::newRow("the user's width wider than the list") << QStringLiteral("6000") << 300 << false << 60;
    }

    void lastColumnFillsTheRoomButStoresTheUsersWidth()
    {
        QFETCH(QString, stored);
        QFETCH(int, gridWidth);
        QFETCH(bool, listLayout);
        QFETCH(int, narrowBy);
        TestState ts;
        const Kolonnebredder k{QStringLiteral("Prøve_Flex"), 1, 2, 500};
        const QString section = listLayout ? QStringLiteral("Settings") : k.seksjon;
        const QString key = listLayout ? QStringLiteral("frmPrøve!Liste.Hdr3.Width") : k.nøkkel(2);
        if (!stored.isEmpty())
            ts.state.settings->save(section, key, stored);
        QList<int> first;
        for (int opening = 1; opening <= 3; ++opening) {
            QWidget form;
            form.setObjectName(QStringLiteral("frmPrøve"));
            auto* grid = new QTableWidget(2, 3, &form);
            grid->setObjectName(QStringLiteral("Liste"));
            grid->setGeometry(0, 0, gridWidth, 150);
            grid->setHorizontalHeaderLabels({"ID", "Navn", "Merknad"});
            grid->verticalHeader()->hide();
            for (int r = 0; r < 2; ++r) {
                grid->setItem(r, 1, new QTableWidgetItem(QStringLiteral("Aas")));
                grid->setItem(r, 2, new QTableWidgetItem(QStringLiteral("Ok")));
            }
            grid->setColumnHidden(0, true);
            if (listLayout)
                GetListLayout(&form, grid);
            else
                lesBredder(grid, k);
            sisteKolonneFyller(grid);
            form.resize(gridWidth, 150);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QHeaderView* h = grid->horizontalHeader();
            const int bar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
            const int userWidth = stored.isEmpty() ? 0 : twipsToPixels(stored.toInt());
            if (userWidth > gridWidth)
                QTRY_COMPARE(h->sectionSize(2), userWidth);
            else
                QTRY_VERIFY2(grid->viewport()->width() - h->length() <= bar,
                             qPrintable(QStringLiteral("%1 px blank right of the columns").arg(grid->viewport()->width() - h->length())));
            const QList<int> widths{h->sectionSize(1), h->sectionSize(2)};
            if (opening == 1)
                first = widths;
            QCOMPARE(widths, first);
            // Narrowed, it gives back the lent room at once: no sideways scroll until the next fitting.
            if (narrowBy > 0 && userWidth <= gridWidth) {
                grid->resize(gridWidth - narrowBy, grid->height());
                QVERIFY2(h->length() <= grid->viewport()->width(),
                         qPrintable(QStringLiteral("columns %1 px in %2 px").arg(h->length()).arg(grid->viewport()->width())));
                QTRY_VERIFY(grid->viewport()->width() - h->length() <= bar);
            }
            if (listLayout)
                SaveListLayout(&form, grid);
            else
                lagreBredder(grid, k);
            QCOMPARE(ts.state.settings->contains(section, key), !stored.isEmpty());
            if (!stored.isEmpty())
                QCOMPARE(twipsToPixels(ts.state.settings->get(section, key).toInt()), userWidth);
        }
    }

    // A column fits its values as the grid itself measures them, whatever the same texts measured
    // before in another grid: in another font, with a font or a check box of their own, or in a
    // row past those the heading measures (the boundary: its third row is the last it measures).
    void columnsFitAsTheGridMeasuresThem_data()
    {
        QTest::addColumn<int>("pointSize");  // the second grid's font; 0: as the first
        QTest::addColumn<QString>("own");    // what the widest cell has of its own
        QTest::addColumn<int>("widestRow");
        QTest::addColumn<bool>("measured");  // the widest cell lies among the rows measured
        QTest::newRow("the same font") << 0 << QString() << 0 << true;
        QTest::newRow("a larger font") << 20 << QString() << 0 << true;
        QTest::newRow("a bold cell") << 0 << QStringLiteral("bold") << 1 << true;
        QTest::newRow("a check box") << 0 << QStringLiteral("check") << 1 << true;
        QTest::newRow("the last row measured") << 0 << QString() << 2 << true;
        QTest::newRow("the first row past them") << 0 << QString() << 3 << false;
    }

    void columnsFitAsTheGridMeasuresThem()
    {
        QFETCH(int, pointSize);
        QFETCH(QString, own);
        QFETCH(int, widestRow);
        QFETCH(bool, measured);
        TestState ts;
        const QString lang = QStringLiteral("Espen Rasmussen Holmboe og Sønner");
        const auto grid = [&](QWidget* form, bool egne) {
            auto* g = new QTableWidget(5, 1, form);
            g->setGeometry(0, 0, 1200, 150);  // room for every value: the fit is not squeezed
            g->setHorizontalHeaderLabels({QStringLiteral("Navn")});
            g->verticalHeader()->hide();
            g->horizontalHeader()->setResizeContentsPrecision(3);
            for (int r = 0; r < 5; ++r)
                g->setItem(r, 0, new QTableWidgetItem(r == widestRow ? lang : QStringLiteral("Kort")));
            if (egne) {
                QTableWidgetItem* i = g->item(widestRow, 0);
                if (own == QLatin1String("bold")) {
                    QFont f = g->font();
                    f.setBold(true);
                    f.setPointSize(f.pointSize() * 2);
                    i->setFont(f);
                } else if (own == QLatin1String("check")) {
                    i->setCheckState(Qt::Checked);
                }
            }
            g->setColumnWidth(0, 5);
            return g;
        };
        QWidget first;
        tilpassKolonner(grid(&first, false));
        QWidget second;
        if (pointSize > 0) {
            QFont f = second.font();
            f.setPointSize(pointSize);
            second.setFont(f);
        }
        QTableWidget* g = grid(&second, true);
        tilpassKolonner(g);
        const int needs = std::max(static_cast<QAbstractItemView*>(g)->sizeHintForColumn(0), headingWidth(g->horizontalHeader(), 0));
        QCOMPARE(g->columnWidth(0), needs);
        const int wide = QFontMetrics(g->item(widestRow, 0)->font()).horizontalAdvance(lang);
        QCOMPARE(g->columnWidth(0) > wide, measured);
    }

    // Lists one above the other share a window's height by the rows they hold: each first the rows
    // that make it usable (five, or all it holds), then the spare in proportion to the rows beyond
    // those, none past all its rows but the fullest, which takes what is left. Short of room, each
    // keeps its usable rows and the window scrolls.
    void listsShareTheHeightByTheirRows_data()
    {
        QTest::addColumn<int>("rowsA");
        QTest::addColumn<int>("rowsB");
        QTest::addColumn<int>("room");  // rows' worth of height beside the lists' frames and headings
        QTest::addColumn<int>("shownA");
        QTest::addColumn<int>("shownB");
        QTest::newRow("room for the usable rows alone") << 140 << 30 << 10 << 5 << 5;
        QTest::newRow("a row short of them: the window scrolls") << 140 << 30 << 9 << 5 << 5;
        QTest::newRow("spare by the rows beyond the usable") << 140 << 30 << 42 << 32 << 10;
        QTest::newRow("the fuller list second") << 30 << 140 << 42 << 10 << 32;
        QTest::newRow("an empty list keeps a row") << 0 << 30 << 50 << 1 << 49;
        QTest::newRow("a list shown whole gives the rest on") << 6 << 100 << 40 << 6 << 34;
        QTest::newRow("both whole: the fuller takes the rest") << 3 << 2 << 20 << 18 << 2;
    }

    void listsShareTheHeightByTheirRows()
    {
        QFETCH(int, rowsA);
        QFETCH(int, rowsB);
        QFETCH(int, room);
        QFETCH(int, shownA);
        QFETCH(int, shownB);
        QWidget window;
        const int row = 20;
        QTableWidget a(rowsA, 3, &window), b(rowsB, 3, &window);
        for (QTableWidget* l : {&a, &b})
            l->verticalHeader()->setDefaultSectionSize(row);
        const int frames = listHeightFor(&a, 0) + listHeightFor(&b, 0);
        const QList<int> h = shareListHeights({&a, &b}, frames + room * row);
        QCOMPARE(h.size(), 2);
        QCOMPARE((h[0] - listHeightFor(&a, 0)) / row, shownA);
        QCOMPARE((h[1] - listHeightFor(&b, 0)) / row, shownB);
        if (room >= 10)
            QCOMPARE(h[0] + h[1], frames + room * row);
    }

    // Lists side by side share the width equally, but one that its share cuts takes the width to
    // show its columns whole: what a neighbour leaves blank beside its own columns, and from a
    // neighbour that scrolls sideways even so, down to two thirds of the neighbour's share; a
    // neighbour that just fits its share gives nothing.
    void listsSideBySideShareTheWidth_data()
    {
        QTest::addColumn<int>("lack");  // px the first list's columns whole need beyond its share
        QTest::addColumn<int>("neighbour");  // px the neighbour's columns whole need beyond its share
        QTest::addColumn<int>("takes");  // px the first list takes from the neighbour
        QTest::newRow("whole in its share") << 0 << 200 << 0;
        QTest::newRow("a pixel short beside a list that scrolls") << 1 << 200 << 1;
        QTest::newRow("short by the third the neighbour can give") << 100 << 200 << 100;
        QTest::newRow("a pixel beyond that third") << 101 << 200 << 0;
        QTest::newRow("beside a list that fits its share") << 1 << 0 << 0;
        // A neighbour with room to spare beside its columns gives it, down to its columns whole,
        // whatever its share: the products' remark beside access cards that leave 130 px blank.
        QTest::newRow("beside a list with room to spare") << 100 << -130 << 100;
        QTest::newRow("short by the room the neighbour spares") << 130 << -130 << 130;
        QTest::newRow("beyond the room the neighbour spares") << 131 << -130 << 130;
        QTest::newRow("spared room beyond the third of the share") << 130 << -200 << 130;
    }

    void listsSideBySideShareTheWidth()
    {
        QFETCH(int, lack);
        QFETCH(int, neighbour);
        QFETCH(int, takes);
        const int share = 300;
        QWidget window;
        QTableWidget a(1, 1, &window), b(1, 1, &window);
        // A column the user sized counts at its width: the lists' needs to the pixel.
        const auto needs = [](QTableWidget* l, int px) {
            l->setColumnWidth(0, 100);
            brukersBredde(l, 0);
            l->setColumnWidth(0, px - (kolonnenesBredde(l) - 100));
            QCOMPARE(kolonnenesBredde(l), px);
        };
        needs(&a, share + lack);
        if (QTest::currentTestFailed())
            return;
        needs(&b, share + neighbour);
        if (QTest::currentTestFailed())
            return;
        const QList<int> w = sideBySideWidths({{&a, {}}, {&b, {}}}, 2 * share);
        QCOMPARE(w, (QList<int>{share + takes, share - takes}));
    }

    // A window whose lists are filled after it opens widens once their rows come: lists side by
    // side so that each one's equal share shows its columns whole, lists one above the other so
    // that the one lacking most does; never beyond the screen's room, nor where the user stored a
    // width of his own.
    void windowWidensForTheListsFilledAfterItOpens_data()
    {
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<QString>("stored");  // "user": a width he gave; "program": one stored for him
        QTest::addColumn<int>("text");  // characters of the first list's long text; the screen's width at most
        QTest::newRow("side by side") << true << QString() << 60;
        QTest::newRow("one above the other") << false << QString() << 60;
        QTest::newRow("side by side, a width stored") << true << QStringLiteral("user") << 60;
        QTest::newRow("side by side, a width stored for him") << true << QStringLiteral("program") << 60;
        QTest::newRow("one above the other, a width stored for him") << false << QStringLiteral("program") << 60;
        QTest::newRow("side by side, beyond the screen") << true << QString() << 2000;
    }

    void windowWidensForTheListsFilledAfterItOpens()
    {
        QFETCH(bool, sideBySide);
        QFETCH(QString, stored);
        QFETCH(int, text);
        TestState ts;
        QWidget window;
        window.setObjectName(QStringLiteral("frmPrøve"));
        if (!stored.isEmpty())
            ts.state.settings->save(QStringLiteral("frmPrøve"), QStringLiteral("Width"), QString::number(pixelsToTwips(400)));
        if (stored == QLatin1String("user"))
            ts.state.settings->save(QStringLiteral("frmPrøve"), QStringLiteral("WidthByUser"), QStringLiteral("1"));
        // As the window's load restores it.
        if (stored == QLatin1String("user"))
            widthIsUsers(&window);
        useWindowFont(&window);
        window.resize(400, 300);
        QTableWidget a(0, 2, &window), b(0, 2, &window);
        for (QTableWidget* t : {&a, &b})
            t->verticalHeader()->hide();
        a.setGeometry(0, 0, sideBySide ? 200 : 400, 140);
        b.setGeometry(sideBySide ? 200 : 0, sideBySide ? 0 : 150, sideBySide ? 200 : 400, 140);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        breddeForKolonnene(&window, {&a, &b});
        const auto fill = [](QTableWidget* t, const QString& first) {
            t->setRowCount(1);
            t->setItem(0, 0, new QTableWidgetItem(first));
            t->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Oslo")));
        };
        fill(&a, QString(text, QLatin1Char('x')));
        fill(&b, QStringLiteral("Bergen"));
        const int need = sideBySide ? 2 * std::max(kolonnenesBredde(&a), kolonnenesBredde(&b)) - 400
                                    : std::max(kolonnenesBredde(&a), kolonnenesBredde(&b)) - 400;
        QVERIFY2(need > 0, "the lists' columns fit the window as it opened");
        const int expected = stored == QLatin1String("user") ? 400 : std::min(400 + need, screenWidthRoom(&window));
        QTRY_COMPARE(window.width(), expected);
        // Once: a list filled again leaves the window as the user may have sized it, and the width
        // is his from then on.
        window.resize(450, 300);
        fill(&a, QString(text + 10, QLatin1Char('y')));
        QCoreApplication::processEvents();
        QCOMPARE(window.width(), 450);
        QVERIFY(hasUsersWidth(&window));
    }

    // The window's layout places its lists for their rows and its own height in its own time: the
    // width they lack is read where they finally stand, whatever came first (the rows or the
    // showing, the layout or the width watch, the window's last height before or after the rows).
    void windowWidensWhateverOrderItsListsAreLaidOutIn_data()
    {
        QTest::addColumn<bool>("rowsBeforeShow");
        QTest::addColumn<QString>("first");  // "layout", "watch": whose turn after the rows comes first
        QTest::addColumn<bool>("heightLater");  // the window's height settles after the rows are laid out
        // The second list is filled after a wait that lets the events queued for the first run (a
        // slow answer from the database server).
        QTest::addColumn<bool>("waitBetween");
        // A busy window manager frames the window after it widened, at the width it was shown at,
        // before the window is on the screen.
        QTest::addColumn<bool>("framedLate");
        QTest::newRow("rows after show, layout first") << false << QStringLiteral("layout") << false << false << false;
        QTest::newRow("rows after show, watch first") << false << QStringLiteral("watch") << false << false << false;
        QTest::newRow("rows before show, layout first") << true << QStringLiteral("layout") << false << false << false;
        QTest::newRow("rows before show, watch first") << true << QStringLiteral("watch") << false << false << false;
        QTest::newRow("rows after show, height later") << false << QStringLiteral("layout") << true << false << false;
        QTest::newRow("rows before show, height later") << true << QStringLiteral("layout") << true << false << false;
        QTest::newRow("rows after show, a wait between the lists") << false << QStringLiteral("layout") << false << true << false;
        QTest::newRow("rows after show, watch first, a wait between") << false << QStringLiteral("watch") << false << true << false;
        QTest::newRow("rows after show, framed late at its first width") << false << QStringLiteral("layout") << false << false << true;
    }

    void windowWidensWhateverOrderItsListsAreLaidOutIn()
    {
        QFETCH(bool, rowsBeforeShow);
        QFETCH(QString, first);
        QFETCH(bool, heightLater);
        QFETCH(bool, waitBetween);
        QFETCH(bool, framedLate);
        TestState ts;
        // As the site card: its lists stand one above the other where its height has room for the
        // rows they hold, else side by side, each half its width.
        struct Card : QWidget {
            std::function<void()> layout;
            void resizeEvent(QResizeEvent*) override
            {
                if (layout)
                    layout();
            }
        } card;
        card.setObjectName(QStringLiteral("frmPrøve"));
        useWindowFont(&card);
        QTableWidget a(0, 2, &card), b(0, 2, &card);
        for (QTableWidget* t : {&a, &b})
            t->verticalHeader()->hide();
        const int low = 300;
        card.layout = [&] {
            const bool side = a.rowCount() > 0 && b.rowCount() > 0 && card.height() <= low;
            const int w = card.width();
            a.setGeometry(0, 0, side ? w / 2 : w, 140);
            b.setGeometry(side ? w / 2 : 0, side ? 0 : 150, side ? w - w / 2 : w, 140);
        };
        card.resize(400, heightLater ? low + 100 : low);
        const auto follow = [&] { followListRows(&card, {&a, &b}, card.layout); };
        if (first == QLatin1String("layout"))
            follow();
        breddeForKolonnene(&card, {&a, &b});
        if (first == QLatin1String("watch"))
            follow();
        const auto fill = [&] {
            for (QTableWidget* t : {&a, &b}) {
                t->setRowCount(1);
                t->setItem(0, 0, new QTableWidgetItem(t == &a ? QString(60, QLatin1Char('x')) : QStringLiteral("Bergen")));
                t->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Oslo")));
                if (waitBetween && t == &a)
                    Wait::letEventsRun();
            }
        };
        if (rowsBeforeShow)
            fill();
        // Not yet on the screen while the manager has still to frame it.
        card.setAttribute(Qt::WA_DontShowOnScreen, framedLate);
        card.show();
        if (!framedLate)
            QVERIFY(QTest::qWaitForWindowExposed(&card));
        if (!rowsBeforeShow)
            fill();
        // Every turn queued for the rows has run once this one has.
        bool turned = false;
        QTimer::singleShot(0, &card, [&turned] { turned = true; });
        QTRY_VERIFY(turned);
        if (heightLater)
            card.resize(card.width(), low);
        const int whole = std::max(kolonnenesBredde(&a), kolonnenesBredde(&b));
        QVERIFY2(2 * whole > 400, "the lists' columns fit the window as it opened");
        QTRY_COMPARE(card.width(), std::min(2 * whole, screenWidthRoom(&card)));
        QCOMPARE(a.y(), b.y());
        if (framedLate) {
            card.resize(400, card.height());
            QTRY_COMPARE(card.width(), std::min(2 * whole, screenWidthRoom(&card)));
        }
    }

    // As the invoicing window: shown, then filled, and told its list only then. A busy window
    // manager frames it afterwards at the width it was shown at; it widens again.
    void aWindowFilledAsItShowsWidensAfterItsFraming()
    {
        TestState ts;
        // Its list fills its width.
        struct Window : QWidget {
            QTableWidget* list = nullptr;
            void resizeEvent(QResizeEvent*) override
            {
                if (list)
                    list->resize(width(), list->height());
            }
        } window;
        window.setObjectName(QStringLiteral("frmPrøve"));
        useWindowFont(&window);
        QTableWidget list(0, 2, &window);
        list.verticalHeader()->hide();
        list.setGeometry(0, 0, 400, 280);
        window.list = &list;
        window.resize(400, 300);
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.show();
        list.setRowCount(1);
        list.setItem(0, 0, new QTableWidgetItem(QString(80, QLatin1Char('x'))));
        list.setItem(0, 1, new QTableWidgetItem(QStringLiteral("Oslo")));
        const int whole = std::min(400 + kolonnenesBredde(&list) - list.width(), screenWidthRoom(&window));
        QVERIFY2(whole > 400, "the list's columns fit the window as it opened");
        breddeForKolonnene(&window, &list);
        QTRY_COMPARE(window.width(), whole);
        window.resize(400, window.height());
        QTRY_COMPARE(window.width(), whole);
    }

    // The column the user opens a list for stands whole in a list too narrow for all its texts,
    // the texts after it lying behind a sideways scroll; unmarked, the widest text gives way first.
    void aListKeepsItsMainColumnWhole_data()
    {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("unmarked, too narrow") << 420 << false << false << false;
        QTest::newRow("marked, too narrow") << 420 << true << true << true;
        QTest::newRow("marked, too narrow for it beside the date") << 200 << true << true << true;
        QTest::newRow("marked, room for every column") << kRoom << true << true << false;
    }

    void aListKeepsItsMainColumnWhole()
    {
        QFETCH(int, gridWidth);
        QFETCH(bool, marked);
        QFETCH(bool, whole);
        QFETCH(bool, scrolls);
        QWidget form;
        useWindowFont(&form);
        auto* grid = new QTableWidget(1, 5, &form);
        grid->setHorizontalHeaderLabels({"Dato", "Vare Navn", "Vare Nummer", "Merknad", "Navn"});
        grid->setWordWrap(false);
        grid->verticalHeader()->hide();
        const QStringList row{"31.08.2022 10:00", "Røykdetektor optisk med sokkel og sirene", "D-100", "Byttet ved service",
                              "Kari Nordmann"};
        for (int c = 0; c < 5; ++c)
            grid->setItem(0, c, new QTableWidgetItem(row[c]));
        const int width = gridWidth == kRoom ? kolonnenesBredde(grid) + 40 : gridWidth;
        grid->setGeometry(0, 0, width, 150);
        form.resize(width, 150);
        sisteKolonneFyller(grid);
        if (marked)
            helKolonne(grid, 1);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int needs = static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(1);
        const QString shown = QStringLiteral("\"Vare Navn\" %1 px for %2, the list %3 px")
                                  .arg(grid->columnWidth(1)).arg(needs).arg(grid->viewport()->width());
        QCOMPARE(grid->columnWidth(1) >= needs, whole);
        QVERIFY2(grid->columnWidth(0) >= static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(0), qPrintable(shown));
        int columns = 0;
        for (int c = 0; c < 5; ++c)
            columns += grid->columnWidth(c);
        QVERIFY2((columns > grid->viewport()->width()) == scrolls, qPrintable(shown));
    }

    void saveFormLayoutClosesAnOpenPreview()
    {
        TestState ts;
        auto w = designWindow(false);
        w->show();
        SaveFormLayout(w.get());  // no preview: nothing else happens

        QPointer<QWidget> preview = new QWidget;
        preview->setObjectName(QStringLiteral("frmVisSide"));
        preview->setAttribute(Qt::WA_DeleteOnClose);
        ts.state.windows.adopt(WindowNames::frmVisSide, preview);
        preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        SaveFormLayout(w.get());
        QVERIFY(!preview || !preview->isVisible());
        QTRY_VERIFY(preview.isNull());
        QVERIFY(w->isVisible());
        QCOMPARE(ts.state.windows.find(WindowNames::frmVisSide), nullptr);
    }
};

QTEST_MAIN(TstFormLayout)
#include "tst_formlayout.moc"
