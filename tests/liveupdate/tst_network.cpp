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
        const HttpResponse r = network.get(server.url(), 500, 1000, {});
        QCOMPARE(r.error.isEmpty(), sent < 0);
        if (sent < 0)
            QCOMPARE(r.body, QByteArray(20, 'x'));
    }
};

QTEST_MAIN(TstNetwork)
#include "tst_network.moc"
