/*
 * Spreads one deadline, counted from construction, over many short attempts at a lock: bound()
 * limits the next attempt to the time left, and again() rules after each failure whether another
 * follows.
 */
#include "core/LockWait.h"

#include "core/Wait.h"

namespace vyra {

namespace {

constexpr int kRoundMs = 500;

}  // namespace

LockWait::LockWait(Db& db, QString what)
    : m_db(db)
    , m_what(std::move(what))
{
    m_started.start();
}

LockWait::~LockWait()
{
    if (m_windowShown)
        Wait::RemoveMessage();
}

DbError LockWait::bound()
{
    // The last round shrinks: with 200 ms left it gets 200 instead of 500, and past the deadline
    // still 1, never zero or less.
    const int left = int(qMax<qint64>(1, m_db.bounds().lockWaitMs - m_started.elapsed()));
    const QString sql = m_db.dialect().lockWaitSql(qMin(kRoundMs, left));
    return sql.isEmpty() ? DbError{} : m_db.exec(sql);
}

bool LockWait::again(const DbError& failure)
{
    if (!failure || !m_db.dialect().isLockTimeout(failure.number))
        return false;
    if (m_started.elapsed() >= m_db.bounds().lockWaitMs) {
        m_held = true;
        return false;
    }
    if (m_started.elapsed() < m_db.bounds().waitWindowAfterMs)
        return true;
    // Set before the call, so the destructor removes the window after a cancel too.
    m_windowShown = true;
    if (Wait::Progress(QStringLiteral("Venter på %1, som en annen bruker holder ...").arg(m_what)))
        return true;
    m_cancelled = true;
    return false;
}

QString LockWait::heldText() const
{
    return QStringLiteral("%1 holdes av en annen bruker; prøv igjen om litt.").arg(m_what);
}

}  // namespace vyra
