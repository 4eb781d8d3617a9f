// Opening the site card on the generated firm: the card built, its site read with the delivered
// products, the access-card batches and the alarm lines, and shown, for a site with at least 200
// equipment rows, on SQLite and (when VYRA_TEST_PG names a server) PostgreSQL. When the firm has no
// such site, the rows are added to its fullest site inside a transaction that is rolled back, so
// the firm stays as generated. The ratio compares with the same statements run bare.

#include "FirmGenerator.h"

#include "core/AppState.h"
#include "core/db/Db.h"
#include "customers/KundeData.h"
#include "sites/EquipmentLists.h"
#include "sites/frmAnlegg.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace vyra;
using bench::drain;
using bench::median;

namespace {

constexpr int kRounds = 30;
constexpr int kRows = 200;

int equipmentRows(Db& db, int site)
{
    return db.scalar(QStringLiteral("select count(*) from Leveranse where AnleggsID = ? and Slettet = 0"), {site}).toInt()
         + db.scalar(QStringLiteral("select count(*) from ServiceMateriell inner join Oppdrag on "
                                    "ServiceMateriell.OppdragsID = Oppdrag.ID where Oppdrag.AnleggsID = ? and "
                                    "ServiceMateriell.Type = 'V'"),
                     {site}).toInt()
         + db.scalar(QStringLiteral("select count(*) from AdgangsKort where AnleggsID = ?"), {site}).toInt()
         + db.scalar(QStringLiteral("select count(*) from AlarmOverføring where AnleggsID = ?"), {site}).toInt();
}

// Deliveries, access-card batches and alarm lines, in the proportions a large site has them.
bool addRows(Db& db, int site, int missing)
{
    for (int i = 0; i < missing; ++i) {
        DbError e;
        if (i % 10 < 7)
            e = db.exec(QStringLiteral("insert into Leveranse (AnleggsID, ProduktID, AxaptaVareID, VareNr, Beskrivelse, "
                                       "Antall, InstallertDato, SerieNummer, Merknader, Slettet) "
                                       "values (?, 0, 1, ?, 'Detektor', 1, getdate(), ?, 'Montert i gang', 0)"),
                        {site, QStringLiteral("D-%1").arg(i), QStringLiteral("SN%1").arg(i)});
        else if (i % 10 < 9)
            e = db.exec(QStringLiteral("insert into AdgangsKort (AnleggsID, Kortype, Antall, TagNrFra, TagNrTil, "
                                       "Merknader) values (?, 'Prox', 10, ?, ?, 'Levert resepsjonen')"),
                        {site, i * 10, i * 10 + 9});
        else
            e = db.exec(QStringLiteral("insert into AlarmOverføring (AnleggsID, OverføringsNummer, OverførtTil) "
                                       "values (?, ?, 'Alarmsentralen')"),
                        {site, QString::number(i)});
        if (e) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(e.text));
            return false;
        }
    }
    return true;
}

bool run(Engine engine)
{
    test::TestState ts;
    if (!bench::useFirm(engine))
        return false;
    for (const char* r : {"KanEndreAnlegg", "kanservicekontrakt", "KanseLeveranse", "KanSeAdgangskort",
                          "KanSeAlarmoverføring"})
        app().login.setRight(QString::fromUtf8(r), true);
    Db& db = app().db();

    const int site = db.scalar(QStringLiteral("select AnleggsID from Leveranse group by AnleggsID "
                                              "order by count(*) desc, AnleggsID limit 1")).toInt();
    const int rows = equipmentRows(db, site);
    const bool added = rows < kRows;
    if (added && (!db.transaction() || !addRows(db, site, kRows - rows))) {
        db.rollback();
        return false;
    }

    QElapsedTimer t;
    QList<double> windowMs, bareMs;
    for (int i = 0; i < kRounds; ++i) {
        t.start();
        {
            frmAnlegg card;
            card.load();
            card.HentAnlegg(site);
            card.show();
            QCoreApplication::processEvents();
            windowMs << t.nsecsElapsed() / 1e6;
        }
        t.start();
        drain(db, QStringLiteral("select * from Anlegg where ID = ?"), {site});
        hentLeveranseRader(db, site);
        drain(db, adgangskortSql(), {site});
        drain(db, alarmOverføringerSql(), {site});
        bareMs << t.nsecsElapsed() / 1e6;
    }
    const int shown = equipmentRows(db, site);
    if (added)
        db.rollback();
    const double w = median(windowMs), b = median(bareMs);
    std::fprintf(stderr, "site %d: %d equipment rows%s\n", site, shown, added ? " (added, rolled back)" : "");
    std::printf("sitecard_open %s %.1f ms ratio %.2f\n", qPrintable(bench::engineName(engine)), w, w / qMax(b, 1e-3));
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::runOnEngines(argc, argv, run);
}
