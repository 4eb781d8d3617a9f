#include "core/db/SqliteCheckpointer.h"

#include <sqlite3.h>

namespace vyra {

std::unique_ptr<SqliteCheckpointer> SqliteCheckpointer::attach(void* handle, const QString& file)
{
    auto* owner = static_cast<sqlite3*>(handle);
    sqlite3* own = nullptr;
    const QByteArray path = file.toUtf8();
    if (sqlite3_open_v2(path.constData(), &own, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(own);
        return nullptr;
    }
    // A connection finds the log only once it has read the database; a checkpoint before that
    // would do nothing.
    if (sqlite3_exec(own, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(own);
        return nullptr;
    }
    return std::unique_ptr<SqliteCheckpointer>(new SqliteCheckpointer(owner, own));
}

SqliteCheckpointer::SqliteCheckpointer(sqlite3* owner, sqlite3* own)
    : m_owner(owner), m_own(own)
{
    m_thread = std::thread([this] { run(); });
    // Replaces the connection's own automatic checkpoint.
    sqlite3_wal_hook(m_owner, &SqliteCheckpointer::onCommit, this);
}

void SqliteCheckpointer::ownerNow(void* handle)
{
    if (handle != m_owner)
        m_owner = nullptr;
}

SqliteCheckpointer::~SqliteCheckpointer()
{
    if (m_owner)
        sqlite3_wal_hook(m_owner, nullptr, nullptr);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    sqlite3_close(m_own);
    // Whatever is left in the log is copied when the owner closes, or by its next large commit.
    if (m_owner)
        sqlite3_wal_autocheckpoint(m_owner, kPagesBeforeCheckpoint);
}

int SqliteCheckpointer::onCommit(void* self, sqlite3*, const char*, int logPages)
{
    if (logPages >= kPagesBeforeCheckpoint) {
        auto* c = static_cast<SqliteCheckpointer*>(self);
        {
            std::lock_guard lock(c->m_mutex);
            c->m_wanted = true;
        }
        c->m_wake.notify_one();
    }
    return SQLITE_OK;
}

void SqliteCheckpointer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_wanted || m_stopping; });
        if (m_stopping)
            return;
        m_wanted = false;
        lock.unlock();
        // A passive checkpoint copies what no reader still needs and waits for nobody; a later
        // commit asks again for the rest.
        sqlite3_wal_checkpoint_v2(m_own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

}  // namespace vyra
