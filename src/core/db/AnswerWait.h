#pragma once
// A PostgreSQL connection's driver calls, run on a thread of the connection's own while the thread
// that asked waits for the answer. Most answers come at once, and the asker only waits; once an
// answer has taken DbBounds::answerWindowAfterMs, the asker's thread, free meanwhile, shows the wait
// window with "Avbryt". The silence bound ends a wait that nobody stops; "Avbryt" ends it the same
// way at once: the socket is shut under the driver, which returns the failure of a lost connection.
//
// One call at a time touches the connection: a call asked for by an event that runs under the wait
// window first waits, without running events, for the call on its way.

#include "core/db/SilenceWatch.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vyra {

struct DbBounds;

class AnswerWait {
public:
    struct Answer {
        bool ok = false;
        // The wait was cut by the silence bound or by "Avbryt".
        bool silenced = false;
        // It was "Avbryt": the user stopped it, the server did not fall silent.
        bool stopped = false;
    };

    AnswerWait();
    ~AnswerWait();
    AnswerWait(const AnswerWait&) = delete;
    AnswerWait& operator=(const AnswerWait&) = delete;

    // Runs call on the connection's thread and waits for its answer; socket is the one to shut.
    // The caller has settled first.
    Answer run(const std::function<bool()>& call, int socket, const DbBounds& bounds);
    // Hands call to the connection's thread and returns at once: finish() waits for its answer as
    // run() does. The caller has settled first, and finishes it before any other call.
    void begin(std::function<bool()> call, int socket, const DbBounds& bounds);
    Answer finish(const DbBounds& bounds);
    // Waits, without running events, until no call is on its way; at once on the connection's thread.
    void settle();
    bool onOwnThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    struct Call;
    void work();
    void handOver(std::unique_lock<std::mutex>& lock, Call& c, int socket, const DbBounds& bounds);
    Answer await(std::unique_lock<std::mutex>& lock, Call& c, const DbBounds& bounds);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Call* m_call = nullptr;  // handed over and not yet answered
    std::unique_ptr<Call> m_begun;  // begun and not yet finished
    bool m_stop = false;
    SilenceWatch m_watch;
    std::thread m_thread;
};

}  // namespace vyra
