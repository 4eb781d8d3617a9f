#include "booking/Arbeidsordre.h"

namespace vyra {

void SkrivArbeidsordre(QWidget*, const QString&, int, const QDate&) {}

void VisOrdreSkriver(QWidget*) {}

}  // namespace vyra
