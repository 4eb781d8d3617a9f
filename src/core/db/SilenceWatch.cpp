#include "core/db/SilenceWatch.h"

#include <sys/socket.h>

namespace vyra {

SilenceWatch::SilenceWatch()
    : m_thread([this] { run(); })
{
}

SilenceWatch::~SilenceWatch()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SilenceWatch::arm(int socket, int ms)
{
    m_silenced = false;
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_socket = socket;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // A watch already counting keeps its rounds: most statements end long before a round does,
        // and waking the watch for each would cost every statement a switch of threads.
        wake = m_idle;
        m_armed = true;
    }
    if (wake)
        m_wake.notify_one();
}

void SilenceWatch::disarm()
{
    std::lock_guard lock(m_mutex);
    m_armed = false;
}

void SilenceWatch::cut()
{
    std::lock_guard lock(m_mutex);
    if (!m_armed)
        return;
    ::shutdown(m_socket, SHUT_RDWR);
    m_silenced = true;
    m_armed = false;
}

void SilenceWatch::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (!m_armed) {
            m_idle = true;
            m_wake.wait(lock);
            m_idle = false;
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now < m_deadline) {
            // Rounds of a quarter of a second at most: a wait armed again meanwhile has a later
            // deadline, which the next round reads.
            m_wake.wait_until(lock, std::min(m_deadline, now + std::chrono::milliseconds(250)));
            continue;
        }
        // Shut, not closed: the descriptor stays the driver's, which sees the end of the stream
        // and reports the connection lost.
        ::shutdown(m_socket, SHUT_RDWR);
        m_silenced = true;
        m_armed = false;
    }
}

}  // namespace vyra
