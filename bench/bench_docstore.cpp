// Storing and fetching a 50 MB document, on SQLite (a temp file) and, when VYRA_TEST_PG names a
// server, on PostgreSQL; the ratio compares with copying the same file on disk. Each figure is the
// median of a few rounds, so other work on the machine shows as outliers, not as the figure.

#include "FirmGenerator.h"
#include "documents/FileStore.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace vyra;
using namespace vyra::test;

namespace {

constexpr qint64 kSize = 50 * 1024 * 1024;
constexpr int kRounds = 5;

double megabytes(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

// Copying the file on disk, the way a file manager would, as the yardstick.
double diskCopyRate(const QString& from, const QString& to)
{
    QFile::remove(to);
    QElapsedTimer t;
    t.start();
    QFile::copy(from, to);
    const double secs = qMax(t.nsecsElapsed() / 1e9, 1e-6);
    QFile::remove(to);
    return megabytes(kSize) / secs;
}

void figure(const char* name, const QString& engine, double rate, double disk)
{
    std::printf("%s %s %.0f MB/s ratio %.2f\n", name, qPrintable(engine), rate, rate / disk);
    std::fflush(stdout);
}

bool run(const QString& engine, const QString& source, const QString& copy, double disk)
{
    qputenv("VYRA_TEST_ENGINE", engine.toUtf8());
    ProgramDatabase t;
    if (!t.ok() || !t.schemaError().isEmpty()) {
        std::fprintf(stderr, "%s: %s %s\n", qPrintable(engine), qPrintable(t.error()), qPrintable(t.schemaError()));
        return false;
    }
    app().DbConnection = t.take();

    QList<double> storeRates;
    QList<double> fetchRates;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        DbError e;
        const int id = LagreFilIBasen(source, QStringLiteral("stor.bin"), {}, app().db(), true, 0, &e);
        const double storeSecs = timer.nsecsElapsed() / 1e9;
        if (id <= 0) {
            std::fprintf(stderr, "%s: store failed: %s\n", qPrintable(engine), qPrintable(e.text));
            return false;
        }
        storeRates << megabytes(kSize) / storeSecs;

        timer.restart();
        frmLastNed transfer;
        transfer.LagreFilFraBasen(copy, id, QStringLiteral("stor.bin"), QStringLiteral("Fil"));
        const bool written = transfer.exec();
        const double fetchSecs = timer.nsecsElapsed() / 1e9;
        if (!written || QFileInfo(copy).size() != kSize) {
            std::fprintf(stderr, "%s: fetch failed\n", qPrintable(engine));
            return false;
        }
        fetchRates << megabytes(kSize) / fetchSecs;
        QFile::remove(copy);
    }
    figure("doc-store", engine, bench::median(storeRates), disk);
    figure("doc-fetch", engine, bench::median(fetchRates), disk);
    app().DbConnection.reset();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    readLocalTimeZoneOnce();  // as the program starts
    QCoreApplication qapp(argc, argv);
    TestState ts;
    const QString source = ts.dir.filePath(QStringLiteral("stor.bin"));
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (qint64 done = 0; done < kSize; done += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            f.write(block);
        }
    }
    const QString copy = ts.dir.filePath(QStringLiteral("kopi.bin"));
    // The best of three copies, so a cold cache does not flatter the database.
    double disk = 0;
    for (int i = 0; i < 3; ++i)
        disk = qMax(disk, diskCopyRate(source, copy));

    bool ok = run(QStringLiteral("sqlite"), source, copy, disk);
    if (!qEnvironmentVariableIsEmpty("VYRA_TEST_PG"))
        ok = run(QStringLiteral("postgres"), source, copy, disk) && ok;
    return ok ? 0 : 1;
}
