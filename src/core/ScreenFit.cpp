#include "core/ScreenFit.h"

#include "core/ColumnWidths.h"
#include "core/Twips.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScreen>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace vyra {

namespace {

constexpr char kRulleflate[] = "vyraRulleflate";
constexpr char kSkjermvakt[] = "vyraSkjermvakt";
constexpr char kFyllerRom[] = "vyraFyllerRom";
constexpr char kRammePlass[] = "vyraRammePlass";  // the frame's place, until the window is shown
constexpr int kRammeRo[] = {100, 500, 1500};  // ms after the frame is known
constexpr qint64 kSetterSegMs = 4000;

// The area a window's controls scroll in.
QScrollArea* nyFlate(QWidget* parent = nullptr)
{
    auto* flate = new QScrollArea(parent);
    flate->setObjectName(QLatin1String(kRulleflate));
    flate->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own for Tab: it still brings the control Tab reaches into view.
    flate->setFocusPolicy(Qt::NoFocus);
    return flate;
}

// A main window's central area drawn at fixed places that does not scroll yet, else null.
QWidget* fastSentral(QMainWindow* window)
{
    QWidget* sentral = window->centralWidget();
    return sentral && !sentral->layout() && !qobject_cast<QScrollArea*>(sentral) ? sentral : nullptr;
}

// A main window whose central area is drawn at fixed places: the area scrolls, at least as large
// as `minste` (as drawn, unless told) and growing with the window.
void rullSentral(QMainWindow* window, QSize minste = {})
{
    QWidget* sentral = fastSentral(window);
    if (!sentral)
        return;
    sentral->setMinimumSize(minste.isValid() ? minste : sentral->size());
    // Taken out of the window for a moment, the controls would lose the keyboard focus.
    QWidget* fokus = window->focusWidget();
    window->takeCentralWidget();
    auto* flate = nyFlate();
    flate->setWidgetResizable(true);
    flate->setWidget(sentral);
    sentral->show();
    window->setCentralWidget(flate);
    if (fokus && sentral->isAncestorOf(fokus))
        fokus->setFocus();
}

// The user may size the window: its border lets him.
bool sizeable(const QWidget* window)
{
    return window->minimumSize() != window->maximumSize();
}

// The least size a window whose controls stand at fixed places shows them whole at: a sizeable
// window's minimum where it has one (it stretches its controls over the rest), else its size as
// drawn.
QSize tegnetStørrelse(const QWidget* window)
{
    const QSize minst = window->minimumSize();
    return sizeable(window) && minst.width() > 0 && minst.height() > 0 ? minst : window->size();
}

// A window whose controls stand at fixed places: they move, as they stand, onto a page that
// scrolls inside the window. A window of a fixed size gets a page of its size; a sizeable one a
// page that follows the window down to `minste`, so that the window keeps the size it has, as the
// user left it, and scrolls only below that.
void rullInnhold(QWidget* window, QSize minste)
{
    const QSize tegnet = window->size();
    const bool følger = sizeable(window);
    auto* side = new QWidget;
    side->setObjectName(QStringLiteral("vyraRulleside"));
    const QObjectList barn = window->children();
    for (QObject* o : barn) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        const bool vist = !w->isHidden();
        const QRect plass = w->geometry();
        w->setParent(side);
        w->setGeometry(plass);
        w->setVisible(vist);
    }
    auto* flate = nyFlate(window);
    if (følger) {
        side->setMinimumSize(minste);
        side->resize(tegnet.expandedTo(minste));
        flate->setWidgetResizable(true);
    } else {
        side->setFixedSize(tegnet);
    }
    flate->setWidget(side);
    side->show();
    auto* lag = new QVBoxLayout(window);
    lag->setContentsMargins(0, 0, 0, 0);
    lag->addWidget(flate);
    if (følger)
        return;
    // As large as drawn and no larger; smaller only as far as the screen needs (gjørPlass). A
    // placement restored later (its frame known only once mapped) cannot shrink it below the room.
    const int felt = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    window->setMaximumSize(tegnet + QSize(felt, felt));
}

