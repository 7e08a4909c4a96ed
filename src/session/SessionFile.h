#pragma once

#include "session/FormatRead.h"
#include "session/Measures.h"
#include "support/Version.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ksbcc {

// One line of the session text: the main window ("Master"), a single-camera viewer
// ("Viewer"), a map window ("WinMap") or a grid window (one of the grid kinds).
struct SessionWindow
{
    QString kind;
    Placement placement;
    QString nodeKey;   // Viewer: the camera node key; WinMap: "MAP" + server key
    QStringList cells; // grid windows: the stored cell tags, cell 0 first ("" = empty cell)

    bool operator==(const SessionWindow &) const = default;
};

// The session file "lastsession.ini": the arrangement of the windows of the last run.
struct SessionFile
{
    int revision = programVersionRevision();              // from the header; below 100 stored tokens are not used
    QList<SessionWindow> windows;  // in file order: "Master" first, then children oldest first
    int skippedLines = 0;          // lines of unknown kind, or beyond the window bound

    bool operator==(const SessionFile &) const = default;
};

// A hostile file cannot make the program open windows without end.
constexpr int kMaxSessionWindows = 256;

inline QChar sessionFieldMark() { return QChar(0xFF); }
inline QString sessionHeaderMark() { return QStringLiteral("KSBCC#V2:"); }

// The session text (before coding): header, one line per window, CR LF after each.
QString sessionText(const SessionFile &session);
// The stored form: three digits per character of the session text.
QByteArray encodeSessionFile(const SessionFile &session);

// Reads a session text. Fails with BadHeader when line 0 does not begin with "KSBCC#V2:".
// Unknown kinds are skipped, grid lines keep at most their kind's number of cells,
// the text after the last CR LF is never read.
SessionFile parseSessionText(const QString &text, FormatError *error);
// Decodes the stored digits, then parseSessionText.
SessionFile parseSessionFile(const QByteArray &bytes, FormatError *error);
SessionFile readSessionFile(const QString &path, FormatError *error);
// Atomic, owner-only (cell tags and node keys carry credentials).
bool writeSessionFile(const QString &path, const SessionFile &session);

// Quality tokens are a dozen characters; a longer stored one is not a token and is not sent.
constexpr int kMaxQualityTokenLength = 32;

// The quality token a restored grid cell is sent with: "%AUTOFORMAT%" for revisions below 100
// and for an empty, missing or overlong token, the stored token otherwise.
QString sessionCellQuality(const QString &storedToken, int revision);

// "lastsession.ini" in the program folder.
QString sessionFilePath();

} // namespace ksbcc
