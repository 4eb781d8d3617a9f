// An invoicing run of 10,000 orders on the generated firm, on SQLite and (when VYRA_TEST_PG names a
// server) PostgreSQL: one batch with its file, marks and counters, on orders that inserts alone
// wrote (copies of the firm's approved orders, made just before the run). The ratio compares with
// writing the same file from the same rows without the database. Afterwards the copies, the
// counters and the file go, so the firm stays as generated. "--small" runs on a small firm of its
// own, for trying the benchmark out.

#include "FirmGenerator.h"

#include "core/AppState.h"
#include "core/db/Db.h"
#include "invoicing/Fakturering.h"
#include "support/Doubles.h"
#include "support/ErpFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace vyra;

namespace {

constexpr int kOrdre = 10000;
bool liten = false;

// The ERP customers the run's orders are billed to: a firm bills a month's orders to many.
constexpr int kErpKunder = 3000;
constexpr int kFørsteRecId = 100000;

bool run(Engine engine)
{
    test::TestState ts;
    bench::FirmSize size = bench::firmSize();
    if (liten)
        size = bench::FirmSize{600, 800, 45000, 800, 5, 500, 90000, 10};
    if (!bench::useFirm(engine, size))
        return false;
    Db& db = app().db();
    QTemporaryDir mappe;
    const QString folder = mappe.path() + QLatin1Char('/');

    // The generated firm has no order types: its orders' types are made invoiced for the run, as a
    // firm has them, and taken away again afterwards.
    QStringList nyeTyper;
    {
        QSqlQuery t = db.query(QStringLiteral("select distinct OppdragsType from Oppdrag where OppdragsType is not null "
                                              "and not exists (select 1 from OppdragsType y where y.Tekst = Oppdrag.OppdragsType)"));
        while (t.next())
            nyeTyper << t.value(0).toString();
    }
    for (const QString& type : std::as_const(nyeTyper))
        db.exec(QStringLiteral("insert into OppdragsType (Tekst, Faktureres) values (?, 1)"), {type});
    const auto fjernTyper = [&] {
        for (const QString& type : std::as_const(nyeTyper))
            db.exec(QStringLiteral("delete from OppdragsType where Tekst = ?"), {type});
    };

    // The ERP system the run names the customers from, a database of its own beside the firm's.
    QString erpFeil;
    app().ErpConnection = test::openErpFixture(mappe.filePath(QStringLiteral("erp.db")), &erpFeil);
    if (!app().ErpConnection) {
        std::fprintf(stderr, "no ERP database: %s\n", qPrintable(erpFeil));
        fjernTyper();
        return false;
    }
    {
        Db& erp = *app().ErpConnection;
        erp.transaction();
        for (int i = 0; i < kErpKunder; ++i)
            erp.exec(QStringLiteral("INSERT INTO custtable (recid, accountnum, name, dataareaid) VALUES (?, ?, ?, 'JWF')"),
                     {kFørsteRecId + i, QString::number(20000 + i), QStringLiteral("Kunde %1").arg(i)});
        erp.commit();
    }

    // The orders the invoicing list would hold: the firm's first approved orders not yet invoiced.
    QList<std::pair<int, int>> kilder;  // the order and its number of lines
    QSqlQuery q = db.query(
        QStringLiteral("select o.ID, (select count(*) from ServiceMateriell m where m.OppdragsID = o.ID) from Oppdrag o "
                       "inner join Anlegg a on a.ID = o.AnleggsID inner join Kunde k on k.ID = a.KundeID "
                       "where o.Fakturert = 0 and o.Slettet = 0 and o.Godkjent = 1 "
                       "and (o.AxaptaFakNr is null or o.AxaptaFakNr = '') order by o.ID limit ?"),
        {kOrdre});
    while (q.next())
        kilder << std::pair{q.value(0).toInt(), q.value(1).toInt()};
    q.finish();

    // The run meets its orders as a firm's server may hold them: written by inserts alone, as the
    // legacy import writes a firm's orders or a month's service orders are made at once, and not
    // vacuumed since, so that their pages are as full as inserts leave them. Copies of those
    // orders, each naming its ERP customer, with their lines, are inserted just before the run and
    // taken away afterwards. An order updated and vacuumed here would find room on its page that a
    // firm's may not have.
    const auto kolonner = [&](const QString& tabell, const QStringList& utenom) {
        QStringList r;
        for (const ColumnInfo& c : db.columns(tabell))
            if (!utenom.contains(c.name, Qt::CaseInsensitive))
                r << c.name;
        return r.join(QStringLiteral(", "));
    };
    const QString ordreKolonner = kolonner(QStringLiteral("Oppdrag"), {QStringLiteral("ID"), QStringLiteral("AxaptaKunde")});
    const QString linjeKolonner =
        kolonner(QStringLiteral("ServiceMateriell"), {QStringLiteral("ID"), QStringLiteral("OppdragsID")});
    QList<FakturaRad> rader;
    QList<int> kopier;
    if (db.transaction()) {
        for (const auto& [id, linjer] : std::as_const(kilder)) {
            const qint64 kopi =
                db.insertAndGetId(QStringLiteral("insert into Oppdrag (AxaptaKunde, %1) select ?, %1 from Oppdrag where ID = ?")
                                      .arg(ordreKolonner),
                                  {kFørsteRecId + id % kErpKunder, id});
            if (kopi <= 0)
                break;
            if (linjer > 0)
                db.exec(QStringLiteral("insert into ServiceMateriell (OppdragsID, %1) select ?, %1 from ServiceMateriell "
                                       "where OppdragsID = ?")
                            .arg(linjeKolonner),
                        {kopi, id});
            kopier << int(kopi);
            rader << FakturaRad{int(kopi), linjer, QString::number(20000 + id % kErpKunder)};
        }
        db.commit();
    }
    const auto fjernKopier = [&] {
        if (!db.transaction())
            return;
        const QString liste = db.dialect().valueListSql(true);
        db.exec(QStringLiteral("delete from ServiceMateriell where OppdragsID in (%1)").arg(liste), {jsonList(kopier)});
        db.exec(QStringLiteral("delete from Oppdrag where ID in (%1)").arg(liste), {jsonList(kopier)});
        db.commit();
    };
    // A firm's server has written the inserted pages out long before the run (a checkpoint
    // between, so the run's first change of each page logs it whole), and SQLite has copied its log
    // into the file.
    db.exec(engine == Engine::Postgres ? QStringLiteral("checkpoint") : QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    QSqlQuery f = db.query(QStringLiteral("select FakturaBatchnr, SisteFakturaLinje, Faktureres from Firma"));
    if (!f.next() || rader.size() < kOrdre) {
        std::fprintf(stderr, "no firm record or too few orders (%lld)\n", qlonglong(rader.size()));
        f.finish();
        fjernKopier();
        fjernTyper();
        return false;
    }
    const QVariantList tellere{f.value(0), f.value(1), f.value(2)};
    f.finish();

    QElapsedTimer t;
    t.start();
    const FakturaResultat res = fakturerBatch(folder, rader, 1);
    const double kjøring = bench::ms(t);
    if (!res.ok) {
        std::fprintf(stderr, "run failed: %s\n", qPrintable(res.feil));
        fjernKopier();
        fjernTyper();
        return false;
    }

    // The same lines written without the database: the rows already read, formatted and written.
    QFile file(res.fil);
    const qint64 bytes = file.size();
    QByteArray innhold;
    if (file.open(QIODevice::ReadOnly))
        innhold = file.readAll();
    file.close();
    t.start();
    const QList<QByteArray> deler = innhold.split('\n');
    QStringList tekst;
    tekst.reserve(deler.size());
    for (const QByteArray& d : deler)
        if (!d.isEmpty())
            tekst << QString::fromLatin1(d.chopped(1));
    QFile bare(folder + QStringLiteral("bare.txt"));
    bare.open(QIODevice::WriteOnly);
    bare.write(batchTekst(tekst));
    bare.close();
    const double uten = bench::ms(t);

    // Put the firm back as it was.
    fjernKopier();
    if (db.transaction()) {
        db.exec(QStringLiteral("update Firma set FakturaBatchnr = ?, SisteFakturaLinje = ?, Faktureres = ?"), tellere);
        fjernTyper();
        db.commit();
    }
    // The copies leave dead rows and the counters dead versions. A firm's server clears them in the
    // background; the kept server lives only seconds per run, so without this the next runs wade
    // through all earlier runs' dead rows, and their copies would not reuse the room.
    if (engine == Engine::Postgres) {
        if (const DbError e = db.exec(QStringLiteral("vacuum (analyze) Oppdrag, ServiceMateriell, Firma")))
            std::fprintf(stderr, "vacuum failed: %s\n", qPrintable(e.text));
    }
    std::printf("invoicing_run_%d_orders %s %.1f ms ratio %.2f\n", kOrdre, qPrintable(bench::engineName(engine)),
                kjøring, kjøring / qMax(uten, 1e-3));
    std::fprintf(stderr, "  %lld orders written, %lld bytes, %lld left out\n", qlonglong(res.skrevet.size()),
                 qlonglong(bytes), qlonglong(res.utelatt.size()));
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--small") == 0)
            liten = true;
    return bench::runOnEngines(argc, argv, run);
}
