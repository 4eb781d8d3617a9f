// The legacy import of a firm of 10,000 customers (each with a site) and 50,000 orders, read through
// the in-memory reader, into an empty program database: on SQLite and, when VYRA_TEST_PG names a
// server, on PostgreSQL. One round per engine; the figure is the whole run, commit included.

#include "core/db/Db.h"
#include "support/LegacyFixture.h"
#include "FirmGenerator.h"
#include "core/AppState.h"
#include "legacy/LegacyImport.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace vyra;
using namespace vyra::test;

namespace {

// The legacy rows of the three tables written as they are, in the program's columns of those names.
double bareInserts(MemoryLegacyDatabase& legacy)
{
    // A database of its own, so the bare rows never meet the imported ones. Every failure here
    // returns -1, which run tells from a time by its sign.
    ProgramDatabase t;
    if (!t.ok() || !t.schemaError().isEmpty())
        return -1;
    Db& db = t.db();
    QElapsedTimer timer;
    // Starts after the schema is built, so the figure covers the inserts and the commit but not
    // the set-up.
    timer.start();
    if (!db.transaction())
        return -1;
    for (const char* name : {"Kunde", "Anlegg", "Oppdrag"}) {
        const LegacyTable& table = legacy.table(QString::fromUtf8(name));
        QList<int> fields;
        QStringList columns;
        QStringList marks;
        // Legacy fields without a column of the same name are left out. The list keeps each
        // remaining field's index, so with fields 0 and 2 kept, a row binds its values 0 and 2 to
        // the two marks in that order.
        for (int f = 0; f < table.fields.size(); ++f) {
            if (!db.column(table.name, table.fields[f].name))
                continue;
            fields << f;
            columns << table.fields[f].name;
            marks << QStringLiteral("?");
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table.name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        for (const QVariantList& row : table.rows) {
            QVariantList values;
            for (int f : fields)
                values << row.value(f);
            if (DbError e = db.exec(sql, values)) {
                std::fprintf(stderr, "bare insert into %s: %s\n", name, qPrintable(e.text));
                db.rollback();
                return -1;
            }
        }
    }
    if (!db.commit())
        return -1;
    return bench::ms(timer);
}

constexpr int kCustomers = 10000;
constexpr int kOrdersPerCustomer = 5;

bool run(Engine engine)
{
    const QString name = bench::engineName(engine);
    // Must come before both ProgramDatabase objects, here and in bareInserts: neither is passed
    // the engine.
    qputenv("VYRA_TEST_ENGINE", name.toUtf8());
    TestState ts;
    ProgramDatabase t;
    if (!t.ok() || !t.schemaError().isEmpty()) {
        std::fprintf(stderr, "%s: %s %s\n", qPrintable(name), qPrintable(t.error()), qPrintable(t.schemaError()));
        return false;
    }
    app().DbConnection = t.take();
    const qint64 me = app().db().insertAndGetId(QStringLiteral(
        "INSERT INTO Person (PersonType, Navn, LoginNavn, Supervisor) VALUES ('B', 'Bench', 'bench', 1)"));
    // The import runs as the Person row just inserted, with the Supervisor right.
    app().login.AktivBrukerID = int(me);
    app().login.AktivBrukerNavn = QStringLiteral("Bench");
    app().login.LoginName = QStringLiteral("bench");
    app().login.setRight(QStringLiteral("Supervisor"), true);

    MemoryLegacyDatabase legacy;
    fillLegacyFirm(legacy, kCustomers, kOrdersPerCustomer);
    LegacyImport import(app().db(), legacy);
    DbError e;
    QElapsedTimer timer;
    timer.start();
    const LegacyImport::Outcome outcome = import.run(&e);
    const double ms = bench::ms(timer);
    // Counted outside the timed span, and before the connection is released below.
    const int orders = app().db().scalar(QStringLiteral("SELECT count(*) FROM Oppdrag")).toInt();
    const int customers = app().db().scalar(QStringLiteral("SELECT count(*) FROM Kunde")).toInt();
    app().DbConnection.reset();
    // A run reported as done still fails unless exactly 10,000 customers and 10,000 * 5 = 50,000
    // orders arrived.
    if (outcome != LegacyImport::Outcome::Done || orders != kCustomers * kOrdersPerCustomer || customers != kCustomers) {
        std::fprintf(stderr, "%s: import failed: %s (%d customers, %d orders)\n", qPrintable(name), qPrintable(e.text),
                     customers, orders);
        return false;
    }
    // Writes the same legacy rows that the import has just read, so the two times are comparable.
    const double bare = bareInserts(legacy);
    if (bare < 0)
        return false;
    // An import of 3,000 ms against 1,500 ms bare prints ratio 2.00. The floor of 0.001 ms keeps
    // the division from a zero time.
    std::printf("legacy-import %s %.0f ms ratio %.2f\n", qPrintable(name), ms, ms / qMax(bare, 1e-3));
    // Customers count twice because each has one site: 10,000 * 2 + 50,000 = 70,000 rows, which in
    // 2,000 ms gives 35,000 rows/s.
    std::fprintf(stderr, "  %d customers, %d orders, %.0f rows/s\n", customers, orders,
                 (customers * 2 + orders) / (ms / 1000));
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::runOnEngines(argc, argv, run);
}
