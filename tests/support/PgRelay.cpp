/*
 * Relays PostgreSQL connections through a loopback port, with one thread that accepts clients and
 * one thread per link that carries both directions. Client bytes are put together into whole
 * protocol messages and compared with the armed statement before they go on; server bytes pass
 * unread until the client's side is cut. Arming and matching share one state under a mutex, so a
 * statement must be armed before it is sent, and the first link that matches disarms it for the
 * others. Statements can be matched only on an unencrypted link.
 */
#include "support/PgRelay.h"

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vyra::test {

// Held by shared pointer, a copy of which each thread keeps. The mutex guards the armed texts, the
// prepared names, the two result flags and the list of threads; stop and down are atomic because
// the loops read them without the lock.
struct PgRelay::State {
    QString host;
    int serverPort = 0;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    std::atomic<bool> down{false};
    std::mutex mutex;
    QByteArray text;    // lower case; empty: nothing armed
    QByteArray after;   // lower case; empty: armed now
    QList<QByteArray> preparedNames;
    bool dropped = false;
    bool whole = false;  // the statement itself is dropped, not only its answer
    std::thread accepting;
    std::vector<std::thread> pipes;  // added by the accepting thread only, under the mutex

    // Whether the answer to this client message must be dropped; notes what arms it.
    bool drops(char type, const QByteArray& body, bool& atSync)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (text.isEmpty())
            return false;
        QByteArray sql;
        if (type == 'Q') {
            sql = body.left(body.indexOf('\0')).toLower();
        } else if (type == 'P') {
            // A Parse body is the statement's name, a zero, the SQL and a zero. In "s1\0SELECT
            // 1\0" the zeros are at 2 and 11, so 11 - 2 - 1 = 8 characters are taken from position
            // 3.
            const qsizetype name = body.indexOf('\0');
            sql = body.mid(name + 1, body.indexOf('\0', name + 1) - name - 1).toLower();
        } else if (type == 'S' && atSync) {
            // Parse only prepares; the messages that run the statement follow it, and Sync closes
            // the group. Cutting at the Parse would lose the link before anything had run.
            atSync = false;
            return fire();
        } else {
            return false;
        }
        // The statement that holds the second text only opens the way and is never caught itself,
        // even if it holds the first text too.
        if (!after.isEmpty()) {
            if (sql.contains(after))
                after.clear();
            return false;
        }
        // An EXECUTE carries the name but not the SQL, so it is matched by the names noted at
        // PREPARE: "execute ins(1, 2)" gives "ins(1," at the blank and then "ins" at the bracket.
        if (sql.startsWith("execute ")) {
            const QByteArray name = sql.mid(8).split(' ').value(0).split('(').value(0).trimmed();
            return preparedNames.contains(name) && fire();
        }
        if (!sql.contains(text))
            return false;
        // Names are noted only while a text is armed, and arming anew forgets them, so the PREPARE
        // must pass after the arming.
        if (sql.startsWith("prepare ")) {
            preparedNames << sql.mid(8).split(' ').value(0).trimmed();
            return false;
        }
        if (type == 'P') {
            atSync = true;
            return false;
        }
        return fire();
    }

    // Called with the mutex held. Clearing the text is what makes the drop happen once; the flag
    // for a whole statement stays, because pipe() reads it afterwards.
    bool fire()
    {
        text.clear();
        after.clear();
        preparedNames.clear();
        dropped = true;
        return true;
    }

    // Owns the client's descriptor and closes it on each way out. It runs until a side closes, or
    // until stop or down is seen.
    void pipe(int client)
    {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(quint16(serverPort));
        ::inet_pton(AF_INET, host.toLatin1().constData(), &to.sin_addr);
        if (::connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            ::close(server);
            ::close(client);
            return;
        }
        QByteArray pending;
        bool startup = true;
        bool atSync = false;
        bool cut = false;
        QByteArray answer;
        bool done = false;
        char buf[65536];
        while (!stop && !down) {
            // poll() skips a negative descriptor, so a client already closed is no longer watched.
            // The 100 ms limit lets an idle link notice stop and down.
            pollfd fds[2] = {{server, POLLIN, 0}, {cut ? -1 : client, POLLIN, 0}};
            if (::poll(fds, 2, 100) <= 0)
                continue;
            if (fds[0].revents) {
                const ssize_t n = ::read(server, buf, sizeof buf);
                if (n <= 0)
                    break;
                if (!cut && ::send(client, buf, size_t(n), MSG_NOSIGNAL) != n)
                    break;
                // Once the server is done with the statement whose answer went astray, the link
                // goes on its side too: it then ends the session, and a transaction left open in it.
                if (cut) {
                    answer.append(buf, n);
                    while (answer.size() >= 5) {
                        const auto* p = reinterpret_cast<const uchar*>(answer.constData() + 1);
                        // The length is big-endian and counts its own four bytes but not the type
                        // byte. A ReadyForQuery is 'Z', 0 0 0 5 and a state byte: length 5, six
                        // bytes in all.
                        const qsizetype length = qsizetype(p[0]) << 24 | qsizetype(p[1]) << 16 | qsizetype(p[2]) << 8 | p[3];
                        if (answer.size() < 1 + length)
                            break;
                        // ReadyForQuery comes once the server has finished the statement; closing
                        // its side earlier could break in on the work that is meant to complete.
                        done = done || answer.at(0) == 'Z';
                        answer.remove(0, 1 + length);
                    }
                    if (done)
                        break;
                }
            }
            if (!cut && fds[1].revents) {
                const ssize_t n = ::read(client, buf, sizeof buf);
                if (n <= 0)
                    break;
                pending.append(buf, n);
                // Whole messages only: a message is looked at before it goes on.
                for (;;) {
                    // Messages of the startup phase have no type byte, so their length stands at
                    // the very start.
                    const int head = startup ? 0 : 1;
                    if (pending.size() < head + 4)
                        break;
                    const auto* p = reinterpret_cast<const uchar*>(pending.constData() + head);
                    const qsizetype length = qsizetype(p[0]) << 24 | qsizetype(p[1]) << 16 | qsizetype(p[2]) << 8 | p[3];
                    if (pending.size() < head + length)
                        break;
                    // An incomplete message stays in the buffer until a later read brings the
                    // rest; one read may also bring several messages.
                    const QByteArray message = pending.left(head + length);
                    pending.remove(0, head + length);
                    bool drop = false;
                    if (startup) {
                        // An SSL or GSS request comes before the startup message proper.
                        const QByteArray code = message.mid(4, 4);
                        // After such a request the client still sends its startup message, again
                        // without a type byte, so the phase lasts until another message is seen.
                        startup = length == 8 && (code == QByteArray("\x04\xd2\x16\x2f", 4) || code == QByteArray("\x04\xd2\x16\x30", 4));
                    } else {
                        drop = drops(message.at(0), message.mid(5), atSync);
                    }
                    bool lost = false;
                    if (drop) {
                        std::lock_guard<std::mutex> lock(mutex);
                        lost = whole;
                    }
                    if (lost) {
                        // Down before the link goes: the client's next try finds the server away.
                        down = true;
                        ::shutdown(client, SHUT_RDWR);
                        ::close(client);
                        cut = true;
                        // Leaves only the message loop; the outer loop then ends because down is
                        // set.
                        break;
                    }
                    if (::send(server, message.constData(), size_t(message.size()), MSG_NOSIGNAL) != message.size())
                        drop = true;
                    // The server has the message by now. This same thread reads the server's
                    // answers, so none can reach the client between the send and the close.
                    if (drop) {
                        ::shutdown(client, SHUT_RDWR);
                        ::close(client);
                        cut = true;
                        break;
                    }
                }
            }
        }
        // After a cut the client is already closed, and its number may belong to another thread's
        // socket.
        if (!cut)
            ::close(client);
        ::close(server);
    }
};

