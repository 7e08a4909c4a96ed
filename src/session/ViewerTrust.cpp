/*
 * Keeps a space-separated list of hex SHA-256 digests of viewer-file contents in the settings,
 * newest last. It also lists the hosts a version-2 file would connect to, with control and format
 * characters replaced for display.
 */
#include "session/ViewerTrust.h"

#include "support/Settings.h"

#include <QCryptographicHash>

namespace ksbcc {

namespace {

const QString kKnownKey = QStringLiteral("KnownViewerFiles");

QStringList knownDigests()
{
    // SkipEmptyParts makes an unset or blank setting give an empty list.
    return readSetting(kKnownKey).split(u' ', Qt::SkipEmptyParts);
}

QString shownText(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

QString viewerFileDigest(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool isKnownViewerFile(const QByteArray &bytes)
{
    return knownDigests().contains(viewerFileDigest(bytes));
}

bool rememberViewerFile(const QByteArray &bytes)
{
    const QString digest = viewerFileDigest(bytes);
    QStringList known = knownDigests();
    // Removing the digest before appending it moves a known digest to the end, so it counts as
    // newest and is trimmed last.
    known.removeAll(digest);
    known.append(digest);
    // The oldest digests go first: a 201st entry pushes out the first one.
    while (known.size() > kKnownViewerFilesKept)
        known.removeFirst();
    return writeSetting(kKnownKey, known.join(u' '));
}

QStringList viewerFileHosts(const ViewerFile &file)
{
    QStringList hosts;
    if (file.version != 2)
        return hosts;
    for (const ViewerCell &cell : file.cells) {
        const QString host = shownText(cell.address.trimmed());
        // Hosts are trimmed and compared ignoring case, and the first spelling seen is kept.
        if (!cell.isEmpty() && !host.isEmpty() && !hosts.contains(host, Qt::CaseInsensitive))
            hosts.append(host);
    }
    return hosts;
}

} // namespace ksbcc
