#include "support/ReadFailure.h"

#include "support/TestDb.h"

#include <QPushButton>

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
        m_error = m_sessions->refuse(true);
        if (m_error.isEmpty())
            m_error = endServerSession(db, other);
        return;
    }
    DbBounds grenser;
    grenser.answerWindowAfterMs = 200;
    grenser.silenceMs = 10000;
    db.setBounds(grenser);
    const int pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    if (!other.transaction()) {
        m_error = QStringLiteral("no transaction on the other desk");
        return;
    }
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
        (void)m_other.scalar(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {pid});
        m_other.rollback();
        m_held = false;
    });
}

ReadFailure::~ReadFailure()
{
    (void)release();
}

QString ReadFailure::release()
{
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

QString ReadFailure::message() const
{
    return m_kind == QLatin1String("Avbryt") ? QStringLiteral("Du avbrøt ventingen på databaseserveren, så dataene ble ikke lest.")
                                             : QStringLiteral("Forbindelsen til databasen ble brutt, så dataene kunne ikke leses.");
}

}  // namespace vyra::test