// The room a container drawn at fixed places needs to show its controls whole: each control's
// place and size. A tab control and the lists are sized by their windows to fill the room there
// is: a tab control needs its tab row and what its pages' controls need, a list its heading and
// the rows the screen has room for (leastListHeight).
QSize kontrollOmfang(const QWidget* beholder)
{
    QSize omfang;
    for (QObject* o : beholder->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || w->isHidden())
            continue;
        QSize størrelse = w->size();
        if (auto* faner = qobject_cast<QTabWidget*>(w)) {
            // Pages not shown yet have no size of their own to go by.
            const int kant = 2 * faner->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, faner);
            const QSize ramme(kant, faner->tabBar()->sizeHint().height() + kant);
            størrelse = ramme;
            for (int i = 0; i < faner->count(); ++i) {
                const QWidget* side = faner->widget(i);
                størrelse = størrelse.expandedTo(
                    (side->layout() ? side->minimumSizeHint() : kontrollOmfang(side)) + ramme);
            }
        } else if (qobject_cast<QAbstractScrollArea*>(w)) {
            // A row's height more for the margins its window keeps below it and its container.
            størrelse = QSize(w->minimumSizeHint().width(), leastListHeight(w) + listRowHeight(w)).expandedTo(w->minimumSize());
        }
        const QPoint hjørne = w->pos() + QPoint(størrelse.width(), størrelse.height());
        omfang = omfang.expandedTo(QSize(hjørne.x(), hjørne.y()));
    }
    return omfang;
}

// A maximized main window takes the screen whatever it was drawn for: where its controls need more
// room than the screen gives its central area, that area scrolls. The room is the screen's, not
// the window's size of the moment, which may still be the one it had before it was maximized.
void rullMaksimert(QMainWindow* window)
{
    const QWidget* sentral = fastSentral(window);
    if (!sentral) {
        // Scrolling already: the page's least size follows its controls as the window placed them
        // since (measured first as drawn, they stood wider than the screen).
        auto* flate = qobject_cast<QScrollArea*>(window->centralWidget());
        if (flate && flate->objectName() == QLatin1String(kRulleflate) && flate->widget()) {
            const QSize trengs = kontrollOmfang(flate->widget());
            if (trengs != flate->widget()->minimumSize())
                flate->widget()->setMinimumSize(trengs);
        }
        return;
    }
    const QRect rom = screenRoom(window);
    if (rom.isEmpty())
        return;
    const QSize plass = rom.size().shrunkBy(frameMargins(window)) - (window->size() - sentral->size());
    const QSize trengs = kontrollOmfang(sentral);
    if (trengs.width() > plass.width() || trengs.height() > plass.height())
        rullSentral(window, trengs);
}

// Makes the window fit `inne`, the room inside its frame.
void gjørPlass(QWidget* window, QSize inne)
{
    auto* main = qobject_cast<QMainWindow*>(window);
    bool ruller = window->findChild<QScrollArea*>(QLatin1String(kRulleflate)) != nullptr;
    if (!ruller && main) {
        rullSentral(main);
    } else if (!ruller && !window->layout()) {
        rullInnhold(window, tegnetStørrelse(window));
        ruller = true;
    }
    // A window whose controls scroll needs no more than the room, and the room shrinks once the
    // window manager's frame is known (its sides as well as its title bar).
    if (ruller && !main) {
        const QSize minst = window->minimumSize().boundedTo(inne);
        if (minst != window->minimumSize())
            window->setMinimumSize(minst);
    }
    const int felt = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    QSize ny = window->size();
    // A page that scrolls one way needs the other way's scroll bar beside it: beside the page's
    // least size, never beside the window's size of the moment, which may hold the bar already
    // (a size the window was left at and comes back with).
    const auto* flate = main ? nullptr : window->findChild<const QScrollArea*>(QLatin1String(kRulleflate), Qt::FindDirectChildrenOnly);
    if (flate && flate->widget()) {
        const QSize side = flate->widget()->minimumSize();
        if (side.height() > inne.height())
            ny.setWidth(qMax(ny.width(), side.width() + felt));
        if (side.width() > inne.width())
            ny.setHeight(qMax(ny.height(), side.height() + felt));
    } else {
        if (ny.height() > inne.height())
            ny.rwidth() += felt;
        if (ny.width() > inne.width())
            ny.rheight() += felt;
    }
    ny = ny.boundedTo(inne).boundedTo(window->maximumSize()).expandedTo(window->minimumSize());
    if (ny != window->size())
        window->resize(ny);
}

