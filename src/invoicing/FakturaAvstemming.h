#pragma once
// The reconciliation of the orders marked invoiced with the ERP system, run each time the invoicing
// window opens: an order the ERP sales table has invoiced gets its invoice number and date; one that
// neither the ERP sales table nor a batch file knows goes back to be invoiced again.

#include <QList>

namespace vyra {

class Db;
struct DbError;

struct Avstemming {
    int fakturanummer = 0;  // orders given their ERP invoice number and date
    int tilbake = 0;        // orders put back to be invoiced
};

// The orders it asks the ERP system about, in ID order: marked invoiced, without an ERP invoice
// number, of an invoiceable type, with invoiceable lines whose sum is not 0.
QList<int> avstemmingsOppdrag(Db& db, DbError* feil = nullptr);

Avstemming SjekkGamleOppdrag();

}  // namespace vyra
