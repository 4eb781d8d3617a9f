// Every window of the program as a user reads it on this machine's fonts: each window the program
// registers, and the dialogs it builds on its own, opened on the offscreen platform at the program
// font and walked tab by tab with the generic window check (support/WindowCheck.h).
//
// A window that needs a mode to open gets it from kModes, one line per window; every other
// registered window opens without one. A finding reads, for example:
//   frmKunde [tab "Anlegg / Oppdrag"]: Frame5/SLabel_1 "Responstid:" shows less than its text: needs 74x13 px, has 72x19
// CTest runs the program twice: at the program font, and with it in Liberation Sans.

#include "core/db/Db.h"
#include "support/KundeSeed.h"

#include "app/ProgramWindows.h"
#include "booking/frmPrinter.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/DTPicker.h"
#include "core/ElidedHeadings.h"
#include "core/NorwegianLocale.h"
#include "core/Controls.h"
#include "core/ScreenFit.h"
#include "core/TabOrder.h"
#include "core/Twips.h"
#include "core/Wait.h"
#include "core/WindowLoad.h"
#include "core/db/StatementWatch.h"
#include "core/ui/Messages.h"
#include "customers/FinnRecord.h"
#include "booking/NyttOppdrag.h"
#include "customers/frmKunde.h"
#include "admin/Rettigheter.h"
#include "invoicing/frmStatusService.h"
#include "invoicing/Fakturering.h"
#include "output/frmVisSide.h"
#include "people/frmInstallatoer.h"
#include "people/frmPerson.h"
#include "sites/frmAnlegg.h"
#include "startup/Connections.h"
#include "startup/frmLogin.h"
#include "startup/frmQuickConnect.h"
#include "startup/frmVelgModul.h"
#include "startup/frmWizard.h"
#include "support/Doubles.h"
#include "support/ErpFixture.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/RealBoxes.h"
#include "support/WindowCheck.h"
#include "support/XKeys.h"
#include "support/ColumnsSeen.h"

#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QImage>
#include <QApplication>
#include <QScreen>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QStyleFactory>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTabWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTableWidget>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtEndian>

#include <xcb/xcb.h>

#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

using namespace vyra;
using namespace vyra::test;

Q_DECLARE_METATYPE(vyra::WindowName)

namespace {

// The mode a registered window opens in, by its registered name (lower case).
const QHash<QString, QString> kModes{
    {QStringLiteral("frmkunde"), QString()},
    {QStringLiteral("nyttoppdrag"), QStringLiteral("Kunde")},
};

// The registered windows that close on Esc.
const QList<WindowName> kClosesOnEsc{
    WindowNames::frmOppdrag,   WindowNames::NyttOppdrag,     WindowNames::frmAnlegg,       WindowNames::frmPerson,
    WindowNames::FrmLeveranse, WindowNames::frmAdgangsKort,  WindowNames::frmAlarmOverføring,
    WindowNames::frmKostnader, WindowNames::frmAxaptaCust,   WindowNames::frmStatusService, WindowNames::frmVaktListe,
    WindowNames::Rettigheter,  WindowNames::frmFakturering,
};

// A window is asked for by its constant alone: a name written as text does not build.
static_assert(!std::is_constructible_v<WindowName, const char*>);
static_assert(!std::is_constructible_v<WindowName, QString>);

QString modeOf(WindowName name)
{
    return kModes.value(name.text().toLower());
}

// Each finding on a line of its own (a failure message is cut short), then the verdict.
QByteArray report(const QStringList& findings)
{
    for (const QString& f : findings)
        qWarning().noquote() << f;
    return QStringLiteral("%1 finding(s), listed above").arg(findings.size()).toUtf8();
}

// The window's name in findings and picture files, with the font family of a second run.
QString named(const QString& name)
{
    const QString family = qEnvironmentVariable("VYRA_WINDOW_FONT_FAMILY");
    return family.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, family);
}

bool shown(QWidget* w)
{
    w->show();
    return QTest::qWaitForWindowExposed(w);
}

// Under a window manager the frame comes in after the window is shown, its sides at times a moment
// after its title bar, and the program fits the window again as it learns them: the check reads the
// placement once the frame lies within the screen, or after a while it does not.
void settled(QWidget* w)
{
    const QRect room = w->screen()->availableGeometry();
    // Before the frame is known the window's inside stands for it, and lies within the screen.
    const bool framed = QGuiApplication::platformName() == QLatin1String("xcb");
    const auto placed = [w, room, framed] {
        return w->isMaximized()
            || ((!framed || !w->windowHandle()->frameMargins().isNull()) && room.contains(w->frameGeometry()));
    };
    QTest::qWaitFor(placed, 3000);
    // The manager's placement of a framed window may still be on its way, and the program moves in
    // a frame it puts outside.
    QGuiApplication::sync();
    QTest::qWaitFor(placed, 3000);
}

// Where the window's frame, title bar, borders and all, leaves the room the screen gives windows
// (its panels left out); empty where it lies within it, or the window is maximized.
QString outsideRoom(QWidget* w)
{
    const QRect room = w->screen()->availableGeometry();
    const QRect frame = w->frameGeometry();
    if (w->isMaximized() || room.contains(frame))
        return {};
    return QStringLiteral("%1's frame stands at %2,%3 %4x%5 and ends at %6,%7; the screen's work area is %8,%9 %10x%11")
        .arg(w->objectName())
        .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
        .arg(frame.right() + 1).arg(frame.bottom() + 1)
        .arg(room.x()).arg(room.y()).arg(room.width()).arg(room.height());
}

template <typename T>
T* placed(QWidget* parent, const QString& name, const QRect& r)
{
    auto* w = new T(parent);
    w->setObjectName(name);
    w->setGeometry(r);
    return w;
}

QLabel* label(QWidget* parent, const QString& text, int widthChange)
{
    auto* l = placed<QLabel>(parent, QStringLiteral("Label1"), QRect(10, 10, 0, 20));
    l->setText(text);
    l->resize(l->fontMetrics().horizontalAdvance(text) + widthChange, 20);
    return l;
}

template <typename T>
void atSizeHint(QWidget* parent, const QString& text, int widthChange)
{
    auto* b = placed<T>(parent, QStringLiteral("Knapp1"), QRect(10, 10, 0, 0));
    b->setText(text);
    b->resize(b->sizeHint() + QSize(widthChange, 0));
}

void grid(QWidget* parent, int widthChange)
{
    auto* g = placed<QTableWidget>(parent, QStringLiteral("Grid1"), QRect(10, 10, 280, 100));
    g->setTabKeyNavigation(false);  // as the program makes every grid
    g->setColumnCount(2);
    g->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("OppdragsNummer")});
    g->setColumnWidth(0, 0);
    g->setColumnWidth(1, g->horizontalHeader()->sectionSizeHint(1) + widthChange);
}

// The same grid, its second heading narrowed below its text: whole in its tip, drawn cut from the
// right with "…" where the program gives its header over to that.
void yieldedHeading(QWidget* parent, int widthChange, bool tip, bool elided)
{
    grid(parent, widthChange);
    auto* g = parent->findChild<QTableWidget*>(QStringLiteral("Grid1"));
    if (tip)
        g->horizontalHeaderItem(1)->setToolTip(g->horizontalHeaderItem(1)->text());
    if (elided)
        forkortOverskrifter(g->horizontalHeader());
}

// A grid of rows as a window fills it: headings (none: the heading row hidden), one row of cells.
QTableWidget* filledGrid(QWidget* parent, const QStringList& headings, const QStringList& cells, int rowHeight)
{
    auto* g = placed<QTableWidget>(parent, QStringLiteral("Grid1"), QRect(10, 10, 280, 150));
    g->setTabKeyNavigation(false);  // as the program makes every grid
    g->setColumnCount(int(cells.size()));
    g->setRowCount(1);
    g->verticalHeader()->hide();
    if (headings.isEmpty())
        g->horizontalHeader()->hide();
    else
        g->setHorizontalHeaderLabels(headings);
    for (int c = 0; c < cells.size(); ++c) {
        g->setItem(0, c, new QTableWidgetItem(cells[c]));
        g->setColumnWidth(c, 120);
    }
    g->setRowHeight(0, rowHeight);
    return g;
}

// The screen under the window as its desktop is set: its size in the screen's pixels and its font
// resolution ("1280x1024@120"), whether the toolkit scales for it or the desktop's fonts do.
QString screenSetting(const QWidget* w)
{
    const QScreen* screen = w->screen();
    const QSize size = screen->size() * screen->devicePixelRatio();
    const int dpi = qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio());
    return QStringLiteral("%1x%2@%3").arg(size.width()).arg(size.height()).arg(dpi);
}

// What a list shows of its rows and columns, as its window stands: the rows seen whole without
// scrolling the window, and the column of its widest text.
struct ListMeasure {
    int rows = 0;      // the rows it holds
    int seen = 0;      // those seen whole, the window's page not scrolled
    QString widest;    // the heading of the column whose text needs the most width
    int width = 0;     // that column's width
    int need = 0;      // the width its heading and values need
    int share = 0;     // its width, in per cent of the list's
    QStringList findings;
};

// A date, a time, an amount or a number: the fitting of columns shows these whole anyway.
bool numberOrDate(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[-+]?[\\d.,:/ \\x{a0}%-]*\\d[\\d.,:/ \\x{a0}%-]*$"));
    return digits.match(text.trimmed()).hasMatch();
}

// The width a column needs to show its heading and values as the list draws them. A value padded
// with blanks to a fixed length shows no wider than its text: the blanks count for nothing.
int shownNeed(QTableView* list, int c)
{
    const QAbstractItemModel* model = list->model();
    const int heading = headingWidth(list->horizontalHeader(), c);
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1)
                      + (list->showGrid() ? 1 : 0);
    const QFontMetricsF fm(list->font());
    bool padded = false;
    int text = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex i = model->index(r, c);
        // A check box, an icon or a font of its own: the list's own measure.
        if (i.data(Qt::CheckStateRole).isValid() || i.data(Qt::DecorationRole).isValid() || i.data(Qt::FontRole).isValid())
            return std::max(heading, static_cast<QAbstractItemView*>(list)->sizeHintForColumn(c));
        QString v = i.data().toString();
        padded = padded || v.endsWith(QLatin1Char(' '));
        while (v.endsWith(QLatin1Char(' ')))
            v.chop(1);
        text = std::max(text, int(std::ceil(fm.horizontalAdvance(v))) + margins);
    }
    return std::max(heading, padded ? text : static_cast<QAbstractItemView*>(list)->sizeHintForColumn(c));
}

ListMeasure measureList(QWidget* window, QTableView* list)
{
    ListMeasure m;
    const QAbstractItemModel* model = list->model();
    m.rows = model->rowCount();
    // The part of the list's rows the window shows: within each widget around it and the page
    // that scrolls.
    QRect seen(list->viewport()->mapToGlobal(QPoint(0, 0)), list->viewport()->size());
    for (QWidget* p = list->parentWidget(); p; p = p->parentWidget()) {
        seen &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
        if (p == window)
            break;
    }
    seen &= screenRoom(window);
    const QPoint origin = list->viewport()->mapToGlobal(QPoint(0, 0));
    for (int r = 0; r < m.rows; ++r) {
        if (list->isRowHidden(r) || list->rowViewportPosition(r) < 0)
            continue;
        // A row whose cells wrap (a day of the week grid) counts where its first line shows.
        const int top = origin.y() + list->rowViewportPosition(r);
        const int height = list->wordWrap() ? std::min(list->rowHeight(r), listRowHeight(list)) : list->rowHeight(r);
        if (top >= seen.top() && top + height - 1 <= seen.bottom())
            ++m.seen;
    }
    const int wanted = std::min(5, m.rows);
    const QString setting = screenSetting(window);
    if (m.seen < wanted)
        m.findings << QStringLiteral("%1 shows %2 of its %3 rows on %4 before the window is scrolled; %5 wanted")
                          .arg(list->objectName()).arg(m.seen).arg(m.rows).arg(setting).arg(wanted);
    if (list->wordWrap())
        return m;
    // The columns in view: each its width and what its heading and values need.
    QHeaderView* h = list->horizontalHeader();
    struct Column {
        int c;
        int width;
        int need;
        bool text;
    };
    QList<Column> inView;
    const int room = list->viewport()->width();
    int widest = -1;
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c) || h->sectionSize(c) == 0)
            continue;
        const int need = shownNeed(list, c);
        bool text = false;
        for (int r = 0; r < m.rows; ++r) {
            const QString v = model->index(r, c).data().toString();
            if (!v.trimmed().isEmpty()) {
                text = !numberOrDate(v);
                break;
            }
        }
        const int x = h->sectionViewportPosition(c);
        if (x < room && x + h->sectionSize(c) > 0)
            inView.append({c, h->sectionSize(c), need, text});
        if (text && (widest < 0 || need > m.need)) {
            widest = c;
            m.need = need;
            m.width = h->sectionSize(c);
            m.widest = model->headerData(c, Qt::Horizontal).toString();
        }
    }
    m.share = room > 0 ? qRound(100.0 * m.width / room) : 0;
    // Cut while a column in view stands wider than its heading and values: the room went to
    // the wrong column.
    if (widest >= 0 && m.width < m.need)
        for (const Column& k : std::as_const(inView))
            if (k.c != widest && k.width > k.need + 8)
                m.findings << QStringLiteral("%1 column \"%2\" is %3 px for %4 px of heading and values while \"%5\" shows %6 of %7 px on %8")
                                  .arg(list->objectName(), model->headerData(k.c, Qt::Horizontal).toString())
                                  .arg(k.width).arg(k.need).arg(m.widest).arg(m.width).arg(m.need).arg(setting);
    return m;
}

// A list's width as its window lays it out.
constexpr int kAsLaidOut = std::numeric_limits<int>::min();
// A list without rows shown after the same list with rows.
constexpr int kAfterRows = -1;

// The least width of each column the list shows, in the order shown: its heading, or where wider a
// date or a number of its first row, which is never cut.
QList<QPair<QString, int>> leastColumns(QTableWidget* grid)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?[\\d.,:/ ]*\\d[\\d.,:/ ]*$"));
    QHeaderView* header = grid->horizontalHeader();
    QList<QPair<QString, int>> columns;
    for (int v = 0; v < grid->columnCount(); ++v) {
        const int c = header->logicalIndex(v);
        if (grid->isColumnHidden(c) || grid->columnWidth(c) == 0)
            continue;
        const bool value = grid->item(0, c) && number.match(grid->item(0, c)->text()).hasMatch();
        columns << qMakePair(grid->horizontalHeaderItem(c)->text(),
                             value ? std::max(headingWidth(header, c), static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c))
                                   : headingWidth(header, c));
    }
    return columns;
}

// The width the list's columns have in view, less the room a vertical scroll bar would take where
// none shows yet.
int columnRoom(const QTableWidget* grid)
{
    return grid->viewport()->width()
         - (grid->verticalScrollBar()->isVisible() ? 0 : grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid));
}

// What is wrong with the list's headings: each of `inView` must stand whole in view, each of
// `whole` whole, in view or behind a sideways scroll.
QStringList headingFindings(const QTableWidget* grid, const QString& list, const QStringList& inView,
                            const QStringList& whole, const QString& setting)
{
    QStringList found;
    const QHeaderView* header = grid->horizontalHeader();
    for (const QString& heading : inView + whole) {
        int c = 0;
        while (c < grid->columnCount() && grid->horizontalHeaderItem(c)->text() != heading)
            ++c;
        if (c == grid->columnCount()) {
            found << QStringLiteral("%1 has no column \"%2\"").arg(list, heading);
            continue;
        }
        const int end = grid->columnViewportPosition(c) + grid->columnWidth(c);
        if (grid->isColumnHidden(c)
            || (!whole.contains(heading) && (end > grid->viewport()->width() || grid->columnViewportPosition(c) < 0)))
            found << QStringLiteral("%1's column \"%2\" ends at %3 px, the list shows %4 on %5")
                         .arg(list, heading)
                         .arg(end)
                         .arg(grid->viewport()->width())
                         .arg(setting);
        else if (grid->columnWidth(c) < headingWidth(header, c))
            found << QStringLiteral("%1's heading \"%2\" needs %3 px, its column has %4 on %5")
                         .arg(list, heading)
                         .arg(headingWidth(header, c))
                         .arg(grid->columnWidth(c))
                         .arg(setting);
    }
    return found;
}

// A list its maximized window sizes to its room, given the rows the screen has room for less
// `short_`.
void roomList(QWidget* w, int short_)
{
    auto* g = filledGrid(w, {"Nr."}, {"1001"}, 20);
    fillsRoom(g);
    w->setWindowState(Qt::WindowMaximized);
    g->resize(280, leastListHeight(g) - short_ * listRowHeight(g));
}

// A page of 400x100 px that scrolls in an area of 200x150, with a field on it where given.
void scrollPage(QWidget* parent, const QRect& field, Qt::ScrollBarPolicy sideways)
{
    auto* area = placed<QScrollArea>(parent, QStringLiteral("Flate1"), QRect(10, 10, 200, 150));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(sideways);
    auto* page = new QWidget;
    page->setFixedSize(400, 100);
    if (field.isValid())
        placed<QLineEdit>(page, QStringLiteral("Text1"), field);
    area->setWidget(page);
}

