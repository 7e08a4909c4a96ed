#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QSslCertificate;

namespace ksbcc {

// What the operator is shown of a server's certificate before accepting it.
struct CertificateInfo {
    QString fingerprint;   // SHA-256 of the certificate, "AB:CD:..." (as `openssl x509 -fingerprint -sha256`)
    QByteArray keyPin;     // "sha256//" + base64 of the SHA-256 of its public key: what curl checks
    QString subject;       // common name, or the whole subject when there is none
    QString issuer;
    QDateTime validUntil;
    bool selfSigned = false;
};
CertificateInfo certificateInfo(const QSslCertificate &certificate);

// "ab:cd..." or "ABCD..." as typed: upper-case hex pairs with ":", "" when it is not a SHA-256.
QString normalisedFingerprint(const QString &typed);

// A certificate the operator accepted for one server.
struct KnownServer {
    QString hostPort;      // "host:port", host in lower case
    QString fingerprint;
    QByteArray keyPin;
};

// The certificates that no authority vouches for (a recorder's self-signed one) but the operator
// accepted: the file "known_servers" beside servers.ini, one server per line:
//   host:port SHA256-FINGERPRINT sha256//BASE64-KEY-HASH
// A server listed here is reached only if it still shows that key; others are checked against
// the system's certificate authorities.
namespace KnownServers {

QString path();                 // ConfigFolder() + "known_servers"
QString hostPortKey(const QString &host, int port);
QList<KnownServer> read();      // unreadable or odd lines are skipped
std::optional<KnownServer> find(const QString &host, int port);
// Adds or replaces the line of that host:port (written atomically, owner-only).
bool trust(const KnownServer &server);

} // namespace KnownServers

} // namespace ksbcc