class Skjermvakt : public QObject {
public:
    explicit Skjermvakt(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(kSkjermvakt));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != m_window)
            return false;
        switch (e->type()) {
        case QEvent::Show:
            m_flyttet = false;
            if (!m_tegnet.isValid())
                m_tegnet = kontrollerTegnet();
            fit();
            // A maximized main window lays its controls out at its new size only now: its page
            // follows them once they stand.
            if (m_window->isMaximized())
                QTimer::singleShot(0, this, [this] {
                    if (m_window->isVisible())
                        fit();
                });
            // Shown before it is mapped: the place asked for now is the frame's, as placed (or as
            // the fit above moved it in).
            if (const QVariant plass = m_window->property(kRammePlass); plass.isValid()) {
                m_window->setProperty(kRammePlass, QVariant());
                QWindow* handle = m_window->windowHandle();
                if (handle && !rammeKjent(m_window))
                    handle->setFramePosition(m_window->pos());
            }
            // Under a window manager the frame comes after the window is mapped: the title bar
            // of a window placed by its inside (or a restored outer size) is known only then.
            m_rammeVenter = !rammeKjent(m_window);
            for (QAbstractItemView* list : m_window->findChildren<QAbstractItemView*>())
                if (list->window() == m_window)
                    følgInnholdet(list);
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
            // Not while the window lays itself out at its new size: once that is done.
            if (e->type() == QEvent::Resize) {
                const QSize nå = static_cast<QResizeEvent*>(e)->size();
                if (nå.width() < m_størst.width() || nå.height() < m_størst.height())
                    m_krympet = true;
                m_størst = m_størst.expandedTo(nå);
                QTimer::singleShot(0, this, [this] { rullUnderTegnet(); });
            }
            // A maximized main window lays its controls out anew at its new size: its page follows.
            if (e->type() == QEvent::Resize && m_window->isMaximized())
                QTimer::singleShot(0, this, [this] {
                    if (m_window->isVisible())
                        fit();
                });
            // A slow window manager may place the window after the fits below: while the placement
            // settles, each move it makes is fitted too.
            if (e->type() != QEvent::Paint && m_setterSeg.isValid() && m_setterSeg.elapsed() < kSetterSegMs)
                QTimer::singleShot(0, this, [this] {
                    if (m_window->isVisible())
                        fit();
                });
            // Once for each showing: a window the user drags half off the screen stays there.
            if (m_rammeVenter && rammeKjent(m_window)) {
                m_rammeVenter = false;
                m_setterSeg.start();
                // At once: the frame's sides and title bar now count against the room.
                QTimer::singleShot(0, this, [this] {
                    if (m_window->isVisible())
                        fit();
                });
                // The window manager reparents before it places: the position Qt reports in the
                // meantime is the one inside the new frame, and a busy desktop places late. Fitted
                // a few times while that settles; each fit moves only a frame that lies outside.
                for (const int ms : kRammeRo)
                    QTimer::singleShot(ms, this, [this] {
                        if (!m_window->isVisible())
                            return;
                        fit();
                        // A busy window manager may drop a move asked while it was still placing
                        // the window, and the toolkit would go on believing the window moved:
                        // where this showing moved the window in, its place is asked for again.
                        QWindow* handle = m_window->windowHandle();
                        if (m_flyttet && handle)
                            handle->setFramePosition(m_window->frameGeometry().topLeft());
                    });
            }
            break;
        case QEvent::Hide:
            m_rammeVenter = false;
            m_setterSeg.invalidate();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The size the window's controls stand whole in, as drawn: its minimum where it has one, else
    // the room its controls take (a main window's in its central area); invalid for a window a
    // layout lays out.
    QSize kontrollerTegnet() const
    {
        const auto omfang = [](const QWidget* w) {
            const QRect r = w->childrenRect();
            return QSize(r.right() + 1, r.bottom() + 1);
        };
        if (auto* main = qobject_cast<QMainWindow*>(m_window)) {
            const QWidget* sentral = fastSentral(main);
            return sentral ? omfang(sentral) : QSize();
        }
        if (m_window->layout())
            return {};
        const QSize minst = m_window->minimumSize();
        return minst.width() > 0 && minst.height() > 0 ? minst : omfang(m_window);
    }

    // Made smaller than its controls, by the user or the window manager, a window drawn at fixed
    // places scrolls to every one of them rather than cut them off.
    void rullUnderTegnet()
    {
        if (!m_tegnet.isValid() || !m_window->isVisible() || !sizeable(m_window)
            || (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
            || m_window->findChild<QScrollArea*>(QLatin1String(kRulleflate)))
            return;
        if (auto* main = qobject_cast<QMainWindow*>(m_window)) {
            // A main window lays its tabs and lists out anew at every size, leaving their pages'
            // controls where they stand: it scrolls once it is made smaller than they need.
            QWidget* sentral = fastSentral(main);
            if (!sentral || !m_krympet)
                return;
            m_krympet = false;
            const QSize trengs = m_tegnet.expandedTo(kontrollOmfang(sentral));
            if (sentral->width() < trengs.width() || sentral->height() < trengs.height())
                rullSentral(main, trengs);
        } else if (!m_window->layout()
                   && (m_window->width() < m_tegnet.width() || m_window->height() < m_tegnet.height())) {
            rullInnhold(m_window, m_tegnet);
        }
    }

    void fit()
    {
        const QPoint var = m_window->pos();
        fitIntoScreen(m_window);
        if (m_window->pos() != var)
            m_flyttet = true;
    }

    static bool rammeKjent(const QWidget* window)
    {
        const QWindow* handle = window->windowHandle();
        return window->isVisible() && handle && !handle->frameMargins().isNull();
    }

    QWidget* m_window;
    QSize m_tegnet;  // as the window was first shown
    QSize m_størst;  // the largest the window has been
    bool m_krympet = false;  // made smaller than it has been, since the last look
    bool m_rammeVenter = false;
    bool m_flyttet = false;  // moved in by a fit since the window was shown
    QElapsedTimer m_setterSeg;  // from the frame being known
};

}  // namespace

