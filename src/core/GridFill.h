#pragma once
// Filling the windows' lists: a grid from a statement, with the statement's column names as
// headings, and values as the lists show them.

#include "core/Twips.h"
#include "core/db/Db.h"

#include <QStringList>

class QTableView;
class QTableWidget;
class QTableWidgetItem;

namespace vyra {

// A read-only list grid as the windows use them: whole rows selected one at a time, no row
// headings, rows of 270 twips, cells that do not wrap.
QTableWidget* makeListGrid(QWidget* parent, const QString& name);
// The same grid as a view, for a model of the window's own.
QTableView* makeListView(QWidget* parent, const QString& name);

// Tab leaves the grid for the window's next control, as it does from every field; the arrow keys
// move from cell to cell. Every grid of the program is made so.
void tabForlaterGrid(QTableView* grid);

// Rows one line of text high, as the lists were drawn (270 twips), instead of the style's roomier
// default.
void enLinjesRader(QTableView* grid);

// A cell that can be selected but not edited.
QTableWidgetItem* readOnlyCell(const QString& text);

// Puts new cells into the grid, `kolonner` to a row, into its rows from `fra` on, which it already
// has. The grid hears of them as one block of changed cells instead of cell by cell.
void settInnCeller(QTableWidget* grid, int fra, int kolonner, const QList<QTableWidgetItem*>& celler);

// Replaces the grid's rows (and columns and headings) by the statement's result; the columns named
// in dateColumns show as dates. Returns the failure of the statement, if any (the grid is then
// empty).
DbError fillGridFromQuery(QTableWidget* grid, Db& db, const QString& sql, const QVariantList& params,
                          const QStringList& dateColumns = {});

// Values as the lists show them: a date in the user's short form with the time only when it is
// not midnight (empty for Null), a number in the user's regional form.
QString datoTekst(const QVariant& v);
QString tallTekst(const QVariant& v);

}  // namespace vyra
