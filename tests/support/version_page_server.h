#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>
#include <QTemporaryDir>

class QTcpSocket;

// An HTTPS server on 127.0.0.1 for the version check. Its certificate comes
// from an authority made afresh for each server (openssl, in a temporary
// folder); a client trusts it only when told to. It offers HTTP/2 as well as
// HTTP/1.1 but speaks only HTTP/1.1. Every request gets the answer last set
// for its path (or for every path), delivered as last set.
class VersionPageServer : public QObject {
public:
    enum class Delivery {
        Whole,             // the answer, then the connection closed cleanly
        CutAfterHead,      // the head and half the body, then closed cleanly
        DroppedAfterHead,  // the head and half the body, then dropped without closing the secure channel
        StallAfterHead,    // the head, then nothing, the connection kept open
        StallInBody,       // the head and half the body, then nothing, the connection kept open
        Trickle,           // the head, then the body a byte every 20 ms, then closed cleanly
        Silent,            // the request read, nothing sent back, the connection kept open
        EndlessHead,       // the status line, then header fields without end, made as the socket takes them
    };

    VersionPageServer();

    // Empty when the certificates could not be made or nothing listens.
    QString setupError() const { return setupError_; }

    QString hostSetting() const;  // "127.0.0.1:<port>"
    QSslCertificate authority() const { return authority_; }

    // An empty path: the answer to every path that has none of its own.
    void answer(int status, const QByteArray &reason, const QByteArray &body, const QByteArray &path = {});
    // Sends the request on to `location` (302 Found).
    void redirect(const QByteArray &location, const QByteArray &path = {});
    void deliver(Delivery delivery) { delivery_ = delivery; }

    QList<QByteArray> requests;  // each request's head, as received
    int connections = 0;         // also those whose handshake failed
    int closedByClient = 0;      // connections the client closed while the server held them open

private:
    bool makeCertificates();
    void serve();
    // Adds header fields while little waits to be sent, so that no more than that is ever held.
    static void topUpHead(QTcpSocket *socket);

    QTemporaryDir folder_;
    QSslServer server_;
    QSslCertificate authority_;
    QString setupError_;
    struct Answer {
        QByteArray head;
        QByteArray body;
    };
    void setAnswer(const QByteArray &path, int status, const QByteArray &reason, const QByteArray &headers,
                   const QByteArray &body);

    QHash<QByteArray, Answer> answers_;
    Delivery delivery_ = Delivery::Whole;
};

// A loopback port where nothing listens.
quint16 closedLoopbackPort();
