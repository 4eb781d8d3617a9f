#pragma once
// A relay on 127.0.0.1 between a test's connection and the PostgreSQL test server: it passes every
// message on both ways, until a statement armed by dropAnswer reaches the server. The server gets it
// and runs it to the end, but its answer never arrives: the client's link is cut at that moment,
// as when a network goes down between the two.

#include <QString>
#include <atomic>
#include <memory>

namespace vyra::test {

class PgRelay {
public:
    PgRelay(const QString& serverHost, int serverPort);
    ~PgRelay();
    PgRelay(const PgRelay&) = delete;
    PgRelay& operator=(const PgRelay&) = delete;

    // 0 when it could not listen.
    int port() const;
    // The next statement whose text holds `text` (case ignored), once a statement holding `after`
    // has gone by when that is given, loses its answer. A statement prepared first is caught when
    // it is run; "COMMIT" catches the commit. Once only.
    void dropAnswer(const QString& text, const QString& after = {});
    // The same statement never reaches the server: the link goes as it is sent, and the server is
    // out of reach from then on (every link through the relay goes, a new one is refused) until
    // restore().
    void dropStatement(const QString& text, const QString& after = {});
    // The server is within reach again.
    void restore();
    // Whether an answer was dropped since the last dropAnswer.
    bool dropped() const;
    // From now on the server is out of reach: every link through the relay goes, and a new one is
    // refused at once.
    void cut();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace vyra::test
