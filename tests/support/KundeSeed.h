#pragma once
// A small firm for the main window's tests: seven customers (one deleted) whose Norwegian name
// order differs from their IDs, sites, work orders, deliveries, contacts and a login-log row.

#include "core/db/Db.h"

#include <QStringList>

namespace vyra::test {

struct KundeSeed {
    // Customers in Norwegian name order, then the deleted one.
    int andersen = 0, berit = 0, zeta = 0, aerlig = 0, ostby = 0, asen = 0, slettet = 0;
    int anleggEn = 0, anleggTo = 0;          // Andersen's two sites, oldest first
    int anleggSlettet = 0;                   // a deleted site of Andersen
    int tekniker = 0;
    int oppdragNy = 0, oppdragGammel = 0;    // on anleggTo, newest planned first
    int oppdragSlettet = 0;                  // deleted, on anleggTo
    int oppdragUtenTekniker = 0;             // on anleggTo, agreed technician missing
    int leveranse = 0, leveranseErp = 0, materiell = 0;
    int kontakt = 0;
    int brukerlogg = 0;
};

// Every right a user of the office window can have.
extern const QStringList kAlleRettigheter;

// Fills the tables the main window reads, on a fresh program database.
KundeSeed seedKunder(Db& db);

// Makes the seed's technician the logged-in user of the office window, with every right.
void loggInnSomTekniker(const KundeSeed& s);
// Logs an office user in on the seed's login row, with every right of the office window.
void loggInnPåKontoret(const KundeSeed& s);
// Makes the seed's newest order ready to invoice: approved and done for the ERP fixture's customer
// Aasen, of an invoiced type, with one line to bill; the batch files go to `folder`, from a first
// batch. The empty text, or what failed.
QString klarTilFakturering(Db& db, const KundeSeed& s, const QString& folder);

}  // namespace vyra::test
