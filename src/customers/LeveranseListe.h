#pragma once
// The delivered-products list of a site, as the customer, site, delivery and technician windows show it.

#include "core/db/Db.h"

class QTableWidget;

namespace vyra {

// Empties the grid to its headings and lists the products delivered to the site followed by the
// material lines of its work orders, in the 11 columns the delivered-products lists share. A read
// that failed leaves it empty and returns why.
DbError HentLeveranser(int anleggId, QTableWidget* grid);

// Delete on a row of such a list: the right, then for a work order's line its order's state, each
// refused at once with its reason; then the question and the delete. True when the row went
// (it is then taken from the grid). `modul` names the window in the error box.
bool SlettLevertProdukt(QTableWidget* grid, int row, const QString& modul);

}  // namespace vyra
