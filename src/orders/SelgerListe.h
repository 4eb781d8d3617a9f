#pragma once
// The drop-down list of ERP sales persons under a "Selger:" search field, shared by the work-order
// window and the booking window's order tab: three columns, the sales-responsible code (hidden),
// the employee ID and the name.

class QString;
class QTableWidget;

namespace vyra {

// Fills the list with the firm's ERP employees whose ID begins with the text (bound, so no text
// changes the statement), in the order the ERP database returns them; the first one current.
// The list stays hidden; returns the number of rows.
int FyllSelgerListe(QTableWidget* grid, const QString& tekst);

// Up or Down: moves the current row one step, from either end round to the other.
void FlyttISelgerListe(QTableWidget* grid, int key);

}  // namespace vyra
