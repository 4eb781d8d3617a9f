#pragma once
// A read of the program's connection that fails as a user meets it on PostgreSQL, undone whatever
// happens to the test.

#include "core/db/Db.h"
#include "support/PgServers.h"
#include "support/WaitWindowWatch.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vyra::test {

// The ways, by the names the tables of cases use: "server stoppet" (the session ended and no new
// one taken), "forbindelsen brutt" (the server ends the session while the read waits on a table
// another desk holds), "Avbryt" (the user stops that wait).
QStringList readFailureKinds();

class ReadFailure {
public:
    // Every read of db fails ("server stoppet"), or the next read of `table` waits and fails.
    // error() is empty when it stands.
    ReadFailure(Db& db, Db& other, const QString& kind, const QString& table);
    ~ReadFailure();
    ReadFailure(const ReadFailure&) = delete;
    ReadFailure& operator=(const ReadFailure&) = delete;
    QString error() const { return m_error; }
    // The other desk lets go and the server takes sessions again. Empty when done.
    QString release();
    // What the user is told of the failed read.
    QString message() const;
    // The wait window's text, where the read waited; empty for a stopped server.
    QString waitText() const { return m_watch ? m_watch->text : m_waitText; }
    // While the failure itself talks to the server (the other desk ending the session, the release).
    bool acting() const { return m_acting; }

private:
    Db& m_other;
    QString m_kind;
    QString m_error;
    bool m_held = false;
    bool m_acting = false;
    QString m_waitText;
    std::optional<SessionsRefused> m_sessions;
    std::optional<WaitWindowWatch> m_watch;
};

// Only one read fails: the failure stands from just before the first statement that holds `text`
// until just before the program's next statement. Given `after`, only a statement after the first
// that holds `after` counts, and `atAfter` runs just before that one (another desk's change between
// the two). The statement watch ends when this goes.
class ReadFailsAt {
public:
    ReadFailsAt(Db& db, Db& other, const QString& kind, const QString& table, const QString& text,
                const QString& after = {}, std::function<void()> atAfter = {});
    ~ReadFailsAt();
    ReadFailsAt(const ReadFailsAt&) = delete;
    ReadFailsAt& operator=(const ReadFailsAt&) = delete;
    // Set once the statement came.
    std::optional<ReadFailure> failure;
    // What releasing it said; empty when done.
    QString released;

private:
    bool m_busy = false;
    bool m_done = false;
    bool m_afterSeen = false;
};

}  // namespace vyra::test
