#include "core/db/SilenceWatch.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstddef>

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
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_silenced = false;
        m_byUser = false;
        m_socket = socket;
        m_bound = std::chrono::milliseconds(ms);
        m_deadline = std::chrono::steady_clock::now() + m_bound;
        // A watch already counting keeps its rounds: most statements end long before a round does,
        // and waking the watch for each would cost every statement a switch of threads.
        wake = m_idle;
        m_armed = true;
    }
    if (wake)
        m_wake.notify_one();
}

bool SilenceWatch::disarm(bool* byUser)
{
    std::lock_guard lock(m_mutex);
    m_armed = false;
    if (byUser)
        *byUser = m_silenced && m_byUser;
    return m_silenced;
}

bool SilenceWatch::answerWaiting() const
{
    pollfd p{m_socket, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

long long SilenceWatch::bytesReceived(int socket)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0
        || size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return -1;
    return static_cast<long long>(info.tcpi_bytes_received);
}

void SilenceWatch::cut()
{
    std::lock_guard lock(m_mutex);
    if (!m_armed)
        return;
    ::shutdown(m_socket, SHUT_RDWR);
    m_silenced = true;
    m_byUser = true;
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
        // What the server sent since the last look, read or not, shows it alive: the bound counts
        // from there. The driver may have read the whole answer and not yet said so; shut under
        // it, the answer would be taken for lost, and a finished write for one whose outcome is
        // unknown. A server that stops half-way is cut once it has been silent for the bound. The
        // count is the watch's own, not taken at each arm: bytes of an earlier answer seen at the
        // first look only move the bound by that look's distance from the arm.
        const long long received = bytesReceived(m_socket);
        if (received != m_received || answerWaiting()) {
            m_received = received;
            m_deadline = std::max(m_deadline, now + m_bound);
        }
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
