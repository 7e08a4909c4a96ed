#pragma once

#include "session/FormatRead.h"
#include "session/Measures.h"
#include "support/Version.h"

#include <QList>
#include <QString>

namespace ksbcc {

// One cell of a viewer file. Version 2 carries the server's credentials and the device number;
// the old form carries the cell tag only (nodeKey and tagQuality).
struct ViewerCell
{
    QString address;
    QString user;
    QString password;
    QString device;
    QString quality;    // the token the cell is opened with (before the revision rules)
    QString caption;
    QString nodeKey;    // camera node key (the tag up to its TAB)
    QString tagQuality; // the tag after its TAB

    bool isEmpty() const;
    bool operator==(const ViewerCell &) const = default;
};

// A viewer file ("*.ksbcc"): a grid window exported with everything needed to open it elsewhere.
struct ViewerFile
{
    int version = 2;    // 2: "KSBCC*V2:" + revision + base64 body; 1: the old plain-text form
    int revision = programVersionRevision();   // version 2 only
    QString kind;       // one of the grid kinds
    Placement placement;// the old form has no WindowState (0)
    int interval = 0;   // frame-clock interval in milliseconds
    QString title;      // version 2 only
    QList<ViewerCell> cells; // cell 0 first; at most the kind's number of cells

    bool operator==(const ViewerFile &) const = default;
};

inline QString viewerHeaderMark() { return QStringLiteral("KSBCC*V2:"); }

// The body of a version-2 file (before base64), CR LF after every line.
QString viewerBodyText(const ViewerFile &file);
// "KSBCC*V2:" + revision ("0146") + Base64Encode(body), no line break.
QByteArray encodeViewerFile(const ViewerFile &file);
// The old plain-text form (only for fixtures and tests; the program writes version 2).
QByteArray encodeOldViewerFile(const ViewerFile &file);

// Either form, told apart by the first 8 characters. Fails with BadHeader when the kind line
// names no grid kind.
ViewerFile parseViewerFile(const QByteArray &bytes, FormatError *error);
ViewerFile readViewerFile(const QString &path, FormatError *error);
// Atomic and owner-only: the file carries server passwords. Its contents are remembered as
// written here (see ViewerTrust.h).
bool writeViewerFile(const QString &path, const ViewerFile &file);

// A cell line longer than this is no cell (it is read as an empty one), a longer title is cut.
constexpr int kMaxViewerCellLine = 16384;
constexpr int kMaxViewerTitle = 1024;

// The token a version-2 cell is opened with: "%AUTOFORMAT%" for revisions below 102,
// globalQuality for an empty or overlong token, the stored token otherwise.
QString viewerCellQuality(const QString &storedToken, int revision, const QString &globalQuality);

// The frame-clock interval a viewer file's window gets: 0 (keep the window's own) for a stored
// 0 or less, otherwise the stored milliseconds held between 40 (25 pictures a second) and 60000.
int viewerFrameInterval(int storedMs);

// A command-line path loses every double quote.
QString viewerPathFromCommandLine(const QString &commandLine);
// Caption of a window opened from an old viewer file: the file name without its folder,
// upper case, every ".KSBCC" removed ("/x/lobby.ksbcc" gives "LOBBY").
QString oldViewerCaption(const QString &path);

} // namespace ksbcc
