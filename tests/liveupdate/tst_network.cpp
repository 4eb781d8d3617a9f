// HTTP for the live update against servers of the test's own on 127.0.0.1: a slow transfer that
// keeps moving runs to its end, a silent server ends the wait.

#include "core/ui/Network.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTest>
#include <memory>

using namespace vyra;

namespace {

// Answers every GET with a body of `size` bytes, one byte every `everyMs`; after `sent` bytes
// (when not negative) it goes silent and keeps the connection open.
class TrickleServer : public QObject {
public:
    TrickleServer(int size, int everyMs, int sent = -1)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [=, this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [=] {
                if (!socket->peek(8192).contains("\r\n\r\n"))
                    return;
                socket->readAll();
                if (onRequest)
                    onRequest();
                socket->write("HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(size) + "\r\n\r\n");
                auto* timer = new QTimer(socket);
                // Shared with the timer's slot: freed with it, also when the test ends mid-transfer.
                auto written = std::make_shared<int>(0);
                connect(timer, &QTimer::timeout, socket, [=] {
                    if (*written == size || *written == sent) {
                        timer->stop();
                        if (sent < 0)
                            socket->disconnectFromHost();
                        return;
                    }
                    socket->write("x");
                    ++*written;
                });
                timer->start(everyMs);
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/fil").arg(m_server.serverPort())); }
    std::function<void()> onRequest;  // told when a request has come in whole

private:
    QTcpServer m_server;
};

}  // namespace

class TstNetwork : public QObject {
    Q_OBJECT

private slots:
    void silenceEndsTheWaitNotTheLength_data()
    {
        QTest::addColumn<int>("sent");  // bytes before the server falls silent; -1: all of them
        // 20 bytes, one every 50 ms: the whole transfer takes twice the 500 ms of silence allowed.
        QTest::newRow("slow but moving") << -1;
        QTest::newRow("silent after 5 bytes") << 5;
    }
    void silenceEndsTheWaitNotTheLength()
    {
        QFETCH(int, sent);
        TrickleServer server(20, 50, sent);
        QtNetwork network;
        const HttpResponse r = network.get(server.url(), HttpLimits{500, -1, 1000});
        QCOMPARE(r.error.isEmpty(), sent < 0);
        if (sent < 0)
            QCOMPARE(r.body, QByteArray(20, 'x'));
        else
            QCOMPARE(r.error, transferSilentText(500));
    }

    // A server that sends a byte now and then never falls silent: the whole transfer has a bound of
    // its own, and "Avbryt" stops it at once, also while the server says nothing.
    void wholeTransferIsBoundAndCancellable_data()
    {
        QTest::addColumn<int>("everyMs");  // one byte of 100 000 this often
        QTest::addColumn<int>("sent");     // bytes before the server falls silent; -1: all of them
        QTest::addColumn<bool>("cancel");  // the user cancels as soon as the request is in
        QTest::addColumn<QString>("error");
        QTest::newRow("a byte every 20 ms past the bound") << 20 << -1 << false << transferTooSlowText(300);
        QTest::newRow("cancelled while the server is silent") << 20 << 0 << true << transferCancelledText();
    }
    void wholeTransferIsBoundAndCancellable()
    {
        QFETCH(int, everyMs);
        QFETCH(int, sent);
        QFETCH(bool, cancel);
        QFETCH(QString, error);
        TrickleServer server(100000, everyMs, sent);
        QtNetwork network;
        if (cancel)
            server.onRequest = [&] { network.cancel(); };
        // The silence allowed is far longer than the bound: only the bound or the cancel ends it.
        const HttpResponse r = network.get(server.url(), HttpLimits{cancel ? 600000 : 5000, cancel ? -1 : 300, -1});
        QCOMPARE(r.error, error);
        QVERIFY(r.body.isEmpty());
    }
};

QTEST_MAIN(TstNetwork)
#include "tst_network.moc"
