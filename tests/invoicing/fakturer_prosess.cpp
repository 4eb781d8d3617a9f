// One workstation invoicing for the concurrency test: opens the program database named on the
// command line, takes the invoicing lock as the run does (or, for "forbi", acts as if it had been
// released by hand) and writes one batch of its share of the approved orders not yet invoiced, in
// an order of its own. Prints the batch number it used (0 when none). With "krasj-<step>" it takes
// every such order in turn and dies at that step of the run ("commit": before the commit, its file
// written; "flytting": after the commit, before its file is put in place). The ERP database it
// names its customers from is the file after the mode.

#include "core/AppState.h"
#include "core/db/Db.h"
#include "invoicing/Fakturering.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <csignal>

using namespace vyra;

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    AppStateRelease release;
    const QStringList args = qapp.arguments();
    // engine file host port database user password mappe seed mode erp
    if (args.size() < 12)
        return 2;
    DbParams p;
    p.engine = args[1] == QLatin1String("postgres") ? Engine::Postgres : Engine::Sqlite;
    p.file = args[2];
    p.host = args[3];
    p.port = args[4].toInt();
    p.database = args[5];
    p.user = args[6];
    p.password = args[7];
    QString feil;
    app().DbConnection = Db::open(p, &feil);
    if (!app().DbConnection) {
        QTextStream(stderr) << feil << '\n';
        return 3;
    }
    DbParams erp;
    erp.engine = Engine::Sqlite;
    erp.file = args[11];
    app().ErpConnection = Db::open(erp, &feil);
    if (!app().ErpConnection) {
        QTextStream(stderr) << feil << '\n';
        return 3;
    }
    const QString mappe = args[8];
    const int seed = args[9].toInt();
    const bool forbi = args[10] == QLatin1String("forbi");
    const bool krasj = args[10].startsWith(QLatin1String("krasj-"));
    const FakturaSteg dødsSteg = args[10] == QLatin1String("krasj-flytting") ? FakturaSteg::Flytting : FakturaSteg::Commit;

    QList<FakturaRad> rader;
    QSqlQuery q = app().db().query(QStringLiteral(
        "SELECT o.ID, (SELECT count(*) FROM ServiceMateriell m WHERE m.OppdragsID = o.ID) FROM Oppdrag o "
        "WHERE o.Godkjent = 1 AND o.Fakturert = 0 ORDER BY o.ID"));
    // Two thirds of the orders, overlapping with the other workstations' shares.
    for (int i = 0; q.next(); ++i)
        if (krasj || (i + seed) % 3 != 0)
            rader << FakturaRad{q.value(0).toInt(), q.value(1).toInt(), QStringLiteral("10021")};
    q.finish();
    QRandomGenerator r{quint32(seed)};
    if (!krasj)
        std::shuffle(rader.begin(), rader.end(), r);

    if (!forbi && !taFaktureringsLås() && !ventPåFaktureringsLås(*app().clock, 30, true)) {
        QTextStream(stderr) << "Fikk ikke tilgang til å Fakturere!\n";
        return 4;
    }
    const auto dø = [krasj, dødsSteg](FakturaSteg steg) {
        if (krasj && steg == dødsSteg)
            std::raise(SIGKILL);
        return false;
    };
    const FakturaResultat res = fakturerBatch(mappe, rader, 100 + seed, dø);
    if (!forbi)
        slippFaktureringsLås();
    if (!res.ok) {
        QTextStream(stderr) << res.feil << '\n';
        return 5;
    }
    QTextStream(stdout) << res.batchnr << '\n';
    return 0;
}
