// The legacy import of a firm of 10,000 customers (each with a site) and 50,000 orders, read through
// the in-memory reader, into an empty program database: on SQLite and, when VYRA_TEST_PG names a
// server, on PostgreSQL. One round per engine; the figure is the whole run, commit included.

#include "fixtures/LegacyFixture.h"
#include "FirmGenerator.h"
#include "core/AppState.h"
#include "legacy/LegacyImport.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace vyra;
using namespace vyra::test;

namespace {

constexpr int kCustomers = 10000;
constexpr int kOrdersPerCustomer = 5;

bool run(Engine engine)
{
    const QString name = bench::engineName(engine);
    qputenv("VYRA_TEST_ENGINE", name.toUtf8());
    TestState ts;
    ProgramDatabase t;
    if (!t.ok() || !t.schemaError().isEmpty()) {
        std::fprintf(stderr, "%s: %s %s\n", qPrintable(name), qPrintable(t.error()), qPrintable(t.schemaError()));
        return false;
    }
    app().DbConnection = t.take();
    const qint64 me = app().db().insertAndGetId(QStringLiteral(
        "INSERT INTO Person (PersonType, Navn, LoginNavn, Supervisor) VALUES ('B', 'Bench', 'bench', 1)"));
    app().login.AktivBrukerID = int(me);
    app().login.AktivBrukerNavn = QStringLiteral("Bench");
    app().login.LoginName = QStringLiteral("bench");
    app().login.setRight(QStringLiteral("Supervisor"), true);

    MemoryLegacyDatabase legacy;
    fillLegacyFirm(legacy, kCustomers, kOrdersPerCustomer);
    LegacyImport import(app().db(), legacy);
    DbError e;
    QElapsedTimer timer;
    timer.start();
    const LegacyImport::Outcome outcome = import.run(&e);
    const double ms = bench::ms(timer);
    const int orders = app().db().scalar(QStringLiteral("SELECT count(*) FROM Oppdrag")).toInt();
    const int customers = app().db().scalar(QStringLiteral("SELECT count(*) FROM Kunde")).toInt();
    app().DbConnection.reset();
    if (outcome != LegacyImport::Outcome::Done || orders != kCustomers * kOrdersPerCustomer || customers != kCustomers) {
        std::fprintf(stderr, "%s: import failed: %s (%d customers, %d orders)\n", qPrintable(name), qPrintable(e.text),
                     customers, orders);
        return false;
    }
    std::printf("legacy-import %s %d customers %d orders %.0f ms (%.0f rows/s)\n", qPrintable(name), customers, orders,
                ms, (customers * 2 + orders) / (ms / 1000));
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::runOnEngines(argc, argv, run);
}
