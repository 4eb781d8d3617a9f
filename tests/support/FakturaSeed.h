#pragma once
// The invoicing tests' firm: the work-order seed with a firm record holding the invoicing lock and
// counters, an invoice folder, and helpers to add approved orders with their lines.

#include "support/OrderSeed.h"

#include <QStringList>
#include <functional>

namespace vyra {
class PageDocument;
}

namespace vyra {
class frmVisSide;
}

namespace vyra::test {

// startOrderTest, then the firm record (counters batchnr and linje, lock free) and the invoice folder.
QString startFakturaTest(std::unique_ptr<TestState>& ts, std::unique_ptr<ProgramDatabase>& pdb, OrderSeed& s,
                         int batchnr = 0, int linje = 0);
// An approved order of type "Service" on the seed's site; columns override.
int godkjentOppdrag(Db& db, const OrderSeed& s, const QVariantMap& columns = {});
int varelinje(Db& db, int oppdrag, const QString& vareNr, const QString& beskrivelse, double antall, double pris,
              int faktureres = 1, const QVariant& lagerNr = QStringLiteral("0"), const QVariant& serie = {});
// The batch files and other files of the invoice folder, sorted by name.
QStringList filerIMappe();
QByteArray lesFil(const QString& navn);
// The head line of one order in a batch file: the order and its running number.
struct BatchHode {
    int oppdrag = 0;
    int rekke = 0;
};
// The head lines of a batch file's text, in the file's order.
QList<BatchHode> batchHoder(const QByteArray& innhold);
// The orders the head lines name, in the file's order.
QList<int> batchOppdrag(const QByteArray& innhold);
// FakturaBatchnr, SisteFakturaLinje and Faktureres of the firm record.
QList<int> tellere(Db& db);
// IDs of the orders marked invoiced, ascending.
QList<int> fakturerte(Db& db);
// The texts drawn on a document's pages, page by page in drawing order.
QStringList sideTekster(const PageDocument& doc);
// Calls fn with the print preview once it shows (modally), then closes it. With
// etterAktivering, fn waits until the preview is the active window, as a user printing from it.
void vedVisning(const std::function<void(frmVisSide*)>& fn, bool etterAktivering = true);
// vedVisning with the preview's document, not waiting for activation.
void vedForhåndsvisning(const std::function<void(PageDocument&)>& fn);
// Takes away every hook of vedVisning that has not run yet. A hook holds the test's locals: one
// left by a test that failed before its preview showed would run in a later test over them.
void fjernVisningskroker();

}  // namespace vyra::test
