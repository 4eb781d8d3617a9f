// The office main window on the generated firm: showing a customer with its tabs, stepping with
// PageDown, and a customer search, on SQLite and (when VYRA_TEST_PG names a server) PostgreSQL. The
// ratio compares with the same statements run bare, their rows read and dropped.

#include "FirmGenerator.h"

#include "core/AppState.h"
#include "customers/FinnRecord.h"
#include "customers/KundeData.h"
#include "customers/frmKunde.h"
#include "documents/CustomerDocuments.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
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

void figure(const char* name, const QString& engine, double value, double bare)
{
    std::printf("%s %s %.1f ms ratio %.2f\n", name, qPrintable(engine), value, value / qMax(bare, 1e-3));
    std::fflush(stdout);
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
    for (const char* r : {"Supervisor", "KanEndreKunde", "Kanseperson", "KanseAnlegg", "KanEndreAnlegg", "KanseService",
                          "KanEndreService", "KanSedok", "KanseLeveranse"})
        app().login.setRight(QString::fromUtf8(r), true);
    Db& db = app().db();
    const QString name = bench::engineName(engine);

    frmKunde w;
    w.onProgramEnd = [] {};
    if (!w.Form_Load())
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

    windowMs.clear();
    bareMs.clear();
    for (int i = 0; i < kRounds; ++i) {
        t.start();
        w.FinnKunde(QStringLiteral("Neste"));
        windowMs << ms(t);
        t.start();
        bareLoad(db, w.AktivKundeID());
        bareMs << ms(t);
    }
    figure("mainwindow_pagedown", name, median(windowMs), median(bareMs));

    // A name search as users type it: the beginning of a name, and a part of it.
    auto* navn = qobject_cast<QLineEdit*>(w.txtFields.value(2));
    for (const QString& term : {QStringLiteral("Berg"), QStringLiteral("*sen A")}) {
        windowMs.clear();
        bareMs.clear();
        const int rounds = 10;
        for (int i = 0; i < rounds; ++i) {
            navn->setFocus();
            navn->setText(term);
            FinnRecord f(&w);
            t.start();
            f.Søket();
            windowMs << ms(t);
            t.start();
            drain(db, finnKundeSql(QStringLiteral("Navn"), true), {sokeMonster(term), 0});
            bareMs << ms(t);
        }
        figure(term.startsWith(QLatin1Char('*')) ? "mainwindow_search_part" : "mainwindow_search", name,
               median(windowMs), median(bareMs));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::runOnEngines(argc, argv, run);
}
