// The office main window on the generated firm, as a user works it: showing a customer with its
// tabs, stepping with PageDown and PageUp, the customer search on a whole name, on the start of a
// name and on a part of it ("*"), and finding a work order by its number; on SQLite and (when
// VYRA_TEST_PG names a server) PostgreSQL. The ratio compares with the same statements run bare,
// their rows read and dropped. Each figure's time comes with a line of the peak resident memory
// of one more run of it, "<figure>_peak_rss <engine> <MB> MB ratio <x>" (x: against the peak of its
// statements run bare), taken after the timed rounds so that they run as they did before.

#include "FirmGenerator.h"

#include "core/AppState.h"
#include "core/db/Db.h"
#include "customers/FinnRecord.h"
#include "customers/KundeData.h"
#include "customers/frmKunde.h"
#include "documents/CustomerDocuments.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <cstdio>

using namespace vyra;
using bench::drain;
using bench::median;
using bench::ms;

namespace {

constexpr int kRounds = 40;

// What showing one customer reads, without a window.
void bareLoad(Db& db, int kundeId)
{
    drain(db, QStringLiteral("select * from Kunde where ID = ?"), {kundeId});
    drain(db, personerSql(), {0, kundeId});
    QVariant anlegg;
    drain(db, anleggSql(), {kundeId, 0}, &anlegg);
    if (anlegg.isValid()) {
        hentLeveranseRader(db, anlegg.toInt());
        drain(db, oppdragSql(), {0, anlegg.toInt()});
        drain(db, QStringLiteral("select * from Anlegg where ID = ?"), {anlegg.toInt()});
    }
    drain(db, officeDocumentListSql(), {kundeId});
}

// What finding a work order by its number reads: the order's customer and site, the customer as
// above, then the order's own site with its deliveries and orders.
void bareOrder(Db& db, int oppdragId)
{
    int kundeId = 0;
    int anleggId = 0;
    finnOppdrag(db, oppdragId, &kundeId, &anleggId);
    bareLoad(db, kundeId);
    hentLeveranseRader(db, anleggId);
    drain(db, oppdragSql(), {0, anleggId});
    drain(db, QStringLiteral("select * from Anlegg where ID = ?"), {anleggId});
}

void figure(const char* name, const QString& engine, double value, double bare)
{
    std::printf("%s %s %.1f ms ratio %.2f\n", name, qPrintable(engine), value, value / qMax(bare, 1e-3));
    std::fflush(stdout);
}

// The peak resident memory of one run of window and of bare, each from a fresh start.
void peakFigure(const char* name, const QString& engine, const std::function<void()>& window,
                const std::function<void()>& bare)
{
    const double w = double(bench::peakKbOf(window));
    const double b = double(bench::peakKbOf(bare));
    std::printf("%s_peak_rss %s %.0f MB ratio %.2f\n", name, qPrintable(engine), w / 1024, w / qMax(b, 1.0));
    std::fflush(stdout);
}

bool run(Engine engine)
{
    test::TestState ts;
    if (!bench::useFirm(engine))
        return false;
    for (const char* r : {"Supervisor", "KanEndreKunde", "Kanseperson", "KanseAnlegg", "KanEndreAnlegg", "KanseService",
                          "KanEndreService", "KanSedok", "KanseLeveranse"})
        app().login.setRight(QString::fromUtf8(r), true);
    Db& db = app().db();
    const QString name = bench::engineName(engine);

    frmKunde w;
    w.onProgramEnd = [] {};
    if (!w.load())
        return false;
    w.show();

    // Customers spread over the whole table.
    QList<int> ids;
    const int kunder = db.scalar(QStringLiteral("select count(*) from Kunde")).toInt();
    for (int i = 0; i < kRounds; ++i)
        ids << 1 + (i * 7919) % kunder;

    QElapsedTimer t;
    QList<double> windowMs;
    QList<double> bareMs;
    for (int id : ids) {
        t.start();
        w.HentKunde(id);
        windowMs << ms(t);
        t.start();
        bareLoad(db, id);
        bareMs << ms(t);
    }
    figure("mainwindow_load_customer", name, median(windowMs), median(bareMs));
    peakFigure("mainwindow_load_customer", name, [&] { w.HentKunde(ids.first()); }, [&] { bareLoad(db, ids.first()); });

    for (const char* retning : {"Neste", "Forrige"}) {
        windowMs.clear();
        bareMs.clear();
        for (int i = 0; i < kRounds; ++i) {
            t.start();
            w.FinnKunde(QString::fromLatin1(retning));
            windowMs << ms(t);
            t.start();
            bareLoad(db, w.AktivKundeID());
            bareMs << ms(t);
        }
        const char* figur = qstrcmp(retning, "Neste") == 0 ? "mainwindow_pagedown" : "mainwindow_pageup";
        figure(figur, name, median(windowMs), median(bareMs));
        peakFigure(figur, name, [&] { w.FinnKunde(QString::fromLatin1(retning)); }, [&] { bareLoad(db, w.AktivKundeID()); });
    }

    // The customer search as users type it into the name field: a whole name, the start of a name,
    // and a part of one.
    auto* navn = qobject_cast<QLineEdit*>(w.txtFields.value(2));
    const struct {
        const char* figure;
        QString term;
    } sok[] = {{"mainwindow_search_whole", QStringLiteral("Kari Nilsen")},
               {"mainwindow_search", QStringLiteral("Berg")},
               {"mainwindow_search_part", QStringLiteral("*sen A")}};
    for (const auto& s : sok) {
        windowMs.clear();
        bareMs.clear();
        int funnet = 0;
        for (int i = 0; i < kRounds / 2; ++i) {
            navn->setFocus();
            navn->setText(s.term);
            FinnRecord f(&w);
            t.start();
            f.Søket();
            windowMs << ms(t);
            funnet = f.DbGrid1->rowCount();
            t.start();
            drain(db, finnKundeSql(QStringLiteral("Navn"), true), {sokeMonster(s.term), 0});
            bareMs << ms(t);
        }
        if (funnet == 0) {
            std::fprintf(stderr, "%s: the search on \"%s\" found nothing\n", qPrintable(name), qPrintable(s.term));
            return false;
        }
        figure(s.figure, name, median(windowMs), median(bareMs));
        peakFigure(
            s.figure, name,
            [&] {
                navn->setFocus();
                navn->setText(s.term);
                FinnRecord f(&w);
                f.Søket();
            },
            [&] { drain(db, finnKundeSql(QStringLiteral("Navn"), true), {sokeMonster(s.term), 0}); });
    }

    // A work order's number typed into the order field, and Enter.
    const int oppdrag = db.scalar(QStringLiteral("select max(ID) from Oppdrag")).toInt();
    windowMs.clear();
    bareMs.clear();
    for (int i = 0; i < kRounds; ++i) {
        const int nr = 1 + (i * 104729) % oppdrag;
        w.Text1->setFocus();
        w.Text1->setText(QString::number(nr));
        t.start();
        QTest::keyClick(w.Text1, Qt::Key_Return);
        windowMs << ms(t);
        int kundeId = 0;
        int anleggId = 0;
        if (!finnOppdrag(db, nr, &kundeId, &anleggId) || w.AktivKundeID() != kundeId) {
            std::fprintf(stderr, "%s: order %d did not show its customer\n", qPrintable(name), nr);
            return false;
        }
        t.start();
        bareOrder(db, nr);
        bareMs << ms(t);
    }
    figure("mainwindow_order_number", name, median(windowMs), median(bareMs));
    const int nr = oppdrag / 2;
    peakFigure(
        "mainwindow_order_number", name,
        [&] {
            w.Text1->setFocus();
            w.Text1->setText(QString::number(nr));
            QTest::keyClick(w.Text1, Qt::Key_Return);
        },
        [&] { bareOrder(db, nr); });
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::runOnEngines(argc, argv, run);
}
