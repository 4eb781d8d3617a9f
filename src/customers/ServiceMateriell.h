#pragma once
// A work order's material and service lines (ServiceMateriell) are added, changed and deleted here
// alone: each statement carries the order's state as its own condition, so a line never changes on
// an order that was invoiced, or approved, while a window showed it.

#include "core/db/Db.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace vyra {

// What the user is told when a line's order is closed for changes.
inline constexpr const char* kMateriellLåst = "Endringen er ikke lagret: oppdraget er godkjent eller fakturert.";
// What he is told before he is asked anything, naming the state that closes the order.
inline constexpr const char* kMateriellFakturert = "Oppdraget er fakturert: linjene kan ikke endres eller slettes.";
inline constexpr const char* kMateriellGodkjent = "Oppdraget er godkjent: linjene kan ikke endres eller slettes.";
// What he is told when the order's state could not be read after it refused a write, with the reason
// on the next line.
inline constexpr const char* kOppdragTilstandUlest
    = "Endringen er ikke lagret: oppdraget er ikke lenger åpent for endringer, men tilstanden kunne ikke leses:";
// What he is told when the order refused a write and was open again when it was read.
inline constexpr const char* kOppdragEndretSamtidig
    = "Endringen er ikke lagret: oppdraget ble endret av en annen bruker mens du lagret. Prøv igjen.";
// What he is told when the order has got an ERP invoice number (%1), with or without its marks.
inline constexpr const char* kOppdragErpFakturert = "Endringen er ikke lagret: oppdraget er fakturert i Axapta (faktura nr %1).";
// What he is told when an order he marks invoiced has lost its approval meanwhile.
inline constexpr const char* kOppdragIkkeGodkjent
    = "Endringen er ikke lagret: godkjenningen av oppdraget er trukket tilbake av en annen bruker.";

// What he is told when he opens an order that is deleted: it is shown for reading only.
inline constexpr const char* kOppdragSlettet = "Oppdraget er slettet: det kan leses, men ikke endres.";

// The condition, on a statement about ServiceMateriell, that the line's order is open for changes:
// not deleted, never once invoiced (here or in the ERP system), and not approved unless the window allows it (a window that loaded the order
// approved, for a user who may take the approval away). Takes that allowance as one '?' value.
// The order's row is held while the statement runs, so a line never changes under the invoicing
// run that marks its order.
QString materiellÅpenBetingelse(const Db& db, const QString& oppdragsId = QStringLiteral("ServiceMateriell.OppdragsID"));

// The same rule for a change of the order's own fields, where the window may also allow an
// invoiced order (for its approval and invoicing marks). Takes two '?' values: the allowance for an
// approved order, then for an invoiced one; medTekniker adds a third, the technician the order must
// still be given to.
QString oppdragÅpenBetingelse(const Db& db, const QString& oppdragsId, bool medTekniker = false);

// What the user is told when a write to the order was refused, naming the state it is in now:
// gone or deleted, taken from `tekniker` (when not 0) or given to another, no longer approved (for a
// write that marks it invoiced), invoiced in the ERP system (its number named), approved or
// invoiced, or open again; or that the state could not be read, and why.
QString oppdragLukketTekst(Db& db, int oppdragId, int tekniker = 0, bool fakturerer = false);

// The conditions an order (the table or alias named) meets while it waits for the ERP system: not
// deleted, approved, not invoiced, no ERP invoice number, and a type that is invoiced (or, with
// fakturerbar false, one that is not: the doubtful orders). The invoicing list selects by them, the
// run marks an order invoiced only while they still hold, and the lines' stock numbers are moved
// only on the orders that meet them.
QString ventendeBetingelse(const QString& ordre, bool fakturerbar = true);
// The same without the type: the order's own state while it waits (not deleted, approved, not
// invoiced, no ERP invoice number). Orders of any type printed as approved are marked by it.
QString ventendeTilstand(const QString& ordre);

// Who changes a line: whether an approved order is open to this window, and the module and
// procedure the error box names.
struct MateriellEndring {
    bool godkjentTillatt = false;
    QString modul;
    QString prosedyre;
};

// Adds a line dated now to the order, with the columns and their values. The new line's ID; 0
// when the order is closed (the user has been told which state closes it); -1 after the error box.
int leggTilMateriellLinje(int oppdragId, const QStringList& kolonner, const QVariantList& verdier,
                          const MateriellEndring& hvem);
// Changes one line ("Antall = ?" with its values). 0 when done; otherwise the user has been told
// why (the error box, or the state that closes the order) and the result is not 0.
int endreMateriellLinje(const QString& set, const QVariantList& verdier, int linjeId, const MateriellEndring& hvem);
// Before a question about changing or deleting a line: 0 when its order is open for it (or the
// line is gone); otherwise the user has been told at once which state closes the order (the
// error box after a failed read) and the result is not 0. Only a hint: the statement that writes
// checks again.
int sjekkMateriellLinje(int linjeId, const MateriellEndring& hvem);
// Deletes one line; a line already gone counts as deleted. 0 when done; otherwise the user has
// been told why and the result is not 0.
int slettMateriellLinje(int linjeId, const MateriellEndring& hvem);

}  // namespace vyra