PgRelay::PgRelay(const QString& serverHost, int serverPort) : m_state(std::make_shared<State>())
{
    m_state->host = serverHost;
    m_state->serverPort = serverPort;
    m_state->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    // The port is left zero, so the system picks a free one and getsockname() tells which. On
    // failure the port stays 0 and no thread starts.
    if (::bind(m_state->listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(m_state->listener, 16) != 0
        || ::getsockname(m_state->listener, reinterpret_cast<sockaddr*>(&at), &size) != 0)
        return;
    m_state->port = ntohs(at.sin_port);
    std::shared_ptr<State> s = m_state;
    s->accepting = std::thread([s] {
        while (!s->stop) {
            pollfd p{s->listener, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int client = ::accept(s->listener, nullptr, nullptr);
            if (client < 0)
                continue;
            // Accepting and closing at once ends the client's attempt; left in the queue, it would
            // wait for an answer.
            if (s->down) {
                ::close(client);
                continue;
            }
            std::lock_guard<std::mutex> lock(s->mutex);
            s->pipes.emplace_back([s, client] { s->pipe(client); });
        }
    });
}

PgRelay::~PgRelay()
{
    m_state->stop = true;
    // The accepting thread is joined first: after it no link is added.
    if (m_state->accepting.joinable())
        m_state->accepting.join();
    // Finished links stay in the list until here, since a std::thread must be joined before it is
    // destroyed.
    for (std::thread& t : m_state->pipes)
        t.join();
    ::close(m_state->listener);
}

int PgRelay::port() const
{
    return m_state->port;
}

// Replaces whatever was armed before. The texts are lowered because the statements are lowered
// before comparing; an empty text disarms.
void PgRelay::dropAnswer(const QString& text, const QString& after)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->text = text.toUtf8().toLower();
    m_state->after = after.toUtf8().toLower();
    m_state->preparedNames.clear();
    m_state->dropped = false;
    m_state->whole = false;
}

void PgRelay::dropStatement(const QString& text, const QString& after)
{
    // Comes before the lock, because dropAnswer() takes the same non-recursive mutex, and before
    // the flag, which it resets.
    dropAnswer(text, after);
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->whole = true;
}

// Links that have ended do not come back; the client has to connect again.
void PgRelay::restore()
{
    m_state->down = false;
}

// An armed statement stays armed through the outage. The pause covers three of the links' 100 ms
// waits.
void PgRelay::cut()
{
    m_state->down = true;
    // Every link sees the flag within one round of its wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// Turns true as the statement is matched, before it is passed on, so it does not tell that the
// server has finished it.
bool PgRelay::dropped() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->dropped;
}

}  // namespace vyra::test
