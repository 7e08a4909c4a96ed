#pragma once

#include <QByteArray>
#include <QString>

namespace ksbcc {

// Why a stored file could not be used. Readers never throw and never crash on a bad file:
// they return one of these with a one-line message for the operator or the command line.
enum class FormatStatus {
    Ok,
    Missing,     // no such file
    Unreadable,  // exists but cannot be opened or read
    TooLarge,    // beyond the bound for stored files
    BadHeader,   // not this kind of file
    Malformed,   // right kind, but its content cannot be used
};

struct FormatError
{
    FormatStatus status = FormatStatus::Ok;
    QString message;

    bool ok() const { return status == FormatStatus::Ok; }
};

// Stored files are read whole and never beyond this size.
constexpr qint64 kMaxFormatFileBytes = 64 * 1024 * 1024;

// Reads a whole stored file within the bound; on failure *error says why and the result is empty.
QByteArray readFormatFile(const QString &path, FormatError *error);

// Writes atomically: the old file stays whole until the new one is complete.
// ownerOnly restricts the file to its owner (it holds credentials).
bool writeFormatFile(const QString &path, const QByteArray &bytes, bool ownerOnly);

} // namespace ksbcc
