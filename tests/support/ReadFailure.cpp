/*
 * Makes a read fail in one of two ways: by ending the server session and refusing new ones, or by
 * locking the table from a second connection so that the read waits. In the second case the watch
 * on the wait window acts during the wait. ReadFailsAt uses the statement watch to place such a
 * failure around a single statement and to lift it before the next.
 */
#include "support/ReadFailure.h"

#include "support/TestDb.h"

#include "core/db/StatementWatch.h"

#include <QPushButton>
#include <QScopeGuard>

#include <utility>

namespace vyra::test {

QStringList readFailureKinds()
{
    return {QStringLiteral("server stoppet"), QStringLiteral("forbindelsen brutt"), QStringLiteral("Avbryt")};
}

ReadFailure::ReadFailure(Db& db, Db& other, const QString& kind, const QString& table)
    : m_other(other)
    , m_kind(kind)
{
    if (kind == QLatin1String("server stoppet")) {
        m_sessions.emplace(db.params().database);
        // New sessions are refused before the current one is ended; in the other order db could
        // connect again in between.
        m_error = m_sessions->refuse(true);
        if (m_error.isEmpty())
            m_error = endServerSession(db, other);
        return;
    }
    DbBounds grenser;
    grenser.answerWindowAfterMs = 200;
    grenser.silenceMs = 10000;
    db.setBounds(grenser);
    // Asked for now, since db's session is busy waiting by the time the watch needs its process
    // ID.
    const int pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    if (!other.transaction()) {
        m_error = QStringLiteral("no transaction on the other desk");
        return;
    }
    // Set before the lock is tried, so that release() rolls the transaction back even when LOCK
    // TABLE fails.
    m_held = true;
    if (const DbError e = other.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table))) {
        m_error = e.text;
        return;
    }
    // Held until the user's stop has ended the wait: an answer that comes before is one.
    const bool avbryt = kind == QLatin1String("Avbryt");
    m_watch.emplace([this, avbryt, pid](Wait& wait) {
        if (avbryt) {
            wait.cmdAvbryt->click();
            return;
        }
        m_acting = true;
        (void)m_other.scalar(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {pid});
        // The lock goes after the session has been ended; let go earlier, the waiting read could
        // still get its answer.
        m_other.rollback();
        m_held = false;
        m_acting = false;
    });
}

ReadFailure::~ReadFailure()
{
    (void)release();
}

QString ReadFailure::release()
{
    // Its own statements are no statement of the program's.
    const bool acting = std::exchange(m_acting, true);
    // Puts back the earlier value and not plain false, as release() may run while the failure is
    // already acting.
    const auto done = qScopeGuard([this, acting] { m_acting = acting; });
    if (m_held) {
        m_other.rollback();
        m_held = false;
    }
    if (m_watch)
        m_waitText = m_watch->text;
    m_watch.reset();
    if (m_sessions) {
        const QString e = m_sessions->refuse(false);
        m_sessions.reset();
        return e;
    }
    return {};
}

ReadFailsAt::ReadFailsAt(Db& db, Db& other, const QString& kind, const QString& table, const QString& text,
                         const QString& after, std::function<void()> atAfter)
    : m_afterSeen(after.isEmpty())
{
    watchStatements([this, &db, &other, kind, table, text, after, atAfter](const QString& sql, const QVariantList&) {
        // m_busy skips statements run by atAfter, by the setup and by the release; acting() skips
        // those the wait-window callback runs while the read itself is waiting.
        if (m_busy || m_done || (failure && failure->acting()))
            return;
        m_busy = true;
        if (!m_afterSeen) {
            if (sql.contains(after)) {
                m_afterSeen = true;
                if (atAfter)
                    atAfter();
            }
        } else if (!failure) {
            if (sql.contains(text))
                failure.emplace(db, other, kind, table);
        } else {
            // Whatever statement comes next lifts the failure, whether or not it holds the text.
            released = failure->release();
            m_done = true;
        }
        m_busy = false;
    });
}

ReadFailsAt::~ReadFailsAt()
{
    watchStatements({});
}

QString ReadFailure::message() const
{
    return m_kind == QLatin1String("Avbryt") ? QStringLiteral("Du avbrøt ventingen på databaseserveren, så dataene ble ikke lest.")
                                             : QStringLiteral("Forbindelsen til databasen ble brutt, så dataene kunne ikke leses.");
}

}  // namespace vyra::test
