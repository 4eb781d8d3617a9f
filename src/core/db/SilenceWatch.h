#pragma once
// A watch over a PostgreSQL connection's statements: a server that has taken a statement and gone
// silent (its process stopped, a host frozen) keeps the socket open and answers nothing, so neither
// TCP nor the server ends the wait. Once the server has sent nothing for the bound, the watch closes
// the socket under the waiting driver, which then returns the failure of a lost connection, and
// disarm() tells why.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vyra {

class SilenceWatch {
public:
    SilenceWatch();
    ~SilenceWatch();
    SilenceWatch(const SilenceWatch&) = delete;
    SilenceWatch& operator=(const SilenceWatch&) = delete;

    // The caller is about to wait for the server on this socket for at most ms milliseconds.
    void arm(int socket, int ms);
    // The answer came (or the call ended otherwise); true when the wait was cut before that, with
    // *byUser set when cut() cut it. Told under the lock the watch cuts under: a call that has
    // returned is never cut after.
    bool disarm(bool* byUser = nullptr);
    // Ends an armed wait now, as the bound would (the user stopped it).
    void cut();

private:
    void run();
    // Whether the server's answer, or part of it, waits in the socket unread.
    bool answerWaiting() const;
    // What the socket has taken from the server so far; -1 where it keeps no count (a local socket).
    static long long bytesReceived(int socket);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_socket = -1;
    std::chrono::steady_clock::time_point m_deadline;
    std::chrono::milliseconds m_bound{0};
    long long m_received = -1;  // bytesReceived at the last look
    bool m_armed = false;
    bool m_idle = false;  // the watch sleeps until the next arm
    bool m_stop = false;
    bool m_silenced = false;  // the wait armed last was cut
    bool m_byUser = false;    // and it was the user who cut it
    std::thread m_thread;
};

}  // namespace vyra
