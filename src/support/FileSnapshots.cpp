#include "support/FileSnapshots.h"

#include "support/Files.h"

#include <QCryptographicHash>

namespace ksbcc {

namespace {

// The digest of the file's content; empty when it is missing or cannot be read.
QByteArray digestOf(const QString &path)
{
    const FileRead read = readFileWithReason(path);
    if (!read.ok)
        return QByteArray();
    return QCryptographicHash::hash(read.data, QCryptographicHash::Sha256);
}

} // namespace

void FileSnapshots::remember(const QString &path)
{
    m_digests.insert(path, digestOf(path));
}

bool FileSnapshots::changedSince(const QString &path) const
{
    const auto seen = m_digests.constFind(path);
    if (seen == m_digests.cend())
        return false;
    const QByteArray now = digestOf(path);
    return !now.isEmpty() && now != *seen;
}

} // namespace ksbcc
