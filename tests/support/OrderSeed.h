#pragma once
// A small firm for the work-order tests: one customer with a site, two technicians (the first has
// the second as alternative), two order types (one invoiced), one order with two material lines
// summing to 2 469,50 and a customer history of two invoice receivers.

#include "core/db/Db.h"
#include "core/ui/Messages.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"

#include <QDate>
#include <QPointer>
#include <memory>

class QTableView;

namespace vyra {
class frmOppdrag;
}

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

// The start of every work-order test: seam doubles, a fresh program database with the seed, the
// ERP fixture, the user "Ola Kontor" (ID 77), the clock at 2024-03-27 10:15 and the order windows
// registered. The empty text, or why it failed.
QString startOrderTest(std::unique_ptr<TestState>& ts, std::unique_ptr<ProgramDatabase>& pdb, OrderSeed& s);
// The days Monday to Friday of the booking week from `mandag` on which the seed technician's row
// shows the seed customer's order: "00110" for Wednesday and Thursday.
QString bookingDager(Db& db, const OrderSeed& s, const QDate& mandag);
// Opens the work-order window as an opener does and loads the order.
frmOppdrag* openOrder(int id, const QString& tag = QStringLiteral("Kunde"));
// The texts of one column of a grid, row by row.
QStringList kolonne(const QTableView* grid, int column);
// Closes it, answering the questions of closing in turn, and lets it go.
void closeOrder(QPointer<frmOppdrag>& w, ScriptedMessages* messages, const QList<MsgResult>& answers = {});
// Hides and lets go every window still there at the end of a test.
void releaseWindows();

}  // namespace vyra::test
