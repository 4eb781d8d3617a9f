// A transfer's failure as the user reads it: Norwegian words first, the library's own text kept
// after them, for failures met against servers of the test's own on 127.0.0.1.

#include "core/ui/Network.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace vyra;

namespace {

// Answers every GET with the given bytes; an answer shorter than its length stays open.
class OneAnswerServer : public QObject {
public:
    explicit OneAnswerServer(const QByteArray& head)
    {
        // Port 0 lets the system choose a free port. url() reads the chosen number back, so
        // listening has to come before any call to it.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this, head] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, head] {
                // A request can arrive in pieces. peek() leaves the bytes in the buffer, so the
                // next readyRead looks at the head from its start again; the blank line must lie
                // within the first 8192 bytes for an answer to go out.
                if (!socket->peek(8192).contains("\r\n\r\n"))
                    return;
                socket->readAll();
                socket->write(head);
                // Keeps the connection up for the row that promises 100000 bytes and sends 4.
                // Closing here would end the transfer from the server's side before the 300 ms of
                // silence could.
                if (!head.contains("Content-Length: 100000"))
                    socket->disconnectFromHost();
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/fil").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

}  // namespace

class TstNetworkTexts : public QObject {
    Q_OBJECT

private slots:
    void failuresReadInNorwegian_data()
    {
        QTest::addColumn<QByteArray>("head");    // the server's answer; empty: no server on the port
        QTest::addColumn<int>("timeoutMs");      // the silence that stops the transfer
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("sent on to another server")
            << QByteArray("HTTP/1.0 302 Found\r\nLocation: http://192.0.2.1:81/annen\r\nContent-Length: 0\r\n\r\n")
            << 10000 << int(QNetworkReply::InsecureRedirectError)
            << "Serveren videresendte til en annen server eller en usikker adresse, som ikke følges (Insecure redirect)";
        QTest::newRow("stopped before the end")
            << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\ndata") << 300
                                             << int(QNetworkReply::OperationCanceledError)
                                             << "Tjeneren har ikke sendt noe på 0,3 sekunder.";
        QTest::newRow("nobody listening") << QByteArray() << 10000 << int(QNetworkReply::ConnectionRefusedError)
                                          << "Serveren avviste tilkoblingen (Connection refused)";
    }

    void failuresReadInNorwegian()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, timeoutMs);
        QFETCH(int, number);
        QFETCH(QString, text);
        QUrl url;
        std::unique_ptr<OneAnswerServer> server;
        if (head.isEmpty()) {
            // Listening first yields a port number that was free a moment ago. The listener closes
            // at the end of this block, so the later connection meets a port where nobody answers.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            url = QUrl(QStringLiteral("http://127.0.0.1:%1/fil").arg(closed.serverPort()));
        } else {
            // The server lives on this thread, so it answers only if events are handled while
            // get() waits. It must outlive that call, hence the pointer declared outside the
            // branch.
            server = std::make_unique<OneAnswerServer>(head);
            url = server->url();
        }
        QtNetwork network;
        const HttpResponse r = network.get(url, HttpLimits{timeoutMs, -1, -1}, {});
        QCOMPARE(r.errorNumber, number);
        QCOMPARE(r.error, text);
    }
};

QTEST_MAIN(TstNetworkTexts)
#include "tst_networktexts.moc"
