#pragma once

#include "session/ViewerFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ksbcc {

// A viewer file is made to be mailed, and opening one sends the user names and passwords it holds
// to the hosts it names. The files this program wrote here, and those the operator has let open,
// are known by the SHA-256 of their contents (settings key "KnownViewerFiles"), so that a display
// started with one opens it unattended; any other is asked about before its first connection.
constexpr int kKnownViewerFilesKept = 200;

QString viewerFileDigest(const QByteArray &bytes);
bool isKnownViewerFile(const QByteArray &bytes);
// Remembers the contents (the newest kKnownViewerFilesKept are kept). False when the settings
// could not be written: the file is then asked about again next time.
bool rememberViewerFile(const QByteArray &bytes);

// The servers a version-2 file's cells name, each once, in cell order, made safe to show in a
// plain-text list (control characters as U+FFFD). The old form names tree nodes only: none.
QStringList viewerFileHosts(const ViewerFile &file);

} // namespace ksbcc
