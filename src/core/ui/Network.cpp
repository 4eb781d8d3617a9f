#include "core/ui/Network.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace vyra {

QString networkErrorText(int errorNumber, const QString& reason)
{
    QString meaning;
    switch (QNetworkReply::NetworkError(errorNumber)) {
    case QNetworkReply::ConnectionRefusedError: meaning = QStringLiteral("Serveren avviste tilkoblingen"); break;
    case QNetworkReply::RemoteHostClosedError: meaning = QStringLiteral("Serveren brøt forbindelsen"); break;
    case QNetworkReply::HostNotFoundError: meaning = QStringLiteral("Finner ikke serveren"); break;
    case QNetworkReply::TimeoutError: meaning = QStringLiteral("Serveren svarte ikke i tide"); break;
    case QNetworkReply::OperationCanceledError: meaning = QStringLiteral("Overføringen ble avbrutt"); break;
    case QNetworkReply::SslHandshakeFailedError:
        meaning = QStringLiteral("Den sikre forbindelsen til serveren kunne ikke opprettes");
        break;
    case QNetworkReply::TooManyRedirectsError: meaning = QStringLiteral("Serveren videresendte for mange ganger"); break;
    case QNetworkReply::InsecureRedirectError:
        meaning = QStringLiteral("Serveren videresendte til en annen server eller en usikker adresse, som ikke følges");
        break;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        meaning = QStringLiteral("Mellomtjeneren (proxy) slapp ikke forespørselen gjennom");
        break;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        meaning = QStringLiteral("Adressen kan ikke hentes");
        break;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        meaning = QStringLiteral("Nettverket er ikke tilgjengelig");
        break;
    default: meaning = QStringLiteral("Overføringen feilet"); break;
    }
    return reason.trimmed().isEmpty() ? meaning : meaning + QStringLiteral(" (") + reason.trimmed() + QLatin1Char(')');
}

QtNetwork::QtNetwork()
    : m_nam(new QNetworkAccessManager)
{
}

QtNetwork::~QtNetwork()
{
    delete m_nam;
}

HttpResponse QtNetwork::get(const QUrl& url, int timeoutMs, qint64 maxBytes, const Progress& progress)
{
    HttpResponse r;
    QNetworkRequest req(url);
    // What is fetched is the configured server's: another host or port could serve anything.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = m_nam->get(req);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    bool tooLong = false;
    // The time-out is one of silence: every sign of life from the server starts the wait anew,
    // so a slow transfer that keeps moving runs to its end.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, [&] { timer.start(timeoutMs); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        timer.start(timeoutMs);
        if (maxBytes >= 0 && (received > maxBytes || total > maxBytes)) {
            tooLong = true;
            reply->abort();
        } else if (progress && !progress(received, total)) {
            reply->abort();
        }
    });
    timer.start(timeoutMs);
    loop.exec();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // Qt reports a status outside 2xx as an error of its own; here the status line decides.
    const int e = int(reply->error());
    const bool statusOnly = r.status != 0 && ((e >= 201 && e <= 299) || (e >= 401 && e <= 499));
    if (reply->error() != QNetworkReply::NoError && !statusOnly) {
        r.errorNumber = int(reply->error());
        r.error = networkErrorText(r.errorNumber, reply->errorString());
    }
    r.headers = reply->rawHeaderPairs();
    r.body = reply->readAll();
    // A body that came whole before any progress was reported is held to the limit too.
    if (maxBytes >= 0 && r.body.size() > maxBytes)
        tooLong = true;
    if (tooLong) {
        r.errorNumber = int(QNetworkReply::OperationCanceledError);
        r.error = QStringLiteral("Svaret er lengre enn %1 byte").arg(maxBytes);
        r.body.clear();
    }
    reply->deleteLater();
    return r;
}

}  // namespace vyra
