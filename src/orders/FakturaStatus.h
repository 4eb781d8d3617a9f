#pragma once
// What became of an order marked invoiced: the ERP sales table's invoice number and date, or
// whether the ERP system or an invoice batch file in the invoice folder knows the order at all.
// The work-order window asks when it loads such an order; the invoicing window's reconciliation
// reads the batch files the same way.

#include "core/db/Db.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace vyra {

struct FakturaStatus {
    enum class Svar {
        Nei,            // neither the ERP sales table nor any batch file knows the order
        Ja,             // known, no ERP invoice yet
        Fakturanummer,  // the ERP system has invoiced it
        Ukjent,         // the ERP table or the invoice folder could not be read: nothing is settled
    };
    Svar svar = Svar::Ukjent;
    QString fakturaNr;
    QDateTime fakturaDato;
};

// Asks the ERP sales table (only while AxaptaSalgOk), then the batch files of FakturaMappe.
FakturaStatus lesFakturaStatus(int oppdragId);
// The answer as text: "Ja", "Nei", or the invoice number, ";" and the date in the regional form;
// the empty text when nothing could be settled.
QString HentFakturaStatus(int oppdragId);

// The order IDs of the "H" lines of every "VyraFak*" file in the folder, and of every batch file
// waiting there to be put in place, in file and line order.
// False when the folder or one of the files cannot be read.
bool lesBatchOppdrag(const QString& folder, QList<int>* ids);
// Field 29 of a batch file's "H" line as a number (leading blanks skipped, digits up to the first
// other character); 0 when the line has no such number.
int batchLinjeOppdrag(const QString& line);

// The condition, on a statement about Oppdrag under the name given, that the invoicing run's
// reconciliation may put the order back to be invoiced: marked invoiced, no ERP invoice number, an
// invoiceable type and an invoiceable line. The statement that puts an order back carries it, so
// an order that got its ERP number meanwhile keeps its mark.
QString avstemmesBetingelse(const QString& oppdrag);
// Of the orders, those whose invoiceable lines the ERP bills a sum other than 0 for by the money
// rule: the rest of the reconciliation's choice, which an SQL sum in binary gets wrong.
QList<int> medFakturerbartBeløp(Db& db, const QList<int>& ider, DbError* err = nullptr);

}  // namespace vyra
