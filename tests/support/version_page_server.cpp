/*
 * Makes a throwaway certificate authority and server certificate with the openssl command line,
 * then serves HTTP/1.1 over TLS on a loopback port chosen by the system. The constructor sets the
 * default answer before anything else; if the certificates cannot be made it returns with
 * setupError_ set and never listens. setAnswer builds each answer's head once, keyed by path, and
 * serve picks one per request and writes it the way delivery_ says. Per-socket state lives in
 * dynamic properties: "head" and "answered" for the request, "rest" for trickled bytes, and
 * "closing" to tell the server's own closes from the client's.
 */
#include "support/version_page_server.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

VersionPageServer::VersionPageServer()
{
    // Set first, under the empty path, so every path has an answer even when setup fails below.
    answer(200, "OK", "1.0.0");
    // setupError_ is already set on failure; nothing listens, so serverPort, and with it
    // hostSetting's port, stays 0.
    if (!makeCertificates())
        return;

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(readFile(folder_.filePath("server.pem"))));
    // The key type has to match the "ec" keys that makeCertificates asks openssl for.
    configuration.setPrivateKey(QSslKey(readFile(folder_.filePath("server.key")), QSsl::Ec));
    // The server asks the client for no certificate of its own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    // A client that may speak HTTP/2 picks it here.
    configuration.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2, "http/1.1"});
    server_.setSslConfiguration(configuration);
    // Counted when the handshake starts rather than when a connection becomes pending, so failed
    // handshakes count too.
    connect(&server_, &QSslServer::startedEncryptionHandshake, this, [this] { ++connections; });
    connect(&server_, &QTcpServer::pendingConnectionAvailable, this, &VersionPageServer::serve);
    // Port 0 lets the system pick a free port; hostSetting reads it back.
    if (!server_.listen(QHostAddress::LocalHost, 0))
        setupError_ = QStringLiteral("listen: ") + server_.errorString();
}

bool VersionPageServer::makeCertificates()
{
    // QTemporaryDir can fail to create its folder; then no file below could be written.
    if (!folder_.isValid()) {
        setupError_ = QStringLiteral("no temporary folder");
        return false;
    }
    QFile extensions(folder_.filePath("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly)) {
        setupError_ = QStringLiteral("cannot write the extension file");
        return false;
    }
    extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    extensions.close();

    // Shared by both key-making steps: a new P-256 key written without a passphrase.
    const QStringList newKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // Order matters, since each step reads files the step before wrote: a self-signed authority,
    // then the server's key and request, then the authority signing that request with the
    // extension file; both certificates are valid for two days.
    const QList<QStringList> steps = {
        QStringList{"req", "-x509"} + newKey +
            QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Version check test authority"},
        QStringList{"req"} + newKey + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"},
        {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
         "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
    };
    for (const QStringList &arguments : steps) {
        QProcess openssl;
        // The relative file names in the arguments resolve inside the temporary folder.
        openssl.setWorkingDirectory(folder_.path());
        // Merged channels let readAll below put both stdout and stderr into the error text.
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"), arguments);
        // A program that never started also lands here, since waitForFinished then returns false;
        // errorString says why.
        if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
            openssl.exitCode() != 0) {
            setupError_ = QStringLiteral("openssl %1: %2 %3")
                              .arg(arguments.join(' '), openssl.errorString(),
                                   QString::fromLocal8Bit(openssl.readAll()));
            return false;
        }
    }
    // A null certificate means ca.pem held no readable PEM, even though openssl reported success.
    authority_ = QSslCertificate(readFile(folder_.filePath("ca.pem")));
    if (authority_.isNull()) {
        setupError_ = QStringLiteral("the authority's certificate is unreadable");
        return false;
    }
    return true;
}

QString VersionPageServer::hostSetting() const
{
    return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort());
}

void VersionPageServer::answer(int status, const QByteArray &reason, const QByteArray &body, const QByteArray &path)
{
    // A plain answer needs no header fields beyond those that setAnswer always adds.
    setAnswer(path, status, reason, QByteArray(), body);
}

void VersionPageServer::redirect(const QByteArray &location, const QByteArray &path)
{
    // The Location line ends in CRLF because setAnswer appends its own fields straight after it;
    // with an empty body, Content-Length is 0.
    setAnswer(path, 302, "Found", "Location: " + location + "\r\n", QByteArray());
}

