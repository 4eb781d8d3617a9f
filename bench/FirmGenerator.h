#pragma once
// A realistic firm for the benchmarks: 100,000 customers, 150,000 sites, 1,000,000 work orders and
// what hangs on them (contacts, alarm transmissions, deliveries, material lines, documents),
// generated once per engine and kept: a SQLite file under bench/data/, a database on the
// PostgreSQL server that VYRA_TEST_PG names. Every benchmark that needs a firm opens it here.

#include "core/db/Db.h"

#include <QElapsedTimer>
#include <QList>

#include <functional>
#include <memory>

namespace vyra::bench {

struct FirmSize {
    int kunder = 100000;
    int anlegg = 150000;
    int oppdrag = 1000000;
    int kontakter = 150000;
    int teknikere = 60;
    int leveranser = 300000;
    int materiell = 500000;
    int dokumenter = 50000;
};

// The full firm, or with VYRA_BENCH_KUNDER=2000 a small one of that many customers and the rest in
// proportion (generated once and kept apart from the full one), to try a benchmark quickly.
FirmSize firmSize();

// The firm on that engine, generated first when it is not there (or was left half-made). Null with
// *error set when the engine cannot be reached; PostgreSQL needs VYRA_TEST_PG, a server that runs
// with the durability a firm's server has (fsync, synchronous commit and full-page writes on).
std::unique_ptr<Db> openFirm(Engine engine, QString* error, const FirmSize& size = firmSize());
// Opens the firm as the program's connection; false, the reason told on stderr, when it cannot.
bool useFirm(Engine engine, const FirmSize& size = firmSize());

// "sqlite" or "postgres".
QString engineName(Engine engine);

// The median of the rounds: other work on the machine shows as outliers, not as the figure.
double median(QList<double> v);
// Runs the statement and reads every value of every row as text, as a window's fill does, without
// a window: the bare figure a benchmark's ratio is taken against. *first receives the first row's
// first value.
void drain(Db& db, const QString& sql, const QVariantList& params, QVariant* first = nullptr);
// Milliseconds since the timer started.
double ms(const QElapsedTimer& t);

// The process's high-water mark of resident memory, in kB.
long peakKb();
// Starts the high-water mark again from the present resident size, freed memory given back first
// so that one run's pages do not count as the next one's.
void resetPeak();
// The high-water mark of resident memory while call runs, in kB, from a fresh start.
long peakKbOf(const std::function<void()>& call);

// main() of a benchmark of windows: offscreen, on SQLite and then on PostgreSQL where VYRA_TEST_PG
// names a server; 0 when every run succeeded.
int runOnEngines(int argc, char** argv, const std::function<bool(Engine)>& run);

}  // namespace vyra::bench
