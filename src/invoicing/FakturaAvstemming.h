#pragma once
// The reconciliation of the orders marked invoiced with the ERP system, run each time the invoicing
// window opens: an order the ERP sales table has invoiced gets its invoice number and date; one that
// neither the ERP sales table nor a batch file knows goes back to be invoiced again.

namespace vyra {

struct Avstemming {
    int fakturanummer = 0;  // orders given their ERP invoice number and date
    int tilbake = 0;        // orders put back to be invoiced
};

Avstemming SjekkGamleOppdrag();

}  // namespace vyra
