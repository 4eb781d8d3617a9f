/*
 * Answers HTTP requests on the loopback interface from a table of prepared answers, and makes
 * Ed25519 signatures with the openssl program. A test fills answers under decoded paths, points
 * its client at url(), and finds in requested the paths asked for, in order of arrival. The
 * serving happens in Qt signal handlers, so the server's thread has to keep its event loop
 * running. MakerKey first writes its key pair to a folder, and sign() reads the private key from
 * there again.
 */
#include "support/UpdateServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace vyra::test {

UpdateServer::UpdateServer()
    : m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, so servers running side by side do not collide;
    // url() reads the number back.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // peek leaves the bytes in the buffer, so a request that arrives in pieces is
                // looked at again from its start until the blank line is there.
                const QByteArray request = socket->peek(8192);
                if (!request.contains("\r\n\r\n"))
                    return;
                socket->readAll();
                // "GET /a%20b HTTP/1.0" gives three words, and the second decodes to "/a b", the
                // key looked up in answers.
                const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
                const QString path = words.size() > 1 ? QUrl::fromPercentEncoding(words[1]) : QString();
                requested << path;
                // Runs before the lookup, so the callback can still change the answer to this very
                // request.
                if (onRequest)
                    onRequest(path);
                const auto it = answers.constFind(path);
                const Answer a = it == answers.constEnd() ? Answer{404, "Not found"} : *it;
                // The connection stays open without a byte sent, so the client waits until it
                // gives up.
                if (a.silent)
                    return;
                const QByteArray head = "HTTP/1.0 " + QByteArray::number(a.status) + ' '
                                      + (!a.reason.isEmpty() ? a.reason : a.status == 200 ? QByteArray("OK") : QByteArray("Error"))
                                      + (a.location.isEmpty() ? QByteArray() : "\r\nLocation: " + a.location)
                                      + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                                      + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n";
                if (a.trickleMs <= 0) {
                    socket->write(head + a.body);
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(head);
                auto* timer = new QTimer(socket);
                auto sent = std::make_shared<qsizetype>(0);
                connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = a.body] {
                    // A body of 3 bytes at 50 ms goes out at about 50, 100 and 150 ms, and the
                    // connection closes at about 200.
                    if (*sent == body.size()) {
                        timer->stop();
                        socket->disconnectFromHost();
                        return;
                    }
                    socket->write(body.mid((*sent)++, 1));
                });
                timer->start(a.trickleMs);
            });
        }
    });
}

UpdateServer::~UpdateServer() = default;

bool UpdateServer::listening() const
{
    return m_server->isListening();
}

QUrl UpdateServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

MakerKey::MakerKey(const QString& folder)
    : m_folder(folder)
{
    const QString key = QDir(folder).filePath(QStringLiteral("maker.pem"));
    const QString pub = QDir(folder).filePath(QStringLiteral("maker.pub"));
    if (!openssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
                  QStringLiteral("-out"), key})
        || !openssl({QStringLiteral("pkey"), QStringLiteral("-in"), key, QStringLiteral("-pubout"),
                     QStringLiteral("-out"), pub}))
        return;
    QFile f(pub);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = f.errorString();
        return;
    }
    m_publicPem = QString::fromLatin1(f.readAll());
    m_ok = true;
}

bool MakerKey::openssl(const QStringList& args) const
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    // Also false when the program cannot be started or runs longer than 30 seconds.
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        m_error = QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString();
    return ok;
}

QByteArray MakerKey::sign(const QByteArray& bytes) const
{
    const QString in = QDir(m_folder).filePath(QStringLiteral("tosign.bin"));
    const QString out = QDir(m_folder).filePath(QStringLiteral("tosign.sig"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    // Closing flushes the buffered bytes, so that openssl, which opens the file by name, reads all
    // of them.
    f.close();
    if (!openssl({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"), QStringLiteral("-inkey"),
                  QDir(m_folder).filePath(QStringLiteral("maker.pem")), QStringLiteral("-in"), in,
                  QStringLiteral("-out"), out}))
        return {};
    QFile s(out);
    return s.open(QIODevice::ReadOnly) ? s.readAll() : QByteArray();
}

}  // namespace vyra::test
