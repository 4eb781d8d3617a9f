#pragma once
// What the invoicing window lists, read without a window: the approved orders of invoiceable types
// that wait for the ERP system, narrowed by work place and order type, each with its ERP customer's
// name and account; and the doubtful orders (types not invoiced, lines of value) shown before them.

#include "core/db/Db.h"
#include "customers/ServiceMateriell.h"
#include "invoicing/FakturaRapport.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace vyra {

// The salespeople's work places, "Ukjent" standing for none.
inline const QString kUkjentArbeidssted = QStringLiteral("Ukjent");

struct FaktureringsFilter {
    QString arbeidssted;   // empty: every work place; kUkjentArbeidssted: orders whose technician has none
    QString oppdragsType;  // empty: every type
};

struct FaktureringsListe {
    QStringList kolonner;      // the headings, then an empty one for the account
    QList<QStringList> rader;  // per order the texts of the columns and last the ERP account, empty when
                               // the ERP system does not know the customer; the customer column holds
                               // the ERP customer's name when it does
    QHash<int, qint64> kunde;  // per order the customer that owns its site, as the rows show its name
    DbError feil;              // the first failure; rows are then left out
    QString sql;               // the statement that failed
};

// The ERP customers are asked for in chunks of this many record IDs (SQL Server's limit on
// parameters of one statement lies above it).
inline constexpr int kErpKunderPerSpørring = 1000;

// An ERP customer as the invoicing list shows it and its run bills it.
struct ErpFakturaKunde {
    QString navn;
    QString konto;  // the account number as the ERP holds it
};

// The ERP customers of the company account whose record IDs are given (an order's AxaptaKunde in its
// text form), kErpKunderPerSpørring to a statement; an ID the ERP does not know gets no entry. The
// list and the run resolve an order's customer by this alone. *sql gets the statement that failed.
DbError lesErpKunder(Db& erp, const QStringList& recider, QHash<QString, ErpFakturaKunde>* kunder, QString* sql = nullptr);

// The work places of active salespeople in Norwegian order, kUkjentArbeidssted for those without one.
QStringList faktureringsArbeidssteder(Db& db, DbError* err = nullptr);
// The doubtful orders the filter lets through, oldest done first.
QList<RapportRad> tvilsommeOppdrag(Db& db, const FaktureringsFilter& filter, DbError* err = nullptr,
                                   QString* sql = nullptr);
// The orders to invoice that the filter lets through, oldest done first, with the ERP customers'
// names and accounts read from erp.
FaktureringsListe ventendeOppdrag(Db& db, Db& erp, const FaktureringsFilter& filter);

}  // namespace vyra
