/*
 * Opens a TLS connection and waits in a local event loop until the handshake ends, fails, or the
 * timer runs out. It then returns the peer certificate's details or an error text. The address
 * form first reduces an address to host and port, and reports an invalid one without connecting.
 */
#include "protocol/CertificateProbe.h"

#include "protocol/ServerOrigin.h"
#include "support/Translate.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTimer>

namespace ksbcc {

ProbeResult probeCertificate(const QString &host, int port, int timeoutMs)
{
    ProbeResult result;
    QSslSocket socket;
    // Asks for the certificate without judging it: judging is the operator's part here.
    socket.setPeerVerifyMode(QSslSocket::QueryPeer);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    socket.connectToHostEncrypted(host, quint16(port));
    timer.start(timeoutMs);
    loop.exec();
    // If the timer is still active, the loop ended on a socket event rather than on the time-out,
    // so the socket's own error text applies. An inactive timer means the time-out ended it.
    if (socket.isEncrypted() && !socket.peerCertificate().isNull())
        result.certificate = certificateInfo(socket.peerCertificate());
    else if (!timer.isActive())
        result.error = Translate(QStringLiteral("time-out while connecting"));
    else
        result.error = socket.errorString();
    socket.abort();
    return result;
}

ProbeResult probeAddressCertificate(const QString &address, int timeoutMs)
{
    // The scheme is forced to https so that an address given without one gets the https default
    // port.
    const ServerOrigin origin = originOf(QStringLiteral("https://") + withoutScheme(address));
    if (!origin.isValid()) {
        ProbeResult result;
        result.error = Translate(QStringLiteral("not an address"));
        return result;
    }
    return probeCertificate(origin.host, origin.port, timeoutMs);
}

} // namespace ksbcc