QRect screenRoom(const QWidget* window)
{
    QScreen* s = window->screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

namespace {

// The window manager's frame as last seen round a window with a title bar: it frames the next one
// alike, its borders included.
QMargins g_sistSettRamme;

// The window's own frame once the window manager has framed it; none before.
std::optional<QMargins> egenRamme(const QWidget* window)
{
    const QRect ramme = window->frameGeometry();
    const QRect inne = window->geometry();
    if (ramme == inne)
        return std::nullopt;
    const QMargins m(inne.left() - ramme.left(), inne.top() - ramme.top(), ramme.right() - inne.right(),
                     ramme.bottom() - inne.bottom());
    if (!(window->windowFlags() & Qt::FramelessWindowHint) && m.top() > 0)
        g_sistSettRamme = m;
    return m;
}

// Before the window is framed: a title bar's height above it, as tall as the style draws one.
QMargins tittellinje(const QWidget* window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    return QMargins(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 0, 0);
}

}  // namespace

QMargins frameMargins(const QWidget* window)
{
    if (const auto egen = egenRamme(window))
        return *egen;
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    // A window fitted before its frame comes is fitted to the frame it will get.
    return g_sistSettRamme.isNull() ? tittellinje(window) : g_sistSettRamme;
}

int screenWidthRoom(const QWidget* window)
{
    const QRect rom = screenRoom(window);
    // The window's own frame only: a width given before it is framed stays the same whichever
    // window was framed before it, so the window comes back as wide as it was left.
    const QMargins ramme = egenRamme(window).value_or(tittellinje(window));
    int bredde = rom.width() - ramme.left() - ramme.right();
    // The window manager's side borders are not known before the window is framed.
    if (ramme.left() == 0 && ramme.right() == 0)
        bredde -= 2 * twipsToPixels(120);
    if (window->height() + ramme.top() + ramme.bottom() > rom.height())
        bredde -= window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    return bredde;
}

int screenHeightRoom(const QWidget* window)
{
    const QRect rom = screenRoom(window);
    if (const auto egen = egenRamme(window))
        return rom.height() - egen->top() - egen->bottom();
    // A maximized window seen last has no bottom border; the one this window gets may have.
    const QMargins ramme = frameMargins(window);
    return rom.height() - ramme.top() - std::max(ramme.bottom(), twipsToPixels(120));
}

int listRowHeight(const QWidget* list)
{
    if (auto* tabell = qobject_cast<const QTableView*>(list))
        return tabell->verticalHeader()->defaultSectionSize();
    if (auto* visning = qobject_cast<const QAbstractItemView*>(list); visning && visning->model()
                                                                     && visning->model()->rowCount() > 0)
        return qMax(1, visning->sizeHintForRow(0));
    return list->fontMetrics().height() + 4;
}

int listRoomRows(const QWidget* list)
{
    const QRect rom = screenRoom(list->window());
    return qMax(3, rom.height() / 6 / qMax(1, listRowHeight(list)));
}

int listHeightFor(const QWidget* list, int rows)
{
    int overskrift = 0;
    if (auto* tabell = qobject_cast<const QTableView*>(list); tabell && !tabell->horizontalHeader()->isHidden())
        overskrift = tabell->horizontalHeader()->sizeHint().height();
    else if (auto* tre = qobject_cast<const QTreeView*>(list); tre && !tre->header()->isHidden())
        overskrift = tre->header()->sizeHint().height();
    int ramme = 0;
    if (auto* flate = qobject_cast<const QAbstractScrollArea*>(list)) {
        ramme = 2 * flate->frameWidth();
        // A list narrower than its columns scrolls them itself, under the rows.
        if (flate->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            ramme += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    }
    return ramme + overskrift + rows * listRowHeight(list);
}

int leastListHeight(const QWidget* list)
{
    return listHeightFor(list, listRoomRows(list));
}

namespace {

// As listHeightFor, the sideways scroll bar counted only where the columns shown are wider than the
// list.
int listHeightAsShown(const QAbstractItemView* list, int rows)
{
    int høyde = listHeightFor(list, rows);
    const QHeaderView* h = kolonnehodet(const_cast<QAbstractItemView*>(list));
    if (h && list->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && h->length() <= list->width() - 2 * list->frameWidth()
        - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list))
        høyde -= list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    return høyde;
}

}  // namespace

int usableListHeight(const QAbstractItemView* list)
{
    return listHeightAsShown(list, usableListRows(list));
}

namespace {

int listRows(const QAbstractItemView* list)
{
    return list->model() ? list->model()->rowCount(list->rootIndex()) : 0;
}

}  // namespace

int usableListRows(const QAbstractItemView* list)
{
    return std::clamp(listRows(list), 1, 5);
}

QList<int> shareListHeights(const QList<const QAbstractItemView*>& lists, int room)
{
    QList<int> høyder, alle, mer;
    int ledig = room;
    qint64 flere = 0;
    for (const QAbstractItemView* l : lists) {
        høyder << listHeightFor(l, usableListRows(l));
        alle << std::max(høyder.last(), listHeightFor(l, listRows(l)));
        mer << std::max(0, listRows(l) - usableListRows(l));
        ledig -= høyder.last();
        flere += mer.last();
    }
    // In proportion to the rows beyond the usable ones, in whole rows (a share of part of a row makes
    // it one), each list up to all its rows; a list that reaches that gives the rest of its share to
    // the others in the next round.
    while (ledig > 0 && flere > 0) {
        int gitt = 0;
        qint64 fortsatt = 0;
        for (int i = 0; i < lists.size(); ++i) {
            if (mer[i] == 0)
                continue;
            const int rad = std::max(1, listRowHeight(lists[i]));
            const qint64 andel = (ledig * mer[i] / flere + rad - 1) / rad * rad;
            const int del = std::min<int>({alle[i] - høyder[i], ledig - gitt, int(std::max<qint64>(rad, andel))});
            høyder[i] += del;
            gitt += del;
            if (høyder[i] >= alle[i])
                mer[i] = 0;
            fortsatt += mer[i];
        }
        ledig -= gitt;
        flere = fortsatt;
        if (gitt == 0)
            break;
    }
    if (ledig > 0 && !lists.isEmpty()) {
        int mest = 0;
        for (int i = 1; i < lists.size(); ++i)
            if (listRows(lists[i]) > listRows(lists[mest]))
                mest = i;
        høyder[mest] += ledig;
    }
    return høyder;
}

int stackedListsHeight(const QList<CaptionedList>& lists, int captionRow, int gap)
{
    int høyde = 0;
    for (const CaptionedList& c : lists)
        høyde += captionRow + listHeightFor(c.list, 5);
    return høyde + std::max(0, int(lists.size()) - 1) * gap;
}

namespace {

// sideBySideWidths for lists whose columns whole need `hel` each.
QList<int> sideBySide(const QList<int>& hel, int room)
{
    const int n = int(hel.size());
    if (n == 0)
        return {};
    QList<int> bredder(n, room / n);
    bredder.last() = room - (n - 1) * (room / n);
    QList<int> gulv;
    for (int i = 0; i < n; ++i)
        gulv << bredder[i] * 2 / 3;
    // The list closest to showing its columns whole goes first; a list that took its width keeps it.
    QList<int> orden;
    for (int i = 0; i < n; ++i)
        orden << i;
    std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) { return hel[a] - bredder[a] < hel[b] - bredder[b]; });
    QList<bool> tatt(n, false);
    for (int i : orden) {
        int mangler = hel[i] - bredder[i];
        if (mangler <= 0)
            continue;
        // A list whose share is wider than its columns whole gives what it does not use first: it
        // loses nothing by it.
        for (int j = 0; j < n && mangler > 0; ++j)
            if (j != i && hel[j] < bredder[j]) {
                const int del = std::min(mangler, bredder[j] - hel[j]);
                bredder[j] -= del;
                bredder[i] += del;
                mangler -= del;
            }
        if (mangler <= 0) {
            tatt[i] = true;
            continue;
        }
        const auto giver = [&](int j) { return j != i && !tatt[j] && hel[j] > bredder[j]; };
        int kan = 0;
        for (int j = 0; j < n; ++j)
            if (giver(j))
                kan += std::max(0, bredder[j] - gulv[j]);
        if (kan < mangler)
            continue;
        // Off the givers in proportion to what each can give, the odd pixels off the first.
        const int trengs = mangler;
        for (int j = 0; j < n && mangler > 0; ++j)
            if (giver(j)) {
                const int del = std::min<int>(mangler, qint64(std::max(0, bredder[j] - gulv[j])) * trengs / kan);
                bredder[j] -= del;
                mangler -= del;
            }
        for (int j = 0; j < n && mangler > 0; ++j)
            if (giver(j) && bredder[j] > gulv[j]) {
                const int del = std::min(mangler, bredder[j] - gulv[j]);
                bredder[j] -= del;
                mangler -= del;
            }
        bredder[i] = hel[i];
        tatt[i] = true;
    }
    return bredder;
}

