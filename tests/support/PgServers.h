#pragma once
// PostgreSQL as firms have it, beside test.sh's server: a second throwaway server initialised with
// other locale options, and logins of their own on the test server.

#include "core/db/Db.h"

#include <QProcess>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vyra::test {

// A throwaway server started by scripts/pg.sh with initdb's locale options replaced (say
// "--locale=C"); stopped and removed when the object goes.
class ExtraPgServer {
public:
    explicit ExtraPgServer(const QString& localeOptions);
    ~ExtraPgServer();
    bool ok() const { return !m_params.host.isEmpty(); }
    QString error() const { return m_error; }
    // The server's maintenance database, as its superuser.
    DbParams params() const { return m_params; }
    // Restarts the server as an update does (a fast shutdown that ends every session, then a start
    // on the same port) and waits until it takes sessions again. Empty when done.
    QString restart();

private:
    QProcess m_shell;
    DbParams m_params;
    QString m_error;
};

// A login of its own on test.sh's server, made with the options given ("CREATEDB", "IN ROLE x");
// dropped when the object goes (drop its databases first).
class PgLogin {
public:
    PgLogin(const QString& base, const QString& options);
    ~PgLogin();
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString name() const { return m_name; }
    // The test server as this login, on its maintenance database.
    DbParams params() const;

private:
    QString m_name;
    QString m_error;
};

// A database of test.sh's server that refuses new sessions while this stands (a database takes or
// refuses them by a word from another database); it takes them again when this goes, or at
// refuse(false). The sessions already open stay.
class SessionsRefused {
public:
    explicit SessionsRefused(const QString& database);
    ~SessionsRefused();
    SessionsRefused(const SessionsRefused&) = delete;
    SessionsRefused& operator=(const SessionsRefused&) = delete;
    // Empty when done.
    QString refuse(bool refused);

private:
    std::unique_ptr<Db> m_server;
    QString m_database;
    bool m_refused = false;
};

// A server process (a database session's, the window manager) stopped, as a frozen host stops it,
// until resume() or until the object goes. Given resumeAfterMs, it runs again by itself once that
// long has passed: a server that was only slow, or the end of a wait that the program failed to
// bound. Should the test program end while it is stopped (a fatal check, a crash, a kill), a
// watching process of its own resumes it: a stopped backend holds up every DROP DATABASE on its
// server, every other test's included.
class StoppedBackend {
public:
    explicit StoppedBackend(int pid, int resumeAfterMs = -1);
    ~StoppedBackend();
    StoppedBackend(const StoppedBackend&) = delete;
    StoppedBackend& operator=(const StoppedBackend&) = delete;
    bool stopped() const { return m_wasStopped; }
    void resume();

private:
    int m_pid;
    int m_watcher = -1;
    int m_watcherPipe = -1;
    bool m_wasStopped = false;
    std::mutex m_mutex;
    std::condition_variable m_resumed;
    bool m_stopped = false;
    std::thread m_timer;
};

// The state letter of a process ('T' stopped, 'S' sleeping, ...); 0 once it is gone.
char processState(int pid);

// Empty when a wait that the silence bound ended took about the bound (less than three times it,
// generous for a machine under load); else what it took: a bound many times too long must not
// pass for one that holds.
QString endedByTheBound(qint64 tookMs, int boundMs);

// Makes the group role if the server has none yet; other tests may make it at the same moment.
QString ensureRole(const QString& role);

}  // namespace vyra::test
