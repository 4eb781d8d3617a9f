#pragma once
// Pick lists of technicians and installer firms: item text the name, item data the ID. Callers fill
// the list each time they show it, so it reflects the database at that moment.

#include <QStringList>

class QComboBox;
class QListWidget;

namespace vyra {

// Persons of type 'S' not deleted, by name. A failing statement shows the standard error box and
// leaves the list empty.
void HentTeknikerListe(QListWidget* list);
void HentTeknikerListe(QComboBox* list);
// Installer firms not deleted, by name.
void HentInstallatørListe(QListWidget* list);
void HentInstallatørListe(QComboBox* list);
// The technicians' work places: "Ukjent" for technicians without one, then the others in order.
QStringList arbeidsSteder();

}  // namespace vyra