QList<int> kolonnenesBredder(const QList<CaptionedList>& lists)
{
    QList<int> hel;
    for (const CaptionedList& c : lists)
        hel << kolonnenesBredde(c.list);
    return hel;
}

}  // namespace

QList<int> sideBySideWidths(const QList<CaptionedList>& lists, int room)
{
    return sideBySide(kolonnenesBredder(lists), room);
}

bool layOutListsByRows(const QList<CaptionedList>& lists, const QRect& area, int captionRow, int gap)
{
    if (lists.isEmpty())
        return true;
    // The captions left to right on their row, each centred in its height.
    const auto tekster = [captionRow, gap](const CaptionedList& c, int x, int y, int høyre) {
        for (QWidget* w : c.caption) {
            w->move(x, y + (captionRow - w->height()) / 2);
            x += w->width() + gap;
        }
        return x - gap <= høyre;
    };
    QList<const QAbstractItemView*> visninger;
    int brukbar = 0;
    for (const CaptionedList& c : lists) {
        visninger << c.list;
        brukbar += listHeightFor(c.list, usableListRows(c.list));
    }
    const int faste = int(lists.size()) * captionRow + (int(lists.size()) - 1) * gap;
    if (area.height() - faste >= brukbar) {
        const QList<int> høyder = shareListHeights(visninger, area.height() - faste);
        int y = area.top();
        for (int i = 0; i < lists.size(); ++i) {
            tekster(lists[i], area.left(), y, area.right());
            lists[i].list->setGeometry(area.left(), y + captionRow, area.width(), høyder[i]);
            y += captionRow + høyder[i] + gap;
        }
        return true;
    }
    const QList<int> hel = kolonnenesBredder(lists);
    const QList<int> bredder = sideBySide(hel, area.width() - (int(lists.size()) - 1) * gap);
    // A list shows no more rows than a fuller one beside it: beside one that scrolls sideways, one
    // that does not stops at that one's scroll bar.
    QList<bool> sidelengs;
    for (int i = 0; i < lists.size(); ++i)
        sidelengs << (hel[i] > bredder[i]);
    bool får = true;
    int x = area.left();
    for (int i = 0; i < lists.size(); ++i) {
        const int b = bredder[i];
        int høyde = area.height() - captionRow;
        for (int j = 0; j < lists.size(); ++j)
            if (!sidelengs[i] && sidelengs[j] && listRows(lists[j].list) > listRows(lists[i].list)) {
                høyde -= lists[i].list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lists[i].list);
                break;
            }
        får = tekster(lists[i], x, area.top(), x + b - 1) && får;
        lists[i].list->setGeometry(x, area.top() + captionRow, b, std::max(listHeightFor(lists[i].list, 1), høyde));
        x += b + gap;
    }
    return får;
}

