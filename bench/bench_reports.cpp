// The customer reports on the generated firm (100,000 customers, 1,000,000 work orders), each run
// as the office menu runs it, answers "*", on SQLite and (when VYRA_TEST_PG names a server)
// PostgreSQL. One line per report: "<report> <engine> <ms> ms", then its pages and the growth of
// the process's resident memory while it ran (the preview's pages; the rows are streamed).

#include "FirmGenerator.h"

#include "core/AppState.h"
#include "customers/CustomerReports.h"
#include "output/frmVisSide.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <functional>

using namespace vyra;

namespace {

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void closePreview()
{
    if (frmVisSide* w = frmVisSide::loaded())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool run(Engine engine)
{
    test::TestState ts;
    QString error;
    app().DbConnection = bench::openFirm(engine, &error);
    if (!app().DbConnection) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(bench::engineName(engine)), qPrintable(error));
        return false;
    }
    app().login.AktivBrukerNavn = QStringLiteral("Bench");
    const QString name = bench::engineName(engine);
    Db& db = app().db();

    // The customer with the most work orders among the first thousand, for the service history.
    const int kunde = db.scalar(QStringLiteral("SELECT Anlegg.KundeID FROM Oppdrag INNER JOIN Anlegg ON "
                                               "Anlegg.ID = Oppdrag.AnleggsID WHERE Anlegg.KundeID <= 1000 "
                                               "GROUP BY Anlegg.KundeID ORDER BY count(*) DESC LIMIT 1"))
                          .toInt();
    ts.clock->current = QDateTime::currentDateTime();

    auto measure = [&](const char* report, const QStringList& answers, const std::function<void()>& call) {
        for (const QString& a : answers)
            ts.messages->inputs.enqueue(a);
        const long before = residentKb();
        QElapsedTimer t;
        t.start();
        call();
        const double ms = t.nsecsElapsed() / 1e6;
        const int pages = frmVisSide::loaded() ? frmVisSide::loaded()->VSPrinter1->pageCount() : 0;
        std::printf("%s %s %.0f ms\n", report, qPrintable(name), ms);
        std::printf("%s_pages %s %d pages\n", report, qPrintable(name), pages);
        std::printf("%s_memory %s %ld MB\n", report, qPrintable(name), (residentKb() - before) / 1024);
        std::fflush(stdout);
        closePreview();
    };
    const QStringList all{QStringLiteral("*"), QStringLiteral("*")};
    measure("report_customer_list", all, [] { SkrivKundeliste(); });
    measure("report_with_contract", all, [] { SkrivKunderMedServicekontrakt(QStringLiteral("1")); });
    measure("report_without_contract", all, [] { SkrivKunderMedServicekontrakt(QStringLiteral("0")); });
    measure("report_response_time", all, [] { SkrivKunderMedServicekontrakt(QStringLiteral("2")); });
    measure("report_next_visits", all, [] { SkrivNesteSKBesøk(); });
    measure("report_sites_per_group", {QStringLiteral("*")}, [] { SkrivAnlegg(); });
    measure("report_service_history", {}, [&] { SkrivServiceHistorie({kunde, QStringLiteral("Kunde"), {}, {}, {}}); });
    measure("report_work_sheets", {}, [] { SkrivIkkeLeverteArbeidssedler(); });
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::runOnEngines(argc, argv, run);
}
