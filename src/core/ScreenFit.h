#pragma once
// Windows within the screen they open on. The windows were drawn for a desk's screen; on a laptop
// (1366x768, a panel at the top or bottom) the taller ones would lose their bottom, and a placement
// stored on a larger screen, or a window manager centring a window taller than the screen, would
// put the title bar out of reach. Every window goes through fitIntoScreen each time it is shown.

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace vyra {

// The room the screen under the window (or the primary screen) gives windows: its area less the
// desktop's panels.
QRect screenRoom(const QWidget* window);

// The window's frame around its inside: the window manager's once the window has been framed,
// else the frame last seen round another window, else a title bar's height above it.
QMargins frameMargins(const QWidget* window);

// The width the inside of a window drawn at fixed places gets on the screen under it: the screen's
// room less the frame's sides (a margin for them before the window manager has framed it) and, for a
// window taller than the room, the scroll bar its page then scrolls by. A window wider than this
// places its controls within it rather than scroll sideways.
int screenWidthRoom(const QWidget* window);
// The height the inside of a window gets on the screen under it: the screen's room less the frame's
// title bar and bottom border (before the window manager has framed the window, the frame last seen
// and at least a border's margin below).
int screenHeightRoom(const QWidget* window);

// The rows a list drawn at a fixed place, whose window sizes it to the room there is, gets on the
// screen under its window: as many as a sixth of the screen's room holds, never fewer than three
// (five on a laptop, where the window must show them without scrolling).
// A window short of room shrinks its blank space and fixed controls before its lists, and scrolls
// rather than give a list less.
int listRoomRows(const QWidget* list);
// The height one row of the list takes.
int listRowHeight(const QWidget* list);
// The least height of such a list: its frame, its heading and listRoomRows rows.
int leastListHeight(const QWidget* list);
// The height a list takes to show `rows` rows: its frame, its heading, the room of the sideways scroll
// bar its columns may need, and the rows.
int listHeightFor(const QWidget* list, int rows);
// The rows that make a list usable: five, or all it holds where it holds fewer (one at least, where
// its first row comes).
int usableListRows(const QAbstractItemView* list);
// The height of a list's usable rows, the sideways scroll bar counted only where its columns need it.
int usableListHeight(const QAbstractItemView* list);
// The heights of lists that share `room` pixels of a window's height (their captions and the gaps
// between them left out): each first the height of its usable rows; the room left over goes to the
// lists that hold rows beyond those, in proportion to how many, each up to the height of all its
// rows; what is left then to the list that holds the most rows. Where the room is short of the usable
// heights, each list has its usable height all the same and the window scrolls.
QList<int> shareListHeights(const QList<const QAbstractItemView*>& lists, int room);
// A list with the row of captions and buttons above it, left to right.
struct CaptionedList {
    QAbstractItemView* list;
    QList<QWidget*> caption;
};
// The height lists under their caption rows need to stand one above the other, each with the rows
// that make it usable (five, whatever they hold now, so that the window does not change as they
// fill), `gap` between one list and the next caption row.
int stackedListsHeight(const QList<CaptionedList>& lists, int captionRow, int gap);
// The widths of lists that stand side by side in `room` pixels (the gaps between them left out):
// equal shares, but a list that its share cuts or scrolls sideways takes the width to show its
// columns whole (kolonnenesBredde): first what the lists beside it leave over beside their own
// columns whole, then, where that is short, from the lists beside it that scroll sideways even so,
// each of those keeping two thirds of its share: there the width only moves a scroll, here it
// spares a cut text. The list that lacks the least goes first.
QList<int> sideBySideWidths(const QList<CaptionedList>& lists, int room);
// Lays the lists out in `area` of their parent, each under its caption row (`captionRow` high): one
// above the other, sharing the height by the rows they hold (shareListHeights), where the area holds
// the rows that make each usable; else side by side (sideBySideWidths), `gap` apart, as high as the
// area (a list that does not scroll sideways beside a fuller one that does stops at that one's
// scroll bar). False where side by side leaves a caption row too narrow for its captions.
bool layOutListsByRows(const QList<CaptionedList>& lists, const QRect& area, int captionRow, int gap);
// Has `layout` run a turn of the event loop after the rows of any of the lists change (rows come or
// go, the model is reset), once for all the changes of that turn: a window whose lists share its
// room by the rows they hold lays them out again. Owned by `window`.
void followListRows(QWidget* window, const QList<QAbstractItemView*>& lists, std::function<void()> layout);
// Marks a list its window sizes to the room there is; the window check holds it to listRoomRows.
void fillsRoom(QWidget* list);
bool fillsRoomMarked(const QWidget* list);

// The width a window needs for the window manager's title bar to show its title whole: the title
// in the bar's bold face and the bar's icon and buttons beside it.
int titleRoom(const QWidget* window);

// Brings the frame of a shown or about to be shown window within screenRoom. A window that fits
// the room keeps its size. One larger than the room (its frame's title bar reckoned in) whose
// controls fit shrinks as far as its minimum allows, only its blank margin lying beyond the room;
// else it takes the room and its controls scroll (a window with a layout of its own shrinks as its
// layout allows). A window placed partly outside moves in, its top edge first. A maximized or
// full-screen window's size and place are the window manager's; a main window among them whose
// controls need more room than that scrolls them. A window nobody placed is left to the window
// manager to place.
void fitIntoScreen(QWidget* window);
// True while fitIntoScreen sizes the window: that size is the screen's, not the user's.
bool beingFitted(const QWidget* window);

// The room a window's controls stand in: the page they scroll on once fitIntoScreen has moved them
// onto one, else the window's inside. A window that stretches its controls to its edges measures
// them against this, never against its own size, which includes the page's scroll bars.
QSize controlRoom(const QWidget* window);

// Gives a window whose controls stand at fixed places another drawn size, as a window showing one of
// its modes smaller than it was built: its fixed size, or, where fitIntoScreen has moved its controls
// onto a page that scrolls, the page's size too (a page left at the old size scrolls over blank
// room), the window fitted again.
void setDrawnSize(QWidget* window, QSize size);

// Puts the window's frame, title bar and all, at `framePos`: a stored outer place. Before the window
// manager has framed the window the toolkit would put the window's inside there, and a place at the
// screen's top edge would leave the title bar above the screen.
void placeFrame(QWidget* window, QPoint framePos);

// A sizeable window whose controls stand at fixed places keeps the size it was given (a stored one,
// as the user left it), its page of controls following it down to their least size and scrolling
// below that; sized by hand smaller than its controls, it scrolls to every one of them.
//
// Has fitIntoScreen run every time the window is shown and again while the window manager frames
// and places it (asking for the window's place once more, which a busy window manager may have
// dropped), and every list of the window follow its values (core/ColumnWidths.h følgInnholdet).
// Calling it again changes nothing.
void keepOnScreen(QWidget* window);

}  // namespace vyra
