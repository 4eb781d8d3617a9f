#pragma once
// A watch over a PostgreSQL connection's statements: a server that has taken a statement and gone
// silent (its process stopped, a host frozen) keeps the socket open and answers nothing, so neither
// TCP nor the server ends the wait. Past the bound the watch closes the socket under the waiting
// driver, which then returns the failure of a lost connection, and silenced() tells why.

#include <atomic>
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
    // The answer came (or the call ended otherwise).
    void disarm();
    // Ends an armed wait now, as the bound would (the user stopped it).
    void cut();
    // Whether the last armed wait was cut at its bound; cleared by the next arm().
    bool silenced() const { return m_silenced.load(); }

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_socket = -1;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_armed = false;
    bool m_idle = false;  // the watch sleeps until the next arm
    bool m_stop = false;
    std::atomic<bool> m_silenced{false};
    std::thread m_thread;
};

}  // namespace vyra
