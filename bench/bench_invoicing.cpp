// An invoicing run of 10,000 orders on the generated firm, on SQLite and (when VYRA_TEST_PG names a
// server) PostgreSQL: one batch with its file, marks and counters. The ratio compares with writing
// the same file from the same rows without the database. Afterwards the marks, the counters and
// the file are put back as they were, so the firm stays as generated. "--small" runs on a small
// firm of its own, for trying the benchmark out.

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

struct Før {
    int id;
    QVariant av;
    QVariant dato;
    QVariant kunde;
};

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

    // The orders the invoicing list would hold.
    QList<FakturaRad> rader;
    QList<Før> før;
    QSqlQuery q = db.query(
        QStringLiteral("select o.ID, o.FakturertAv, o.FakturertDato, o.AxaptaKunde, "
                       "(select count(*) from ServiceMateriell m where m.OppdragsID = o.ID) from Oppdrag o "
                       "inner join Anlegg a on a.ID = o.AnleggsID inner join Kunde k on k.ID = a.KundeID "
                       "where o.Fakturert = 0 and o.Slettet = 0 and o.Godkjent = 1 "
                       "and (o.AxaptaFakNr is null or o.AxaptaFakNr = '') order by o.ID limit ?"),
        {kOrdre});
    while (q.next()) {
        const int id = q.value(0).toInt();
        rader << FakturaRad{id, q.value(4).toInt(), QString::number(20000 + id % kErpKunder)};
        før << Før{id, q.value(1), q.value(2), q.value(3)};
    }
    q.finish();
    // Each order names its ERP customer, as the list showed it; put back afterwards.
    const auto settKunder = [&](bool tilbake) {
        if (!db.transaction())
            return;
        for (const Før& r : før)
            db.exec(QStringLiteral("update Oppdrag set AxaptaKunde = ? where ID = ?"),
                    {tilbake ? r.kunde : QVariant(kFørsteRecId + r.id % kErpKunder), r.id});
        db.commit();
        // The run meets the rows as a firm's database keeps them: not behind fresh dead versions, nor
        // beside the copy of a full log into the SQLite file.
        db.exec(engine == Engine::Postgres ? QStringLiteral("vacuum (analyze) Oppdrag")
                                           : QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    };
    settKunder(false);
    QSqlQuery f = db.query(QStringLiteral("select FakturaBatchnr, SisteFakturaLinje, Faktureres from Firma"));
    if (!f.next() || rader.size() < kOrdre) {
        std::fprintf(stderr, "no firm record or too few orders (%lld)\n", qlonglong(rader.size()));
        f.finish();
        settKunder(true);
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
        settKunder(true);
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
    if (db.transaction()) {
        for (const Før& r : før)
            db.exec(QStringLiteral("update Oppdrag set Fakturert = 0, FakturertAv = ?, FakturertDato = ?, AxaptaKunde = ? "
                                   "where ID = ?"),
                    {r.av, r.dato, r.kunde, r.id});
        db.exec(QStringLiteral("update Firma set FakturaBatchnr = ?, SisteFakturaLinje = ?, Faktureres = ?"), tellere);
        fjernTyper();
        db.commit();
    }
    // Each run leaves two dead versions of every order it marked. A firm's server clears them in
    // the background; the kept server lives only seconds per run, so without this the next runs
    // wade through all earlier runs' dead rows and the figure grows with the number of runs.
    if (engine == Engine::Postgres) {
        if (const DbError e = db.exec(QStringLiteral("vacuum (analyze) Oppdrag, Firma")))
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