void followListRows(QWidget* window, const QList<QAbstractItemView*>& lists, std::function<void()> layout)
{
    auto* venter = new QObject(window);
    auto senere = [venter, layout = std::move(layout)] {
        if (venter->property("venter").toBool())
            return;
        venter->setProperty("venter", true);
        QTimer::singleShot(0, venter, [venter, layout] {
            venter->setProperty("venter", false);
            layout();
        });
    };
    for (QAbstractItemView* l : lists) {
        QAbstractItemModel* m = l->model();
        QObject::connect(m, &QAbstractItemModel::rowsInserted, venter, senere);
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, venter, senere);
        QObject::connect(m, &QAbstractItemModel::modelReset, venter, senere);
    }
}

int titleRoom(const QWidget* window)
{
    // The window manager writes the title in its own face, the desktop's rather than the
    // window's: the wider of the two, bold.
    QFont fet = window->font();
    fet.setBold(true);
    QFont skrivebord = QGuiApplication::font();
    skrivebord.setBold(true);
    const QString tittel = window->windowTitle();
    const int tekst = std::max(QFontMetrics(fet).horizontalAdvance(tittel), QFontMetrics(skrivebord).horizontalAdvance(tittel));
    // Beside it the window's icon and its three buttons, and the room around the title and
    // between them, together about another button's width.
    const int knapp = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return tekst + 5 * knapp;
}

