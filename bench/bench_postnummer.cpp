// The post-code import of a file of 5,000 codes into a fresh program database, on SQLite and, when
// VYRA_TEST_PG names a server, on PostgreSQL; the ratio compares with the goal of one second.

#include "admin/AdminData.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

using namespace vyra;
using namespace vyra::test;

namespace {

constexpr int kCodes = 5000;
constexpr double kGoalMs = 1000;

bool run(const QString& engine, const QString& file)
{
    qputenv("VYRA_TEST_ENGINE", engine.toUtf8());
    ProgramDatabase t;
    if (!t.ok() || !t.schemaError().isEmpty()) {
        std::fprintf(stderr, "%s: %s %s\n", qPrintable(engine), qPrintable(t.error()), qPrintable(t.schemaError()));
        return false;
    }
    app().DbConnection = t.take();
    // A table already full of codes, as a firm has it before the yearly refresh.
    PostnummerResultat r = ImporterPostnummer(file);
    QElapsedTimer timer;
    timer.start();
    r = ImporterPostnummer(file);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!r.ok || r.antall != kCodes) {
        std::fprintf(stderr, "%s: import failed: %s\n", qPrintable(engine), qPrintable(r.melding));
        return false;
    }
    std::printf("postcode-import %s %.0f ms ratio %.2f\n", qPrintable(engine), ms, ms / kGoalMs);
    std::fflush(stdout);
    app().DbConnection.reset();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    TestState ts;
    const QString file = ts.dir.filePath(QStringLiteral("POSTNRSS.TXT"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 0; i < kCodes; ++i)
            f.write("\"" + QByteArray::number(10000 + i).right(4) + "\";\"STED " + QByteArray::number(i)
                    + " \xC6\xD8\xC5\";\"0301\";\"OSLO\";\"G\"\r\n");
    }
    if (argc > 1)
        return run(QString::fromLocal8Bit(argv[1]), file) ? 0 : 1;
    // The test support builds one schema template per process and engine: one process each.
    QStringList engines{QStringLiteral("sqlite")};
    if (!qEnvironmentVariableIsEmpty("VYRA_TEST_PG"))
        engines << QStringLiteral("postgres");
    bool ok = true;
    for (const QString& engine : engines) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {engine});
        ok = child.waitForFinished(-1) && child.exitCode() == 0 && ok;
    }
    return ok ? 0 : 1;
}
