// The customer reports and the work sheet on the generated firm (100,000 customers, 1,000,000 work
// orders), each run as the office menu runs it, answers "*", on SQLite and (when VYRA_TEST_PG names
// a server) PostgreSQL. Per report three lines:
//   report_<name> <engine> <ms> ms ratio <x>           x: against reading the same rows bare
//   report_<name>_pages <engine> <n> pages ratio 1
//   report_<name>_peak_rss <engine> <MB> MB ratio <x>  x: against the peak of the bare reading
// Times are medians of VYRA_BENCH_ROUNDS rounds (3 unless set); the peak resident memory is the
// process's high-water mark, reset before each run. Report names given as arguments limit the run
// to those (for profiling one of them).

#include "FirmGenerator.h"

#include "core/AppState.h"
#include "core/db/Db.h"
#include "customers/CustomerReports.h"
#include "output/Arbeidsseddel.h"
#include "output/frmVisSide.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>
#include <functional>

using namespace vyra;
using bench::median;
using bench::ms;
using bench::peakKb;
using bench::resetPeak;

namespace {

void closePreview()
{
    if (frmVisSide* w = frmVisSide::loaded())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A statement with its parameters, as a report runs it.
struct Statement {
    QString sql;
    QVariantList params;
};

// Runs the statements and reads every value of every row as text: what any report must do at least.
void readBare(Db& db, const QList<Statement>& statements)
{
    for (const Statement& s : statements) {
        QSqlQuery q = db.query(s.sql, s.params);
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                (void)q.value(c).toString();
    }
}

struct Report {
    const char* name;
    QStringList answers;
    std::function<void()> call;
    QList<Statement> bare;
    int rounds = 0;  // 0: the rounds of the run
};

bool run(Engine engine)
{
    test::TestState ts;
    if (!bench::useFirm(engine))
        return false;
    app().login.AktivBrukerNavn = QStringLiteral("Bench");
    const QString engineName = bench::engineName(engine);
    Db& db = app().db();
    const QDateTime now = QDateTime::currentDateTime();
    ts.clock->current = now;

    // The customer with the most work orders among the first thousand, for the service history.
    const int kunde = db.scalar(QStringLiteral("SELECT Anlegg.KundeID FROM Oppdrag INNER JOIN Anlegg ON "
                                               "Anlegg.ID = Oppdrag.AnleggsID WHERE Anlegg.KundeID <= 1000 "
                                               "GROUP BY Anlegg.KundeID ORDER BY count(*) DESC LIMIT 1"))
                          .toInt();
    // The work order with the most material lines among the first ten thousand, for the work sheet.
    const int oppdrag = db.scalar(QStringLiteral("SELECT OppdragsID FROM ServiceMateriell WHERE OppdragsID <= 10000 "
                                                 "GROUP BY OppdragsID ORDER BY count(*) DESC, OppdragsID LIMIT 1"))
                            .toInt();
    QSqlQuery o = db.query(QStringLiteral("SELECT Oppdrag.AnleggsID, Oppdrag.AvtaltTeknikerID, Kunde.PostNummer "
                                          "FROM Oppdrag INNER JOIN Anlegg ON Anlegg.ID = Oppdrag.AnleggsID "
                                          "INNER JOIN Kunde ON Kunde.ID = Anlegg.KundeID WHERE Oppdrag.ID = ?"),
                           {oppdrag});
    o.next();
    const QVariant anlegg = o.value(0), tekniker = o.value(1), postNummer = o.value(2);
    o.finish();

    const QString any = QStringLiteral("%");
    const QStringList all{QStringLiteral("*"), QStringLiteral("*")};
    const auto contract = [&](const QString& k) {
        return QList<Statement>{{reports::serviceContractSql(k, true), {any, any}}};
    };
    const QList<Report> list{
        {"report_kundeliste", all, [] { SkrivKundeliste(); }, {{reports::customerListSql(true), {any, any}}}},
        {"report_med_servicekontrakt", all, [] { SkrivKunderMedServicekontrakt(QStringLiteral("1")); },
         contract(QStringLiteral("1"))},
        {"report_uten_servicekontrakt", all, [] { SkrivKunderMedServicekontrakt(QStringLiteral("0")); },
         contract(QStringLiteral("0"))},
        {"report_responstid", all, [] { SkrivKunderMedServicekontrakt(QStringLiteral("2")); },
         contract(QStringLiteral("2"))},
        {"report_neste_sk_besok", all, [] { SkrivNesteSKBesøk(); },
         {{reports::nextVisitSql(), {any, QDateTime(reports::nextVisitBound(now.date()), QTime(0, 0)), any}}}},
        {"report_anleggsliste", {QStringLiteral("*")}, [] { SkrivAnlegg(); }, {{reports::sitesPerGroupSql(), {any}}}},
        {"report_servicehistorie", {}, [&] { SkrivServiceHistorie({kunde, QStringLiteral("Kunde"), {}, {}, {}}); },
         {{reports::serviceHistorySql(), {kunde}},
          {QStringLiteral("SELECT Navn FROM Person WHERE KundeID = ? AND Slettet = 0 ORDER BY Navn COLLATE nb NULLS FIRST"),
           {kunde}}},
         9},
        {"report_ikke_leverte_arbeidssedler", {}, [] { SkrivIkkeLeverteArbeidssedler(); },
         {{reports::openWorkSheetsSql(), {now, QDateTime(QDate(2000, 1, 1), QTime(0, 0))}}}},
        {"report_arbeidsseddel", {}, [&] { SkrivArbeidsseddel(oppdrag); },
         {{QStringLiteral("SELECT AnleggsID, AxaptaKunde, AvtaltTeknikerID, Opprettet, Opprettet_AV, Utføres, "
                          "OppdragsType, OppdragBeskrivelse, TeknikerKommentar, FAtt, FattTlf, FNavn FROM Oppdrag "
                          "WHERE ID = ?"),
           {oppdrag}},
          {QStringLiteral("SELECT Dato, VareNr, Beskrivelse, Serienummer, Antall, Pris, Merknad FROM ServiceMateriell "
                          "WHERE OppdragsID = ? ORDER BY ID"),
           {oppdrag}},
          {QStringLiteral("SELECT Kunde.Navn, Kunde.Adresse, Kunde.PostNummer FROM Anlegg INNER JOIN Kunde ON "
                          "Anlegg.KundeID = Kunde.ID WHERE Anlegg.ID = ?"),
           {anlegg}},
          {QStringLiteral("SELECT PostSted FROM PostSted WHERE PostNummer = ?"), {postNummer.toString()}},
          {QStringLiteral("SELECT Navn FROM Person WHERE ID = ?"), {tekniker}}},
         21},
    };

    const QStringList only = QCoreApplication::arguments().mid(1);
    const int runRounds = qMax(1, qEnvironmentVariableIntValue("VYRA_BENCH_ROUNDS") > 0
                                      ? qEnvironmentVariableIntValue("VYRA_BENCH_ROUNDS")
                                      : 3);
    for (const Report& r : list) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(r.name)))
            continue;
        QList<double> reportMs, bareMs;
        QList<double> reportKb, bareKb;
        int pages = 0;
        const int rounds = r.rounds > 0 ? qMax(r.rounds, runRounds) : runRounds;
        for (int i = 0; i < rounds; ++i) {
            for (const QString& a : r.answers)
                ts.messages->inputs.enqueue(a);
            resetPeak();
            QElapsedTimer t;
            t.start();
            r.call();
            reportMs << ms(t);
            reportKb << peakKb();
            pages = frmVisSide::loaded() ? frmVisSide::loaded()->VSPrinter1->pageCount() : 0;
            closePreview();

            resetPeak();
            t.start();
            readBare(db, r.bare);
            bareMs << ms(t);
            bareKb << peakKb();
        }
        const double time = median(reportMs);
        const double peak = median(reportKb);
        std::printf("%s %s %.0f ms ratio %.2f\n", r.name, qPrintable(engineName), time, time / qMax(median(bareMs), 1e-3));
        std::printf("%s_pages %s %d pages ratio 1\n", r.name, qPrintable(engineName), pages);
        std::printf("%s_peak_rss %s %.0f MB ratio %.2f\n", r.name, qPrintable(engineName), peak / 1024,
                    peak / qMax(median(bareKb), 1.0));
        std::fflush(stdout);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::runOnEngines(argc, argv, run);
}