constexpr char kTilpasses[] = "vyraTilpasses";

bool beingFitted(const QWidget* window)
{
    return window->property(kTilpasses).toBool();
}

void fitIntoScreen(QWidget* window)
{
    if (!window->isWindow())
        return;
    const QVariant før = window->property(kTilpasses);
    window->setProperty(kTilpasses, true);
    const auto ferdig = qScopeGuard([window, før] { window->setProperty(kTilpasses, før); });
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        if (auto* main = qobject_cast<QMainWindow*>(window))
            rullMaksimert(main);
        return;
    }
    const QRect rom = screenRoom(window);
    if (rom.isEmpty())
        return;
    const QSize inne = rom.size().shrunkBy(frameMargins(window));
    const auto passer = [&inne](QSize s) { return s.width() <= inne.width() && s.height() <= inne.height(); };
    if (!passer(window->size())) {
        // Where only the blank margin past its last control lies beyond the room, the window
        // shrinks as far as it allows and shows everything as drawn (the booking window, a pixel
        // wider than a 1280 screen, keeps its size); otherwise its controls scroll. A window's
        // minimum alone says nothing of its pages' controls, which would be cut.
        const QSize ned = window->size().boundedTo(inne).expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
        const QRect kontroller = window->childrenRect();
        const QSize omfang(kontroller.right() + 1, kontroller.bottom() + 1);
        // A window whose least size is still beyond the room scrolls too.
        if (passer(omfang) && passer(ned)) {
            if (ned != window->size())
                window->resize(ned);
        } else {
            gjørPlass(window, inne);
        }
    }
    // Placed by nobody, the window manager places it within the room; placed by the program (a
    // stored placement) or already framed, it is moved in where it lies outside. A frame not known
    // yet is not guessed at here (a guess would move a stored placement that round-trips exactly):
    // the window is fitted again once its frame is known, and the frame, title bar and all, is
    // brought in then.
    const QRect ramme = window->frameGeometry();
    if (ramme == window->geometry() && !window->testAttribute(Qt::WA_Moved))
        return;
    int dx = 0, dy = 0;
    if (ramme.right() > rom.right())
        dx = rom.right() - ramme.right();
    if (ramme.left() + dx < rom.left())
        dx = rom.left() - ramme.left();
    // The top edge carries the title bar: it wins over the bottom.
    if (ramme.bottom() > rom.bottom())
        dy = rom.bottom() - ramme.bottom();
    if (ramme.top() + dy < rom.top())
        dy = rom.top() - ramme.top();
    if (dx != 0 || dy != 0)
        window->move(window->pos() + QPoint(dx, dy));
}

