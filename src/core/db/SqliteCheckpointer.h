#pragma once

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

struct sqlite3;

namespace vyra {

// Copies the write-ahead log back into the database file on a thread of its own, with a connection
// of its own. SQLite would otherwise do it inside the commit that fills the log, so a large commit
// (a stored document) wrote and synced every page twice before it returned. A commit is durable
// once its pages are synced in the log; the copy only keeps the log from growing.
class SqliteCheckpointer {
public:
    // Takes over the log's checkpoints from the connection `handle` (an open sqlite3*) on `file`.
    // Null when the second connection cannot be opened: the connection then keeps checkpointing
    // itself, as SQLite does by default.
    static std::unique_ptr<SqliteCheckpointer> attach(void* handle, const QString& file);
    ~SqliteCheckpointer();
    SqliteCheckpointer(const SqliteCheckpointer&) = delete;
    SqliteCheckpointer& operator=(const SqliteCheckpointer&) = delete;

    // The owner's handle as it is now (null once closed). A connection closed through its
    // QSqlDatabase has freed the handle the hook was set on, and nothing may touch that one again.
    void ownerNow(void* handle);

    // Log pages after which a commit starts a checkpoint: SQLite's own default.
    static constexpr int kPagesBeforeCheckpoint = 1000;

private:
    SqliteCheckpointer(sqlite3* owner, sqlite3* own);
    static int onCommit(void* self, sqlite3* db, const char* schema, int logPages);
    void run();

    sqlite3* m_owner;
    sqlite3* m_own;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_wanted = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace vyra
