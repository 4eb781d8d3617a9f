#pragma once
// Routines of the technician window that need no window: its lists as statements, the customer of
// an order, the technician's alternative and the follow-up order made when work remains.

#include "core/db/Db.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vyra {

// The list direction after a sort request: "Change" turns "Asc" into "Desc" and anything else into
// "Asc"; another non-empty text becomes the direction; the empty text keeps the current one.
QString sorteringEtter(const QString& request, const QString& current);

// The open orders of one technician (bound as the only parameter): not deleted, not done, by
// execution start in the direction given ("Desc" or anything else for ascending), orders without
// a start first when ascending and last when descending, and by ID within one start. Headings:
// "id", "anleggsid", "Utføres", "Tidsrom", "Kunde", "Adresse", "Poststed", "OppdragsType",
// "OppdragsBeskrivelse", "Merknad".
QString åpneOppdragSql(const QString& sortering);

// Every order of a site (bound as the only parameter) that is not deleted, latest execution start
// first, with the agreed technician and the texts of done, approved and invoiced.
QString historieSql();

struct OppdragKunde {
    int id = 0;
    QString navn;
    QString adresse;
};
// The customer of the order's site; nothing when the order, its site or customer is gone.
std::optional<OppdragKunde> kundeTilOppdrag(Db& db, int oppdragId);

// The person's alternative technician; nothing when the person is unknown, 0 for none; nothing
// with *err set when the read failed.
std::optional<int> alternativTil(Db& db, int personId, DbError* err = nullptr);

// What a follow-up order takes from the card of the order it continues.
struct Oppfølger {
    int orgOppdrag = 0;
    int teknikerId = 0;  // the alternative technician
    int kortTekniker = 0;  // the technician the order must still be given to
    int anleggsId = 0;
    QString opprettetAv;
    QString merknad;      // the card's remark
    QString kommentar;    // the technician's comment
    QString oppdragsType;
    QString beskrivelse;
    int axaptaKunde = 0;
    bool kundeTarKontakt = false, taKontaktMedKunde = false, garanti = false, prosjekt = false;
    QString prosjektNummer, salgsOrdre, saksbehandler;
};

// The follow-up's remark: remark, CR LF, ten hyphens, CR LF, comment.
QString oppfølgerMerknad(const QString& merknad, const QString& kommentar);

enum class OppfølgerResultat { Laget, Finnes, Lukket, Feil };
// Creates the follow-up on the given day unless some order (deleted or not) already follows the
// order up, or the order is no longer open to the technician (Lukket: deleted, approved, invoiced
// or given to another technician). The test and the insert form one transaction that writes the continued order's row
// first, so a second workstation closing the same order waits and then finds the first one's row.
// A failure has been reported through the standard error box ("frmTeknikker", "LagNyttOppdrag").
OppfølgerResultat lagOppfølger(Db& db, const Oppfølger& o, const QDateTime& dag, int* nyId = nullptr);

}  // namespace vyra
