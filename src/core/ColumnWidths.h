#pragma once
// Column widths a grid keeps between runs, in twips, in its window's section of the settings store:
// one key per column, the key's stem and the column number ("ColWidth3"). Each window declares its
// grids' keys and defaults once and reads and saves through them. A width that is missing, not a
// number, or 0 or less is no width a user set: the column takes its default.

#include <QList>
#include <QString>

class QAbstractItemView;
class QHeaderView;
class QTableView;
class QWidget;

namespace vyra {

struct Kolonnebredder {
    QString seksjon;
    int fra;
    int til;
    int standard;
    QString stamme = QStringLiteral("ColWidth");
    // Defaults of their own, from column `fra` on, where columns differ.
    QList<int> standarder = {};

    QString nøkkel(int kolonne) const;
    int standardFor(int kolonne) const;
};

// The stored width of a column in twips, or its default.
int lagretBredde(const Kolonnebredder& k, int kolonne);
// True when the user has given the column a width of its own.
bool harLagretBredde(const Kolonnebredder& k, int kolonne);
// Sets the columns `fra` to `til` (those the grid has) to their stored widths, never narrower than
// their headings. A column with a stored width is the user's (see følgInnholdet).
void lesBredder(QTableView* grid, const Kolonnebredder& k);
// Stores the widths of the columns the user has sized; the others are left to fit their values
// again at the next start.
void lagreBredder(const QTableView* grid, const Kolonnebredder& k);

// Column widths that follow the values: a column the user has not sized (no stored width, not
// dragged in this run) takes the width it was given or, wider, its heading and the values the list
// shows. Where the list is too narrow for all of that, a column given more than its heading and values
// need (a short number, an empty column) yields that first; then the widest give way, to a common
// width and never below their headings, so that the dates, numbers and short state texts
// beside a free text stay in view; the columns that do not fit even so lie behind a sideways scroll
// at their full width. A list that scrolls sideways gives no column more than its heading and
// values need (a default width yields), and keeps in view the free texts that show whole. A column that shows a date or a number widens to it whoever sized it, the
// list scrolling sideways if it must; a hidden column or one of width 0 stays as it is. A list
// without rows fits its headings the same way, every heading that fits beside those before it in
// view, and gives its columns their widths back as it widens or its rows come.
void tilpassKolonner(QAbstractItemView* list);
// Keeps doing so as the list's rows change and as it is resized (once per turn of the event
// loop). Calling it again changes nothing.
void følgInnholdet(QAbstractItemView* list);
// Has the last shown column of a list that fills its window take the width the list has beside its
// columns, so that no blank stands right of them, and give it back as the list narrows; the columns
// before it fit their values first. Follows the list as følgInnholdet does. Calling it again changes
// nothing.
void sisteKolonneFyller(QAbstractItemView* list);
// As sisteKolonneFyller, with `column` taking the room (a free text before short columns), unless the
// user has sized it; then the last shown column does.
void kolonneFyller(QAbstractItemView* list, int column);
// The column is what the user opens the list for (a product's name): with rows it stands at its
// heading and values whole as a column the user sized does, the free texts after it giving way or
// lying behind a sideways scroll rather than cut it. Follows the list as følgInnholdet does.
void helKolonne(QAbstractItemView* list, int column);
// The width the list needs to show the columns it shows side by side, each with its heading and
// values whole (a column the user sized at its width), beside its frame, its row headings and the
// room of a vertical scroll bar.
int kolonnenesBredde(QAbstractItemView* list);
// A window the user has not given a width of its own (no stored placement) widens by what its list
// of rows lacks for kolonnenesBredde, as far as the room of its screen allows. A list still empty
// has the window widen so as its rows come, until the user sizes the window himself.
void breddeForKolonnene(QWidget* window, QAbstractItemView* list);
// As breddeForKolonnene for the lists a window shares out: side by side, where each list's equal
// share of their width must show its columns whole; one above the other, where each list must. Read
// where the lists stand once the window has laid them out for their rows, whatever the order of the
// rows, the showing and the layout; the window widens no more once the user sizes it on the screen.
void breddeForKolonnene(QWidget* window, const QList<QAbstractItemView*>& lists);
// The heading row of a table's or tree's columns; null for other lists.
QHeaderView* kolonnehodet(QAbstractItemView* list);
// The column's width is the user's: the fitting leaves it alone.
void brukersBredde(QAbstractItemView* list, int column);
// True when the column's width is the user's: stored by him before or dragged in this run.
bool erBrukersBredde(const QAbstractItemView* list, int column);
// The column's width as the user left it: a last column that fills its list without the room it
// was lent, so that the width stored is the one he gave and does not grow with the list.
int egenBredde(const QAbstractItemView* list, int column);

}  // namespace vyra
