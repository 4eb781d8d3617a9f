// The reader of Jet files on damaged copies of a real one: each round opens and reads a mutated file
// in a child process, so a crash or a hang in the reader is caught and named by its round, and the
// damaged file is kept for repeating it.

#include "legacy/MdbLegacyDatabase.h"
#include "support/FuzzInput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace vyra;
using namespace vyra::test;

namespace {

// Reads everything the import would read; the values are turned into text as the import does.
void readAll(const QString& path)
{
    int number = 0;
    QString text;
    auto db = MdbLegacyDatabase::open(path, &number, &text);
    if (!db)
        return;
    for (const QString& name : db->tableNames()) {
        const auto table = db->readTable(name);
        if (!table)
            continue;
        for (const QVariantList& row : table->rows)
            for (const QVariant& v : row)
                (void)v.toString();
    }
}

// How the child ended: an empty text when it ended normally.
QString runChild(const QString& path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        readAll(path);
        _exit(0);
    }
    if (pid < 0)
        return QStringLiteral("fork failed");
    int status = 0;
    for (int waited = 0; waited < 3000; ++waited) {  // 30 s
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFSIGNALED(status))
                return QStringLiteral("killed by signal %1").arg(WTERMSIG(status));
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                return QStringLiteral("exit status %1").arg(WEXITSTATUS(status));
            return {};
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return QStringLiteral("no end after 30 s");
}

}  // namespace

class TstFuzzMdbReader : public QObject {
    Q_OBJECT

private slots:
    void damagedJetFiles()
    {
        QFile source(qEnvironmentVariable("VYRA_LEGACY_MDB"));
        QVERIFY2(source.open(QIODevice::ReadOnly), "the Jet file is missing");
        const QByteArray original = source.readAll();
        constexpr int kPage = 4096;
        const int pages = int(original.size() / kPage);
        QVERIFY(pages > 2);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("JOX.mdb"));
        FuzzInput in(0x5eed0421);
        const int rounds = fuzzRounds(50);
        for (int round = 0; round < rounds; ++round) {
            QByteArray b = original;
            // Damage lands on one page at a time, so the rest of the file still reads as Jet: the
            // header, the catalogue and the table's pages are where a reader follows pointers.
            const int page = in.chance(40) ? in.below(4) : in.below(pages);
            const int edits = 1 + in.below(12);
            for (int e = 0; e < edits; ++e) {
                const int at = page * kPage + in.below(kPage);
                if (in.chance(50))
                    b[at] = char(in.below(256));
                else
                    b[at] = char(in.chance(50) ? 0xff : 0x00);
            }
            if (in.chance(10))
                b.truncate(in.below(int(b.size())));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(b);
            f.close();

            const QString failure = runChild(path);
            if (!failure.isEmpty()) {
                const QString keep = QDir(qEnvironmentVariable("VYRA_TEST_OUTPUT", QDir::tempPath()))
                                         .filePath(QStringLiteral("fuzz-mdb-round-%1.mdb").arg(round));
                QFile::remove(keep);
                QFile::copy(path, keep);
                QFAIL(qPrintable(QStringLiteral("round %1: %2 (file kept as %3)").arg(round).arg(failure, keep)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstFuzzMdbReader)
#include "tst_fuzz_mdbreader.moc"
