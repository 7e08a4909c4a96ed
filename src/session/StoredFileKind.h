#pragma once

#include <QByteArray>
#include <QString>

namespace ksbcc {

enum class StoredFileKind { Unknown, Session, WindowSet, ViewerV2, ViewerOld };

// Tells the stored formats apart by their content, the file name breaking the tie between a
// window set and an old viewer file (both plain text starting with a grid kind).
StoredFileKind detectStoredFileKind(const QByteArray &bytes, const QString &fileName);

} // namespace ksbcc
