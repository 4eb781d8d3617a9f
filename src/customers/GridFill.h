#pragma once
// Filling the office main window's lists: a grid from a statement, with the statement's column
// names as headings, and the delivered-products list of a site.

#include "core/Twips.h"
#include "core/db/Db.h"

#include <QStringList>

class QTableWidget;

namespace vyra {

// A read-only list grid as the windows use them: whole rows selected one at a time, no row
// headings, rows of 270 twips, cells that do not wrap.
QTableWidget* makeListGrid(QWidget* parent, const QString& name);

// Replaces the grid's rows (and columns and headings) by the statement's result; the columns named
// in dateColumns show as dates. Returns the failure of the statement, if any (the grid is then
// empty).
DbError fillGridFromQuery(QTableWidget* grid, Db& db, const QString& sql, const QVariantList& params,
                          const QStringList& dateColumns = {});

// Empties the grid to its headings and lists the products delivered to the site followed by the
// material lines of its work orders, in the 11 columns the delivered-products lists share.
void HentLeveranser(int anleggId, QTableWidget* grid);

}  // namespace vyra
