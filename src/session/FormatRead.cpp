/*
 * Reads and writes the stored format files. A read checks, in order, that the path exists, is not
 * a folder, opens, reads without error and stays within kMaxFormatFileBytes. The first failure is
 * recorded with its status and a one-line message, and empty bytes are returned. Writing passes
 * the bytes to WriteBytesFile with owner-only or default access.
 */
#include "session/FormatRead.h"

#include "support/Files.h"

#include <QFile>
#include <QFileInfo>

namespace ksbcc {

QByteArray readFormatFile(const QString &path, FormatError *error)
{
    FormatError local;
    // A null error is allowed: the outcome then goes to a local that is dropped.
    FormatError &e = error ? *error : local;
    // Reset first, so a failure left in the caller's struct does not survive a successful read.
    e = FormatError{};
    const QFileInfo info(path);
    if (!info.exists()) {
        e = {FormatStatus::Missing, QStringLiteral("no such file: %1").arg(path)};
        return QByteArray();
    }
    if (info.isDir()) {
        e = {FormatStatus::Unreadable, QStringLiteral("is a folder: %1").arg(path)};
        return QByteArray();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        e = {FormatStatus::Unreadable, QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
        return QByteArray();
    }
    // Read one byte past the bound so that a file growing while we read is caught too.
    QByteArray bytes = file.read(kMaxFormatFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        e = {FormatStatus::Unreadable, QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
        return QByteArray();
    }
    // A file of exactly 64 MiB passes; one more byte gives TooLarge.
    if (bytes.size() > kMaxFormatFileBytes) {
        e = {FormatStatus::TooLarge, QStringLiteral("file too large (over %1 bytes): %2")
                                         .arg(kMaxFormatFileBytes).arg(path)};
        return QByteArray();
    }
    return bytes;
}

bool writeFormatFile(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    return WriteBytesFile(path, bytes, ownerOnly ? FileAccess::OwnerOnly : FileAccess::Default);
}

} // namespace ksbcc
