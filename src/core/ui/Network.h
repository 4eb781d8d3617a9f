#pragma once
// HTTP for the live update. Tests point it at a server on 127.0.0.1.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vyra {

struct HttpResponse {
    int status = 0;            // HTTP status; 0 when no answer came
    int errorNumber = 0;       // the transfer's failure as a number (QNetworkReply's), 0 on success
    QString error;             // the transfer's failure, empty on success; an answer's status is no failure
    QString reason;            // the status line's text after the number
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The status line as far as it is kept: the number and the reason.
    QString statusLine() const { return QString::number(status) + QLatin1Char(' ') + reason; }
    // The whole answer came, and its status line holds "200" (as the maker's server has always
    // been read: "201 Created 200" counts too).
    bool successful() const { return error.isEmpty() && statusLine().contains(QLatin1String("200")); }
};

// A transfer's failure (QNetworkReply's number and its English text) in Norwegian words, the
// library's own text kept after them.
QString networkErrorText(int errorNumber, const QString& reason);

// What a transfer may take. A server that trickles a byte now and then keeps a wait for silence
// alive for ever: the whole transfer has a bound of its own.
struct HttpLimits {
    int silenceMs = 30000;  // the longest wait for the next sign of life
    int wholeMs = -1;       // the longest the whole transfer may take; -1: no bound
    qint64 maxBytes = -1;   // the longest body; -1: no bound
};

// The reasons a transfer was stopped here, as the user reads them.
QString transferSilentText(int silenceMs);
QString transferTooSlowText(int wholeMs);
QString transferCancelledText();

class Network {
public:
    virtual ~Network() = default;
    // Told the bytes received so far and the announced length (-1: none); false stops the transfer.
    using Progress = std::function<bool(qint64 received, qint64 total)>;

    // GET and wait for the whole answer (with the user interface alive). A body longer than
    // maxBytes, a silence or a whole transfer beyond its bound stops the transfer with an error.
    virtual HttpResponse get(const QUrl& url, const HttpLimits& limits = {}, const Progress& progress = {}) = 0;
    // Stops the transfer under way at once (a user's "Avbryt", also while the server is silent);
    // its get returns with an error.
    virtual void cancel() {}
};

class QtNetwork : public Network {
public:
    QtNetwork();
    ~QtNetwork() override;
    HttpResponse get(const QUrl& url, const HttpLimits& limits = {}, const Progress& progress = {}) override;
    void cancel() override;

private:
    QNetworkAccessManager* m_nam;
    QNetworkReply* m_reply = nullptr;
    bool m_cancelled = false;
};

}  // namespace vyra
