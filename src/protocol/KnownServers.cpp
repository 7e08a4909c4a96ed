/*
 * Keeps the servers whose certificate the operator accepted, one line each in the known_servers
 * file: host and port, fingerprint, key pin. read() parses the file into one process-wide cache
 * under a mutex, and parses again only when the path, size or modification time differs from what
 * it saw last. find() looks a host and port up in that list. trust() rewrites the whole file with
 * one entry replaced or added, then spoils the cached size so the next read() parses afresh.
 * certificateInfo() derives the fingerprint and pin that a line stores.
 */
#include "protocol/KnownServers.h"

#include "support/Files.h"
#include "support/Paths.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>

namespace ksbcc {

namespace {

QString hexPairs(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(':').toUpper());
}

QString firstOr(const QStringList &values, const QString &fallback)
{
    return values.isEmpty() ? fallback : values.first();
}

// The file is read again only when it changed: HTTPS requests ask for every server.
struct Cache {
    QMutex mutex;
    QString path;
    QDateTime modified;
    qint64 size = -1;
    QList<KnownServer> servers;
};

Cache &cache()
{
    static Cache c;
    return c;
}

QList<KnownServer> parse(const QString &text)
{
    QList<KnownServer> servers;
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        // Fields split on runs of whitespace. A line is skipped if it has fewer than three fields,
        // a third field not starting with sha256//, or a fingerprint that does not normalise.
        const QStringList f = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (f.size() < 3 || !f[2].startsWith(QLatin1String("sha256//")))
            continue;
        const QString fingerprint = normalisedFingerprint(f[1]);
        if (fingerprint.isEmpty())
            continue;
        servers.append({f[0].toLower(), fingerprint, f[2].toLatin1()});
    }
    return servers;
}

} // namespace

CertificateInfo certificateInfo(const QSslCertificate &certificate)
{
    CertificateInfo info;
    info.fingerprint = hexPairs(certificate.digest(QCryptographicHash::Sha256));
    // The pin hashes only the public key, so it stays the same for a reissued certificate with the
    // same key; the fingerprint hashes the whole certificate.
    info.keyPin = "sha256//"
        + QCryptographicHash::hash(certificate.publicKey().toDer(), QCryptographicHash::Sha256).toBase64();
    info.subject = firstOr(certificate.subjectInfo(QSslCertificate::CommonName), certificate.subjectDisplayName());
    info.issuer = firstOr(certificate.issuerInfo(QSslCertificate::CommonName), certificate.issuerDisplayName());
    info.validUntil = certificate.expiryDate();
    info.selfSigned = certificate.isSelfSigned();
    return info;
}

QString normalisedFingerprint(const QString &typed)
{
    // Takes 64 hex digits, with colons and a sha256: prefix optional, and gives upper-case
    // colon-separated pairs, or empty for anything else.
    QString hex = typed.trimmed();
    if (hex.startsWith(QLatin1String("sha256:"), Qt::CaseInsensitive))
        hex = hex.mid(7);
    hex.remove(u':');
    static const QRegularExpression sha256(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!sha256.match(hex).hasMatch())
        return QString();
    return hexPairs(QByteArray::fromHex(hex.toLatin1()));
}

namespace KnownServers {

QString path()
{
    return ConfigFolder() + QStringLiteral("known_servers");
}

QString hostPortKey(const QString &host, int port)
{
    const QString h = host.toLower();
    // An IPv6 host gets brackets so its colons stay apart from the port: ::1 and 443 give
    // [::1]:443.
    return (h.contains(u':') ? u'[' + h + u']' : h) + u':' + QString::number(port);
}

QList<KnownServer> read()
{
    Cache &c = cache();
    const QString file = path();
    const QFileInfo info(file);
    QMutexLocker lock(&c.mutex);
    // A missing file gets -1 and yields no servers.
    const qint64 size = info.exists() ? info.size() : -1;
    if (file != c.path || size != c.size || info.lastModified() != c.modified) {
        c.path = file;
        c.size = size;
        c.modified = info.lastModified();
        c.servers = size < 0 ? QList<KnownServer>() : parse(ReadWholeFile(file));
    }
    return c.servers;
}

std::optional<KnownServer> find(const QString &host, int port)
{
    const QString key = hostPortKey(host, port);
    for (const KnownServer &s : read()) {
        if (s.hostPort == key)
            return s;
    }
    return std::nullopt;
}

bool trust(const KnownServer &server)
{
    QString text;
    // All other entries are kept; the one for this host and port is dropped here and written anew
    // at the end.
    for (const KnownServer &s : read()) {
        if (s.hostPort != server.hostPort)
            text += s.hostPort + u' ' + s.fingerprint + u' ' + QString::fromLatin1(s.keyPin) + QStringLiteral("\n");
    }
    text += server.hostPort.toLower() + u' ' + server.fingerprint + u' ' + QString::fromLatin1(server.keyPin)
        + QStringLiteral("\n");
    createConfigFolder();
    const bool ok = WriteWholeFile(path(), text, FileAccess::OwnerOnly);
    // A rewrite within the same second and of the same size must not look unchanged.
    QMutexLocker lock(&cache().mutex);
    cache().size = -2;
    return ok;
}

} // namespace KnownServers

} // namespace ksbcc
