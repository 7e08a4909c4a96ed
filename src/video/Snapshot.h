#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

namespace ksbcc {

enum class SnapshotFormat { Png, Jpeg };

// A name part that is safe on every desktop file system: folder separators, wildcards, quotes,
// colons and control characters become "_", blanks and dots at both ends go, at most 100
// characters; "camera" when nothing is left.
QString safeFileNamePart(const QString &text);

// camera name + " " + date and time + "." + suffix ("Gate 2 2026-12-12 19-30-05.jpg").
QString snapshotFileName(const QString &cameraName, const QDateTime &when, SnapshotFormat format);

// The format a path asks for by its suffix (.png, .jpg, .jpeg; any case).
std::optional<SnapshotFormat> snapshotFormatForPath(const QString &path);
QString snapshotSuffix(SnapshotFormat format);

// The file's bytes: the picture as it came from the camera, at full size. A JPEG saved as JPEG
// keeps the camera's own bytes; anything else is decoded and encoded. When the received bytes
// are missing or unreadable, the shown picture is encoded instead. Empty when there is nothing.
QByteArray snapshotBytes(const QByteArray &received, const QImage &shown, SnapshotFormat format);

// Writes the snapshot atomically (the file is either complete or untouched). Returns an error
// text, "" on success.
QString writeSnapshot(const QString &path, const QByteArray &received, const QImage &shown, SnapshotFormat format);

} // namespace ksbcc
