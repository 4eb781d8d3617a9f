/*
 * Fetches one address by GET and waits for its end while events run, then reports in one
 * HttpResponse what came or why it failed. Two timers, the reply's signals and cancel() can each
 * end the wait early: all of them abort the reply, whose finished signal lets get go on, and a
 * note of the reason picks the Norwegian text afterwards. The object keeps one reply and one
 * cancel flag, so it serves one get at a time.
 */
#include "core/ui/Network.h"

#include "core/Wait.h"

#include <QLocale>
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
    // HostNotFoundError with "Host x not found" gives "Finner ikke serveren (Host x not found)"; a
    // blank reason leaves no empty brackets.
    return reason.trimmed().isEmpty() ? meaning : meaning + QStringLiteral(" (") + reason.trimmed() + QLatin1Char(')');
}

QtNetwork::QtNetwork()
    : m_nam(new QNetworkAccessManager)
{
}

QtNetwork::~QtNetwork()
{
    // Made without a parent, so it is deleted here; replies still waiting for deleteLater are its
    // children and go with it.
    delete m_nam;
}

QString transferSilentText(int silenceMs)
{
    // Dividing by 1000.0 keeps fractions: 1500 reads "1,5" and 30000 reads "30".
    return QStringLiteral("Tjeneren har ikke sendt noe på %1 sekunder.").arg(QLocale(QLocale::NorwegianBokmal).toString(silenceMs / 1000.0));
}

QString transferTooSlowText(int wholeMs)
{
    return QStringLiteral("Overføringen ble ikke ferdig innen %1 sekunder.").arg(QLocale(QLocale::NorwegianBokmal).toString(wholeMs / 1000.0));
}

QString transferCancelledText()
{
    return QStringLiteral("Overføringen ble avbrutt.");
}

void QtNetwork::cancel()
{
    // Set before the abort, since get reads it once its wait ends; get clears it at its start, so
    // a cancel between transfers does not touch the next one.
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
}

HttpResponse QtNetwork::get(const QUrl& url, const HttpLimits& limits, const Progress& progress)
{
    HttpResponse r;
    QNetworkRequest req(url);
    // What is fetched is the configured server's: another host or port could serve anything.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = m_nam->get(req);
    m_reply = reply;
    m_cancelled = false;
    enum class Stop { None, Silent, TooSlow, TooLong, Progress };
    Stop stop = Stop::None;
    auto stopWith = [&](Stop why) {
        if (stop == Stop::None)
            stop = why;
        reply->abort();
    };
    QTimer silence;
    silence.setSingleShot(true);
    QObject::connect(&silence, &QTimer::timeout, reply, [&] { stopWith(Stop::Silent); });
    QTimer whole;
    whole.setSingleShot(true);
    QObject::connect(&whole, &QTimer::timeout, reply, [&] { stopWith(Stop::TooSlow); });
    // The reply may have ended before the connection below is made; the wait must not hang on a
    // signal already sent.
    bool finished = reply->isFinished();
    QObject::connect(reply, &QNetworkReply::finished, reply, [&] { finished = true; });
    // Every sign of life from the server starts the wait for silence anew; the whole transfer's
    // bound stands regardless.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &silence, [&] { silence.start(limits.silenceMs); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        silence.start(limits.silenceMs);
        // An announced length stops the transfer before the bytes come: with maxBytes 1000, a
        // total of 5000 ends it at the first report. An unknown total is -1 and passes, leaving
        // the received count to decide.
        if (limits.maxBytes >= 0 && (received > limits.maxBytes || total > limits.maxBytes))
            stopWith(Stop::TooLong);
        else if (progress && !progress(received, total))
            stopWith(Stop::Progress);
    });
    // Started before any answer, so that a server that never answers is bounded too.
    silence.start(limits.silenceMs);
    if (limits.wholeMs >= 0)
        whole.start(limits.wholeMs);
    // The bounds above and the caller's progress run meanwhile; the user's input waits for the end.
    Wait::letEventsRunUntil([&] { return finished; });
    // From here cancel() must not reach the reply, which has ended and is about to be deleted.
    m_reply = nullptr;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // Qt reports a status outside 2xx as an error of its own; here the status line decides.
    const int e = int(reply->error());
    // A 404 arrives as error 203 and a 500 as 401; both leave the error empty, and successful()
    // judges the status line. A connection lost after a 200 has a number outside these ranges and
    // stays a failure.
    const bool statusOnly = r.status != 0 && ((e >= 201 && e <= 299) || (e >= 401 && e <= 499));
    if (reply->error() != QNetworkReply::NoError && !statusOnly) {
        r.errorNumber = int(reply->error());
        r.error = networkErrorText(r.errorNumber, reply->errorString());
    }
    r.headers = reply->rawHeaderPairs();
    r.body = reply->readAll();
    // A body that came whole before any progress was reported is held to the limit too.
    if (limits.maxBytes >= 0 && r.body.size() > limits.maxBytes)
        stop = Stop::TooLong;
    // cancel() aborts without going through stopWith, so its reason is filled in here; it shares
    // the text of a stop by the caller's progress.
    if (m_cancelled && stop == Stop::None)
        stop = Stop::Progress;
    if (stop != Stop::None) {
        r.errorNumber = int(QNetworkReply::OperationCanceledError);
        r.error = stop == Stop::Silent    ? transferSilentText(limits.silenceMs)
                : stop == Stop::TooSlow   ? transferTooSlowText(limits.wholeMs)
                : stop == Stop::TooLong   ? QStringLiteral("Svaret er lengre enn %1 byte").arg(limits.maxBytes)
                                          : transferCancelledText();
        // Part of a body must not pass for the whole; status and headers stay, and successful() is
        // false because the error is set.
        r.body.clear();
    }
    reply->deleteLater();
    return r;
}

}  // namespace vyra