// A small window for each fault the check knows, and for its neighbours that are no fault. A check
// box's size hint leaves a few pixels spare after its text; 6 fewer cut the text's last pixel.
const QMap<QString, std::function<void(QWidget*)>> kFixtures{
    {"label as wide as its text", [](QWidget* w) { label(w, QStringLiteral("KundeNummer:"), 0); }},
    {"label a pixel short", [](QWidget* w) { label(w, QStringLiteral("KundeNummer:"), -1); }},
    {"label of a data field",
     [](QWidget* w) { label(w, QStringLiteral("Gjensidige Forsikring ASA"), -40)->setProperty(kDataField, "Forsikring"); }},
    {"value field as the program draws it", [](QWidget* w) { verdi(w, QRect(10, 10, 80, 22), QStringLiteral("LblUke"))->setText(QStringLiteral("3")); }},
    {"value field sunken in the style's own shades",
     [](QWidget* w) {
         QLabel* l = label(w, QStringLiteral("2024"), 20);
         l->setFrameShape(QFrame::Panel);
         l->setFrameShadow(QFrame::Sunken);
     }},
    {"value field in a plain box",
     [](QWidget* w) {
         QLabel* l = label(w, QStringLiteral("2024"), 20);
         l->setFrameShape(QFrame::Box);
     }},
    {"button at its size hint", [](QWidget* w) { atSizeHint<QPushButton>(w, QStringLiteral("Nytt Oppdrag på anlegget"), 0); }},
    {"button a pixel short", [](QWidget* w) { atSizeHint<QPushButton>(w, QStringLiteral("Nytt Oppdrag på anlegget"), -1); }},
    {"check box at its size hint", [](QWidget* w) { atSizeHint<QCheckBox>(w, QStringLiteral("ASP/Fjernstyring"), 0); }},
    {"check box short of its text", [](QWidget* w) { atSizeHint<QCheckBox>(w, QStringLiteral("ASP/Fjernstyring"), -6); }},
    {"option button short of its text", [](QWidget* w) { atSizeHint<QRadioButton>(w, QStringLiteral("PostgreSQL"), -6); }},
    {"heading at its column's size hint", [](QWidget* w) { grid(w, 0); }},
    {"heading a pixel short", [](QWidget* w) { grid(w, -1); }},
    {"heading that yields, cut at both ends, whole in its tip", [](QWidget* w) { yieldedHeading(w, -40, true, false); }},
    {"heading that yields, drawn with an ellipsis, whole in its tip", [](QWidget* w) { yieldedHeading(w, -40, true, true); }},
    {"heading a pixel short, drawn with an ellipsis, whole in its tip", [](QWidget* w) { yieldedHeading(w, -1, true, true); }},
    {"heading that yields, drawn with an ellipsis, no tip", [](QWidget* w) { yieldedHeading(w, -40, false, true); }},
    {"heading that yields, drawn with an ellipsis in the Windows style",
     [](QWidget* w) {
         grid(w, -40);
         QHeaderView* h = w->findChild<QTableWidget*>(QStringLiteral("Grid1"))->horizontalHeader();
         auto* windows = QStyleFactory::create(QStringLiteral("Windows"));
         windows->setParent(h);
         h->setStyle(windows);
         h->model()->setHeaderData(1, Qt::Horizontal, QStringLiteral("OppdragsNummer"), Qt::ToolTipRole);
         forkortOverskrifter(h);
     }},
    {"heading that yields to a letter and an ellipsis",
     [](QWidget* w) {
         yieldedHeading(w, 0, true, true);
         QHeaderView* h = w->findChild<QTableWidget*>(QStringLiteral("Grid1"))->horizontalHeader();
         const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
         h->resizeSection(1, h->fontMetrics().horizontalAdvance(QStringLiteral("O\u2026")) + 2 * margin + 2);
     }},
    {"two lines in a row of two", [](QWidget* w) { filledGrid(w, {"Melding"}, {"Ferie\r\nKurs"}, 40); }},
    {"two lines in a row of one", [](QWidget* w) { filledGrid(w, {"Melding"}, {"Ferie\r\nKurs"}, 18); }},
    {"data under no heading", [](QWidget* w) { filledGrid(w, {"Navn", ""}, {"Bjerke Bakeri", "22 00 00 01"}, 20); }},
    {"one line in a row of two lines' height", [](QWidget* w) { filledGrid(w, {"Navn"}, {"Bjerke Bakeri"}, 40); }},
    {"empty multi-line box",
     [](QWidget* w) {
         placed<QPlainTextEdit>(w, QStringLiteral("Text1"), QRect(10, 10, 200, 60))->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
     }},
    {"empty multi-line box with a bar as needed", [](QWidget* w) { placed<QPlainTextEdit>(w, QStringLiteral("Text1"), QRect(10, 10, 200, 60)); }},
    {"fixed rows that fit",
     [](QWidget* w) {
         auto* g = filledGrid(w, {}, {"Kunder", "12"}, 20);
         g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         g->resize(280, 2 * g->frameWidth() + 20);
     }},
    {"fixed rows cut at the edge",
     [](QWidget* w) {
         auto* g = filledGrid(w, {}, {"Kunder", "12"}, 20);
         g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         g->resize(280, 2 * g->frameWidth() + 10);
     }},
    {"frame title wider than the frame",
     [](QWidget* w) { placed<QGroupBox>(w, QStringLiteral("Frame1"), QRect(10, 10, 60, 80))->setTitle(QStringLiteral("Servicekontrakt")); }},
    {"control over the frame title",
     [](QWidget* w) {
         auto* g = placed<QGroupBox>(w, QStringLiteral("Frame1"), QRect(10, 10, 200, 80));
         g->setTitle(QStringLiteral("Servicekontrakt"));
         placed<QLineEdit>(g, QStringLiteral("Text1"), QRect(8, 2, 100, 20));
     }},
    {"controls side by side",
     [](QWidget* w) {
         placed<QLineEdit>(w, QStringLiteral("Text1"), QRect(10, 10, 100, 20));
         placed<QLineEdit>(w, QStringLiteral("Text2"), QRect(110, 10, 100, 20));
     }},
    {"controls a pixel over each other",
     [](QWidget* w) {
         placed<QLineEdit>(w, QStringLiteral("Text1"), QRect(10, 10, 100, 20));
         placed<QLineEdit>(w, QStringLiteral("Text2"), QRect(109, 10, 100, 20));
     }},
    {"controls over each other on purpose",
     [](QWidget* w) {
         auto* a = placed<QLineEdit>(w, QStringLiteral("Text1"), QRect(10, 10, 100, 20));
         allowOverlap(placed<QListWidget>(w, QStringLiteral("List1"), QRect(10, 10, 100, 80)), a);
     }},
    {"control out of the window", [](QWidget* w) { placed<QLineEdit>(w, QStringLiteral("Text1"), QRect(250, 10, 100, 20)); }},
    {"button cut at the bottom edge",
     [](QWidget* w) { placed<QPushButton>(w, QStringLiteral("Knapp1"), QRect(10, 194, 100, 30))->setText(QStringLiteral("OK")); }},
    {"button on the bottom edge",
     [](QWidget* w) { placed<QPushButton>(w, QStringLiteral("Knapp1"), QRect(10, 170, 100, 30))->setText(QStringLiteral("OK")); }},
    {"fixed border at a fixed size",
     [](QWidget* w) {
         w->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint);
         w->setFixedSize(300, 200);
     }},
    {"fixed border that can be sized", [](QWidget* w) { w->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint); }},
    {"window within the screen", [](QWidget* w) { w->move(0, 0); }},
    {"window above the screen", [](QWidget* w) { w->move(40, -20); }},
    {"window off the screen's right", [](QWidget* w) { w->move(w->screen()->availableGeometry().right() - 100, 40); }},
    {"window taller than the screen",
     [](QWidget* w) { w->resize(300, w->screen()->availableGeometry().height() + 1); }},
    {"column that shows its value", [](QWidget* w) { filledGrid(w, {"Betegnelse"}, {"Hovedanlegget"}, 20)->setWordWrap(false); }},
    {"column that cuts its value with room to spare",
     [](QWidget* w) { filledGrid(w, {"Betegnelse"}, {"Hovedanlegget i Storgata 12, 3. etasje"}, 20)->setWordWrap(false); }},
    {"columns that cut their values with no room",
     [](QWidget* w) {
         filledGrid(w, {"Betegnelse", "Adresse", "Sted"}, {"Hovedanlegget i Storgata 12, 3. etasje", "Storgata 12", "Oslo"}, 20)
             ->setWordWrap(false);
     }},
    {"grid that Tab leaves", [](QWidget* w) { filledGrid(w, {"Navn"}, {"Bjerke Bakeri"}, 20); }},
    {"grid that holds Tab", [](QWidget* w) { filledGrid(w, {"Navn"}, {"Bjerke Bakeri"}, 20)->setTabKeyNavigation(true); }},
    {"date cut in a full grid",
     [](QWidget* w) {
         auto* g = filledGrid(w, {"Dato", "Betegnelse", "Sted"}, {"16.12.2026 14:30", "Hovedanlegget i Storgata 12, 3. etasje", "Oslo"}, 20);
         g->setWordWrap(false);
         g->setColumnWidth(0, 50);
     }},
    {"amount that shows whole", [](QWidget* w) { filledGrid(w, {"Beløp"}, {"12 345,50"}, 20)->setWordWrap(false); }},
    {"page out of the scroll bars' reach", [](QWidget* w) { scrollPage(w, {}, Qt::ScrollBarAlwaysOff); }},
    {"page larger than its controls", [](QWidget* w) { scrollPage(w, QRect(10, 10, 100, 20), Qt::ScrollBarAsNeeded); }},
    {"page that scrolls to its last control",
     [](QWidget* w) { scrollPage(w, QRect(290, 10, 100, 20), Qt::ScrollBarAsNeeded); }},
    {"list sized to its room with the rows the screen has room for", [](QWidget* w) { roomList(w, 0); }},
    {"list sized to its room a row short", [](QWidget* w) { roomList(w, 1); }},
    {"list drawn small at a fixed size",
     [](QWidget* w) { filledGrid(w, {"Nr."}, {"1001"}, 20)->resize(280, 50); }},
    {"fault on the second tab",
     [](QWidget* w) {
         auto* tabs = placed<QTabWidget>(w, QStringLiteral("SSTab1"), QRect(0, 0, 300, 200));
         tabs->addTab(new QWidget, QStringLiteral("Side 1"));
         auto* page = new QWidget;
         tabs->addTab(page, QStringLiteral("Side 2"));
         label(page, QStringLiteral("Oppdrag på Anlegget"), -1);
     }},
};

// The blank a window may leave past its last control: a scroll bar's room, as a list leaves beside
// its columns for the bar its next rows may bring, and a margin as the windows were drawn with.
int spaceMargin()
{
    return twipsToPixels(300);
}

// A window of 300x200 px whose controls leave `right` and `down` px blank past them (`half` px
// more under their right half), with a list across its width whose columns leave `beside` px; a
// page of controls that scrolls `past` px further than them where `past` is not negative.
void spaced(QWidget* w, int right, int down, int half, int beside, int past)
{
    w->resize(300, 200);
    QWidget* room = w;
    if (past >= 0) {
        auto* area = new QScrollArea(w);
        area->setObjectName(QStringLiteral("vyraRulleflate"));
        area->setFrameShape(QFrame::NoFrame);
        area->setGeometry(w->rect());
        auto* page = new QWidget;
        page->setFixedSize(300 - area->style()->pixelMetric(QStyle::PM_ScrollBarExtent), 400 + past);
        area->setWidget(page);
        room = page;
        down = past;
    }
    auto* g = filledGrid(room, {"Navn", "Sted"}, {"Bjerke Bakeri", "Oslo"}, 20);
    g->setGeometry(0, 0, room->width() - right, 100);
    g->verticalHeader()->hide();
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int columns = g->width() - 2 * g->frameWidth() - beside;
    g->setColumnWidth(0, columns / 2);
    g->setColumnWidth(1, columns - columns / 2);
    const int wide = room->width() - right;
    placed<QLineEdit>(room, QStringLiteral("Text1"), QRect(0, room->height() - down - 20, wide / 2, 20));
    placed<QLineEdit>(room, QStringLiteral("Text2"), QRect(wide / 2, room->height() - down - half - 20, wide - wide / 2, 20));
}

// The clients the window manager stacks, bottom first (_NET_CLIENT_LIST_STACKING); empty where
// it cannot be read.
QList<WId> stacking()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(10000))
        return {};
    QList<WId> ids;
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto m = id.globalMatch(out.section(QLatin1Char('#'), 1)); m.hasNext();)
        ids << WId(m.next().captured().toULongLong(nullptr, 16));
    return ids;
}

// The window an X window says it belongs to (its WM_TRANSIENT_FOR); 0 where it says none.
WId transientFor(WId window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_TRANSIENT_FOR")});
    if (!xprop.waitForFinished(10000))
        return 0;
    static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
    const QRegularExpressionMatch m = id.match(QString::fromLatin1(xprop.readAllStandardOutput()));
    return m.hasMatch() ? WId(m.captured(1).toULongLong(nullptr, 16)) : 0;
}

// The window that has the X server's keyboard focus (xdotool getwindowfocus); 0 where unknown.
WId xFocus()
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    if (!xdotool.waitForFinished(10000))
        return 0;
    return WId(QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed().toULongLong());
}

// Runs an X tool of the tests' desk (xdotool) with its arguments; false where it failed.
bool xtool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The title bar of a shown, framed window as the window manager draws it on the screen.
QImage titleBar(const QWidget* w)
{
    const QRect frame = w->frameGeometry();
    const int bar = w->geometry().top() - frame.top();
    return QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), bar).toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Where `part` lies in `whole` at the same rows, pixel for pixel; -1 where nowhere.
int foundAt(const QImage& whole, const QImage& part, int top)
{
    for (int x = 0; x + part.width() <= whole.width(); ++x) {
        bool same = true;
        for (int y = 0; same && y < part.height(); ++y)
            for (int px = 0; same && px < part.width(); ++px)
                same = whole.pixel(x + px, top + y) == part.pixel(px, y);
        if (same)
            return x;
    }
    return -1;
}

// Lines as the invoicing run names the orders it left out, each long enough to wrap in a box.
QString leftOutLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1 ble ikke fakturert: kunden %2 har ingen gyldig fakturaadresse i Axapta")
                     .arg(24000 + i)
                     .arg(4711 + i);
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

class TstWindowCheck : public QObject, public ProgramFixture {
    Q_OBJECT

    KundeSeed s;

    // The search window as F3 in the customer name shows it, checked while it is open.
    QStringList checkFinnRecord(const std::function<QStringList(QWidget*, const QString&)>& check = checkWindow)
    {
        frmKunde main;
        if (!main.load() || !shown(&main))
            return {QStringLiteral("FinnRecord: the customer window did not open")};
        auto* navn = qobject_cast<QLineEdit*>(main.txtFields[2]);
        navn->setFocus();
        navn->clear();
        QStringList findings{QStringLiteral("FinnRecord: the search window did not open")};
        QTimer::singleShot(0, this, [&] {
            FinnRecord* f = main.finnRecord();
            if (f && QTest::qWaitForWindowExposed(f))
                findings = check(f, named(QStringLiteral("FinnRecord")));
            if (f)
                xKeyClick(f->DbGrid1, Qt::Key_Escape);
        });
        xKeyClick(navn, Qt::Key_F3);
        return findings;
    }

    // A double click on a cell of a grid, as the mouse gives it.
    static void doubleClick(QTableWidget* grid, int row, int column)
    {
        grid->scrollToItem(grid->item(row, column));
        const QPoint at = grid->visualItemRect(grid->item(row, column)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }

    // The booking window's order tab is offered to a user the ERP system knows, as a technician
    // has a name in the booking book; before the window opens.
    void offerOrderTab()
    {
        QString why;
        app().ErpConnection = openErpFixture(ts->dir.filePath(QStringLiteral("erp.db")), &why);
        QVERIFY2(app().ErpConnection, qPrintable(why));
        app().login.AktivBrukerInitialer = QStringLiteral("AB");
        QVERIFY(!app().db().exec(QStringLiteral("UPDATE Person SET NavnBB = 'Tore' WHERE ID = ?"), {s.tekniker}));
    }

    // A technician's day chosen in the open booking window, so that its order tab opens; shown.
    void showOrderTab(QWidget* w)
    {
        auto* grid = w->findChild<QTableWidget*>(QStringLiteral("BookeGrid"));
        QVERIFY(grid && grid->rowCount() > 0);
        grid->setCurrentCell(0, 1);
        auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("Tab1"));
        QVERIFY(tabs && tabs->isTabVisible(1));
        tabs->setCurrentIndex(1);
        QCOMPARE(tabs->currentIndex(), 1);
    }

    // The Andersen office site as a firm that has used the program has it: 140 delivered products,
    // 30 access-card batches and two alarm transmissions; the seed's technician with a day of 60
    // orders there.
    void seedUsedSite(const QDate& day)
    {
        Db& db = app().db();
        for (int i = 0; i < 140; ++i)
            QVERIFY(!db.exec(QStringLiteral("insert into Leveranse (AnleggsID, ProduktID, Antall, AxaptaVareID, VareNr, Beskrivelse, "
                                            "InstallertDato, SerieNummer, Merknader, Slettet) values (?, 77, ?, 77, ?, ?, ?, ?, ?, 0)"),
                             {s.anleggTo, 1 + i % 4, QStringLiteral("D-%1").arg(100 + i),
                              i % 3 ? QStringLiteral("Røykdetektor optisk med sokkel") : QStringLiteral("Magnetkontakt for vindu, hvit"),
                              QDateTime(QDate(2020, 1, 1).addDays(7 * i), QTime(10, 0)), QStringLiteral("SN-%1").arg(40000 + i),
                              i % 5 ? QString() : QStringLiteral("Byttet ved service")}));
        for (int i = 0; i < 30; ++i)
            QVERIFY(!db.exec(QStringLiteral("insert into AdgangsKort (AnleggsID, Kortype, Produsert, LevertDato, Antall, Faktureres, "
                                            "TagNrFra, TagNrTil, AvtaltPris, Merknader) values (?, 'Mifare brikke', ?, ?, 10, 1, ?, ?, 95, ?)"),
                             {s.anleggTo, QDateTime(QDate(2021, 1, 4).addDays(30 * i), QTime(0, 0)),
                              QDateTime(QDate(2021, 1, 11).addDays(30 * i), QTime(0, 0)), 1000 + 10 * i, 1009 + 10 * i,
                              i % 4 ? QString() : QStringLiteral("Til nye ansatte")}));
        for (const char* til : {"Securitas", "Alarmsentralen"})
            QVERIFY(!db.exec(QStringLiteral("insert into AlarmOverføring (AnleggsID, OverførtTil, OverføringsNummer) values (?, ?, '22 11 00 00')"),
                             {s.anleggTo, QString::fromUtf8(til)}));
        // The technicians of the week grid, the seed's among them.
        for (const char* navn : {"Anne Berg", "Bjørn Østby", "Cecilie Dahl", "Dag Eriksen", "Eva Fjeld", "Frode Gran",
                                 "Grete Johansen", "Hans Iversen", "Inger Jensen", "Jon Kvam", "Kari Lund"})
            QVERIFY(!db.exec(QStringLiteral("insert into Person (KundeID, Navn, PersonType, Slettet) values (0, ?, 'S', 0)"),
                             {QString::fromUtf8(navn)}));
        for (int i = 0; i < 60; ++i)
            QVERIFY(!db.exec(QStringLiteral("insert into Oppdrag (AnleggsID, OppdragsType, Utføres, AvtaltTeknikerID, OppdragBeskrivelse, "
                                            "UtførtOK, Godkjent, Fakturert, Slettet) values (?, 'Service', ?, ?, ?, 0, 0, 0, 0)"),
                             {s.anleggTo, QDateTime(day, QTime(7, 0).addSecs(600 * i)), s.tekniker,
                              QStringLiteral("Kontroll av detektorer i %1. etasje").arg(1 + i % 6)}));
    }

    // The registered window as the program opens it (the booking window with an order tab to
    // show), shown; null, the case failed, where it does not open.
    QWidget* openRegistered(WindowName name)
    {
        if (name == WindowNames::NyttOppdrag) {
            offerOrderTab();
            if (QTest::currentTestFailed())
                return nullptr;
        }
        std::unique_ptr<QWidget> w(app().windows.open(name, modeOf(name)));
        if (!w || !QTest::qWaitForWindowExposed(w.get())) {
            QTest::qFail(qPrintable(name.text() + QStringLiteral(" did not open")), __FILE__, __LINE__);
            return nullptr;
        }
        return w.release();
    }

    // The invoicing list, opened from the main window's menu with the ERP system on line; null,
    // the test failed, where it does not open.
    QWidget* openInvoicing(frmKunde* main)
    {
        QString why;
        app().ErpConnection = openErpFixture(ts->dir.filePath(QStringLiteral("erp.db")), &why);
        if (!app().ErpConnection) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return nullptr;
        }
        app().FakturaMappe = ts->dir.path() + QLatin1Char('/');
        main->mnuFakturering->trigger();
        QWidget* w = app().windows.find(WindowNames::frmFakturering);
        if (!w)
            QTest::qFail(qPrintable(ts->messages->texts().join(QLatin1Char('\n'))), __FILE__, __LINE__);
        return w;
    }

