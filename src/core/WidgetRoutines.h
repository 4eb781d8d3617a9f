#pragma once
// What the windows share on their controls: grid cells, column widths in the settings store, the
// digit-only fields, the pick lists that hang over a field, keys and rights.

#include <QObject>
#include <QString>

class QLineEdit;
class QListWidget;
class QTableWidget;
class QWidget;

namespace vyra {

QString celle(const QTableWidget* grid, int row, int col);
// The current data row, or -1.
int gjeldendeRad(const QTableWidget* grid);
// The first selected row, or -1.
int valgtRad(const QTableWidget* grid);

// Column widths in twips under the keys "ColWidth" + column number (default 800, also for a stored
// width of 0 or less), never narrower than the heading; columns below `from` are hidden (width 0).
void lesKolonnebredder(QTableWidget* grid, const QString& section, int from, int to);
void lagreKolonnebredder(const QTableWidget* grid, const QString& section, int from, int to);

// A field that takes only the digits 0-9 as typed characters; others beep. Editing and moving
// keys (Delete, Backspace, Tab, Enter, arrows, Ctrl chords) work as in any field.
void kunSifre(QLineEdit* field);
// A price in whole kroner: as kunSifre, but a decimal comma or point is refused with a message
// rather than dropped, so "250,50" never becomes 25050.
void kunKroner(QLineEdit* field);

// Puts the hidden pick list over its field: the field's left, top and width, its own height; the
// two may overlap.
void leggOver(QListWidget* list, QWidget* field, bool sameWidth = true);

// The window sees every key before its controls (call once its controls are built), and Esc
// closes it (core/EscapeKey.h).
void seAlleTaster(QWidget* window);
// For the window's event filter: Esc is the window's (-1: the event is taken); a key released, not
// repeated, gives its code; anything else 0.
int vinduTast(QWidget* window, QEvent* event);

}  // namespace vyra
