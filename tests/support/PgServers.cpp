#include "support/PgServers.h"

#include "schema/SchemaObjects.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace vyra::test {

ExtraPgServer::ExtraPgServer(const QString& localeOptions)
{
    // The shell keeps the server while it waits on its input; closing that ends both.
    const QString script = QStringLiteral(VYRA_SOURCE_ROOT "/scripts/pg.sh");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VYRA_PG_KEEP"));
    env.remove(QStringLiteral("VYRA_PG_DIR"));
    env.insert(QStringLiteral("VYRA_PG_LOCALE"), localeOptions);
    m_shell.setProcessEnvironment(env);
    m_shell.setProcessChannelMode(QProcess::MergedChannels);
    m_shell.start(QStringLiteral("bash"),
                  {QStringLiteral("-c"), QStringLiteral("source \"$0\" && vyra_pg_start && echo \"VYRA_TEST_PG=$VYRA_TEST_PG\" "
                                                        "&& while read -r c && [ \"$c\" = restart ]; do "
                                                        "vyra_as_pg \"$VYRA_PG_BIN/pg_ctl\" -D \"$VYRA_PG_DIR/data\" -m fast -w "
                                                        "restart >/dev/null 2>&1; echo \"RESTARTED $?\"; done"),
                   script});
    QByteArray said;
    while (m_shell.waitForReadyRead(60000)) {
        said += m_shell.readAll();
        const qsizetype at = said.indexOf("VYRA_TEST_PG=");
        if (at >= 0 && said.indexOf('\n', at) > at) {
            const QByteArray line = said.mid(at + 13, said.indexOf('\n', at) - at - 13);
            m_params = DbParams::postgresFromText(QString::fromUtf8(line));
            m_params.database = QStringLiteral("postgres");
            return;
        }
    }
    m_error = QString::fromUtf8(said + m_shell.readAll());
}

QString ExtraPgServer::restart()
{
    m_shell.readAll();
    m_shell.write("restart\n");
    QByteArray said;
    while (m_shell.waitForReadyRead(60000)) {
        said += m_shell.readAll();
        const qsizetype at = said.indexOf("RESTARTED ");
        if (at >= 0 && said.indexOf('\n', at) > at)
            return said.mid(at + 10, 1) == "0" ? QString() : QString::fromUtf8(said);
    }
    return QStringLiteral("no answer from the server's shell: ") + QString::fromUtf8(said);
}

ExtraPgServer::~ExtraPgServer()
{
    if (m_shell.state() == QProcess::NotRunning)
        return;
    m_shell.write("\n");
    m_shell.closeWriteChannel();
    if (!m_shell.waitForFinished(60000))
        m_shell.kill();
}

PgLogin::PgLogin(const QString& base, const QString& options)
    : m_name(QStringLiteral("%1_%2_%3")
                 .arg(base)
                 .arg(QCoreApplication::applicationPid())
                 .arg(QRandomGenerator::global()->bounded(1000000)))
{
    if (DbError e = execOnServer(postgresServerParams(), QStringLiteral("CREATE ROLE %1 LOGIN %2").arg(m_name, options)))
        m_error = e.text;
}

PgLogin::~PgLogin()
{
    execOnServer(postgresServerParams(), QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_name));
}

DbParams PgLogin::params() const
{
    DbParams p = postgresServerParams();
    p.user = m_name;
    p.password.clear();
    return p;
}

QString ensureRole(const QString& role)
{
    return execOnServer(postgresServerParams(),
                        QStringLiteral("DO $$ BEGIN CREATE ROLE %1 NOLOGIN; "
                                       "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")
                            .arg(role))
        .text;
}

SessionsRefused::SessionsRefused(const QString& database)
    : m_server(Db::open(postgresServerParams())), m_database(database)
{
}

SessionsRefused::~SessionsRefused()
{
    if (m_refused)
        refuse(false);
}

QString SessionsRefused::refuse(bool refused)
{
    if (!m_server)
        return QStringLiteral("the server's maintenance database cannot be reached");
    if (const DbError e = m_server->exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                                             .arg(m_database, refused ? QStringLiteral("false") : QStringLiteral("true"))))
        return e.text;
    m_refused = refused;
    return {};
}

namespace {

// A process that sends SIGCONT to target when the write end of its pipe closes without a word:
// the end of this program, however it ends. Its pid, and the write end through which a word
// dismisses it; -1 when it cannot be started.
std::pair<pid_t, int> startResumeWatcher(pid_t target)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {-1, -1};
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls here: the program has other threads. A session of its own
        // keeps it out of a signal to the test's process group; no other descriptor stays open,
        // so that it holds neither the test's output nor another watcher's pipe.
        ::setsid();
        const int in = ends[0];
        if (in > 0)
            ::close_range(0, unsigned(in) - 1, 0);
        ::close_range(unsigned(in) + 1, ~0U, 0);
        char word;
        ssize_t n;
        do
            n = ::read(in, &word, 1);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            ::kill(target, SIGCONT);
        ::_exit(0);
    }
    ::close(ends[0]);
    if (child < 0) {
        ::close(ends[1]);
        return {-1, -1};
    }
    return {child, ends[1]};
}

}  // namespace

char processState(int pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    const qsizetype end = stat.lastIndexOf(')');
    return end >= 0 && end + 2 < stat.size() ? stat.at(end + 2) : 0;
}

namespace {

// A stop signal is delivered when its process next runs, not when kill() returns: on a busy
// machine the process can still be running, and answering, for a moment after it.
void waitUntilStopped(pid_t pid)
{
    QDeadlineTimer deadline(10000);
    for (char state = processState(pid); state && state != 'T' && state != 't' && !deadline.hasExpired();
         state = processState(pid))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

StoppedBackend::StoppedBackend(int pid, int resumeAfterMs)
    : m_pid(pid)
{
    if (pid <= 0)
        return;
    // The watcher first: there is no moment at which the process is stopped and nothing resumes it.
    std::tie(m_watcher, m_watcherPipe) = startResumeWatcher(pid);
    if (m_watcher < 0)
        return;
    m_wasStopped = m_stopped = ::kill(pid, SIGSTOP) == 0;
    if (m_stopped)
        waitUntilStopped(pid);
    if (m_stopped && resumeAfterMs >= 0)
        m_timer = std::thread([this, resumeAfterMs] {
            std::unique_lock lock(m_mutex);
            if (!m_resumed.wait_for(lock, std::chrono::milliseconds(resumeAfterMs), [this] { return !m_stopped; })) {
                ::kill(m_pid, SIGCONT);
                m_stopped = false;
            }
        });
}

StoppedBackend::~StoppedBackend()
{
    resume();
    if (m_timer.joinable())
        m_timer.join();
    if (m_watcherPipe >= 0) {
        // Dismissed by a word, not by the pipe's end: the process may be gone and its number reused.
        const char word = 'r';
        while (::write(m_watcherPipe, &word, 1) < 0 && errno == EINTR) {
        }
        ::close(m_watcherPipe);
    }
    if (m_watcher > 0)
        while (::waitpid(m_watcher, nullptr, 0) < 0 && errno == EINTR) {
        }
}

void StoppedBackend::resume()
{
    std::lock_guard lock(m_mutex);
    if (m_stopped)
        ::kill(m_pid, SIGCONT);
    m_stopped = false;
    m_resumed.notify_all();
}

QString endedByTheBound(qint64 tookMs, int boundMs)
{
    if (tookMs < 3 * qint64(boundMs))
        return {};
    return QStringLiteral("the wait took %1 ms, the bound is %2 ms").arg(tookMs).arg(boundMs);
}

}  // namespace vyra::test
