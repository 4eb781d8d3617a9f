// The technician window's list of open orders for a technician with 500 of them, on the generated
// firm, on SQLite and (when VYRA_TEST_PG names a server) PostgreSQL. The generated technicians
// have thousands of open orders each, so a technician with exactly 500 is added inside a
// transaction that is rolled back, and the firm stays as generated. The figure is one refresh of
// the list as the window makes it (statement, grid and the first order in the card); the ratio
// compares with the list's statement run bare, its rows read and dropped.
//
// "--small" runs on a small firm of its own (generated on first use) instead of the full one.

#include "FirmGenerator.h"

#include "core/AppState.h"
#include "core/db/Db.h"
#include "support/Doubles.h"
#include "technician/TeknikerData.h"
#include "technician/frmTeknikker.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QTableView>

#include <cstdio>
#include <cstring>

using namespace vyra;
using bench::drain;
using bench::median;
using bench::ms;

namespace {

constexpr int kRounds = 20;
constexpr int kOppdrag = 500;

bench::FirmSize firmSize;

bool run(Engine engine)
{
    test::TestState ts;
    if (!bench::useFirm(engine, firmSize))
        return false;
    Db& db = app().db();
    const int anlegg = db.scalar(QStringLiteral("select min(ID) from Anlegg")).toInt();
    const int antallAnlegg = db.scalar(QStringLiteral("select count(*) from Anlegg")).toInt();
    if (!db.transaction())
        return false;
    const int tekniker = int(db.insertAndGetId(
        QStringLiteral("insert into Person (Navn, PersonType, Slettet, Alternativ) values ('Benk Tekniker', 'S', 0, 0)")));
    for (int i = 0; i < kOppdrag; ++i)
        db.exec(QStringLiteral("insert into Oppdrag (AnleggsID, AvtaltTeknikerID, OppdragsType, OppdragBeskrivelse, Merknad, "
                               "Utføres) values (?, ?, 'Service', ?, ?, ?)"),
                {anlegg + (i * 7919) % qMax(antallAnlegg, 1), tekniker, QStringLiteral("Oppdrag nummer %1 for benken").arg(i),
                 QStringLiteral("Merknad %1").arg(i), QDateTime(QDate(2024, 1, 1).addDays(i % 400), QTime(0, 0))});
    app().login.AktivBrukerID = tekniker;
    app().login.AktivBrukerNavn = QStringLiteral("Benk Tekniker");

    bool ok = true;
    {
        auto* w = new frmTeknikker;
        w->load();
        if (w->SGrid->model()->rowCount() != kOppdrag) {
            std::fprintf(stderr, "listed %d orders, not %d\n", w->SGrid->model()->rowCount(), kOppdrag);
            ok = false;
        }
        QElapsedTimer t;
        QList<double> windowMs;
        QList<double> bareMs;
        const QString sql = åpneOppdragSql(QStringLiteral("Asc"));
        for (int i = 0; ok && i < kRounds; ++i) {
            t.start();
            w->HentÅpneServicer(QString());
            windowMs << ms(t);
            t.start();
            drain(db, sql, {tekniker});
            bareMs << ms(t);
        }
        delete w;
        if (ok) {
            const double window = median(windowMs);
            std::printf("technician_open_orders_500 %s %.1f ms ratio %.2f\n", qPrintable(bench::engineName(engine)), window,
                        window / qMax(median(bareMs), 1e-3));
            std::fflush(stdout);
        }
    }
    db.rollback();
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--small") == 0)
            firmSize = bench::FirmSize{1000, 1500, 10000, 1500, 10, 3000, 5000, 500};
    return bench::runOnEngines(argc, argv, run);
}
