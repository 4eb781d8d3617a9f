#pragma once
// The codes of every site of every customer (LandKode, InstKode, KundeKode), so that the site card
// shows which codes are in use, and their printout "Oversikt Anleggs Koder".

#include "core/db/Db.h"

#include <QColor>
#include <QString>

class QTableWidget;

namespace vyra {

class PageDocument;

// Sites with at least one code part other than 0, deleted customers and sites included, ordered by
// the three codes and then the customer's name.
QString kodeListeSql();

// The marking of a deleted customer's row, on columns 2 to 6.
inline const QColor kSlettetKundeFarge{255, 0, 0};

// Fills the grid (columns slettet, KundeID, Kunde, Anlegg, LandKode, InstKode, KundeKode) and paints
// the shown cells of deleted customers' rows red.
DbError fyllKodeListe(QTableWidget* grid);

// Draws the list in the grid's current order into the document (started and ended here) and lays
// the bold column heads over every page; the caller stamps head and foot and shows it.
void tegnKodeListe(PageDocument& doc, const QTableWidget* grid);

// The whole printout into the print preview, which is then shown.
void SkrivKodeListe(const QTableWidget* grid);

}  // namespace vyra
