/*
 * Guesses a stored file's format from its first bytes, then from its first two plain-text lines
 * and its name.
 */
#include "session/StoredFileKind.h"

#include "session/FormatHelpers.h"
#include "session/PlainTextLines.h"
#include "support/Codepage.h"

namespace ksbcc {

StoredFileKind detectStoredFileKind(const QByteArray &bytes, const QString &fileName)
{
    if (bytes.startsWith("KSBCC*V2"))
        return StoredFileKind::ViewerV2;
    // Session files are stored as digits only, so any other byte rules that format out; empty
    // input falls through.
    if (!bytes.isEmpty() && std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return StoredFileKind::Session;

    // Only the first 64 KiB are decoded, and at most two lines are read.
    const QStringList lines = plainTextLines(fromSingleByte(bytes.left(64 * 1024)), 2);
    if (!isGridKindName(lines.value(0)))
        return StoredFileKind::Unknown;
    if (fileName.endsWith(QStringLiteral(".kws"), Qt::CaseInsensitive))
        return StoredFileKind::WindowSet;
    if (fileName.endsWith(QStringLiteral(".ksbcc"), Qt::CaseInsensitive))
        return StoredFileKind::ViewerOld;
    // A window set ends its measures line with a TAB; an old viewer file does not.
    return lines.value(1).endsWith(u'\t') ? StoredFileKind::WindowSet : StoredFileKind::ViewerOld;
}

} // namespace ksbcc
