#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace ksbcc {

// What this instance last read or wrote of some files, so that it notices when another instance
// sharing the folder has changed one since, before it writes over that change.
class FileSnapshots
{
public:
    // Remembers the file as it is on disk now (a missing file as missing).
    void remember(const QString &path);
    // True when the file was remembered and its content on disk differs now. A file never
    // remembered, or one that is gone, has nothing to lose.
    bool changedSince(const QString &path) const;

private:
    QHash<QString, QByteArray> m_digests; // empty: the file was missing
};

} // namespace ksbcc
