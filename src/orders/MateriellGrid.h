#pragma once
// The material-line grid `Mgrid` as the work-order window and the technician window both show it:
// column 0 the line's ID and 1 its ProduktID (both hidden), then "Dato", "VareNr", "VareNavn",
// "Serienummer", "Antall", "Pris", "Kommentar" and "Faktureres" ("Ja"/"Nei").

#include "core/db/Db.h"
#include "customers/ServiceMateriell.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QTableWidget;

namespace vyra {

// One ServiceMateriell row as the grid needs it; Null columns stay null QVariants.
struct MateriellLinje {
    int id = 0;
    QVariant produktId, dato, vareNr, beskrivelse, serienummer, antall, pris, merknad;
    bool faktureres = false;
};

// Headings, the two hidden key columns and the widths of columns 2 to 9 from the settings section.
void settOppMateriellGrid(QTableWidget* grid, const QString& section);
// The order's lines in the order the server returns them.
QList<MateriellLinje> hentMateriellLinjer(Db& db, int oppdragId, DbError* err = nullptr);
// The grid's ten cells of a stored line (a Null shows as an empty cell).
QStringList materiellCeller(const MateriellLinje& l);
// The cells of a line the costs window has just created: today's date, the quantity as accepted.
QStringList nyMateriellCeller(int id, int produktId, const QString& vareNr, const QString& vareNavn,
                              const QString& serienummer, const QString& antall, double pris, bool faktureres);
// Replaces the grid's rows, or appends one.
void fyllMateriellGrid(QTableWidget* grid, const QList<QStringList>& rader);
void leggTilMateriellCeller(QTableWidget* grid, const QStringList& celler);
// A number as the grid shows it: the workstation's decimal sign, no group separator.
QString materiellTall(double v);
// A unit price as it is billed (2,675 shows 2,68); empty for Null.
QString materiellPris(const QVariant& pris);

}  // namespace vyra
