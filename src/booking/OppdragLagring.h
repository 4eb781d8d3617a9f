#pragma once
// The save of a new work order from the booking window's order tab, without the tab: the
// remembered invoice place, the contact person, the order row and its number.

#include "core/db/Db.h"

#include <QDate>
#include <QString>

namespace vyra {

// What the tab hands the save: its fields as the user left them.
struct NyttOppdragVerdier {
    int kundeId = 0;           // the main window's customer
    int anleggsId = 0;         // the site chosen in the booking tab; 0 = none
    int teknikerId = 0;        // the technician row chosen in the grid
    int axaptaKunde = 0;       // the ERP invoice customer's record ID; 0 = none
    QString axaptaNavn;        // its name, remembered with the place
    QDate utføres;
    QDate utføresTil;
    QString oppdragsType;
    QString tidsrom;
    QString beskrivelse;
    QString merknad;
    QString kontakt;           // as typed or picked
    QString kontaktMobil;
    QString prosjektNummer;
    QString salgsOrdre;
    QString saksbehandler;
    QString selger;
    QString selgerNavn;
    QString salgsAnsvarlig;
};

// How long a save waits for the firm's numbering that another workstation holds (an invoicing
// run holds it to its end), and what it then says; the order is not saved.
inline constexpr int kNummerVentetidMs = DbBounds{}.lockWaitMs;
inline const QString kNummereringOpptatt = QStringLiteral(
    "Firmaets nummerering av Oppdrag er opptatt av en annen arbeidsstasjon (for eksempel en fakturering).\r\n"
    "Oppdraget er ikke lagret. Prøv å lagre igjen om litt.");

// The whole save with its messages: a blank type refuses; then the remembered invoice place is
// written, and the contact person, the order and its number as one whole. Returns the new order's ID, or
// 0 when no order was saved.
int LagreNyttOppdrag(const NyttOppdragVerdier& v);

// Keeps one remembered invoice place per customer and ERP customer, stamped now.
DbError HuskFakturaSted(Db& db, int kundeId, int axaptaId, const QString& navn);

// Gives the order the firm's next number: the start number while every number is below it, else
// one above the highest. One workstation at a time, so two saves never share a number. Returns
// the number, or 0 with *err set when none was given.
int NummererOppdrag(Db& db, int oppdragId, DbError* err = nullptr);

// A day as the order tab shows it, "Mandag 05 jan 2009": weekday, two-digit day, short month and
// year, the first letter upper-case; with `hvertOrd` every word begins upper-case ("Jan").
QString DagTekst(const QDate& dag, bool hvertOrd);
// A day's short month name as every date text of the booking shows it, "mar" (no dot), and its
// weekday in full, "mandag".
QString kortMåned(const QDate& dag);
QString ukedag(const QDate& dag);
// The text with its first letter upper-case.
QString storForbokstav(const QString& ord);

}  // namespace vyra
