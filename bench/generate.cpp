// Generates the benchmark firm on SQLite and, when VYRA_TEST_PG names a server, on PostgreSQL,
// unless it is there already.

#include "FirmGenerator.h"

#include <QCoreApplication>

#include <cstdio>

using namespace vyra;

int main(int argc, char** argv)
{
    QCoreApplication a(argc, argv);
    QList<Engine> engines{Engine::Sqlite};
    if (!qEnvironmentVariable("VYRA_TEST_PG").isEmpty())
        engines << Engine::Postgres;
    for (Engine e : engines) {
        QString error;
        if (!bench::openFirm(e, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(bench::engineName(e)), qPrintable(error));
            return 1;
        }
    }
    return 0;
}
