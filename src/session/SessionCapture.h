#pragma once

#include "session/ScreensFile.h"
#include "session/SessionFile.h"

namespace ksbcc {

// What the main window knows of one open child window when it saves the session.
struct OpenWindow
{
    QString kind;          // "Viewer", "WinMap", a grid kind, or anything else (not stored)
    Placement placement;
    QString tag;           // Viewer: camera node key; WinMap: the server key
    QStringList cellTags;  // grid windows: every cell's tag, cell 0 first
    int frameInterval = 0; // grid windows: the frame clock's interval in ms
    WindowScreen place;    // where it stands outside the main window (detached and on), if it does
    QString windowSet;     // grid windows: the set it was opened from or saved as
};

// The session of SaveWinState: the main window, then each child in opening order. *recorded
// tells whether any child window was stored (the main window alone is not a session).
SessionFile sessionFromWindows(const Placement &master, const QList<OpenWindow> &children, bool *recorded);

// The companion of that session: the same window indices (the main window is 0), with what the
// session text has no place for.
ScreensFile screensFromWindows(const QList<OpenWindow> &children);

// Writes the session when something was recorded and deletes the file otherwise.
// False when the file could not be written (the old file then stays as it was).
bool storeSession(const QString &path, const SessionFile &session, bool recorded);

} // namespace ksbcc
