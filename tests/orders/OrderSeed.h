#pragma once
// A small firm for the work-order tests: one customer with a site, two technicians (the first has
// the second as alternative), two order types (one invoiced), one order with two material lines
// summing to 2 469,50 and a customer history of two invoice receivers.

#include "core/db/Db.h"

namespace vyra::test {

struct OrderSeed {
    int kunde = 0;
    int anlegg = 0;
    int tekniker = 0;
    int alternativ = 0;
    int oppdrag = 0;
    int linjeBatteri = 0;
    int linjeArbeid = 0;
    int kontakt = 0;
};

OrderSeed seedOrders(Db& db);
// Inserts an order on the seed's site; the columns given override the defaults.
int addOrder(Db& db, const OrderSeed& s, const QVariantMap& columns = {});

}  // namespace vyra::test
