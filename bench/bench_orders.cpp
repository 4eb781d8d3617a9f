// Opening a work order with 100 material lines in the work-order window on the generated firm, on
// SQLite and (when VYRA_TEST_PG names a server) PostgreSQL. The lines are added inside a
// transaction that is rolled back, so the firm stays as generated. The ratio compares with the
// same statements run bare, their rows read and dropped. A firm generated before the index on
// OrgOppdrag gets it inside that transaction too.

#include "FirmGenerator.h"

#include "core/AppState.h"
#include "core/db/Db.h"
#include "orders/frmOppdrag.h"
#include "schema/SchemaObjects.h"
#include "schema/SchemaUpgrade.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <cstdio>

using namespace vyra;
using bench::drain;
using bench::median;
using bench::ms;

namespace {

constexpr int kRounds = 20;
constexpr int kLinjer = 100;

// What loading one order reads, without a window.
void bareLoad(Db& db, int oppdragId, int anleggId, int kundeId)
{
    drain(db, QStringLiteral("select * from Oppdrag where ID = ?"), {oppdragId});
    drain(db, QStringLiteral("select * from Anlegg where ID = ?"), {anleggId});
    drain(db, QStringLiteral("select ID from Oppdrag where OrgOppdrag = ?"), {oppdragId});
    drain(db, QStringLiteral("select Oppdrag.FNavn, Kunde.ID, Kunde.Navn, Kunde.Adresse, Kunde.PostNummer from Oppdrag "
                             "inner join Anlegg on Anlegg.ID = Oppdrag.AnleggsID inner join Kunde on Kunde.ID = Anlegg.KundeID "
                             "where Oppdrag.ID = ?"),
          {oppdragId});
    drain(db, QStringLiteral("select * from ServiceMateriell where OppdragsID = ?"), {oppdragId});
    drain(db, QStringLiteral("select ID, Navn from SisteFakturaSted where AnleggsID = ? order by Opprettet desc"), {kundeId});
    drain(db, QStringLiteral("select ID, Navn from Person where KundeID = ?"), {kundeId});
}

bool run(Engine engine)
{
    test::TestState ts;
    if (!bench::useFirm(engine))
        return false;
    for (const char* r : {"KanEndreService", "KanGodkjenne", "kanfakturere", "KanEndreLeveranse"})
        app().login.setRight(QString::fromUtf8(r), true);
    registerOrderWindows(app().windows);
    Db& db = app().db();

    // An order from the middle of the table, on a site with a customer.
    QSqlQuery q = db.query(QStringLiteral("select Oppdrag.ID, Anlegg.ID, Kunde.ID from Oppdrag "
                                          "inner join Anlegg on Anlegg.ID = Oppdrag.AnleggsID "
                                          "inner join Kunde on Kunde.ID = Anlegg.KundeID "
                                          "where Oppdrag.ID >= ? order by Oppdrag.ID limit 1"),
                           {db.scalar(QStringLiteral("select max(ID) from Oppdrag")).toInt() / 2});
    if (!q.next()) {
        std::fprintf(stderr, "no order\n");
        return false;
    }
    const int oppdrag = q.value(0).toInt();
    const int anlegg = q.value(1).toInt();
    const int kunde = q.value(2).toInt();
    q.finish();

    if (!db.transaction())
        return false;
    // A firm generated before the index on OrgOppdrag gets it here as its upgrade would give it;
    // the rollback below takes it away again.
    if (recordedSchemaVersion(db) < 10049)
        AddIndex(db, QStringLiteral("Oppdrag"), false, {QStringLiteral("OrgOppdrag")});
    for (int i = 0; i < kLinjer; ++i)
        db.exec(QStringLiteral("insert into ServiceMateriell (OppdragsID, Type, VareNr, Beskrivelse, Antall, Pris, Faktureres) "
                               "values (?, 'V', ?, ?, ?, ?, 1)"),
                {oppdrag, QStringLiteral("VARE-%1").arg(i), QStringLiteral("Vare nummer %1").arg(i), 1 + i % 3, 99.5 + i});

    QElapsedTimer t;
    QList<double> windowMs;
    QList<double> bareMs;
    for (int i = 0; i < kRounds; ++i) {
        t.start();
        QPointer<frmOppdrag> w = qobject_cast<frmOppdrag*>(app().windows.open(WindowNames::frmOppdrag, QStringLiteral("Kunde")));
        w->HentOppdraget(oppdrag);
        windowMs << ms(t);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        t.start();
        bareLoad(db, oppdrag, anlegg, kunde);
        bareMs << ms(t);
    }
    db.rollback();
    const double window = median(windowMs);
    std::printf("orders_open_100_lines %s %.1f ms ratio %.2f\n", qPrintable(bench::engineName(engine)), window,
                window / qMax(median(bareMs), 1e-3));
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::runOnEngines(argc, argv, run);
}
