#pragma once

#include <QByteArray>
#include <QMap>
#include <QRect>
#include <QString>

namespace ksbcc {

// What a session or window-set file has no place for, kept beside it in a companion file
// ("lastsession.screens.ini", "<name>.kws.screens") so that the main file stays as it is.
// One INI group per window, named by the window's index in the main file (in a session the
// main window is 0, the child windows follow in file order); a group names the window's kind,
// so that a companion left over from an older main file is not applied to another window.
struct WindowScreen
{
    QString kind;          // the kind stored in the main file ("Sch3x3", "Viewer", ...)
    int frameInterval = 0; // grid windows: the frame clock's interval in ms; 0 = not stored

    // A window that stood outside the main window, on a screen of its own. The keys below are
    // written for such windows only, so a window that stayed inside gives the same text as ever.
    bool detached = false;
    QString screenName;    // QScreen::name()
    int screenIndex = -1;  // its place among the screens, for when the name is gone
    bool fullScreen = false;
    bool maximized = false;
    QRect geometry;        // content rectangle on the virtual desktop; empty: not stored

    // Grid windows of a session: the window set the window was opened from or saved as, so that
    // it comes back under that name. Empty: none.
    QString windowSet;

    bool operator==(const WindowScreen &) const = default;
};

using ScreensFile = QMap<int, WindowScreen>;

// Companions bigger than this are damaged and ignored.
constexpr qint64 kMaxScreensFileBytes = 1024 * 1024;
// Frame intervals outside this range are not used (1 to 25 pictures a second and slower).
constexpr int kMinStoredFrameInterval = 40;
constexpr int kMaxStoredFrameInterval = 60000;
// Stored positions and sizes beyond this are damaged (no wall of monitors is that large).
constexpr int kMaxStoredPixels = 100000;

// The INI text, one group per window index; "" for no windows.
QByteArray encodeScreensFile(const ScreensFile &file);
// Groups that are no window index, and values that are no number, are left out; a file that
// is no INI text (binary bytes, no UTF-8) gives nothing.
ScreensFile parseScreensFile(const QByteArray &bytes);
// Missing, unreadable, too large or damaged: nothing.
ScreensFile readScreensFile(const QString &path);
// Atomic; owner-only like a main file that holds credentials. No windows: the file is deleted.
bool writeScreensFile(const QString &path, const ScreensFile &file, bool ownerOnly);

// The interval to restore for window `index` of `kind`, 0 when there is none to use.
int storedFrameInterval(const ScreensFile &file, int index, const QString &kind);

// The placement of window `index` of `kind` outside the main window; nullptr when it stood inside
// (or the group belongs to another window).
const WindowScreen *storedDetachedPlace(const ScreensFile &file, int index, const QString &kind);

// "lastsession.screens.ini" beside "lastsession.ini"; "<name>.kws.screens" beside a window set.
QString sessionScreensPath();
QString windowSetScreensPath(const QString &name);

} // namespace ksbcc