private slots:
    void initTestCase()
    {
        qInfo().noquote() << QStringLiteral("Program font %1 %2 pt, windows in %3 %4 pt; twip scale %5")
                                 .arg(QApplication::font().family())
                                 .arg(QApplication::font().pointSizeF())
                                 .arg(QFontInfo(windowFont()).family())
                                 .arg(windowFont().pointSizeF())
                                 .arg(twipScale(), 0, 'f', 3);
    }

    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        registerProgramWindows(app().windows);
        s = seedKunder(app().db());
        // Values as long as a firm's own: the lists must show them where they have room.
        const QList<QPair<QString, QVariantList>> realLength{
            {"UPDATE Kunde SET Navn = 'Andersen Eiendom og Forvaltning AS', Adresse = 'Storgata 112, inngang fra bakgården' "
             "WHERE ID = ?", {s.andersen}},
            {"UPDATE Anlegg SET Betegnelse = 'Hovedanlegget, Storgata 112 - 3. etasje' WHERE ID = ?", {s.anleggTo}},
            {"UPDATE Anlegg SET Betegnelse = 'Lager og verksted, Industriveien 44 B' WHERE ID = ?", {s.anleggEn}},
            {"UPDATE Oppdrag SET OppdragBeskrivelse = 'Sirene tuter om natten, sjekk sabotasjekontakt i trapperom' "
             "WHERE ID = ?", {s.oppdragNy}},
            {"UPDATE Person SET Navn = 'Espen Rasmussen Holmboe', Merknader = 'Har nøkkel til hovedinngangen' WHERE ID = ?",
             {s.kontakt}},
            {"UPDATE Leveranse SET Beskrivelse = 'Røykdetektor optisk med sokkel og sirene' WHERE ID = ?", {s.leveranseErp}},
        };
        for (const auto& [sql, params] : realLength)
            QVERIFY(!app().db().exec(sql, params));
        loggInnSomTekniker(s);
    }

    void cleanup()
    {
        endProgramDb();
    }

    // The check itself: each fault it knows, at the pixel where it starts.
    void checkFindsEachFault_data()
    {
        // The rows a list of the fixtures' grid gets on this screen.
        QTableWidget probe;
        QTest::addColumn<QString>("finding");  // how the only finding starts; empty: none
        QTest::newRow("label as wide as its text") << QString();
        QTest::newRow("label a pixel short") << QStringLiteral("Prøve: Label1 \"KundeNummer:\" shows less than its text");
        QTest::newRow("label of a data field") << QString();
        QTest::newRow("value field as the program draws it") << QString();
        QTest::newRow("value field sunken in the style's own shades")
            << QStringLiteral("Prøve: Label1 \"2024\" draws its frame without its right and bottom edge");
        QTest::newRow("value field in a plain box") << QString();
        QTest::newRow("button at its size hint") << QString();
        QTest::newRow("button a pixel short")
            << QStringLiteral("Prøve: Knapp1 \"Nytt Oppdrag på anlegget\" shows less than its text");
        QTest::newRow("check box at its size hint") << QString();
        QTest::newRow("check box short of its text") << QStringLiteral("Prøve: Knapp1 \"ASP/Fjernstyring\" shows less than its text");
        QTest::newRow("option button short of its text") << QStringLiteral("Prøve: Knapp1 \"PostgreSQL\" shows less than its text");
        QTest::newRow("heading at its column's size hint") << QString();
        QTest::newRow("heading a pixel short")
            << QStringLiteral("Prøve: Grid1 heading \"OppdragsNummer\" (column 1) shows less than its text");
        QTest::newRow("heading that yields, cut at both ends, whole in its tip")
            << QStringLiteral("Prøve: Grid1 heading \"OppdragsNummer\" (column 1) shows less than its text");
        QTest::newRow("heading that yields, drawn with an ellipsis, whole in its tip") << QString();
        QTest::newRow("heading a pixel short, drawn with an ellipsis, whole in its tip") << QString();
        QTest::newRow("heading that yields, drawn with an ellipsis, no tip")
            << QStringLiteral("Prøve: Grid1 heading \"OppdragsNummer\" (column 1) shows less than its text");
        QTest::newRow("heading that yields, drawn with an ellipsis in the Windows style") << QString();
        QTest::newRow("heading that yields to a letter and an ellipsis")
            << QStringLiteral("Prøve: Grid1 heading \"OppdragsNummer\" (column 1) shows less than its text");
        QTest::newRow("two lines in a row of two") << QString();
        QTest::newRow("two lines in a row of one")
            << QStringLiteral("Prøve: Grid1 row 0 column 0 \"Ferie\" shows less than its lines");
        QTest::newRow("data under no heading") << QStringLiteral("Prøve: Grid1 column 1 shows data under no heading");
        QTest::newRow("one line in a row of two lines' height") << QStringLiteral("Prøve: Grid1 row 0 is 39 px high for one line of text");
        QTest::newRow("empty multi-line box") << QStringLiteral("Prøve: Text1 shows a vertical scroll bar with no text");
        QTest::newRow("empty multi-line box with a bar as needed") << QString();
        QTest::newRow("fixed rows that fit") << QString();
        QTest::newRow("fixed rows cut at the edge") << QStringLiteral("Prøve: Grid1 row 0 is cut at the grid's edge");
        QTest::newRow("frame title wider than the frame")
            << QStringLiteral("Prøve: Frame1 \"Servicekontrakt\" shows less than its title");
        QTest::newRow("control over the frame title")
            << QStringLiteral("Prøve: Frame1/Text1 covers the title of Frame1 \"Servicekontrakt\"");
        QTest::newRow("controls side by side") << QString();
        QTest::newRow("controls a pixel over each other") << QStringLiteral("Prøve: Text1 and Text2 overlap in Prøve (1x20 px at 109,10)");
        QTest::newRow("controls over each other on purpose") << QString();
        QTest::newRow("control out of the window") << QStringLiteral("Prøve: Text1 sticks out of Prøve by 50 px right");
        QTest::newRow("button cut at the bottom edge") << QStringLiteral("Prøve: Knapp1 \"OK\" sticks out of Prøve by 24 px down");
        QTest::newRow("button on the bottom edge") << QString();
        QTest::newRow("fixed border at a fixed size") << QString();
        QTest::newRow("fixed border that can be sized")
            << QStringLiteral("Prøve: Prøve has a fixed border yet can be sized: the window manager adds a sizing strip at its bottom edge");
        QTest::newRow("date cut in a full grid")
            << QStringLiteral("Prøve: Grid1 column 0 \"Dato\" cuts the value \"16.12.2026 14:30\": needs ");
        QTest::newRow("amount that shows whole") << QString();
        QTest::newRow("page out of the scroll bars' reach")
            << QStringLiteral("Prøve: the page of Flate1 lies past the visible area by 200 px right, out of a scroll bar's reach");
        QTest::newRow("page larger than its controls")
            << QStringLiteral("Prøve: Flate1 scrolls over a page larger than its controls by 290 px right");
        QTest::newRow("page that scrolls to its last control") << QString();
        QTest::newRow("list sized to its room with the rows the screen has room for") << QString();
        QTest::newRow("list sized to its room a row short")
            << QStringLiteral("Prøve: Grid1 shows %1 rows where the screen has room for %2")
                   .arg(listRoomRows(&probe) - 1)
                   .arg(listRoomRows(&probe));
        QTest::newRow("list drawn small at a fixed size") << QString();
        QTest::newRow("fault on the second tab")
            << QStringLiteral("Prøve [tab \"Side 2\"]: Label1 \"Oppdrag på Anlegget\" shows less than its text");
        QTest::newRow("window within the screen") << QString();
        QTest::newRow("window above the screen") << QStringLiteral("Prøve: Prøve lies outside the screen's available area by 20 px up");
        QTest::newRow("window off the screen's right")
            << QStringLiteral("Prøve: Prøve lies outside the screen's available area by ");
        QTest::newRow("window taller than the screen") << QStringLiteral("Prøve: Prøve is taller than the screen's available area");
        QTest::newRow("column that shows its value") << QString();
        QTest::newRow("column that cuts its value with room to spare")
            << QStringLiteral("Prøve: Grid1 column 0 \"Betegnelse\" cuts \"Hovedanlegget i Storgata 12, 3...\": needs ");
        QTest::newRow("columns that cut their values with no room") << QString();
        QTest::newRow("grid that Tab leaves") << QString();
        QTest::newRow("grid that holds Tab")
            << QStringLiteral("Prøve: Grid1 holds Tab: it moves from cell to cell, never to the next control");
    }

    void checkFindsEachFault()
    {
        QFETCH(QString, finding);
        QWidget w;
        w.setObjectName(QStringLiteral("Prøve"));
        w.resize(300, 200);
        kFixtures.value(QString::fromUtf8(QTest::currentDataTag()))(&w);
        QVERIFY(shown(&w));
        const QStringList findings = checkWindow(&w, QStringLiteral("Prøve"));
        if (finding.isEmpty()) {
            QVERIFY2(findings.isEmpty(), report(findings).constData());
        } else {
            QCOMPARE(findings.size(), 1);
            QVERIFY2(findings.first().startsWith(finding), qPrintable(findings.first()));
        }
    }

    // The needless-space check itself, at its margin and a pixel past it.
    void needlessSpaceCheckFindsEachFault_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("down");
        QTest::addColumn<int>("half");
        QTest::addColumn<int>("beside");
        QTest::addColumn<int>("past");
        QTest::addColumn<QString>("finding");
        const int m = spaceMargin();
        QTest::newRow("controls to the edges") << 0 << 0 << 0 << 0 << -1 << QString();
        QTest::newRow("blank right as wide as the margin") << m << 0 << 0 << 0 << -1 << QString();
        QTest::newRow("blank right a pixel wider")
            << m + 1 << 0 << 0 << 0 << -1
            << QStringLiteral("Prøve: the window leaves a blank strip %1 px wide right of its controls (100 px high)").arg(m + 1);
        QTest::newRow("blank below as high as the margin") << 0 << m << 0 << 0 << -1 << QString();
        QTest::newRow("blank below a pixel higher")
            << 0 << m + 1 << 0 << 0 << -1
            << QStringLiteral("Prøve: the window leaves a blank strip %1 px high under its controls (300 px wide)").arg(m + 1);
        QTest::newRow("blank under one column of two as high as the margin") << 0 << 0 << m << 0 << -1 << QString();
        QTest::newRow("blank under one column of two, a pixel higher")
            << 0 << 0 << m + 1 << 0 << -1
            << QStringLiteral("Prøve: the window leaves a blank strip %1 px high under its controls (150 px wide)").arg(m + 1);
        QTest::newRow("columns a margin short of the list's width") << 0 << 0 << 0 << m << -1 << QString();
        QTest::newRow("columns a pixel shorter")
            << 0 << 0 << 0 << m + 1 << -1 << QStringLiteral("Prøve: Grid1 leaves %1 px blank right of its last column").arg(m + 1);
        QTest::newRow("page that scrolls to its last control") << 0 << 0 << 0 << 0 << 0 << QString();
        QTest::newRow("page that scrolls a margin further") << 0 << 0 << 0 << 0 << m << QString();
        QTest::newRow("page that scrolls a pixel further still")
            << 0 << 0 << 0 << 0 << m + 1 << QStringLiteral("Prøve: the window scrolls %1 px down past its last control").arg(m + 1);
    }

    void needlessSpaceCheckFindsEachFault()
    {
        QFETCH(int, right);
        QFETCH(int, down);
        QFETCH(int, half);
        QFETCH(int, beside);
        QFETCH(int, past);
        QFETCH(QString, finding);
        QWidget w;
        w.setObjectName(QStringLiteral("Prøve"));
        spaced(&w, right, down, half, beside, past);
        QVERIFY(shown(&w));
        QStringList findings = checkNeedlessSpace(&w, QStringLiteral("Prøve"), spaceMargin());
        // The blank page is found as the page's blank too; the scroll is the row's finding.
        if (past > spaceMargin())
            findings.removeIf([](const QString& f) { return f.contains(QLatin1String("the page of the window leaves")); });
        if (finding.isEmpty())
            QVERIFY2(findings.isEmpty(), report(findings).constData());
        else
            QCOMPARE(findings, QStringList{finding});
    }

    // Room a row of controls needs is no needless space: blank under a caption beside its tall
    // box, or beside buttons under a list, is the height of their line; blank under the line is.
    void needlessSpaceCheckLeavesALinesRoom_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("under");
        QTest::addColumn<QString>("finding");
        const int m = spaceMargin();
        for (const char* line : {"caption beside a tall box", "buttons under a list"}) {
            const QString l = QString::fromLatin1(line);
            const int wide = l.startsWith(QLatin1String("caption")) ? 210 : 300;
            QTest::newRow(line) << l << 0 << QString();
            QTest::newRow(qPrintable(l + QStringLiteral(", blank under it as high as the margin"))) << l << m << QString();
            QTest::newRow(qPrintable(l + QStringLiteral(", blank under it a pixel higher")))
                << l << m + 1
                << QStringLiteral("Prøve: the window leaves a blank strip %1 px high under its controls (%2 px wide)").arg(m + 1).arg(wide);
        }
    }

    void needlessSpaceCheckLeavesALinesRoom()
    {
        QFETCH(QString, line);
        QFETCH(int, under);
        QFETCH(QString, finding);
        QWidget w;
        w.setObjectName(QStringLiteral("Prøve"));
        w.resize(300, 200);
        const int bottom = w.height() - under;
        if (line.startsWith(QLatin1String("caption"))) {
            (new QLabel(QStringLiteral("Merknad:"), &w))->setGeometry(0, 0, 80, 20);
            placed<QPlainTextEdit>(&w, QStringLiteral("Text1"), QRect(90, 0, 210, bottom));
        } else {
            placed<QListWidget>(&w, QStringLiteral("List1"), QRect(0, 0, 300, bottom - 40));
            placed<QPushButton>(&w, QStringLiteral("Command1"), QRect(0, bottom - 30, 60, 30));
            placed<QPushButton>(&w, QStringLiteral("Command2"), QRect(240, bottom - 30, 60, 30));
        }
        QVERIFY(shown(&w));
        const QStringList findings = checkNeedlessSpace(&w, QStringLiteral("Prøve"), spaceMargin());
        if (finding.isEmpty())
            QVERIFY2(findings.isEmpty(), report(findings).constData());
        else
            QCOMPARE(findings, QStringList{finding});
    }

    void registeredWindows_data()
    {
        QTest::addColumn<WindowName>("name");
        WindowRegistry registry;
        registerProgramWindows(registry);
        for (WindowName name : registry.names())
            QTest::newRow(qPrintable(name.text())) << name;
    }

    void registeredWindows()
    {
        QFETCH(WindowName, name);
        const bool booking = name == WindowNames::NyttOppdrag;
        QWidget* w = openRegistered(name);
        if (!w)
            return;
        const std::unique_ptr<QWidget> owned(w);
        if (booking) {
            showOrderTab(w);
            if (QTest::currentTestFailed())
                return;
            w->findChild<QTabWidget*>(QStringLiteral("Tab1"))->setCurrentIndex(0);
        }
        settled(w);
        // Known by the name it is registered under, as the windows that look for it ask.
        QCOMPARE(w->objectName(), name.text());
        QCOMPARE(app().windows.find(name), w);
        const QStringList findings = checkWindow(w, named(name.text()));
        QVERIFY2(findings.isEmpty(), report(findings).constData());

        // Tab pressed in a multi-line field moves on, as from every other field, and types no TAB
        // into a text that is stored, printed and sent on.
        QList<QWidget*> flerlinjede;
        for (QWidget* e : w->findChildren<QPlainTextEdit*>())
            flerlinjede << e;
        for (QWidget* e : w->findChildren<QTextEdit*>())
            flerlinjede << e;
        for (QWidget* e : std::as_const(flerlinjede)) {
            const auto tekst = [e] {
                auto* p = qobject_cast<QPlainTextEdit*>(e);
                return p ? p->toPlainText() : static_cast<QTextEdit*>(e)->toPlainText();
            };
            const QString før = tekst();
            xKeyClick(e, Qt::Key_Tab);
            QVERIFY2(!tekst().contains(QLatin1Char('\t')), qPrintable(e->objectName() + QStringLiteral(" took a TAB")));
            QCOMPARE(tekst(), før);
        }

        // Tab goes round the whole window: from any control it reaches every other that takes it,
        // the tab bar of a tab control as much as the fields on its pages.
        QList<QWidget*> tarTab;
        for (QWidget* c : w->findChildren<QWidget*>())
            if ((c->focusPolicy() & Qt::TabFocus) && c->isEnabled() && c->isVisibleTo(w) && c->window() == w)
                tarTab << c;
        if (!tarTab.isEmpty()) {
            QSet<QWidget*> runde;
            for (QWidget* c = tarTab.first(); c && !runde.contains(c); c = c->nextInFocusChain())
                runde.insert(c);
            QStringList utenfor;
            for (QWidget* c : std::as_const(tarTab))
                if (!runde.contains(c))
                    utenfor << QStringLiteral("%1 (%2)").arg(c->objectName(), QString::fromLatin1(c->metaObject()->className()));
            QVERIFY2(utenfor.isEmpty(), qPrintable(QStringLiteral("Tab from %1 never reaches %2")
                                                       .arg(tarTab.first()->objectName(), utenfor.join(QStringLiteral(", ")))));
        }
    }

    // One Escape acts in the window that got its press. A box, the save question, a drop-down or a
    // calendar that closes on the press leaves the release to the window under it, which stays open
    // with what was typed in it; an in-window calendar or pick list takes the key itself. With
    // nothing above, Esc closes the window. Keys as X sends them: the press and the release apart,
    // each to the window that has the focus at its turn.
    void escapeActsOnlyWhereItWasPressed_data()
    {
        QTest::addColumn<WindowName>("name");
        QTest::addColumn<QString>("above");
        for (WindowName name : kClosesOnEsc)
            for (const char* above :
                 {"nothing", "a message box", "the save question", "a drop-down", "a date calendar", "a pick list"})
                QTest::addRow("%s, %s", qPrintable(name.text()), above) << name << QString::fromLatin1(above);
    }

    void escapeActsOnlyWhereItWasPressed()
    {
        QFETCH(WindowName, name);
        QFETCH(QString, above);
        QPointer<QWidget> w = openRegistered(name);
        if (!w)
            return;
        const auto owned = qScopeGuard([&w] { delete w.data(); });
        settled(w);
        // Kept after a close: a wrong close fails the row rather than deleting the box's parent
        // under the box.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        const RealBoxesInUse real;
        const auto mine = [&w](auto* c) { return c && c->window() == w && c->isVisible() && c->isEnabled(); };

        // What opens above the window, as the window offers it.
        std::function<void()> open;
        std::function<bool()> isOpen;
        QString shown;
        if (above == "a message box" || above == "the save question") {
            const bool question = above == "the save question";
            shown = question ? QStringLiteral("Data er endret på: %1\r\nØnsker du å lagre?").arg(name.text())
                             : QStringLiteral("Ikke gyldig dato!");
            open = [shown, question] {
                if (question)
                    msgBox(shown, MsgButtons::YesNo, MsgIcon::Question, MsgResult::No);
                else
                    msgBox(shown);
            };
            isOpen = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; };
        } else if (above == "a drop-down") {
            QComboBox* combo = nullptr;
            for (QComboBox* c : w->findChildren<QComboBox*>())
                if (!combo && mine(c))
                    combo = c;
            if (!combo)
                QSKIP("no drop-down in this window");
            open = [combo] {
                combo->setFocus(Qt::TabFocusReason);
                combo->showPopup();
            };
            isOpen = [] { return QApplication::activePopupWidget() != nullptr; };
        } else if (above == "a date calendar") {
            DTPicker* picker = nullptr;
            for (DTPicker* p : w->findChildren<DTPicker*>())
                if (!picker && mine(p) && !p->isReadOnly())
                    picker = p;
            auto* button = w->findChild<QPushButton*>(QStringLiteral("VelgDato"));
            auto* dropDown = w->findChild<QToolButton*>(QStringLiteral("DTPicker1"));
            if (picker) {
                open = [picker] {
                    picker->setFocus(Qt::TabFocusReason);
                    picker->showCalendar();
                };
            } else if (mine(button)) {
                open = [button] { button->click(); };
            } else if (mine(dropDown)) {
                // Its calendar offers the days from the planned start on.
                for (QLineEdit* e : w->findChildren<QLineEdit*>())
                    if (e->property("DataField").toString() == QStringLiteral("Utføres")) {
                        app().FillingControls = true;
                        e->setText(RegionalDateText(QDateTime(app().clock->today().addDays(-3), QTime(0, 0))));
                        app().FillingControls = false;
                    }
                open = [dropDown] {
                    dropDown->setFocus(Qt::TabFocusReason);
                    dropDown->click();
                };
            } else {
                QSKIP("no date calendar in this window");
            }
            isOpen = [w] {
                for (QCalendarWidget* c : w->findChildren<QCalendarWidget*>())
                    if (c->isVisible())
                        return true;
                return false;
            };
        } else if (above == "a pick list") {
            auto* button = w->findChild<QPushButton*>(QStringLiteral("VelgTyper"));
            if (!mine(button))
                QSKIP("no pick list in this window");
            open = [button] { button->click(); };
            isOpen = [w] {
                for (QListWidget* l : w->findChildren<QListWidget*>())
                    if (l->isVisible() && l->objectName() == QLatin1String("TypeList"))
                        return true;
                return false;
            };
        }

        // Something typed in the window first: a bound text field.
        QLineEdit* field = nullptr;
        if (open) {
            for (QLineEdit* e : w->findChildren<QLineEdit*>())
                if (!field && mine(e) && !e->isReadOnly() && !qobject_cast<DTPicker*>(e)
                    && !e->property("DataField").toString().isEmpty())
                    field = e;
        }
        QApplication::setActiveWindow(w);
        QTRY_COMPARE(QApplication::activeWindow(), w.data());
        QString typed;
        if (field) {
            field->setFocus(Qt::TabFocusReason);
            xKeyClicks(field, QStringLiteral("7"));
            typed = field->text();
        }

        bool wasOpen = !open;
        QStringList askedAfter;  // boxes still up once the keys are done (answered Esc, "Nei")
        DeskSteps steps;
        if (open) {
            steps.then(open);
            steps.then([&] { wasOpen = isOpen(); });
        }
        steps.press(Qt::Key_Escape).release(Qt::Key_Escape);
        steps.then([&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                askedAfter << box->text();
                box->reject();
            }
        });
        QVERIFY(steps.run());
        QVERIFY2(wasOpen, qPrintable(above + QStringLiteral(" did not open")));
        if (!open) {
            QTRY_VERIFY2(!w || !w->isVisible(), "Esc did not close the window");
            return;
        }
        QVERIFY2(w && w->isVisible(), qPrintable(QStringLiteral("the Escape that closed %1 closed %2 too")
                                                     .arg(above, name.text())));
        QVERIFY2(!isOpen(), qPrintable(above + QStringLiteral(" stayed open")));
        QCOMPARE(askedAfter, QStringList());
        QCOMPARE(real.boxes().texts, shown.isEmpty() ? QStringList() : QStringList{shown});
        if (field)
            QCOMPARE(field->text(), typed);
    }

    // Tab from the field above a tab control goes into its tab bar, and from there into the page
    // shown: the tab bar is a stop of the window's Tab chain in its place on the screen.
    void tabGoesThroughTheTabBarIntoThePageShown_data()
    {
        QTest::addColumn<int>("fieldsAbove");
        QTest::addColumn<int>("page");
        QTest::newRow("one field above, the first page shown") << 1 << 0;
        QTest::newRow("one field above, the last page shown") << 1 << 2;
        QTest::newRow("two fields in the row above, the first page shown") << 2 << 0;
    }

    void tabGoesThroughTheTabBarIntoThePageShown()
    {
        QFETCH(int, fieldsAbove);
        QFETCH(int, page);
        QWidget w;
        w.setObjectName(QStringLiteral("Prøve"));
        orderTabsByPlace(&w);
        w.resize(400, 300);
        // Made in an order other than the screen's, as a window's build often makes them.
        auto* tabs = new QTabWidget(&w);
        tabs->setObjectName(QStringLiteral("Tab1"));
        tabs->setGeometry(10, 60, 380, 200);
        for (int i = 0; i < 3; ++i) {
            auto* side = new QWidget;
            placed<QLineEdit>(side, QStringLiteral("Side%1").arg(i), QRect(10, 10, 100, 20));
            tabs->addTab(side, QStringLiteral("Side %1").arg(i + 1));
        }
        QLineEdit* above = nullptr;
        for (int i = 0; i < fieldsAbove; ++i)
            above = placed<QLineEdit>(&w, QStringLiteral("Text%1").arg(i + 1), QRect(10 + 150 * i, 20, 100, 20));
        tabs->setCurrentIndex(page);
        QVERIFY(shown(&w));
        QApplication::setActiveWindow(&w);
        above->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), above);
        const auto focusName = [] {
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing");
        };
        xKeyClick(above, Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == tabs->tabBar(),
                 qPrintable(QStringLiteral("Tab from %1 went to %2, not to the tab bar").arg(above->objectName(), focusName())));
        xKeyClick(tabs->tabBar(), Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("Side%1").arg(page));
    }

    // Every window a user can size, made smaller by hand than it was drawn (as far as it lets him),
    // still shows every control, scrolling to those beyond its edges: the technician window once
    // cut its status boxes and comment off with no scroll bar, having no least size of its own.
    void registeredWindowsMadeSmallerByHand_data()
    {
        registeredWindows_data();
    }

    void registeredWindowsMadeSmallerByHand()
    {
        QFETCH(WindowName, name);
        QWidget* w = openRegistered(name);
        if (!w)
            return;
        const std::unique_ptr<QWidget> owned(w);
        settled(w);
        if (w->isMaximized())
            w->showNormal();
        if (w->minimumSize() == w->maximumSize())
            QSKIP("drawn at a fixed size");
        const QSize smaller = QSize(w->width() * 3 / 5, w->height() * 3 / 5).expandedTo(w->minimumSize());
        if (smaller == w->size())
            QSKIP("as small as it lets itself be");
        w->resize(smaller);
        QTRY_COMPARE(w->size(), smaller);
        settled(w);
        QCoreApplication::processEvents();
        const QStringList findings = checkWindow(w, named(name.text() + QStringLiteral(" made smaller")));
        QVERIFY2(findings.isEmpty(), report(findings).constData());
    }

    // One life cycle for every window: its constructor builds controls and reads nothing from the
    // database; the registry's open runs the load step once, and the window shows what it read.
    void constructorReadsNothingAndOpenLoadsOnce_data()
    {
        registeredWindows_data();
    }

    void constructorReadsNothingAndOpenLoadsOnce()
    {
        QFETCH(WindowName, name);
        QStringList statements;
        watchStatements([&statements](const QString& sql, const QVariantList&) { statements << sql.simplified(); });
        std::unique_ptr<QWidget> built(app().windows.create(name, modeOf(name)));
        watchStatements({});
        QVERIFY2(built, qPrintable(name.text() + QStringLiteral(" was not built")));
        QVERIFY2(statements.isEmpty(), qPrintable(QStringLiteral("%1 read while it was built:\n%2").arg(name.text(), statements.join('\n'))));
        QVERIFY2(dynamic_cast<WindowLoad*>(built.get()), qPrintable(name.text() + QStringLiteral(" has no load step")));
        QCOMPARE(dynamic_cast<WindowLoad*>(built.get())->loadCount(), 0);
        built.reset();

        QWidget* w = app().windows.open(name, modeOf(name));
        QVERIFY2(w, qPrintable(name.text() + QStringLiteral(" did not open")));
        const std::unique_ptr<QWidget> owned(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCoreApplication::processEvents();
        QCOMPARE(dynamic_cast<WindowLoad*>(w)->loadCount(), 1);
        // Asked for again, the open window comes to the front as it is.
        QCOMPARE(app().windows.open(name, modeOf(name)), w);
        QCOMPARE(dynamic_cast<WindowLoad*>(w)->loadCount(), 1);
    }

    // A stored column width of 0 or less is none the user set: the column opens at its default
    // width (widened to its heading, as every column is), not squeezed to its heading or to nothing,
    // where its list has room for its columns' defaults (a narrower list shares its room among the
    // columns, each down to its heading, and gives them their defaults back as it widens).
    void storedWidthOfNothingGivesTheDefault_data()
    {
        QTest::addColumn<WindowName>("window");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("standard");  // twips
        struct Row {
            WindowName window;
            const char* grid;
            const char* section;
            const char* key;
            int column;
            int standard;
        };
        const Row rows[] = {
            {WindowNames::frmKunde, "LeveranseGrid", "KundeLev_Flex", "ColWidth3", 3, 1000},
            {WindowNames::frmKunde, "DokGrid", "DokGrid_Flex", "ColWidth2", 2, 3000},
            {WindowNames::frmTeknikker, "SGrid", "sgrid_Flex", "ColWidth4", 4, 800},
            {WindowNames::frmFakturering, "FakGrid", "Fakturering", "FakGrid4", 4, 1500},
            {WindowNames::frmStatusService, "Grid", "StatusGrid", "ColWidth4", 4, 800},
            {WindowNames::frmAxaptaCust, "AxaptaGrid", "Axapta_Flex", "ColWidth3", 3, 1000},
            {WindowNames::frmVaktListe, "VaktGrid", "vaktGrid", "ColWidth2", 2, 1100},
            {WindowNames::frmInstallatør, "PersonGrid", "Installatør_Flex", "ColWidth2", 2, 1600},
            {WindowNames::frmAnlegg, "ProduktGrid", "AnleggProd_Flex", "ColWidth3", 3, 800},
        };
        for (const Row& r : rows)
            for (const char* stored : {"0", "-15"})
                QTest::addRow("%s %s %s", qPrintable(r.window.text()), r.grid, stored)
                    << r.window << QString::fromUtf8(r.grid) << QString::fromUtf8(r.section)
                    << QString::fromUtf8(r.key) << r.column << r.standard;
    }

    void storedWidthOfNothingGivesTheDefault()
    {
        QFETCH(WindowName, window);
        QFETCH(QString, grid);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, column);
        QFETCH(int, standard);
        const QString stored = QString::fromUtf8(QTest::currentDataTag()).section(QLatin1Char(' '), -1);
        app().settings->save(section, key, stored);
        QWidget* w = app().windows.open(window, modeOf(window));
        QVERIFY2(w, qPrintable(window.text() + QStringLiteral(" did not open")));
        const std::unique_ptr<QWidget> owned(w);
        auto* g = w->findChild<QTableView*>(grid);
        QVERIFY(g);
        QCoreApplication::processEvents();
        // On its page, as a user sees it, with room for every column's default.
        for (QWidget* page = g; page && page != w; page = page->parentWidget())
            if (auto* pages = qobject_cast<QStackedWidget*>(page->parentWidget()))
                pages->setCurrentWidget(page);
        QTRY_VERIFY(g->isVisible());
        const int wide = g->width() + g->screen()->geometry().width() * 2;
        // At least the default, and wider only as far as the values it shows need.
        const int least = qMax(twipsToPixels(standard), headingWidth(g->horizontalHeader(), column));
        const int values = static_cast<QAbstractItemView*>(g)->sizeHintForColumn(column);
        const auto given = [&] {
            // Wide again where the window, still settling, laid its lists out anew.
            if (g->width() != wide)
                g->resize(wide, g->height());
            const int width = g->columnWidth(column);
            return width == least || (width > least && width <= values);
        };
        QTRY_VERIFY2(given(), qPrintable(QStringLiteral("%1 px; default %2, values %3").arg(g->columnWidth(column)).arg(least).arg(values)));
    }

    // The customer window's buttons used most stand on the screen as the window opens, maximized,
    // not behind a sideways scroll: on a laptop and on a 1280 screen at 120 dpi as on a desk.
    void mainWindowButtonsStayOnTheScreen()
    {
        auto* w = qobject_cast<QMainWindow*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(w);
        const std::unique_ptr<QWidget> owned(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->isMaximized());
        QCoreApplication::processEvents();
        QWidget* view = w->centralWidget();
        if (auto* area = qobject_cast<QScrollArea*>(view))
            view = area->viewport();
        const QRect seen(view->mapTo(w, QPoint(0, 0)), view->size());
        for (const char* name : {"Check2", "command3", "Command8", "Label2", "Text1"}) {
            auto* c = w->findChild<QWidget*>(QLatin1String(name));
            QVERIFY(c);
            const QRect at(c->mapTo(w, QPoint(0, 0)), c->size());
            QVERIFY2(seen.contains(at), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5; the window shows %6,%7 %8x%9")
                                                       .arg(QLatin1String(name))
                                                       .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                                                       .arg(seen.x()).arg(seen.y()).arg(seen.width()).arg(seen.height())));
        }
        const QStringList findings = checkWindow(w, named(QStringLiteral("frmKunde maximized")));
        QVERIFY2(findings.isEmpty(), report(findings).constData());
    }

    // The width a window keeps to leaves its frame's sides on the screen, and beside a page taller
    // than the screen the page's scroll bar too, on every screen: a window narrowed to it shows
    // whole. Under a window manager the frame is the manager's; before it is known, a margin.
    void widthRoomLeavesTheFrameOnTheScreen_data()
    {
        QTest::addColumn<bool>("taller");  // the window taller than the screen's room
        QTest::newRow("as tall as the room") << false;
        QTest::newRow("taller than the room") << true;
    }

    void widthRoomLeavesTheFrameOnTheScreen()
    {
        QFETCH(bool, taller);
        QWidget w;
        w.setObjectName(QStringLiteral("Prøve"));
        w.setWindowTitle(QStringLiteral("Prøve"));
        const QRect room = screenRoom(&w);
        w.resize(300, 200);
        QVERIFY(shown(&w));
        settled(&w);
        const bool framed = QGuiApplication::platformName() == QLatin1String("xcb");
        if (framed)
            QTRY_VERIFY(!w.windowHandle()->frameMargins().isNull());
        // Its height as the window has it; it may not be shown taller than the screen.
        w.setMinimumHeight(taller ? room.height() + 50 : room.height() - 100);
        const int bar = w.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &w);
        const QMargins frame = frameMargins(&w);
        const int sides = framed ? frame.left() + frame.right() : 0;
        const int needs = screenWidthRoom(&w) + sides + (taller ? bar : 0);
        QVERIFY2(needs <= room.width(), qPrintable(QStringLiteral("%1 px wide with frame and bar on a room of %2 px")
                                                       .arg(needs).arg(room.width())));
    }

    // A window wider than drawn for the screen (a 1280 screen at 120 dpi) moves or narrows its
    // controls to the screen's width and never scrolls sideways; its lists scroll their own columns.
    void windowsKeepToTheScreensWidth_data()
    {
        QTest::addColumn<WindowName>("name");
        QTest::addColumn<QString>("list");  // a list that must end within the window
        QTest::newRow("frmKunde") << WindowNames::frmKunde << QStringLiteral("PersonGrid");
        QTest::newRow("Rettigheter") << WindowNames::Rettigheter << QStringLiteral("TypeGrid");
        QTest::newRow("frmTeknikker") << WindowNames::frmTeknikker << QStringLiteral("Mgrid");
        QTest::newRow("NyttOppdrag") << WindowNames::NyttOppdrag << QStringLiteral("List1");
        QTest::newRow("frmAnlegg") << WindowNames::frmAnlegg << QStringLiteral("MSFlexGrid1");
        QTest::newRow("frmVaktListe") << WindowNames::frmVaktListe << QStringLiteral("VaktGrid");
        QTest::newRow("frmOppdrag") << WindowNames::frmOppdrag << QStringLiteral("Tab1");
    }

    void windowsKeepToTheScreensWidth()
    {
        QFETCH(WindowName, name);
        QFETCH(QString, list);
        // The booking window's list stands on its order tab.
        const bool booking = name == WindowNames::NyttOppdrag;
        if (booking) {
            offerOrderTab();
            if (QTest::currentTestFailed())
                return;
        }
        QWidget* w = app().windows.open(name, modeOf(name));
        QVERIFY(w);
        const std::unique_ptr<QWidget> owned(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        settled(w);
        if (booking) {
            showOrderTab(w);
            if (QTest::currentTestFailed())
                return;
        }
        const auto sideways = [w] {
            for (QScrollArea* a : w->findChildren<QScrollArea*>(QStringLiteral("vyraRulleflate")))
                if (a->horizontalScrollBar()->isVisible())
                    return QStringLiteral("its page is %1 px wide, the window shows %2").arg(a->widget()->width()).arg(a->viewport()->width());
            return QString();
        };
        QTRY_VERIFY2(sideways().isEmpty(), qPrintable(sideways()));
        auto* l = w->findChild<QWidget*>(list);
        QVERIFY(l && l->isVisible());
        const int right = l->mapTo(w, QPoint(l->width(), 0)).x();
        QVERIFY2(right <= w->width(), qPrintable(QStringLiteral("%1 ends at %2 px, the window at %3").arg(list).arg(right).arg(w->width())));
        // Every tab's controls, those in frames too, stand within the width its page shows, the tabs
        // not open as well; a list scrolls its own columns.
        for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
            const int shown = tabs->currentWidget()->width();
            for (int i = 0; i < tabs->count(); ++i) {
                QWidget* page = tabs->widget(i);
                QList<QWidget*> open{page};
                while (!open.isEmpty()) {
                    const QWidget* parent = open.takeLast();
                    for (QWidget* c : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                        if (c->isHidden() || c->isWindow())
                            continue;
                        const int end = c->mapTo(page, QPoint(c->width(), 0)).x();
                        QVERIFY2(end <= shown, qPrintable(QStringLiteral("%1 on the tab \"%2\" ends at %3 px, the tab shows %4")
                                                              .arg(c->objectName(), tabs->tabText(i))
                                                              .arg(end)
                                                              .arg(shown)));
                        if (!qobject_cast<QAbstractScrollArea*>(c))
                            open << c;
                    }
                }
            }
        }
    }

    // An approver reads a line's price and whether it is invoiced without scrolling sideways: the
    // work order widens for its lines' columns wherever the screen has room for it, and keeps to the
    // screen where it has not.
    void workOrderLinesShowTheirPriceAndInvoicedFlag_data()
    {
        QTest::addColumn<QString>("widths");  // the user's stored widths of columns 2 to 9, in twips
        QTest::newRow("as drawn") << QString();
        QTest::newRow("wider than any screen") << QStringLiteral("3000");
    }

    void workOrderLinesShowTheirPriceAndInvoicedFlag()
    {
        QFETCH(QString, widths);
        const QString section = QStringLiteral("Mogrid_Flex");
        for (int c = 2; c <= 9; ++c)
            if (widths.isEmpty())
                app().settings->remove(section, QStringLiteral("ColWidth%1").arg(c));
            else
                app().settings->save(section, QStringLiteral("ColWidth%1").arg(c), widths);

        QWidget* w = app().windows.open(WindowNames::frmOppdrag, modeOf(WindowNames::frmOppdrag));
        QVERIFY(w);
        const std::unique_ptr<QWidget> owned(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        settled(w);
        auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("Tab1"));
        tabs->setCurrentIndex(1);
        auto* grid = w->findChild<QTableWidget*>(QStringLiteral("Mgrid"));
        QVERIFY(grid && grid->isVisible());
        int columns = 0;
        for (int c = 2; c < grid->columnCount(); ++c)
            columns += grid->columnWidth(c);
        const int frame = 2 * grid->frameWidth() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
        const int room = screenWidthRoom(w);
        if (controlRoom(w).width() - grid->width() + columns + frame <= room) {
            for (int c : {7, 9}) {
                const int end = grid->columnViewportPosition(c) + grid->columnWidth(c);
                QVERIFY2(end <= grid->viewport()->width(),
                         qPrintable(QStringLiteral("Mgrid's column \"%1\" ends at %2 px, the list shows %3 on a screen with room for %4")
                                        .arg(grid->horizontalHeaderItem(c)->text())
                                        .arg(end)
                                        .arg(grid->viewport()->width())
                                        .arg(room)));
            }
        }
        QVERIFY2(controlRoom(w).width() <= qMax(room, twipsToPixels(11640)),
                 qPrintable(QStringLiteral("the window is %1 px wide on a screen with room for %2").arg(controlRoom(w).width()).arg(room)));
        QTRY_VERIFY2(outsideRoom(w).isEmpty(), qPrintable(outsideRoom(w)));
    }

    // The columns an order is checked by (its state, its value) and every heading of the deliveries
    // stand whole in view without scrolling sideways, on a laptop and at 120 dpi as on a desk: free
    // text gets the room the others leave.
    void listsShowTheirStateColumns_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("columns");  // headings that must stand whole in view; empty: every one
        QTest::addColumn<int>("textLength");  // characters of the listed rows' free texts
        const QStringList orderStates{"Nr.", "Utføres", "Utført", "Ferdig", "Godkjent", "Fakturert"};
        const QStringList invoicing{"ONr.", "FakturaVerdi", "Varelinjer", "GodkjentDato", "Utført"};
        QTest::newRow("orders, a few words") << QStringLiteral("ServiceGrid") << orderStates << 12;
        QTest::newRow("orders, texts as long as the list shows") << QStringLiteral("ServiceGrid") << orderStates << 60;
        QTest::newRow("deliveries, a few words") << QStringLiteral("LeveranseGrid") << QStringList() << 12;
        QTest::newRow("deliveries, texts as long as stored") << QStringLiteral("LeveranseGrid") << QStringList() << 50;
        QTest::newRow("invoicing, a few words") << QStringLiteral("FakGrid") << invoicing << 12;
        QTest::newRow("invoicing, texts as long as the list shows") << QStringLiteral("FakGrid") << invoicing << 50;
    }

    void listsShowTheirStateColumns()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, columns);
        QFETCH(int, textLength);
        const auto text = [textLength](const QString& start, int most) {
            QString t = start;
            while (t.size() < std::min(textLength, most))
                t += QStringLiteral(" kontroll av sone");
            return t.left(std::min(textLength, most));
        };
        Db& db = app().db();
        for (int id : {s.oppdragNy, s.oppdragGammel})
            QVERIFY(!db.exec(QStringLiteral("UPDATE Oppdrag SET OppdragBeskrivelse = ?, Merknad = ?, TeknikerKommentar = ? "
                                            "WHERE ID = ?"),
                             {text(QStringLiteral("Sirene tuter"), 200), text(QStringLiteral("Ring først"), 200),
                              text(QStringLiteral("Byttet batteri"), 200), id}));
        QVERIFY(!db.exec(QStringLiteral("UPDATE Leveranse SET Beskrivelse = ?, Merknader = ?, SerieNummer = ? WHERE AnleggsID = ?"),
                         {text(QStringLiteral("Røykdetektor"), 50), text(QStringLiteral("I teknisk rom"), 50),
                          text(QStringLiteral("SN-2024-"), 30), s.anleggTo}));
        QVERIFY(!db.exec(QStringLiteral("UPDATE Installatør SET Navn = ?"), {text(QStringLiteral("Lås og Alarm AS"), 50)}));

        auto* main = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(main);
        const std::unique_ptr<QWidget> owned(main);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        settled(main);
        QWidget* w = main;
        std::unique_ptr<QWidget> invoicingWindow;
        if (list == QLatin1String("FakGrid")) {
            // An approved order of an invoiced type with a line to invoice, for a customer the ERP
            // system knows; the list opens from the main window's menu.
            QVERIFY(!db.exec(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1)")));
            QVERIFY(!db.exec(QStringLiteral("UPDATE Oppdrag SET GodkjentDato = ?, AxaptaKunde = ?, GodkjentAv = ? WHERE ID = ?"),
                             {QDateTime(QDate(2023, 5, 4), QTime(8, 0)), erp::CustAasen, s.tekniker, s.oppdragGammel}));
            QVERIFY(!db.exec(QStringLiteral("INSERT INTO ServiceMateriell (OppdragsID, Type, VareNr, Beskrivelse, Antall, Pris, "
                                            "Faktureres) VALUES (?, 'V', 'B-12', 'Batteri 12V', 2, 349.75, 1)"),
                             {s.oppdragGammel}));
            w = openInvoicing(main);
            QVERIFY(w);
            invoicingWindow.reset(w);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            settled(w);
        } else {
            main->SSTab1->setCurrentIndex(1);
            // The site with the orders and deliveries, as a user picks it.
            QTRY_VERIFY(main->AnleggGrid->rowCount() > 1);
            const QRect row = main->AnleggGrid->visualRect(main->AnleggGrid->model()->index(1, 1));
            QTest::mouseClick(main->AnleggGrid->viewport(), Qt::LeftButton, {}, row.center());
        }
        auto* grid = w->findChild<QTableWidget*>(list);
        QVERIFY(grid && grid->isVisible());
        QTRY_VERIFY(grid->rowCount() > 0);
        // Every heading: all of them in view, each whole, where the list has room for them side by
        // side; a list narrower than that scrolls to them, each whole.
        QStringList wanted = columns;
        QStringList whole;
        if (wanted.isEmpty()) {
            int headings = 0;
            for (const auto& [heading, least] : leastColumns(grid)) {
                headings += least;
                wanted << heading;
            }
            if (headings > columnRoom(grid))
                std::swap(wanted, whole);
        }
        const QString setting = screenSetting(w);
        const auto findings = [&] { return headingFindings(grid, list, wanted, whole, setting); };
        // The columns fit once the list has its rows and its size, a turn of the event loop later.
        QTRY_VERIFY2(findings().isEmpty(), qPrintable(findings().join(QStringLiteral("; "))));
        // No sideways scroll hides what the list shows.
        for (QScrollArea* a : w->findChildren<QScrollArea*>(QStringLiteral("vyraRulleflate")))
            QVERIFY2(!a->horizontalScrollBar()->isVisible() || a->viewport()->mapTo(w, QPoint(a->viewport()->width(), 0)).x()
                                                                   >= grid->mapTo(w, QPoint(grid->width(), 0)).x(),
                     qPrintable(QStringLiteral("the window scrolls sideways to %1's edge").arg(list)));
    }

    // The columns a user opens a list for stand whole, in view where he needs them there, beside
    // columns that hold little (a number, a date, a flag, a default width beyond its values): those
    // give way first. A window filled after it opens takes the width its columns then need, as far
    // as the screen has room.
    void listsShowWhatTheUserCameFor_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("whole");   // headings whose values show whole where the screen has room
        QTest::addColumn<QStringList>("inView");  // headings that stand whole in view without scrolling
        QTest::addColumn<QStringList>("always");  // headings whose values and heading show whole in view on every screen
        // The room is the screen's for the window with every column whole; with a heading here, with
        // the columns up to it whole (a list that scrolls sideways even so).
        QTest::addColumn<QString>("upTo");
        // The window was opened and closed once before, its list without rows: the width it stored
        // then is the program's, not the user's.
        QTest::addColumn<bool>("visitedEmpty");
        // Where the list has room to spare, the columns after this heading stand no wider than their
        // heading and values need: the room is the column's the user came for.
        QTest::addColumn<QString>("leanAfter");
        // The user left the window as wide as the screen allows, wider than its columns need.
        QTest::addColumn<bool>("wideByUser");
        QTest::newRow("invoicing, whom each order bills")
            << QStringLiteral("FakGrid") << QStringList{"KundeNavn", "Oppdragstype"}
            << QStringList{"ONr.", "FakturaVerdi", "Varelinjer"} << QStringList{"KundeNavn"} << QString() << false
            << QStringLiteral("KundeNavn") << false;
        QTest::newRow("invoicing, in a window the user made wider than its columns")
            << QStringLiteral("FakGrid") << QStringList{"KundeNavn", "Oppdragstype"}
            << QStringList{"ONr.", "FakturaVerdi", "Varelinjer"} << QStringList{"KundeNavn"} << QString() << false
            << QStringLiteral("KundeNavn") << true;
        QTest::newRow("invoicing, after a visit without orders to bill")
            << QStringLiteral("FakGrid") << QStringList{"KundeNavn", "Oppdragstype"}
            << QStringList{"ONr.", "FakturaVerdi", "Varelinjer"} << QStringList{"KundeNavn"} << QString() << true
            << QStringLiteral("KundeNavn") << false;
        QTest::newRow("system window, order types beside their flags")
            << QStringLiteral("TypeGrid") << QStringList{"Tekst"} << QStringList{"Tekst", "Garanti", "Service", "Ledig", "Faktureres"}
            << QStringList() << QString() << false << QString() << false;
        QTest::newRow("status window, filled after it opens")
            << QStringLiteral("Grid") << QStringList{"Kunde", "OppdragsBeskrivelse", "Tekniker"} << QStringList{"Nr"}
            << QStringList() << QString() << false << QString() << false;
        QTest::newRow("status window, after a visit without orders")
            << QStringLiteral("Grid") << QStringList{"Kunde", "OppdragsBeskrivelse", "Tekniker"} << QStringList{"Nr"}
            << QStringList() << QString() << true << QString() << false;
        // The remark is what a card batch not yet made or delivered is told by: its empty dates
        // give way to their headings before it is cut.
        QTest::newRow("site card, access cards beside empty dates")
            << QStringLiteral("AdgangsKort") << QStringList() << QStringList{"Type"} << QStringList{"Merknad"} << QString()
            << false << QString() << false;
        // Beside them, what was delivered is told by its name and its remark: the card takes the
        // width for both lists rather than cut one for the other, and a list with room to spare
        // beside its columns gives it to the other.
        QTest::newRow("site card, products beside the access cards")
            << QStringLiteral("ProduktGrid") << QStringList{"Vare Navn", "Merknad"} << QStringList{"Dato", "Antall"} << QStringList()
            << QStringLiteral("Merknad") << false << QString() << false;
        QTest::newRow("booking window, the day's orders")
            << QStringLiteral("DagensOppdrag") << QStringList{"OppdragsBeskrivelse"} << QStringList{"OppdragsBeskrivelse"}
            << QStringList() << QString() << false << QString() << false;
    }

    void listsShowWhatTheUserCameFor()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, whole);
        QFETCH(QStringList, inView);
        QFETCH(QStringList, always);
        QFETCH(QString, upTo);
        QFETCH(bool, visitedEmpty);
        QFETCH(QString, leanAfter);
        QFETCH(bool, wideByUser);
        Db& db = app().db();
        if (wideByUser) {
            const int room = QGuiApplication::primaryScreen()->availableGeometry().width() - 60;
            app().settings->save(QStringLiteral("frmFakturering"), QStringLiteral("Width"), QString::number(pixelsToTwips(room)));
            app().settings->save(QStringLiteral("frmFakturering"), QStringLiteral("WidthByUser"), QStringLiteral("1"));
        }
        std::unique_ptr<QWidget> main;
        std::unique_ptr<QWidget> owned;
        QWidget* w = nullptr;
        // Opened and closed as a user does, its list empty: the close stores its placement.
        const auto visit = [](QWidget* window, QTableWidget* grid) {
            QVERIFY(window && grid);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            settled(window);
            QCOMPARE(grid->rowCount(), 0);
            QPointer<QWidget> closing(window);
            window->close();
            QTRY_VERIFY(!closing || !closing->isVisible());
            delete closing.data();
        };
        // Whole on every screen, not only where the window has room for all its columns whole beside
        // the rest of its controls: the list is what its window's page is there for.
        bool wholeEverywhere = false;
        if (list == QLatin1String("FakGrid")) {
            if (visitedEmpty) {
                auto* kunde = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
                QVERIFY(kunde);
                main.reset(kunde);
                QVERIFY(QTest::qWaitForWindowExposed(kunde));
                settled(kunde);
                QWidget* first = openInvoicing(kunde);
                QVERIFY(first);
                visit(first, first->findChild<QTableWidget*>(list));
                if (QTest::currentTestFailed())
                    return;
                QVERIFY(app().settings->contains(QStringLiteral("frmFakturering"), QStringLiteral("Width")));
            }
            QVERIFY(!db.exec(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service med utvidet kontroll', 1)")));
            QVERIFY(!db.exec(QStringLiteral("UPDATE Oppdrag SET OppdragsType = 'Service med utvidet kontroll', GodkjentDato = ?, "
                                            "Utført = ?, AxaptaKunde = ?, GodkjentAv = ? WHERE ID = ?"),
                             {QDateTime(QDate(2023, 5, 4), QTime(8, 0)), QDateTime(QDate(2023, 5, 3), QTime(14, 0)),
                              erp::CustAasen, s.tekniker, s.oppdragGammel}));
            QVERIFY(!db.exec(QStringLiteral("INSERT INTO ServiceMateriell (OppdragsID, Type, VareNr, Beskrivelse, Antall, Pris, "
                                            "Faktureres) VALUES (?, 'V', 'B-12', 'Batteri 12V', 2, 349.75, 1)"),
                             {s.oppdragGammel}));
            auto* kunde = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
            QVERIFY(kunde);
            if (!main)
                main.reset(kunde);
            QVERIFY(QTest::qWaitForWindowExposed(kunde));
            settled(kunde);
            if (visitedEmpty) {
                kunde->mnuFakturering->trigger();
                w = app().windows.find(WindowNames::frmFakturering);
            } else {
                w = openInvoicing(kunde);
            }
            QVERIFY(w);
            owned.reset(w);
        } else if (list == QLatin1String("TypeGrid")) {
            for (const char* type : {"Feilretting", "Garantiarbeid", "Service", "Service med utvidet kontroll av alle soner"})
                QVERIFY(!db.exec(QStringLiteral("INSERT INTO OppdragsType (Tekst, Garanti, Faktureres) VALUES (?, 1, 1)"),
                                 {QString::fromUtf8(type)}));
            auto* r = qobject_cast<Rettigheter*>(app().windows.open(WindowNames::Rettigheter));
            QVERIFY(r);
            w = r;
            owned.reset(w);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            for (int i = 0; i < r->SSTab1->count(); ++i)
                if (r->SSTab1->widget(i)->isAncestorOf(r->TypeGrid))
                    r->SSTab1->setCurrentIndex(i);
            // "Service" beside "Service med utvidet kontroll av alle soner": cut, the two read alike.
            wholeEverywhere = true;
        } else if (list == QLatin1String("AdgangsKort") || list == QLatin1String("ProduktGrid")) {
            // Cards not yet made or delivered, with the remark the firm gave them.
            const QDate day(2024, 1, 16);
            seedUsedSite(day);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(!db.exec(QStringLiteral("UPDATE AdgangsKort SET Produsert = NULL, LevertDato = NULL, "
                                            "Merknader = 'Til nye ansatte i resepsjonen' WHERE AnleggsID = ?"),
                             {s.anleggTo}));
            auto* kunde = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
            QVERIFY(kunde);
            main.reset(kunde);
            QVERIFY(QTest::qWaitForWindowExposed(kunde));
            settled(kunde);
            kunde->SSTab1->setCurrentIndex(1);
            for (int r = 0; r < kunde->AnleggGrid->rowCount() && !w; ++r)
                if (kunde->AnleggGrid->item(r, 0) && kunde->AnleggGrid->item(r, 0)->text().toInt() == s.anleggTo) {
                    doubleClick(kunde->AnleggGrid, r, 1);
                    w = app().windows.find(WindowNames::frmAnlegg);
                }
            QVERIFY(w);
            owned.reset(w);
            if (list == QLatin1String("AdgangsKort"))
                list = QStringLiteral("MSFlexGrid1");
        } else if (list == QLatin1String("DagensOppdrag")) {
            const QDate day(2024, 1, 16);  // the Tuesday of the week the booking window opens on
            seedUsedSite(day);
            if (QTest::currentTestFailed())
                return;
            // Opened as the office opens it: the customer window's "Nytt Oppdrag".
            offerOrderTab();
            if (QTest::currentTestFailed())
                return;
            auto* kunde = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
            QVERIFY(kunde);
            main.reset(kunde);
            QVERIFY(QTest::qWaitForWindowExposed(kunde));
            settled(kunde);
            QVERIFY(kunde->Command8->isVisible() && kunde->Command8->isEnabled());
            QTest::mouseClick(kunde->Command8, Qt::LeftButton);
            w = app().windows.find(WindowNames::NyttOppdrag);
            QVERIFY(w);
            owned.reset(w);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            settled(w);
            auto* week = w->findChild<QTableWidget*>(QStringLiteral("BookeGrid"));
            QVERIFY(week);
            int row = -1;
            for (int r = 0; r < week->rowCount(); ++r)
                if (week->item(r, 2) && !week->item(r, 2)->text().isEmpty())
                    row = r;
            QVERIFY2(row >= 0, "no technician has the day's orders in the week grid");
            week->setCurrentCell(row, 2);
            list = QStringLiteral("MSFlexGrid1");
        } else {
            // Done, not approved, in the last days: listed once the user picks the step, not as the
            // window opens on the orders started and not done.
            const QDateTime done = app().clock->now().addDays(-2);
            QVERIFY(!db.exec(QStringLiteral("UPDATE Kunde SET Navn = 'Vestlandske Boligbyggelag avd. Åsane'")));
            QVERIFY(!db.exec(QStringLiteral("UPDATE Oppdrag SET Startet = ?, Utført = ?, Godkjent = 0, AvtaltTeknikerID = ?, "
                                            "OppdragBeskrivelse = 'Bytte batteri og test av sirene', Merknad = 'Ring først', "
                                            "TeknikerKommentar = 'Byttet batteri i sentral og to detektorer'"),
                             {done, done, s.tekniker}));
            if (visitedEmpty) {
                auto* first = qobject_cast<frmStatusService*>(app().windows.open(WindowNames::frmStatusService));
                QVERIFY(first);
                visit(first, first->Grid);
                if (QTest::currentTestFailed())
                    return;
                QVERIFY(app().settings->contains(QStringLiteral("frmStatusService"), QStringLiteral("Width")));
            }
            auto* st = qobject_cast<frmStatusService*>(app().windows.open(WindowNames::frmStatusService));
            QVERIFY(st);
            w = st;
            owned.reset(w);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            settled(w);
            QCOMPARE(st->Grid->rowCount(), 0);
            QTest::mouseClick(st->Option2, Qt::LeftButton, {}, QPoint(5, st->Option2->height() / 2));
            QTRY_VERIFY(st->Grid->rowCount() > 0);
        }
        QVERIFY(QTest::qWaitForWindowExposed(w));
        settled(w);
        auto* grid = w->findChild<QTableWidget*>(list);
        QVERIFY(grid && grid->isVisible());
        QTRY_VERIFY(grid->rowCount() > 0);
        const QString setting = screenSetting(w);
        const QString named = list + QStringLiteral(" on ") + setting;
        const QStringList wanted = whole + always;
        const QStringList seen = inView + always;
        const auto findings = [&] {
            // Whole where the screen has room for the window with every column whole; in view always.
            QHeaderView* hh = grid->horizontalHeader();
            int columns = 0;
            bool reached = false;
            for (int v = 0; v < hh->count() && !reached; ++v) {
                const int c = hh->logicalIndex(v);
                if (!grid->isColumnHidden(c) && hh->sectionSize(c) > 0)
                    columns += shownNeed(grid, c);
                reached = !upTo.isEmpty() && grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == upTo;
            }
            const int beside = controlRoom(w).width() - grid->viewport()->width()
                             + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
            const bool room = wholeEverywhere || columns + beside <= screenWidthRoom(w);
            // What the list is opened for shows whole in view, heading and all, on every screen.
            QStringList f = columnsSeen(grid, named, room ? wanted : always, room ? seen + wanted : seen)
                          + headingFindings(grid, named, always, {}, setting);
            // Nothing the user came for is cut or out of view while a column in view stands wider
            // than its heading and values.
            if (!columnsSeen(grid, named, wanted, seen + wanted).isEmpty()) {
                QHeaderView* h = grid->horizontalHeader();
                for (int c = 0; c < grid->columnCount(); ++c) {
                    const int x = h->sectionViewportPosition(c);
                    if (grid->isColumnHidden(c) || x >= grid->viewport()->width() || x + h->sectionSize(c) <= 0)
                        continue;
                    const int need = shownNeed(grid, c);
                    if (h->sectionSize(c) > need + 8)
                        f << QStringLiteral("%1's column \"%2\" is %3 px for %4 px of heading and values, while: %5")
                                 .arg(named, grid->horizontalHeaderItem(c)->text())
                                 .arg(h->sectionSize(c))
                                 .arg(need)
                                 .arg(columnsSeen(grid, named, wanted, seen + wanted).join(QStringLiteral("; ")));
                }
            }
            // Room to spare beside the columns whole goes to the column the user came for, not to
            // the default widths of those after it.
            if (!leanAfter.isEmpty()) {
                QHeaderView* h = grid->horizontalHeader();
                int all = 0;
                for (int c = 0; c < grid->columnCount(); ++c)
                    if (!grid->isColumnHidden(c) && h->sectionSize(c) > 0)
                        all += shownNeed(grid, c);
                bool after = false;
                for (int v = 0; v < h->count() && all <= grid->viewport()->width(); ++v) {
                    const int c = h->logicalIndex(v);
                    if (grid->isColumnHidden(c) || h->sectionSize(c) == 0)
                        continue;
                    const int need = shownNeed(grid, c);
                    if (after && h->sectionSize(c) > need + 8)
                        f << QStringLiteral("%1's column \"%2\" after \"%3\" is %4 px for %5 px of heading and values, "
                                            "the list %6 px for %7 px of columns whole")
                                 .arg(named, grid->horizontalHeaderItem(c)->text(), leanAfter)
                                 .arg(h->sectionSize(c))
                                 .arg(need)
                                 .arg(grid->viewport()->width())
                                 .arg(all);
                    after = after || grid->horizontalHeaderItem(c)->text() == leanAfter;
                }
            }
            if (!f.isEmpty())
                f << QStringLiteral("the window is %1 px wide, the screen has room for %2, its columns whole need %3 and %4 beside")
                         .arg(w->width()).arg(screenWidthRoom(w)).arg(columns).arg(beside);
            return f;
        };
        // The columns fit once the list has its rows and its size, a turn of the event loop later.
        QTRY_VERIFY2(findings().isEmpty(), qPrintable(findings().join(QLatin1Char('\n'))));
        // Widened or heightened for its rows, the window keeps within the screen, frame and all.
        QTRY_VERIFY2(outsideRoom(w).isEmpty(), qPrintable(outsideRoom(w)));
        // Where the window shows the list's usable rows below the controls above it, it does not
        // scroll a strip of the list out of view: the list scrolls its own rows.
        if (auto* page = w->findChild<QScrollArea*>(QStringLiteral("vyraRulleflate"), Qt::FindDirectChildrenOnly);
            page && page->widget() && page->widget()->isAncestorOf(grid)) {
            const int rows = grid->mapTo(page->widget(), QPoint(0, 0)).y() + listHeightFor(grid, 5) + twipsToPixels(100);
            const auto scrolls = [&] {
                const int down = page->verticalScrollBar()->maximum();
                return down == 0 || rows > page->viewport()->height()
                         ? QString()
                         : QStringLiteral("%1 scrolls %2 px down, its list's five rows end at %3 px of %4")
                               .arg(named).arg(down).arg(rows).arg(page->viewport()->height());
            };
            QTRY_VERIFY2(scrolls().isEmpty(), qPrintable(scrolls()));
        }
        // A heading that gave way reads as the start of its text and "…", whole in its tip.
        QStringList headings;
        for (const QString& finding : checkWindow(w, named))
            if (finding.contains(QLatin1String(" heading \"")))
                headings << finding;
        QVERIFY2(headings.isEmpty(), qPrintable(headings.join(QLatin1Char('\n'))));
    }

    // A list without rows still shows every heading, as one with rows does: where the list has room
    // for its headings side by side each stands whole in view, the columns giving their widths way
    // down to their headings; where it has not, those that fit stand in view and the others lie
    // whole behind a sideways scroll. A site with no deliveries yet once showed its list with its
    // last headings out of view, cut at the list's edge.
    void emptyListsShowEveryHeading_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("rows");   // kAfterRows: none, shown after a list with rows
        QTest::addColumn<int>("width");  // the list's width beside its headings' least together; kAsLaidOut: the window's
        const struct {
            const char* tag;
            const char* list;
            int rows;
            int width;
        } rows[] = {
            {"deliveries, none", "LeveranseGrid", 0, kAsLaidOut},
            {"deliveries, one row", "LeveranseGrid", 1, kAsLaidOut},
            {"deliveries, none, as wide as its headings", "LeveranseGrid", 0, 0},
            {"deliveries, one row, as wide as its headings", "LeveranseGrid", 1, 0},
            {"deliveries, none, a pixel narrower than its headings", "LeveranseGrid", 0, -1},
            {"deliveries, none after a site with deliveries", "LeveranseGrid", kAfterRows, kAsLaidOut},
            {"orders, none", "ServiceGrid", 0, kAsLaidOut},
            {"orders, one row", "ServiceGrid", 1, kAsLaidOut},
            {"orders, none, as wide as its headings", "ServiceGrid", 0, 0},
            {"orders, none, a pixel narrower than its headings", "ServiceGrid", 0, -1},
            {"orders, none after a site with orders", "ServiceGrid", kAfterRows, kAsLaidOut},
            {"documents, none", "DokGrid", 0, kAsLaidOut},
            {"contacts, none", "PersonGrid", 0, kAsLaidOut},
            {"sites, none", "AnleggGrid", 0, kAsLaidOut},
            {"invoicing, none", "FakGrid", 0, kAsLaidOut},
            {"invoicing, none, as wide as its headings", "FakGrid", 0, 0},
            {"invoicing, none, a pixel narrower than its headings", "FakGrid", 0, -1},
        };
        for (const auto& r : rows)
            QTest::newRow(r.tag) << QString::fromLatin1(r.list) << r.rows << r.width;
    }

    void emptyListsShowEveryHeading()
    {
        QFETCH(QString, list);
        QFETCH(int, rows);
        QFETCH(int, width);
        Db& db = app().db();
        // The first site, chosen as the window opens, has neither deliveries nor orders; one row is
        // a short one.
        if (rows > 0 && list == QLatin1String("LeveranseGrid"))
            QVERIFY(!db.exec(QStringLiteral("INSERT INTO Leveranse (AnleggsID, ProduktID, Antall, Beskrivelse, Slettet) "
                                            "VALUES (?, 0, 1, 'Sirene', 0)"),
                             {s.anleggEn}));
        if (rows > 0 && list == QLatin1String("ServiceGrid"))
            QVERIFY(!db.exec(QStringLiteral("INSERT INTO Oppdrag (AnleggsID, OppdragsType, Utføres, AvtaltTeknikerID, "
                                            "OppdragBeskrivelse, UtførtOK, Godkjent, Fakturert, Slettet) "
                                            "VALUES (?, 'Service', ?, ?, 'Test', 0, 0, 0, 0)"),
                             {s.anleggEn, QDateTime(QDate(2024, 4, 2), QTime(0, 0)), s.tekniker}));

        auto* main = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(main);
        const std::unique_ptr<QWidget> owned(main);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        settled(main);
        QWidget* w = main;
        std::unique_ptr<QWidget> invoicingWindow;
        if (list == QLatin1String("FakGrid")) {
            // Nothing waits to be invoiced.
            w = openInvoicing(main);
            QVERIFY(w);
            invoicingWindow.reset(w);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            settled(w);
        } else {
            // A customer with neither contacts nor sites.
            if (list == QLatin1String("PersonGrid") || list == QLatin1String("AnleggGrid"))
                QVERIFY(main->HentKunde(s.berit));
            main->SSTab1->setCurrentIndex(list == QLatin1String("DokGrid") ? 2 : list == QLatin1String("PersonGrid") ? 0 : 1);
            if (list == QLatin1String("LeveranseGrid") || list == QLatin1String("ServiceGrid"))
                QTRY_COMPARE(main->AnleggGrid->item(main->AnleggGrid->currentRow(), 0)->text().toInt(), s.anleggEn);
        }
        auto* grid = w->findChild<QTableWidget*>(list);
        QVERIFY(grid && grid->isVisible());
        if (rows == kAfterRows) {
            // The site with deliveries and orders, its list fitted to them, then back to the first,
            // as a user clicks them.
            for (int site : {1, 0}) {
                const QRect row = main->AnleggGrid->visualRect(main->AnleggGrid->model()->index(site, 1));
                QTest::mouseClick(main->AnleggGrid->viewport(), Qt::LeftButton, {}, row.center());
                if (site == 1)
                    QTRY_VERIFY(grid->rowCount() > 0);
                QCoreApplication::processEvents();
            }
            rows = 0;
        }
        QTRY_COMPARE(grid->rowCount(), rows);
        const QList<QPair<QString, int>> columns = leastColumns(grid);
        // The list as wide as its headings need beside its frame and a scroll bar's room, or a
        // pixel narrower; again where the window, still settling, lays its lists out anew.
        int least = 0;
        for (const auto& column : columns)
            least += column.second;
        const auto sized = [&] {
            if (width != kAsLaidOut && columnRoom(grid) != least + width)
                grid->resize(grid->width() - columnRoom(grid) + least + width, grid->height());
        };
        sized();
        // The headings that fit side by side stand whole in view; the others are whole. A list
        // with rows too narrow for its headings scrolls sideways rather than cut its texts short
        // for the headings behind them: each heading is whole.
        QStringList inView, whole;
        const int room = width == kAsLaidOut ? columnRoom(grid) : least + width;
        int used = 0;
        for (const auto& column : columns) {
            used += column.second;
            (used <= room ? inView : whole) << column.first;
        }
        if (rows > 0 && !whole.isEmpty()) {
            whole = inView + whole;
            inView.clear();
        }
        const QString setting = screenSetting(w);
        const auto findings = [&] {
            sized();
            return headingFindings(grid, list, inView, whole, setting);
        };
        QTRY_VERIFY2(findings().isEmpty(), qPrintable(findings().join(QStringLiteral("; "))));
    }

    // "Oppdrag på Anlegget" under the site list gets the rows the screen has room for, on a laptop
    // as on a desk: the window scrolls rather than leave it a heading and a row.
    void siteOrdersGetTheRowsTheScreenHasRoomFor()
    {
        auto* w = qobject_cast<QMainWindow*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(w);
        const std::unique_ptr<QWidget> owned(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        settled(w);
        auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
        QVERIFY(tabs);
        tabs->setCurrentIndex(1);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Anlegg / Oppdrag"));
        auto* caption = w->findChild<QLabel*>(QStringLiteral("Label3_1"));
        QVERIFY(caption && caption->isVisible());
        QCOMPARE(caption->text(), QStringLiteral("Oppdrag på Anlegget"));
        auto* list = w->findChild<QTableWidget*>(QStringLiteral("ServiceGrid"));
        QVERIFY(list && list->isVisible());
        const int room = listRoomRows(list);
        QTRY_VERIFY2(list->viewport()->height() / listRowHeight(list) >= room,
                     qPrintable(QStringLiteral("%1 rows of %2 px; the screen has room for %3")
                                    .arg(list->viewport()->height() / listRowHeight(list))
                                    .arg(listRowHeight(list))
                                    .arg(room)));
        const QSize screen = w->screen()->size() * w->screen()->devicePixelRatio();
        qInfo().noquote() << QStringLiteral("\"Oppdrag på Anlegget\" shows %1 rows on a %2x%3 screen")
                                 .arg(list->viewport()->height() / listRowHeight(list))
                                 .arg(screen.width())
                                 .arg(screen.height());
        // The rows each screen the program is tried on gives the list, as measured: the rule that
        // sizes the list cannot give fewer and still pass above.
        const QHash<QString, int> pinned{{QStringLiteral("1920x1080@96"), 15},
                                         {QStringLiteral("1366x768@96"), 5},
                                         {QStringLiteral("1280x1024@120"), 7}};
        const QString setting = screenSetting(w);
        if (pinned.contains(setting) && qEnvironmentVariableIsEmpty("VYRA_WINDOW_FONT_FAMILY"))
            QVERIFY2(list->viewport()->height() / listRowHeight(list) >= pinned.value(setting),
                     qPrintable(QStringLiteral("%1 rows on %2; %3 wanted")
                                    .arg(list->viewport()->height() / listRowHeight(list))
                                    .arg(setting)
                                    .arg(pinned.value(setting))));
        // Seen as the window opens, without scrolling it: on a laptop the list's rows and every
        // control of the window stand within the screen, the page not scrolled.
        auto* page = qobject_cast<QScrollArea*>(w->centralWidget());
        QWidget* view = page ? page->viewport() : w->centralWidget();
        const QRect listSeen = QRect(list->viewport()->mapTo(view, QPoint(0, 0)), list->viewport()->size())
                                   .intersected(QRect(QPoint(0, 0), view->size()));
        const int rowsSeen = listSeen.height() / listRowHeight(list);
        qInfo().noquote() << QStringLiteral("%1 rows seen without scrolling the window on %2").arg(rowsSeen).arg(setting);
        const QHash<QString, int> pinnedSeen{{QStringLiteral("1920x1080@96"), 15}, {QStringLiteral("1366x768@96"), 5}};
        if (pinnedSeen.contains(setting) && qEnvironmentVariableIsEmpty("VYRA_WINDOW_FONT_FAMILY")) {
            QVERIFY2(rowsSeen >= pinnedSeen.value(setting),
                     qPrintable(QStringLiteral("%1 rows seen on %2 before the window is scrolled; %3 wanted")
                                    .arg(rowsSeen)
                                    .arg(setting)
                                    .arg(pinnedSeen.value(setting))));
            if (page)
                QVERIFY2(page->widget()->height() <= page->viewport()->height(),
                         qPrintable(QStringLiteral("the window's page is %1 px high, the window shows %2 on %3")
                                        .arg(page->widget()->height())
                                        .arg(page->viewport()->height())
                                        .arg(setting)));
        }
        // Reachable: the page it stands on scrolls to its bottom edge.
        if (page) {
            page->ensureWidgetVisible(list, 0, 0);
            QCoreApplication::processEvents();
            const QRect seen(page->viewport()->mapToGlobal(QPoint(0, 0)), page->viewport()->size());
            const QRect at(list->mapToGlobal(QPoint(0, 0)), list->size());
            QVERIFY2(seen.contains(at), "the list's bottom lies out of the page's reach");
        }
    }

    // The lists a user works in get the room, on every screen the program is tried on, on a firm
    // that has used the program: a site of 140 products and 30 access cards, a technician's day of
    // 60 orders. Each list shows the rows that make it usable (five, or all it holds) without the
    // window scrolling, the list holding more rows than its neighbour shows no fewer, and the column
    // of its widest text is not cut while another column in view stands wider than its values.
    void listsGetTheRoom_data()
    {
        QTest::addColumn<QString>("window");  // "tekniker", "anlegg" or "booking"
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("fuller");  // a list beside it that holds more rows, to show no fewer
        QTest::newRow("technician window, Leverte Produkter") << "tekniker" << "ProdGrid" << QString();
        QTest::newRow("technician window, AdgangsKort") << "tekniker" << "KortGrid" << "ProdGrid";
        QTest::newRow("technician window, Overføring") << "tekniker" << "Overføring" << "ProdGrid";
        QTest::newRow("site card, Leverte Produkter") << "anlegg" << "ProduktGrid" << QString();
        QTest::newRow("site card, Leverte Adgangskort") << "anlegg" << "MSFlexGrid1" << "ProduktGrid";
        QTest::newRow("booking window, the day's orders") << "booking" << "MSFlexGrid1" << QString();
        QTest::newRow("booking window, the week") << "booking" << "BookeGrid" << QString();
    }

    void listsGetTheRoom()
    {
        QFETCH(QString, window);
        QFETCH(QString, list);
        QFETCH(QString, fuller);
        const QDate day(2024, 1, 16);  // the Tuesday of the week the booking window opens on
        seedUsedSite(day);
        if (QTest::currentTestFailed())
            return;
        std::unique_ptr<QWidget> main;
        QWidget* w = nullptr;
        if (window == QLatin1String("tekniker")) {
            w = app().windows.open(WindowNames::frmTeknikker);
            QVERIFY(w && QTest::qWaitForWindowExposed(w));
            settled(w);
            auto* tabs = w->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
            QVERIFY(tabs);
            QCOMPARE(tabs->tabText(2), QStringLiteral("Anlegg"));
            tabs->setCurrentIndex(2);
            // The technician fetches the site's products and access cards.
            for (const char* fetch : {"Command4", "Command5"}) {
                auto* b = w->findChild<QPushButton*>(QString::fromLatin1(fetch));
                QVERIFY(b && b->isVisible());
                QTest::mouseClick(b, Qt::LeftButton);
            }
        } else if (window == QLatin1String("anlegg")) {
            auto* kunde = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
            QVERIFY(kunde);
            main.reset(kunde);
            QVERIFY(QTest::qWaitForWindowExposed(kunde));
            settled(kunde);
            kunde->SSTab1->setCurrentIndex(1);
            for (int r = 0; r < kunde->AnleggGrid->rowCount() && !w; ++r)
                if (kunde->AnleggGrid->item(r, 0) && kunde->AnleggGrid->item(r, 0)->text().toInt() == s.anleggTo) {
                    doubleClick(kunde->AnleggGrid, r, 1);
                    w = app().windows.find(WindowNames::frmAnlegg);
                }
            QVERIFY(w && QTest::qWaitForWindowExposed(w));
            settled(w);
        } else {
            w = openRegistered(WindowNames::NyttOppdrag);
            if (!w)
                return;
            settled(w);
            auto* grid = w->findChild<QTableWidget*>(QStringLiteral("BookeGrid"));
            QVERIFY(grid);
            int row = -1;
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->item(r, 2) && !grid->item(r, 2)->text().isEmpty())
                    row = r;
            QVERIFY2(row >= 0, "no technician has the day's orders in the week grid");
            // The day's orders are listed once the user picks the day; the week is measured as the
            // window opens, the list under it empty.
            if (list != QLatin1String("BookeGrid"))
                grid->setCurrentCell(row, 2);
        }
        const std::unique_ptr<QWidget> owned(w);
        auto* l = w->findChild<QTableView*>(list);
        QVERIFY(l);
        QTRY_VERIFY(l->isVisible());
        const QString setting = screenSetting(w);
        const auto measure = [&] { return measureList(w, l); };
        const auto measured = [&](const QString& as) {
            // The layout follows the rows a turn of the event loop after they come.
            QTRY_VERIFY2(measure().findings.isEmpty(), qPrintable(measure().findings.join(QStringLiteral("; "))));
            const ListMeasure m = measure();
            qInfo().noquote() << QStringLiteral("%1 on %2%3: %4 of %5 rows seen; widest text \"%6\" %7 of %8 px needed, %9% of the list's width")
                                     .arg(QString::fromLatin1(QTest::currentDataTag()), setting, as)
                                     .arg(m.seen).arg(m.rows).arg(m.widest).arg(m.width).arg(m.need)
                                     .arg(m.share);
            if (fuller.isEmpty())
                return;
            auto* f = w->findChild<QTableView*>(fuller);
            QVERIFY(f);
            const ListMeasure mf = measureList(w, f);
            if (mf.rows > m.rows)
                QVERIFY2(mf.seen >= std::min(m.seen, mf.rows),
                         qPrintable(QStringLiteral("%1 holds %2 rows and shows %3, %4 holds %5 and shows %6 on %7%8")
                                        .arg(fuller).arg(mf.rows).arg(mf.seen).arg(list).arg(m.rows).arg(m.seen).arg(setting, as)));
        };
        measured(QString());
        if (QTest::currentTestFailed())
            return;
        if (window == QLatin1String("anlegg")) {
            // Sized by hand to the screen's room, the card's added height goes by the rows too.
            const QSize room = screenRoom(w).size().shrunkBy(frameMargins(w));
            if (room.height() > w->height() + listRowHeight(l)) {
                w->resize(w->width(), room.height());
                QTRY_VERIFY(w->height() > w->minimumHeight());
                settled(w);
                measured(QStringLiteral(", sized by hand to its height"));
            }
        }
        if (list == QLatin1String("BookeGrid")) {
            // Enlarged to the screen's room, the week takes the height the window gains; the day's
            // orders keep theirs.
            auto* orders = w->findChild<QTableView*>(QStringLiteral("MSFlexGrid1"));
            QVERIFY(orders);
            const int gridBefore = l->height();
            const int ordersBefore = orders->height();
            const QSize before = w->size();
            const int taller = screenRoom(w).height() - frameMargins(w).top() - frameMargins(w).bottom();
            if (taller <= before.height() + listRowHeight(l))
                return;
            w->resize(before.width(), taller);
            QTRY_VERIFY(w->height() > before.height());
            settled(w);
            QCoreApplication::processEvents();
            const int gained = w->height() - before.height();
            qInfo().noquote() << QStringLiteral("window %1 px taller on %2: the week %3 px, the day's orders %4 px")
                                     .arg(gained).arg(setting).arg(l->height() - gridBefore).arg(orders->height() - ordersBefore);
            QVERIFY2(l->height() - gridBefore >= gained - 2,
                     qPrintable(QStringLiteral("the window grew %1 px on %2, the week %3 px and the day's orders %4 px")
                                    .arg(gained).arg(setting).arg(l->height() - gridBefore).arg(orders->height() - ordersBefore)));
        }
    }

    // The booking window opened for the first time on a firm of some sixty technicians, with no
    // heights or size of the user's: the week, where the user books, takes the height, and the day's
    // orders under it keep the rows that make them usable, not a fixed part of the window that stands
    // mostly empty. As it opens and once a day of 60 orders is chosen.
    void bookingWeekShowsTheTechniciansWithNoStoredSize_data()
    {
        QTest::addColumn<bool>("dayChosen");
        QTest::newRow("booking window as it opens") << false;
        QTest::newRow("booking window, a day of 60 orders chosen") << true;
    }

    void bookingWeekShowsTheTechniciansWithNoStoredSize()
    {
        QFETCH(bool, dayChosen);
        const QDate day(2024, 1, 16);  // the Tuesday of the week the booking window opens on
        seedUsedSite(day);
        if (QTest::currentTestFailed())
            return;
        Db& db = app().db();
        for (int i = 0; i < 48; ++i)
            QVERIFY(!db.exec(QStringLiteral("insert into Person (KundeID, Navn, NavnBB, PersonType, Slettet) values (0, ?, ?, 'S', 0)"),
                             {QStringLiteral("Tekniker %1").arg(i + 1, 2, 10, QLatin1Char('0')),
                              QStringLiteral("Tekn %1").arg(i + 1, 2, 10, QLatin1Char('0'))}));
        // Nothing of the user's: no size of the window, no heights of the week and the day's list.
        const QList<std::pair<const char*, const char*>> stored{{"NyttOppdrag", "Width"},      {"NyttOppdrag", "Height"},
                                                                {"Nyttopdrag_Flex", "Height"}, {"Nyttopdrag_Booke", "Height"},
                                                                {"Nyttopdrag_Frame", "Top"}};
        for (const auto& [section, key] : stored)
            QVERIFY(!app().settings->contains(QString::fromLatin1(section), QString::fromLatin1(key)));
        offerOrderTab();
        if (QTest::currentTestFailed())
            return;
        auto* kunde = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(kunde);
        const std::unique_ptr<QWidget> main(kunde);
        QVERIFY(QTest::qWaitForWindowExposed(kunde));
        settled(kunde);
        QTest::mouseClick(kunde->Command8, Qt::LeftButton);
        auto* w = qobject_cast<NyttOppdrag*>(app().windows.find(WindowNames::NyttOppdrag));
        QVERIFY(w);
        const std::unique_ptr<QWidget> owned(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        settled(w);
        QTableWidget* week = w->BookeGrid;
        QTableWidget* orders = w->MSFlexGrid1;
        QVERIFY(week->rowCount() >= 60);
        if (dayChosen) {
            int row = -1;
            for (int r = 0; r < week->rowCount() && row < 0; ++r)
                if (week->item(r, 2) && !week->item(r, 2)->text().isEmpty())
                    row = r;
            QVERIFY2(row >= 0, "no technician has the day's orders in the week grid");
            const QSize weekBefore = week->size();
            const QSize ordersBefore = orders->size();
            week->setCurrentCell(row, 2);
            QTRY_COMPARE(orders->rowCount(), 60);
            settled(w);
            // The list filled keeps its height, and the week its own; the day's 60 orders make
            // their technician's row tall, and the user scrolls back to the week's first row.
            QCOMPARE(week->size(), weekBefore);
            QCOMPARE(orders->size(), ordersBefore);
            week->scrollToTop();
        }
        const QString setting = screenSetting(w);
        const auto findings = [&] {
            const ListMeasure m = measureList(w, week);
            QStringList f = m.findings;
            // The rows the day's list has room for, below its heading and above a sideways scroll bar.
            const int room = orders->height() - 2 * orders->frameWidth() - orders->horizontalHeader()->height()
                           - orders->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, orders);
            const int rows = room / listRowHeight(orders);
            if (m.seen < m.rows && rows > 6)
                f << QStringLiteral("the week shows %1 of its %2 technicians on %3 while the day's orders take %4 px, room for %5 rows")
                         .arg(m.seen).arg(m.rows).arg(setting).arg(orders->height()).arg(rows);
            if (dayChosen) {
                const ListMeasure o = measureList(w, orders);
                f += o.findings;
            }
            return f;
        };
        QTRY_VERIFY2(findings().isEmpty(), qPrintable(findings().join(QLatin1Char('\n'))));
        qInfo().noquote() << QStringLiteral("%1 on %2: the week shows %3 of %4 technicians in %5 px, the day's orders %6 px")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()), setting)
                                 .arg(measureList(w, week).seen).arg(week->rowCount()).arg(week->height()).arg(orders->height());
    }

    // The person window as a user reaches it, through each real opener: a contact card from the
    // customer window's contact list (a new contact, or one listed), an installer firm's new contact,
    // a technician's card from the booking book, the register from the menu. Each shows its controls
    // whole and no page larger than them.
    void personWindowThroughItsOpeners_data()
    {
        QTest::addColumn<QString>("opener");
        for (const char* o : {"new contact in the customer window", "contact listed in the customer window",
                              "new contact of an installer firm", "technician from the booking book",
                              "technicians from the menu", "technicians from the menu, with their messages"})
            QTest::newRow(o) << QString::fromLatin1(o);
    }

    void personWindowThroughItsOpeners()
    {
        QFETCH(QString, opener);
        if (opener.endsWith(QLatin1String("messages")))
            app().login.setRight(QStringLiteral("KanSeMelding"), true);
        std::unique_ptr<QWidget> from;
        if (opener.endsWith(QLatin1String("customer window")) || opener.contains(QLatin1String("menu"))) {
            auto* k = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
            QVERIFY(k);
            from.reset(k);
            QVERIFY(QTest::qWaitForWindowExposed(k));
            if (opener.startsWith(QLatin1String("new"))) {
                ts->messages->inputs.enqueue(QStringLiteral("Kari Kontakt"));
                xKeyClick(k->PersonGrid, Qt::Key_Insert);
            } else if (opener.startsWith(QLatin1String("contact"))) {
                QVERIFY(k->PersonGrid->rowCount() > 0);
                doubleClick(k->PersonGrid, 0, 1);
            } else {
                QVERIFY(k->mnuServicePersoner);
                k->mnuServicePersoner->trigger();
            }
        } else if (opener.endsWith(QLatin1String("installer firm"))) {
            QVERIFY(!app().db().exec(QStringLiteral("INSERT INTO Installatør (Navn, Slettet) VALUES ('Borg Sikring', 0)")));
            auto* i = qobject_cast<frmInstallatør*>(app().windows.open(WindowNames::frmInstallatør));
            QVERIFY(i);
            from.reset(i);
            QVERIFY(QTest::qWaitForWindowExposed(i));
            ts->messages->inputs.enqueue(QStringLiteral("Kari Kontakt"));
            xKeyClick(i->PersonGrid, Qt::Key_Insert);
        } else {
            QString why;
            app().ErpConnection = openErpFixture(ts->dir.filePath(QStringLiteral("erp.db")), &why);
            QVERIFY2(app().ErpConnection, qPrintable(why));
            auto* b = app().windows.open(WindowNames::NyttOppdrag, modeOf(WindowNames::NyttOppdrag));
            QVERIFY(b);
            from.reset(b);
            QVERIFY(QTest::qWaitForWindowExposed(b));
            auto* grid = b->findChild<QTableWidget*>(QStringLiteral("BookeGrid"));
            QVERIFY(grid && grid->rowCount() > 0);
            doubleClick(grid, 0, 1);
        }
        auto* w = qobject_cast<frmPerson*>(app().windows.find(WindowNames::frmPerson));
        QVERIFY2(w, "the person window did not open");
        const std::unique_ptr<QWidget> owned(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        settled(w);
        const QStringList findings = checkWindow(w, named(QStringLiteral("frmPerson from the ") + opener));
        QVERIFY2(findings.isEmpty(), report(findings).constData());
        const QStringList blank = checkNeedlessSpace(w, QStringLiteral("frmPerson from the ") + opener, spaceMargin());
        QVERIFY2(blank.isEmpty(), report(blank).constData());
    }

    // A window gives its room to its controls: no blank strip past them or beside a list's columns,
    // and no scrolling past them, on each screen the tests use.
    void windowsLeaveNoNeedlessSpace_data()
    {
        QTest::addColumn<WindowName>("name");
        QTest::addColumn<QString>("values");  // the customers' names, for the search window it opens
        QTest::addColumn<QString>("tab");     // the tab page to show, else the one the window opens on
        QTest::addColumn<QString>("opener");  // how a user reaches it, else opened as registered
        const auto row = [](const char* tag, WindowName name, const QString& values = {}, const QString& tab = {},
                            const QString& opener = {}) { QTest::newRow(tag) << name << values << tab << opener; };
        row("booking window", WindowNames::NyttOppdrag);
        row("work order", WindowNames::frmOppdrag);
        row("duty roster", WindowNames::frmVaktListe);
        row("legacy import", WindowNames::frmImport);
        row("invoicing", WindowNames::frmFakturering);
        row("alarm transmission", WindowNames::frmAlarmOverføring);
        row("access cards", WindowNames::frmAdgangsKort);
        row("system window, firm", WindowNames::Rettigheter, {}, QStringLiteral("Firma Opplysninger"));
        row("technician window", WindowNames::frmTeknikker);
        row("site card", WindowNames::frmAnlegg);
        // From the main window's site list: a site just made, its lists all empty; a site without
        // deliveries and one with them.
        row("site card, a new site", WindowNames::frmAnlegg, {}, {}, QStringLiteral("new site"));
        row("site card, a site without deliveries", WindowNames::frmAnlegg, {}, {}, QStringLiteral("site without deliveries"));
        row("site card, a site with deliveries", WindowNames::frmAnlegg, {}, {}, QStringLiteral("site with deliveries"));
        row("ERP customers", WindowNames::frmAxaptaCust);
        row("installers", WindowNames::frmInstallatør);
        row("costs", WindowNames::frmKostnader);
        row("delivery", WindowNames::FrmLeveranse);
        row("search window, short values", WindowNames::frmKunde, QStringLiteral("Aas"));
        row("search window, values wider than the list", WindowNames::frmKunde,
            QStringLiteral("Andersen Eiendom og Forvaltning AS, Storgata 112 B"));
    }

    void windowsLeaveNoNeedlessSpace()
    {
        QFETCH(WindowName, name);
        QFETCH(QString, values);
        QFETCH(QString, tab);
        QFETCH(QString, opener);
        QStringList findings;
        std::unique_ptr<QWidget> from;
        if (!opener.isEmpty()) {
            // The site card from the main window's site list: Insert and "Ja" on a customer without
            // sites, or a double-click on a site.
            auto* main = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
            QVERIFY(main);
            from.reset(main);
            QVERIFY(QTest::qWaitForWindowExposed(main));
            settled(main);
            main->SSTab1->setCurrentIndex(1);
            if (opener == QLatin1String("new site")) {
                QVERIFY(main->HentKunde(s.berit));
                QCOMPARE(main->AnleggGrid->rowCount(), 0);
                ts->messages->answers << MsgResult::Yes;
                main->AnleggGrid->setFocus();
                xKeyClick(main->AnleggGrid, Qt::Key_Insert);
                QCOMPARE(ts->messages->texts(), QStringList{QStringLiteral("Ønsker du å lage nytt Anlegg? ")});
            } else {
                const int id = opener.endsWith(QLatin1String("without deliveries")) ? s.anleggEn : s.anleggTo;
                int site = -1;
                for (int r = 0; r < main->AnleggGrid->rowCount(); ++r)
                    if (main->AnleggGrid->item(r, 0) && main->AnleggGrid->item(r, 0)->text().toInt() == id)
                        site = r;
                QVERIFY(site >= 0);
                doubleClick(main->AnleggGrid, site, 1);
            }
        }
        if (!values.isEmpty()) {
            QVERIFY(!app().db().exec(QStringLiteral("UPDATE Kunde SET Navn = ?, Adresse = ?, FakturaNavn = NULL, Telefon = '1'"), {values, values}));
            findings = checkFinnRecord([](QWidget* f, const QString& n) { return checkNeedlessSpace(f, n, spaceMargin()); });
        } else {
            QWidget* w = opener.isEmpty() ? openRegistered(name) : app().windows.find(name);
            if (!w && opener.isEmpty())
                return;
            QVERIFY2(w, qPrintable(name.text() + QStringLiteral(" did not open")));
            const std::unique_ptr<QWidget> owned(w);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            if (!opener.isEmpty()) {
                auto* card = qobject_cast<frmAnlegg*>(w);
                QVERIFY(card);
                QCOMPARE(card->ProduktGrid->rowCount() > 0, opener == QLatin1String("site with deliveries"));
            }
            if (!tab.isEmpty()) {
                bool found = false;
                for (QTabWidget* tabs : w->findChildren<QTabWidget*>())
                    for (int i = 0; i < tabs->count() && !found; ++i)
                        if (tabs->tabText(i) == tab) {
                            tabs->setCurrentIndex(i);
                            found = true;
                        }
                QVERIFY2(found, qPrintable(tab));
            }
            settled(w);
            findings = checkNeedlessSpace(w, named(name.text()), spaceMargin());
            // Drawn smaller than every screen the tests use, it shows whole without scrolling; down
            // only as far as its controls need beyond the room, a list it sizes to its room showing
            // the rows the screen has room for.
            if (auto* page = w->findChild<QScrollArea*>(QStringLiteral("vyraRulleflate"), Qt::FindDirectChildrenOnly)) {
                int need = 0;
                if (page->widget())
                    for (const QWidget* c : page->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                        if (c->isVisible())
                            need = std::max(need, c->y() + (fillsRoomMarked(c) ? leastListHeight(c) : c->height()));
                const int beyond = std::max(0, need + spaceMargin() - page->viewport()->height());
                for (const QScrollBar* bar : {page->verticalScrollBar(), page->horizontalScrollBar()}) {
                    const bool down = bar->orientation() == Qt::Vertical;
                    if (bar->isVisible() && bar->maximum() > (down ? beyond : 0))
                        findings << QStringLiteral("%1: scrolls %2 px %3, its controls needing %4 px")
                                        .arg(name.text()).arg(bar->maximum())
                                        .arg(down ? QStringLiteral("down") : QStringLiteral("right")).arg(down ? beyond : 0);
                }
            }
        }
        QVERIFY2(findings.isEmpty(), report(findings).constData());
    }

    // The site card sized by hand to the screen's room and opened again from the site list comes back
    // at that size with its controls and lists following it: no blank strip beside or under them,
    // and the delivered products taking their share of the height.
    void siteCardSizedByHandTakesItsControlsAlong()
    {
        auto* main = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(main);
        const std::unique_ptr<QWidget> from(main);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        settled(main);
        main->SSTab1->setCurrentIndex(1);
        const auto openCard = [this, main]() -> frmAnlegg* {
            for (int r = 0; r < main->AnleggGrid->rowCount(); ++r)
                if (main->AnleggGrid->item(r, 0) && main->AnleggGrid->item(r, 0)->text().toInt() == s.anleggTo) {
                    doubleClick(main->AnleggGrid, r, 1);
                    return qobject_cast<frmAnlegg*>(app().windows.find(WindowNames::frmAnlegg));
                }
            return nullptr;
        };
        frmAnlegg* card = openCard();
        QVERIFY(card);
        QVERIFY(QTest::qWaitForWindowExposed(card));
        settled(card);
        const QSize drawn = card->size();
        const QSize room = card->screen()->availableGeometry().size().shrunkBy(frameMargins(card));
        card->resize(room);
        QTRY_VERIFY(card->width() > drawn.width());
        settled(card);
        const QSize left = card->size();
        card->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(main->isEnabled());

        card = openCard();
        QVERIFY(card);
        const std::unique_ptr<QWidget> owned(card);
        QVERIFY(QTest::qWaitForWindowExposed(card));
        settled(card);
        QCoreApplication::processEvents();
        QCOMPARE(card->size(), left);
        QStringList findings = checkNeedlessSpace(card, named(QStringLiteral("site card sized by hand")), spaceMargin());
        // Height beyond the drawn one goes to the products as to the access cards, once these show
        // the rows the screen has room for.
        const int extra = controlRoom(card).height() - twipsToPixels(8760)
                          - std::max(0, leastListHeight(card->MSFlexGrid1) - twipsToPixels(1200));
        if (extra > 2 * listRowHeight(card->ProduktGrid) && card->ProduktGrid->height() < twipsToPixels(1200) + extra / 3)
            findings << QStringLiteral("\"Leverte Produkter\" is %1 px high with %2 px to spare")
                            .arg(card->ProduktGrid->height()).arg(extra);
        QVERIFY2(findings.isEmpty(), report(findings).constData());
    }

    // A window the program fits before the window manager frames it is fitted to the frame it gets:
    // the frame seen round an earlier window, borders and all. Fitted to a title bar alone it once
    // stood a border's pixel past the screen until the frame came and it was fitted again.
    void windowOpenedAfterAnotherIsFramedWithinTheScreen_data()
    {
        QTest::addColumn<WindowName>("name");
        QTest::addColumn<bool>("another");  // a window of the program framed before it
        // A technician's first window, no frame seen yet: first, before the other rows frame one.
        QTest::newRow("technician window, the first on a new desk") << WindowNames::frmTeknikker << false;
        QTest::newRow("site card, as tall as a laptop's room") << WindowNames::frmAnlegg << true;
        QTest::newRow("booking window") << WindowNames::NyttOppdrag << true;
        QTest::newRow("duty roster, with room to spare") << WindowNames::frmVaktListe << true;
    }

    void windowOpenedAfterAnotherIsFramedWithinTheScreen()
    {
        QFETCH(WindowName, name);
        QFETCH(bool, another);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("only a window manager frames windows");
        if (another) {
            // A window of the program, kept on the screen as every one is.
            QWidget earlier;
            earlier.setWindowTitle(QStringLiteral("Person"));
            earlier.resize(300, 200);
            keepOnScreen(&earlier);
            QVERIFY(shown(&earlier));
            settled(&earlier);
            QVERIFY(!earlier.windowHandle()->frameMargins().isNull());
        }
        if (name == WindowNames::NyttOppdrag)
            offerOrderTab();
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        QStringList outside;
        // Every move and size of the window, from before it shows.
        struct Watch : QObject {
            QString name;
            QRect room;
            QStringList* outside;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                auto* w = qobject_cast<QWidget*>(o);
                if (!w || !w->isWindow() || w->objectName() != name
                    || (e->type() != QEvent::Resize && e->type() != QEvent::Move))
                    return false;
                const QRect f = w->frameGeometry();
                if (f != w->geometry() && !room.contains(f))
                    *outside << QStringLiteral("%1,%2 %3x%4").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height());
                return false;
            }
        } watch;
        watch.name = name.text();
        watch.room = room;
        watch.outside = &outside;
        qApp->installEventFilter(&watch);
        std::unique_ptr<QWidget> w(app().windows.open(name, modeOf(name)));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        settled(w.get());
        qApp->removeEventFilter(&watch);
        QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("framed outside the screen's room %1x%2 at %3")
                                                   .arg(room.width()).arg(room.height()).arg(outside.join(QStringLiteral(", ")))));
    }

    // Not maximized: the customer window at the size it was drawn, where its tab pages are smallest.
    void customerWindowAtItsDesignSize()
    {
        app().settings->save(QStringLiteral("frmKunde"), QStringLiteral("State"), QStringLiteral("0"));
        app().settings->save(QStringLiteral("frmKunde"), QStringLiteral("Width"), QStringLiteral("15240"));
        app().settings->save(QStringLiteral("frmKunde"), QStringLiteral("Heigth"), QStringLiteral("10335"));
        QWidget* w = app().windows.open(WindowNames::frmKunde);
        QVERIFY(w);
        const std::unique_ptr<QWidget> owned(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // On a screen too small for it, the window takes the screen's room and scrolls (the
        // check below finds a window outside the room).
        const QSize design(twipsToPixels(15240), twipsToPixels(10335));
        if (design.height() < QGuiApplication::primaryScreen()->availableGeometry().height() - 40)
            QCOMPARE(w->size(), design);
        const QStringList findings = checkWindow(w, named(QStringLiteral("frmKunde at design size")));
        QVERIFY2(findings.isEmpty(), report(findings).constData());
    }

    // A placement stored on a larger screen, or by a window dragged half off: the window opens
    // within the screen, where its title bar can be taken hold of.
    void storedPlacementOutsideTheScreenIsBroughtIn_data()
    {
        QTest::addColumn<int>("left");  // twips
        QTest::addColumn<int>("top");
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("within") << 1500 << 1500;
        QTest::newRow("beyond the right edge") << pixelsToTwips(room.right() - 200) << 1500;
        QTest::newRow("below the bottom") << 1500 << pixelsToTwips(room.bottom() - 100);
        QTest::newRow("on a second screen to the right") << pixelsToTwips(room.width() + 400) << pixelsToTwips(room.height() + 300);
    }

    void storedPlacementOutsideTheScreenIsBroughtIn()
    {
        QFETCH(int, left);
        QFETCH(int, top);
        const QList<QPair<QString, int>> stored{
            {"State", 0}, {"Left", left}, {"Top", top}, {"Width", 15240}, {"Heigth", 10335}};
        for (const auto& [key, value] : stored)
            app().settings->save(QStringLiteral("frmKunde"), key, QString::number(value));
        QWidget* w = app().windows.open(WindowNames::frmKunde);
        QVERIFY(w);
        const std::unique_ptr<QWidget> owned(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QStringList findings = checkWindow(w, named(QStringLiteral("frmKunde placed")));
        QVERIFY2(findings.isEmpty(), report(findings).constData());
        // A placement within the screen stays as stored.
        const QRect storedFrame(twipsToPixels(left), twipsToPixels(top), twipsToPixels(15240), twipsToPixels(10335));
        if (QGuiApplication::primaryScreen()->availableGeometry().contains(storedFrame))
            QCOMPARE(w->geometry(), storedFrame);
    }

    // The windows follow the desktop's font size: with a larger desktop font the windows' text is
    // as large and their twips grow with it; a smaller one leaves them as drawn.
    void windowsFollowTheDesktopFont_data()
    {
        QTest::addColumn<double>("desktop");  // points
        QTest::addColumn<double>("windows");
        QTest::newRow("smaller than drawn") << 7.0 << 8.0;
        QTest::newRow("as drawn") << 8.0 << 8.0;
        QTest::newRow("11 pt") << 11.0 << 11.0;
        QTest::newRow("14 pt") << 14.0 << 14.0;
        // Twice the drawn size: wider than a desk's screen.
        QTest::newRow("16 pt") << 16.0 << 16.0;
    }

    void windowsFollowTheDesktopFont()
    {
        QFETCH(double, desktop);
        QFETCH(double, windows);
        const QFont was = QApplication::font();
        QFont f = was;
        f.setPointSizeF(8);
        QApplication::setFont(f);
        resetTwipScale();
        const double drawn = twipScale();
        f.setPointSizeF(desktop);
        QApplication::setFont(f);
        resetTwipScale();
        const double scale = twipScale();
        const auto restore = qScopeGuard([&was] {
            QApplication::setFont(was);
            resetTwipScale();
        });
        // Opened maximized, as a new user finds it: with larger twips its controls may reach past
        // the screen, and they must then scroll into reach.
        QWidget* w = app().windows.open(WindowNames::frmKunde);
        QVERIFY(w);
        const std::unique_ptr<QWidget> owned(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->font().pointSizeF(), windows);
        QCOMPARE(w->findChild<QTabWidget*>()->font().pointSizeF(), windows);
        if (windows > 8)
            QVERIFY2(scale > drawn * 1.2, qPrintable(QStringLiteral("%1 against %2").arg(scale).arg(drawn)));
        else
            QCOMPARE(scale, drawn);
        QVERIFY(w->isMaximized());
        // At the size it was drawn for, a desk's screen at 96 dpi shows it all without scrolling, and
        // a laptop's scrolls it only downwards, for the list under the site list to get the rows the
        // screen has room for (at 120 dpi the toolkit scales the window past a 1280 screen).
        const bool laptop = w->screen()->availableGeometry().height() < 800;
        // Once the window has laid its controls out at its maximized size.
        const auto scrolling = [w, laptop] {
            QStringList found;
            for (const QScrollBar* bar : w->findChildren<QScrollBar*>())
                if (bar->isVisible() && !qobject_cast<QAbstractItemView*>(bar->parentWidget()->parentWidget())
                    && !(laptop && bar->orientation() == Qt::Vertical))
                    found << bar->parentWidget()->parentWidget()->objectName();
            return found.join(QStringLiteral(", "));
        };
        if (windows <= 8 && w->devicePixelRatio() == 1.0)
            QTRY_VERIFY2(scrolling().isEmpty(), qPrintable(scrolling()));
        const QStringList findings = checkWindow(w, named(QStringLiteral("frmKunde at %1 pt").arg(desktop)));
        QVERIFY2(findings.isEmpty(), report(findings).constData());
        // Tab goes from control to control; the area the controls scroll in is no stop of its own.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        for (int i = 0; i < 60; ++i) {
            QWidget* at = QApplication::focusWidget();
            QVERIFY(at);
            QVERIFY2(!qobject_cast<QScrollArea*>(at), qPrintable(at->objectName()));
            xKeyClick(at, Qt::Key_Tab);
        }
    }

    void programDialogs_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"FinnRecord", "frmVisSide", "frmWizard", "frmQuickConnect", "frmLogin",
                                 "frmVelgModul", "Wait", "Wait med Avbryt", "frmPassord", "frmPrinter",
                                 "inputBox", "msgBox"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void programDialogs()
    {
        QFETCH(QString, name);
        QStringList findings;
        if (name == QLatin1String("FinnRecord")) {
            findings = checkFinnRecord();
        } else if (name == QLatin1String("inputBox") || name == QLatin1String("msgBox")) {
            // The program's own boxes, as the new-database question asks its name.
            QTimer::singleShot(0, [&findings, name] {
                QWidget* box = QApplication::activeModalWidget();
                if (box && QTest::qWaitForWindowExposed(box))
                    findings = checkWindow(box, named(name));
                else
                    findings << QStringLiteral("no box shown");
                if (box)
                    xKeyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
            });
            WidgetMessages boxes;
            if (name == QLatin1String("inputBox")) {
                bool ok = false;
                boxes.input(QStringLiteral("Vennlig oppgi databasenavn:"), QStringLiteral("Ny VYRA Database"),
                            QStringLiteral("VYRA"), &ok);
            } else {
                boxes.show({QStringLiteral("Ikke gyldig dato!"), QStringLiteral("Ny VYRA Database"), MsgButtons::Ok,
                            MsgIcon::None, std::nullopt});
            }
        } else if (name == QLatin1String("Wait")) {
            Wait::Msg(QStringLiteral("Oppgraderer databasen til versjon 1.48.0, vennligst vent..."));
            QVERIFY(Wait::current() && QTest::qWaitForWindowExposed(Wait::current()));
            findings = checkWindow(Wait::current(), named(name));
            Wait::RemoveMessage();
        } else if (name == QLatin1String("Wait med Avbryt")) {
            Wait::Progress(QStringLiteral("Ikke Innleverte ArbeidsSedler\r\nSide 12"));
            QVERIFY(Wait::current() && QTest::qWaitForWindowExposed(Wait::current()));
            findings = checkWindow(Wait::current(), named(name));
            Wait::RemoveMessage();
        } else {
            std::unique_ptr<QWidget> w;
            if (name == QLatin1String("frmVisSide")) {
                frmVisSide::get()->ShowExcel(false);
                w.reset(frmVisSide::get());
            } else if (name == QLatin1String("frmWizard")) {
                w = std::make_unique<frmWizard>();
            } else if (name == QLatin1String("frmQuickConnect")) {
                w = std::make_unique<frmQuickConnect>();
            } else if (name == QLatin1String("frmLogin")) {
                w = std::make_unique<frmLogin>();
            } else if (name == QLatin1String("frmVelgModul")) {
                w = std::make_unique<frmVelgModul>();
            } else if (name == QLatin1String("frmPrinter")) {
                w = std::make_unique<frmPrinter>();
            } else if (name == QLatin1String("frmPassord")) {
                ConnectionSettings c;
                c.UserName = QStringLiteral("kontor");
                c.Server = QStringLiteral("db.alarmservice.local");
                w = passwordDialog(c);
            }
            QVERIFY(w && shown(w.get()));
            findings = checkWindow(w.get(), named(name));
        }
        QVERIFY2(findings.isEmpty(), report(findings).constData());
    }
    // A window that greys another stays in front of it: a click on the greyed window, which the
    // window manager takes as a wish to raise it, leaves the open window in front, and the keys
    // go to it. The work order once went behind the main window it greys, and the program looked
    // hung.
    void greyedWindowStaysBehindTheOneThatGreysIt_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<WindowName>("opened");
        QTest::addColumn<WindowName>("greyed");
        QTest::newRow("work order from the site's orders") << QStringLiteral("ServiceGrid") << WindowNames::frmOppdrag
                                                           << WindowNames::frmKunde;
        QTest::newRow("site card from the sites") << QStringLiteral("AnleggGrid") << WindowNames::frmAnlegg
                                                  << WindowNames::frmKunde;
        QTest::newRow("contact card from the contacts") << QStringLiteral("PersonGrid") << WindowNames::frmPerson
                                                        << WindowNames::frmKunde;
        QTest::newRow("rights from the menu") << QStringLiteral("mnuSystem") << WindowNames::Rettigheter
                                              << WindowNames::frmKunde;
        QTest::newRow("status overview from the menu") << QStringLiteral("mnuStatusService")
                                                       << WindowNames::frmStatusService << WindowNames::frmKunde;
        QTest::newRow("work order from the booking window's orders") << QStringLiteral("MSFlexGrid1")
                                                                     << WindowNames::frmOppdrag << WindowNames::NyttOppdrag;
    }

    void greyedWindowStaysBehindTheOneThatGreysIt()
    {
        QFETCH(QString, opener);
        QFETCH(WindowName, opened);
        QFETCH(WindowName, greyed);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("only a window manager stacks windows");
        auto* main = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(main);
        const std::unique_ptr<QWidget> ownedMain(main);
        QVERIFY(QTest::qWaitForWindowExposed(main));
        settled(main);
        std::unique_ptr<QWidget> booking;
        QWidget* from = main;
        if (opener == QLatin1String("MSFlexGrid1")) {
            // The booking window with its order tab, opened for the shown customer's site, with an
            // order of the technician's today.
            offerOrderTab();
            QVERIFY(!app().db().exec(QStringLiteral("INSERT INTO Oppdrag (AnleggsID, OppdragsType, Utføres, AvtaltTeknikerID, "
                                                    "OppdragBeskrivelse, UtførtOK, Godkjent, Fakturert, Slettet) "
                                                    "VALUES (?, 'Service', ?, ?, 'Kontroll', 0, 0, 0, 0)"),
                                     {s.anleggTo, QDateTime(app().clock->now().date(), QTime(10, 0)), s.tekniker}));
            main->SSTab1->setCurrentIndex(1);
            QTRY_VERIFY(main->AnleggGrid->rowCount() > 1);
            main->AnleggGrid->setCurrentCell(1, 1);
            from = app().windows.open(WindowNames::NyttOppdrag, QStringLiteral("Kunde"));
            QVERIFY(from);
            booking.reset(from);
            QVERIFY(QTest::qWaitForWindowExposed(from));
            settled(from);
            showOrderTab(from);
            if (QTest::currentTestFailed())
                return;
            // Its list of the technician's orders of a day stands on the first tab, the order tab
            // still offered: the day with the order chosen.
            from->findChild<QTabWidget*>(QStringLiteral("Tab1"))->setCurrentIndex(0);
            auto* days = from->findChild<QTableWidget*>(QStringLiteral("BookeGrid"));
            for (int c = 1; c < days->columnCount(); ++c)
                if (days->item(0, c) && !days->item(0, c)->text().isEmpty())
                    days->setCurrentCell(0, c);
        }
        if (opener.startsWith(QLatin1String("mnu"))) {
            main->findChild<QAction*>(opener)->trigger();
        } else {
            auto* grid = from->findChild<QTableWidget*>(opener);
            QVERIFY(grid);
            if (opener == QLatin1String("ServiceGrid") || opener == QLatin1String("AnleggGrid")) {
                main->SSTab1->setCurrentIndex(1);
                QTRY_VERIFY(main->AnleggGrid->rowCount() > 1);
                const QRect site = main->AnleggGrid->visualRect(main->AnleggGrid->model()->index(1, 1));
                QTest::mouseClick(main->AnleggGrid->viewport(), Qt::LeftButton, {}, site.center());
            } else if (opener == QLatin1String("PersonGrid")) {
                main->SSTab1->setCurrentIndex(0);
            }
            QTRY_VERIFY(grid->isVisible() && grid->rowCount() > 0);
            int row = 0;
            while (row < grid->rowCount() && grid->isRowHidden(row))
                ++row;
            int column = 0;
            while (grid->isColumnHidden(column) || grid->columnWidth(column) == 0)
                ++column;
            doubleClick(grid, opener == QLatin1String("AnleggGrid") ? 1 : row, column);
        }
        QWidget* w = app().windows.find(opened);
        QVERIFY2(w, qPrintable(opened.text() + QStringLiteral(" did not open")));
        const std::unique_ptr<QWidget> ownedOpened(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        settled(w);
        QWidget* g = app().windows.find(greyed);
        QVERIFY(g);
        QTRY_VERIFY(!g->isEnabled());
        QTRY_VERIFY(QApplication::activeWindow() == w);
        // The open window belongs to the one it greys, for the program and for the window manager,
        // so that no window manager puts the greyed one in front, whatever this one's stacking does.
        QTRY_COMPARE(w->windowHandle()->transientParent(), g->windowHandle());
        QTRY_COMPARE(transientFor(w->winId()), g->winId());

        // A point of the greyed window the open one leaves uncovered.
        const QRect seen = g->geometry();
        const QRect over = w->frameGeometry();
        QPoint at(-1, -1);
        for (int y = seen.bottom() - 10; at.x() < 0 && y > seen.top(); y -= 20)
            for (int x = seen.left() + 10; at.x() < 0 && x < seen.right(); x += 20)
                if (!over.contains(QPoint(x, y)) && QGuiApplication::topLevelAt(QPoint(x, y)) == g->windowHandle())
                    at = QPoint(x, y);
        if (at.x() < 0)
            QSKIP("the open window covers the greyed one whole on this screen: nothing of it to click");

        // Presses as the X server hands them to the program, before a modal window keeps them
        // from the window (the contact card is modal); keys as the program's windows get them.
        struct Presses : QAbstractNativeEventFilter {
            WId window = 0;
            int count = 0;
            bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
            {
                if (type != "xcb_generic_event_t")
                    return false;
                const auto* e = static_cast<const xcb_generic_event_t*>(message);
                const auto* bytes = static_cast<const uchar*>(message);
                const auto field = [bytes](int at) { return qFromUnaligned<quint32>(bytes + at); };
                // A core press names its window at byte 12; the input extension's (XI_ButtonPress,
                // 4) at byte 24.
                if ((e->response_type & 0x7f) == XCB_BUTTON_PRESS && field(12) == window)
                    ++count;
                else if ((e->response_type & 0x7f) == XCB_GE_GENERIC && qFromUnaligned<quint16>(bytes + 8) == 4 && field(24) == window)
                    ++count;
                return false;
            }
        } presses;
        presses.window = g->winId();
        struct Keys : QObject {
            int count = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                count += e->type() == QEvent::KeyPress;
                return false;
            }
        } onGreyed, onOpened;
        qApp->installNativeEventFilter(&presses);
        const auto removeFilter = qScopeGuard([&presses] { qApp->removeNativeEventFilter(&presses); });
        g->windowHandle()->installEventFilter(&onGreyed);
        w->windowHandle()->installEventFilter(&onOpened);
        // The X server counts in the screen's own pixels, which a scaled desktop (120 dpi) enlarges.
        const QPoint pixel = at * g->devicePixelRatio();
        QVERIFY(xtool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(pixel.x()),
                                                  QString::number(pixel.y()), QStringLiteral("click"), QStringLiteral("1")}));
        // The window manager has taken the click once it hands it on to the program.
        QTRY_VERIFY(presses.count > 0);
        const auto inFront = [w, g] {
            const QList<WId> order = stacking();
            return order.indexOf(w->winId()) > order.indexOf(g->winId()) && order.indexOf(g->winId()) >= 0;
        };
        // The window manager may give the clicked window the X focus after the program saw the
        // click; a key sent before the focus has come back would go to the greyed window.
        QTRY_VERIFY2(inFront() && QApplication::activeWindow() == w && xFocus() == w->winId(),
                     qPrintable(QStringLiteral("after a click on %1, %2 is in front and %3 has the keys")
                                    .arg(greyed.text(), inFront() ? opened.text() : greyed.text(),
                                         QApplication::activeWindow() ? QApplication::activeWindow()->objectName()
                                                                      : QStringLiteral("no window"))));
        QVERIFY(xtool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift")}));
        QTRY_VERIFY(onOpened.count > 0);
        QCOMPARE(onGreyed.count, 0);
        QVERIFY(inFront());
    }

    // A message as long as the invoicing run's list of orders left out: the box, framed by the
    // window manager, and its buttons stand within the screen's room, and every line of the text
    // is still there to read, scrolling where the screen has no room for it all.
    void messageBoxesStayOnTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << QStringLiteral("Ikke gyldig dato!");
        QTest::newRow("22 wrapped lines") << leftOutLines(22);
        QTest::newRow("30 wrapped lines") << leftOutLines(30);
        QTest::newRow("one word of 400 characters") << QString(400, QLatin1Char('X'));
        // As the run words them, each order's reason long enough to wrap.
        QStringList orders;
        for (int i = 0; i < 24; ++i)
            orders << QStringLiteral("%1 ble ikke fakturert: Axapta kunden er endret fra 10%2 til 20%2 etter at listen ble hentet")
                          .arg(23000 + i)
                          .arg(4711 + i);
        QTest::newRow("the invoicing run's 24 orders left out") << utelattTekst(orders);
    }

    void messageBoxesStayOnTheScreen()
    {
        QFETCH(QString, text);
        QString findings = QStringLiteral("no box shown");
        bool scrolls = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !QTest::qWaitForWindowExposed(box))
                return;
            settled(box);
            const QRect room = box->screen()->availableGeometry();
            QStringList found;
            if (!room.contains(box->frameGeometry()))
                found << QStringLiteral("the box's frame %1,%2 %3x%4 lies outside the room %5x%6")
                             .arg(box->frameGeometry().x()).arg(box->frameGeometry().y())
                             .arg(box->frameGeometry().width()).arg(box->frameGeometry().height())
                             .arg(room.width()).arg(room.height());
            for (QAbstractButton* b : box->buttons())
                if (!room.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())))
                    found << QStringLiteral("its button \"%1\" at y %2 lies outside the room").arg(b->text()).arg(b->mapToGlobal(QPoint(0, 0)).y());
            if (box->text() != text)
                found << QStringLiteral("it shows %1 of the text's %2 characters").arg(box->text().size()).arg(text.size());
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (auto* area = box->findChild<QScrollArea*>(QStringLiteral("vyraMeldingsflate"))) {
                scrolls = true;
                // The area scrolls to the text's last line.
                if (label->height() < label->heightForWidth(label->width()))
                    found << QStringLiteral("the text needs %1 px, the area scrolls over %2").arg(label->heightForWidth(label->width())).arg(label->height());
                if (area->verticalScrollBar()->maximum() != label->height() - area->viewport()->height())
                    found << QStringLiteral("the area scrolls %1 px of %2").arg(area->verticalScrollBar()->maximum()).arg(label->height() - area->viewport()->height());
            } else if (label->height() < (label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height())) {
                found << QStringLiteral("the text needs %1 px, it has %2").arg(label->heightForWidth(label->width())).arg(label->height());
            }
            findings = found.join(QStringLiteral("; "));
            box->accept();
        });
        WidgetMessages boxes;
        boxes.show({text, {}, MsgButtons::Ok, MsgIcon::Warning, std::nullopt});
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("%1 on a room of %2x%3 at %4 dpi")
                                                    .arg(findings)
                                                    .arg(screen->availableGeometry().width())
                                                    .arg(screen->availableGeometry().height())
                                                    .arg(qRound(screen->logicalDotsPerInch()))));
        qInfo() << (scrolls ? "the text scrolls" : "the text shows whole");
    }

    // The wait window's caption stands whole in the window manager's title bar, beside its icon and
    // buttons, with the shortest text it shows: the bar once read "Vennli…t vent!".
    void waitCaptionShowsWhole()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("only a window manager draws title bars");
        Wait::Msg(QStringLiteral("Kobler til"));
        Wait* wait = Wait::current();
        QVERIFY(wait && QTest::qWaitForWindowExposed(wait));
        const auto removed = qScopeGuard([] { Wait::RemoveMessage(); });
        settled(wait);
        QTRY_VERIFY(!wait->windowHandle()->frameMargins().isNull());
        // The caption as the window manager writes it where it has room: on a wide window with
        // the same decoration, against the same window with no caption.
        QWidget wide(nullptr, wait->windowFlags());
        // Its bar in the colours of the wait window's, which takes no focus.
        wide.setAttribute(Qt::WA_ShowWithoutActivating);
        wide.setWindowTitle(wait->windowTitle());
        wide.setFixedSize(600, 40);
        wide.move(0, 0);
        QVERIFY(shown(&wide));
        settled(&wide);
        QTRY_VERIFY(!wide.windowHandle()->frameMargins().isNull());
        QImage captioned;
        QTRY_VERIFY((captioned = titleBar(&wide)).height() > 0 && !captioned.isNull());
        wide.setWindowTitle(QStringLiteral(" "));
        QImage blank;
        QTRY_VERIFY((blank = titleBar(&wide)) != captioned);
        QRect text;
        for (int y = 0; y < captioned.height(); ++y)
            for (int x = 0; x < captioned.width(); ++x)
                if (captioned.pixel(x, y) != blank.pixel(x, y))
                    text |= QRect(x, y, 1, 1);
        QVERIFY(!text.isEmpty());
        const QImage caption = captioned.copy(text);
        const QImage bar = titleBar(wait);
        QVERIFY2(foundAt(bar, caption, text.top()) >= 0,
                 qPrintable(QStringLiteral("the caption \"%1\" (%2 px as written) is not whole in a title bar %3 px wide")
                                .arg(wait->windowTitle()).arg(text.width()).arg(bar.width())));
    }
};

int main(int argc, char** argv)
{
    // A desk-sized screen, where the main windows open maximized, or the screen CTest names (a
    // laptop's).
    const QStringList screen = qEnvironmentVariable("VYRA_TEST_SCREEN").split(QLatin1Char('x'));
    useOffscreenScreen(screen.size() == 2 ? QSize(screen[0].toInt(), screen[1].toInt()) : QSize(1920, 1080));
    QApplication a(argc, argv);
    // Dates and numbers as the program writes them from its start on, whatever the machine's locale.
    useNorwegianLocale();
    // The second run: the program font in another family the desktops here use.
    const QString family = qEnvironmentVariable("VYRA_WINDOW_FONT_FAMILY");
    if (!family.isEmpty()) {
        QFont f = QApplication::font();
        f.setFamily(family);
        QApplication::setFont(f);
    }
    TstWindowCheck t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_windowcheck.moc"
