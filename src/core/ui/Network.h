#pragma once
// HTTP for the live update. Tests point it at a server on 127.0.0.1.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace vyra {

struct HttpResponse {
    int status = 0;            // HTTP status; 0 when no answer came
    QString error;             // the transfer's failure, empty on success
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

class Network {
public:
    virtual ~Network() = default;
    // GET and wait for the whole answer (with the user interface alive).
    virtual HttpResponse get(const QUrl& url, int timeoutMs = 30000) = 0;
};

class QtNetwork : public Network {
public:
    QtNetwork();
    ~QtNetwork() override;
    HttpResponse get(const QUrl& url, int timeoutMs) override;

private:
    QNetworkAccessManager* m_nam;
};

}  // namespace vyra