void fillsRoom(QWidget* list)
{
    list->setProperty(kFyllerRom, true);
}

bool fillsRoomMarked(const QWidget* list)
{
    return list->property(kFyllerRom).toBool();
}

QSize controlRoom(const QWidget* window)
{
    const auto* flate = window->findChild<const QScrollArea*>(QLatin1String(kRulleflate), Qt::FindDirectChildrenOnly);
    return flate && flate->widget() ? flate->widget()->size() : window->size();
}

void setDrawnSize(QWidget* window, QSize size)
{
    auto* flate = window->findChild<QScrollArea*>(QLatin1String(kRulleflate), Qt::FindDirectChildrenOnly);
    if (!flate || !flate->widget()) {
        window->setFixedSize(size);
    } else {
        // As large as drawn: fixed where the screen has room for it, else as rullInnhold leaves a
        // window, the fit shrinking it to the screen.
        flate->widget()->setFixedSize(size);
        const QSize inne = screenRoom(window).size().shrunkBy(frameMargins(window));
        const int felt = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
        const bool passer = size.width() <= inne.width() && size.height() <= inne.height();
        window->setMinimumSize(size);
        window->setMaximumSize(passer ? size : size + QSize(felt, felt));
        window->resize(size);
    }
    if (window->isVisible())
        fitIntoScreen(window);
}

void placeFrame(QWidget* window, QPoint framePos)
{
    window->move(framePos);
    keepOnScreen(window);
    if (!window->isVisible())
        window->setProperty(kRammePlass, framePos);
}

void keepOnScreen(QWidget* window)
{
    if (!window->findChild<QObject*>(QLatin1String(kSkjermvakt), Qt::FindDirectChildrenOnly))
        new Skjermvakt(window);
}

}  // namespace vyra
