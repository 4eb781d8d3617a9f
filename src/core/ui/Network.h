#pragma once
// HTTP for the live update. Tests point it at a server on 127.0.0.1.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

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

class Network {
public:
    virtual ~Network() = default;
    // Told the bytes received so far and the announced length (-1: none); false stops the transfer.
    using Progress = std::function<bool(qint64 received, qint64 total)>;

    // GET and wait for the whole answer (with the user interface alive). A body longer than
    // maxBytes (when not negative) stops the transfer with an error, as does the time-out.
    virtual HttpResponse get(const QUrl& url, int timeoutMs = 30000, qint64 maxBytes = -1,
                             const Progress& progress = {}) = 0;
};

class QtNetwork : public Network {
public:
    QtNetwork();
    ~QtNetwork() override;
    HttpResponse get(const QUrl& url, int timeoutMs, qint64 maxBytes, const Progress& progress) override;

private:
    QNetworkAccessManager* m_nam;
};

}  // namespace vyra
