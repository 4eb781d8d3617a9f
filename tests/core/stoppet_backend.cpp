// A test program that stops its own server process and then ends as it is told on its input, for
// the test that the process runs again whatever ends a test: connects to the database named on the
// command line (on the server VYRA_TEST_PG names), stops its session's server process, prints
// "STOPPET <pid>", then reads one word: "abort" (a fatal error), "segv" (a crash), "exit" (an exit
// that unwinds nothing); nothing, and it waits to be killed.

#include "core/db/Db.h"
#include "support/PgServers.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace vyra;

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    if (argc < 2)
        return 2;
    DbParams p = DbParams::postgresFromText(qEnvironmentVariable("VYRA_TEST_PG"));
    p.database = QString::fromLocal8Bit(argv[1]);
    QString error;
    std::unique_ptr<Db> db = Db::open(p, &error);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 3;
    }
    const int pid = db->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    test::StoppedBackend stop(pid);
    if (!stop.stopped())
        return 4;
    std::printf("STOPPET %d\n", pid);
    std::fflush(stdout);
    char word[16] = {};
    if (!std::fgets(word, sizeof word, stdin))
        for (;;)
            std::getchar();
    if (std::strncmp(word, "abort", 5) == 0)
        qFatal("told to fail");
    if (std::strncmp(word, "segv", 4) == 0)
        std::raise(SIGSEGV);
    std::exit(5);
}