void VersionPageServer::setAnswer(const QByteArray &path, int status, const QByteArray &reason,
                                  const QByteArray &headers, const QByteArray &body)
{
    // For answer(200, "OK", "1.0.0") this gives "HTTP/1.1 200 OK", Content-Type text/plain,
    // Content-Length 5 and Connection close, ending in a blank line.
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n" + headers +
                            "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
                            "\r\nConnection: close\r\n\r\n";
    // A later answer for the same path replaces the earlier one.
    answers_.insert(path, Answer{head, body});
}

void VersionPageServer::serve()
{
    // Several connections may be queued by the time the signal arrives, so all of them are taken.
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        // close and the dropped delivery set "closing" before they end a connection, so only
        // disconnects that the server did not start are counted.
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
            if (!socket->property("closing").toBool())
                ++closedByClient;
        });
        const auto close = [socket] {
            socket->setProperty("closing", true);
            socket->disconnectFromHost();
        };
        connect(socket, &QIODevice::readyRead, this, [this, socket, close] {
            // A request head can arrive in several pieces, so the bytes collect in a property
            // until the blank line shows up.
            const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            socket->setProperty("head", head);
            // Only the first complete head gets an answer; bytes that come later are still
            // appended but change nothing.
            if (!head.contains("\r\n\r\n") || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            requests << head;
            // The request line is "METHOD path HTTP/1.1", so element 1 is the path; a malformed
            // line gives an empty path, which matches the default answer.
            const QByteArray path = head.left(head.indexOf("\r\n")).split(' ').value(1);
            const Answer answer = answers_.value(path, answers_.value(QByteArray()));
            // Integer division: a 5-byte body sends 2 bytes as its half.
            const QByteArray half = answer.body.left(answer.body.size() / 2);
            switch (delivery_) {
            case Delivery::Whole:
                socket->write(answer.head + answer.body);
                close();
                break;
            case Delivery::CutAfterHead:
                socket->write(answer.head + half);
                close();
                break;
            case Delivery::DroppedAfterHead:
                socket->write(answer.head + half);
                socket->flush();
                socket->setProperty("closing", true);
                // Let the bytes leave before the socket goes without a close of the secure channel.
                QTimer::singleShot(100, socket, [socket] { socket->abort(); });
                break;
            case Delivery::StallAfterHead:
                socket->write(answer.head);
                // No close here: the connection stays open until the client ends it, which
                // closedByClient then counts.
                break;
            case Delivery::StallInBody:
                socket->write(answer.head + half);
                break;
            case Delivery::Trickle: {
                socket->write(answer.head);
                socket->setProperty("rest", answer.body);
                // A child of the socket, so it is destroyed along with the socket.
                auto *timer = new QTimer(socket);
                connect(timer, &QTimer::timeout, socket, [socket, timer, close] {
                    const QByteArray rest = socket->property("rest").toByteArray();
                    // A 5-byte body takes five ticks of one byte each and a sixth tick to close,
                    // roughly 120 ms.
                    if (rest.isEmpty()) {
                        timer->stop();
                        close();
                        return;
                    }
                    socket->write(rest.left(1));
                    socket->setProperty("rest", rest.mid(1));
                });
                timer->start(20);
                break;
            }
            case Delivery::Silent:
                break;
            case Delivery::EndlessHead: {
                // Only the status line and its CRLF; the header never reaches its blank line.
                socket->write(answer.head.left(answer.head.indexOf("\r\n") + 2));
                auto *ssl = qobject_cast<QSslSocket *>(socket);
                // Each time encrypted bytes leave, the queue is refilled, so the head keeps
                // growing as fast as the client reads it.
                connect(ssl, &QSslSocket::encryptedBytesWritten, socket, [socket] { topUpHead(socket); });
                topUpHead(socket);
                break;
            }
            }
        });
    }
}

void VersionPageServer::topUpHead(QTcpSocket *socket)
{
    // Counts both the plain bytes still waiting and the encrypted bytes not yet sent.
    constexpr qint64 kHeld = 256 * 1024;
    // Each field is 1013 bytes, so a single write of 64 copies adds 64832 bytes; the loop stops
    // once 256 KiB or more waits.
    static const QByteArray field = "X-Padding: " + QByteArray(1000, 'p') + "\r\n";
    auto *ssl = qobject_cast<QSslSocket *>(socket);
    // The state check ends the loop once the client has gone.
    while (socket->state() == QAbstractSocket::ConnectedState &&
           socket->bytesToWrite() + ssl->encryptedBytesToWrite() < kHeld)
        socket->write(field.repeated(64));
}

quint16 closedLoopbackPort()
{
    // A port that the system just handed out and that is free again after close.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
