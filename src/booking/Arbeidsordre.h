#pragma once
// Work orders printed on pre-printed paper, on the order printer the user chose, and that choice.

#include <QDate>
#include <QString>

class QWidget;

namespace vyra {

// The booking window's "Arbeidsordre" button. Tag "Oppdrag" prints the one order `oppdragId`; any
// other tag prints every order planned for `dag`. Asks first, chooses the printer, prints and marks
// the orders printed.
void SkrivArbeidsordre(QWidget* eier, const QString& tag, int oppdragId, const QDate& dag);

// The "Settings" button: the order printer choice and print offsets, modal over `eier`.
void VisOrdreSkriver(QWidget* eier);

}  // namespace vyra
