// Opening the booking book on the generated firm: the window loaded with the week of its 60
// technicians (duty roster, absences and booked orders) and shown, on SQLite and (when VYRA_TEST_PG
// names a server) PostgreSQL. The technicians have no booking name and the week's orders no time of
// day, so both are filled inside a transaction that is rolled back: the firm stays as generated. The
// ratio compares with the same statements run bare.

#include "FirmGenerator.h"

#include "booking/BookeBok.h"
#include "booking/NyttOppdrag.h"
#include "core/AppState.h"
#include "core/db/Db.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTableWidget>

#include <cstdio>

using namespace vyra;
using bench::drain;
using bench::median;

namespace {

constexpr int kRounds = 30;
// The generated orders run to the end of 2024: the window opens on the week of today, and the
// firm's today is the last full week of its orders, with the orders booked ahead of it.
const QDate kUke(2024, 12, 16);

// Every order has its end time, as the program writes them; a firm generated before the generator
// wrote them gets them once, for good, and the server's statistics are brought up to date.
bool sluttTider(Db& db)
{
    if (!db.scalar(QStringLiteral("select count(*) from Oppdrag where UtføresTil is null")).toLongLong())
        return true;
    std::fprintf(stderr, "adding end times to the generated orders\n");
    if (DbError e = db.exec(QStringLiteral("update Oppdrag set UtføresTil = Utføres where UtføresTil is null"))) {
        std::fprintf(stderr, "end times: %s\n", qPrintable(e.text));
        return false;
    }
    if (db.engine() == Engine::Postgres)
        db.exec(QStringLiteral("VACUUM ANALYZE Oppdrag"));
    return true;
}

// The week as the booking book needs it: booking names, times of day, a roster entry.
bool fyllUke(Db& db)
{
    const QDateTime fra(kUke, QTime(0, 0));
    const QDateTime til(kUke.addDays(5), QTime(0, 0));
    for (const DbError& e :
         {db.exec(QStringLiteral("update Oppdrag set Tidsrom = '08-16' where Utføres >= ? and Utføres < ?"), {fra, til}),
          db.exec(QStringLiteral("update Person set NavnBB = Navn where PersonType = 'S'")),
          db.exec(QStringLiteral("insert into vaktListe (År, Uke, Vakt, Reserve) values (?, ?, 1, 0)"),
                  {kUke.year(), kUke.weekNumber()})}) {
        if (e) {
            std::fprintf(stderr, "week: %s\n", qPrintable(e.text));
            return false;
        }
    }
    return true;
}

bool run(Engine engine)
{
    test::TestState ts;
    ts.clock->current = QDateTime(kUke, QTime(9, 0));
    if (!bench::useFirm(engine))
        return false;
    Db& db = app().db();
    if (!sluttTider(db) || !db.transaction() || !fyllUke(db)) {
        db.rollback();
        return false;
    }

    QElapsedTimer t;
    QList<double> windowMs, bareMs;
    int rader = 0, oppdrag = 0;
    for (int i = 0; i < kRounds; ++i) {
        t.start();
        {
            NyttOppdrag w(QStringLiteral("BOK"));
            w.load();
            w.show();
            QCoreApplication::processEvents();
            windowMs << t.nsecsElapsed() / 1e6;
            rader = w.BookeGrid->rowCount();
        }
        t.start();
        drain(db, teknikerSql(), {});
        const UkeEtikett uke = ukeFor(kUke);
        drain(db, vaktSql(), {uke.aar, uke.uke});
        QVariantList p;
        drain(db, meldingSql(kUke, QStringLiteral("Alle"), p), p);
        p.clear();
        drain(db, ukeOppdragSql(kUke, QStringLiteral("Alle"), p), p);
        bareMs << t.nsecsElapsed() / 1e6;
    }
    {
        QVariantList p;
        QSqlQuery q = db.query(ukeOppdragSql(kUke, QStringLiteral("Alle"), p), p);
        while (q.next())
            ++oppdrag;
    }
    db.rollback();
    const double w = median(windowMs), b = median(bareMs);
    std::fprintf(stderr, "week of %s: %d rows, %d orders (times of day added, rolled back)\n",
                 qPrintable(kUke.toString(Qt::ISODate)), rader, oppdrag);
    std::printf("booking_week %s %.1f ms ratio %.2f\n", qPrintable(bench::engineName(engine)), w, w / qMax(b, 1e-3));
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::runOnEngines(argc, argv, run);
}
