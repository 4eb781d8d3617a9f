#pragma once
// The material-line grid `Mgrid` as the work-order window and the technician window both show it:
// column 0 the line's ID and 1 its ProduktID (both hidden), then "Dato", "VareNr", "VareNavn",
// "Serienummer", "Antall", "Pris", "Kommentar" and "Faktureres" ("Ja"/"Nei").

#include "core/db/Db.h"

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
// What the user is told when a line's order was approved or invoiced since the window was opened.
inline constexpr const char* kMateriellLåst =
    "Endringen er ikke lagret: oppdraget er godkjent eller fakturert etter at vinduet ble åpnet.";
// The condition, on a statement about ServiceMateriell, that the line's order is open for changes:
// not invoiced, and not approved unless `godkjentTillatt` (a window that loaded the order approved
// may change its lines while its user takes the approval away). Takes that flag as one '?' value.
// The order's row is held while the statement runs, so a line never changes under the invoicing
// run that marks its order.
QString materiellÅpenBetingelse(const Db& db, const QString& oppdragsId = QStringLiteral("ServiceMateriell.OppdragsID"));
// Changes one line ("Antall = ?" with its values) while its order is open for changes. 0 when done;
// otherwise the user has been told why (the error box, or kMateriellLåst) and the result is not 0.
int endreMateriellLinje(const QString& set, const QVariantList& verdier, int linjeId, bool godkjentTillatt,
                        const QString& modul, const QString& prosedyre);

// A number as the grid shows it: the workstation's decimal sign, no group separator.
QString materiellTall(double v);

}  // namespace vyra
