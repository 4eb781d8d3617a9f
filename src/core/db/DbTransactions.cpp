// Transactions: begun, committed and rolled back on either engine, also on a lost connection.
#include "core/db/Db.h"

#include "core/db/DbIntern.h"
#include "core/db/PgBinary.h"

#include <QSqlError>

namespace vyra {

using namespace detail;

bool Db::noteDriverResult(bool ok)
{
    m_lastError = ok ? DbError{} : errorOf(m_db.lastError());
    if (!ok && !m_lastError)
        m_lastError = DbError{-1, QStringLiteral("Forbindelsen til databasen er ikke åpen.")};
    return ok;
}

bool Db::transactionOpen()
{
    if (m_params.engine == Engine::Sqlite) {
        sqlite3* const handle = sqliteHandle(m_db);
        return handle && !sqlite3_get_autocommit(handle);
    }
    // A transaction lost with its connection is refused as lost, by the statement itself.
    if (m_lostInTransaction)
        return false;
    switch (pgLink(*this, false)) {
    case PgLink::InTransaction: return true;
    case PgLink::Busy: return m_txOpen;
    case PgLink::None:
    case PgLink::Idle:
    case PgLink::Lost: break;
    }
    return false;
}

bool Db::transaction()
{
    // Asked for by an event under another statement's wait: a BEGIN run on the waiting connection
    // would leave it inside a transaction nobody ends, and the wait's owner's own statements in it.
    if (nested(&m_lastError))
        return false;
    settle();
    // A BEGIN inside an open transaction would join it (PostgreSQL only warns): the inner caller's
    // commit would keep the outer's rows and its rollback drop them, and the outer's own end would
    // then say done for what it no longer decides. The outer's transaction is left as it is.
    if (transactionOpen()) {
        m_lastError = DbError{-1, transactionOpenText()};
        return false;
    }
    // A deferred BEGIN that reads first gets SQLITE_BUSY on its first write, without waiting, once
    // another connection has written: IMMEDIATE waits for the lock up front (the busy time-out).
    if (m_params.engine == Engine::Sqlite) {
        m_lastError = exec(QStringLiteral("BEGIN IMMEDIATE"));
        return !m_lastError;
    }
    if (m_reopenable) {
        DbError lost;
        if (!readyForStatement(QStringLiteral("BEGIN"), &lost)) {
            m_lastError = lost;
            return false;
        }
    }
    const bool ok = noteDriverResult(driverCall([&] { return m_db.transaction(); }));
    if (m_reopenable)
        afterStatement(&m_lastError);
    return ok;
}

bool Db::commit()
{
    // Under another statement's wait the transaction open is that statement's caller's: ending it
    // here would leave its own commit or rollback saying done for what it no longer decides.
    if (nested(&m_lastError))
        return false;
    settle();
    if (m_reopenable) {
        if (m_lostInTransaction) {
            m_lostInTransaction = false;
            m_txOpen = false;
            m_lastError = lostConnectionError();
            return false;
        }
        m_statementKind = StatementKind::Commit;
        const bool ok = noteDriverResult(driverCall([&] { return m_db.commit(); }));
        afterStatement(&m_lastError);
        // A commit that failed is over on PostgreSQL, lost or not.
        m_txOpen = false;
        m_lostInTransaction = false;
        return ok;
    }
    // SQLite's COMMIT runs as a statement of its own, as its BEGIN does: the driver's commit drops
    // the engine's error code, and the user would read the library's English for a full disk.
    if (m_params.engine == Engine::Sqlite) {
        m_lastError = exec(QStringLiteral("COMMIT"));
        if (!m_lastError)
            return true;
    } else if (noteDriverResult(m_db.commit())) {
        return true;
    }
    // PostgreSQL ends a transaction whose commit fails; SQLite may keep it open (a deferred
    // constraint, a lock it could not get), and every later statement would run inside it, never
    // to be kept. Ended here, both engines leave the connection free, and the commit's error stays
    // the one reported.
    if (m_params.engine == Engine::Sqlite)
        if (sqlite3* const handle = sqliteHandle(m_db); handle && !sqlite3_get_autocommit(handle))
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool Db::rollback()
{
    if (nested(&m_lastError))
        return false;
    settle();
    if (m_reopenable) {
        // A transaction whose connection is gone is over on the server, nothing of it kept.
        bool lost = m_lostInTransaction || pgLink(*this, false) == PgLink::Lost;
        m_lostInTransaction = false;
        if (!lost) {
            const bool ok = noteDriverResult(driverCall([&] { return m_db.rollback(); }));
            if (!ok)
                afterStatement(&m_lastError);
            const PgLink link = pgLink(*this, false);
            lost = link == PgLink::Lost;
            if (!lost) {
                // Whatever the answer, the mark follows the server: a session then lost while idle
                // is opened again at the next statement, as after a commit.
                m_txOpen = link == PgLink::InTransaction;
                return ok;
            }
        }
        m_lostInTransaction = false;
        m_txOpen = false;
        m_lastError = {};
        return true;
    }
    return noteDriverResult(m_db.rollback());
}

}  // namespace vyra
