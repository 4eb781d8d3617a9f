#pragma once
// What the costs window does without a screen: the stock location of an order's technician, the
// ERP item and service searches, and storing a pick as a material line or a delivered product.

#include "core/db/Db.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace vyra {

inline constexpr int kHovedLager = 11;  // the main warehouse

// The stock location of an order: the car stock of its agreed technician.
struct BilLager {
    bool funnet = false;    // the order and its technician exist
    bool definert = false;  // the technician's Lager starts with a number other than 0
    int lagerNr = 0;        // that number, or the main warehouse when not defined
};
BilLager hentBilLager(Db& db, int oppdragId, DbError* err = nullptr);
// The number a Lager text starts with (blanks skipped, rounded), 0 when it starts with none.
int lagerNummer(const QVariant& lager);

// The LIKE pattern of a typed search: "*" stands for any run of characters, and the text matches
// at the start ("%" appended unless it ends with one).
QString søkeMønster(const QString& hva);

// One row of a search: a stock record of an item, or a service.
struct VareTreff {
    int recId = 0;
    QString itemId;
    QString itemName;
    QString serial;      // items only; empty when Null
    QVariant available;  // items only
    QVariant price;      // the sales price record's PRICE
};
// Stock records of the company's items at the location whose number (påNummer) or name begins with
// the pattern; with bareMedBeholdning only those with stock left. By item number or by name.
QList<VareTreff> finnVarer(Db& erp, const QString& mønster, bool påNummer, int lagerNr, bool bareMedBeholdning,
                           DbError* err = nullptr);
// The company's services, by item number or by name.
QList<VareTreff> finnTjenester(Db& erp, const QString& mønster, bool påNummer, DbError* err = nullptr);

// The invoiceable flag of the order's type; false when the type has no OppdragsType row.
bool ordreFaktureres(Db& db, int oppdragId, DbError* err = nullptr);

// A pick as a new material ('V') or service ('T') line of an order; the new ID, or -1 after the
// standard error box.
struct NyLinje {
    int oppdragId = 0;
    VareTreff vare;
    double antall = 0;
    bool tjeneste = false;
    bool faktureres = false;
    int lagerNr = 0;
    bool godkjentTillatt = false;  // the adding window may still change the lines of an approved order
};
// The new line's ID; 0 when the order was approved or invoiced meanwhile (the user has been told
// which); -1 after the standard error box.
int opprettMateriellLinje(const NyLinje& l);

// A pick as a product delivered to a site; the new ID, or -1 after the standard error box.
struct NyLeveranse {
    int anleggId = 0;
    int installatørId = 0;
    int teknikerId = 0;
    QDateTime installert;
    VareTreff vare;
    int antall = 0;  // the column holds whole numbers (leveranseAntall)
    QString opprettetAv;
};
int opprettLeveranse(const NyLeveranse& l);

// A typed quantity that passed IsDecimalText, as a number; false when it is none ("," or "1,,2").
bool antallFraTekst(const QString& godkjent, double* antall);

// A delivered quantity as IsDecimalText left it, for the whole numbers of Leveranse.Antall: empty
// and *antall set when the column holds it, else what the user is told. A fraction or a number
// past the column's largest is refused, never cut.
QString leveranseAntall(const QString& godkjent, int* antall);

}  // namespace vyra
