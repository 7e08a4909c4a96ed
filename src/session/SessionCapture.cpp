/*
 * Builds the session and its companion from the main window's list of open children, with the same
 * filter and order in both. Window n of the companion therefore matches the n-th window line of
 * the session, the main window being 0.
 */
#include "session/SessionCapture.h"

#include "session/FormatHelpers.h"
#include "support/Files.h"
#include "support/Version.h"

namespace ksbcc {

SessionFile sessionFromWindows(const Placement &master, const QList<OpenWindow> &children, bool *recorded)
{
    SessionFile session;
    session.revision = programVersionRevision();
    session.windows.append(SessionWindow{QStringLiteral("Master"), master, QString(), QStringList()});
    bool any = false;
    for (const OpenWindow &w : children) {
        if (w.kind == u"Viewer") {
            session.windows.append(SessionWindow{w.kind, w.placement, w.tag, QStringList()});
        } else if (w.kind == u"WinMap") {
            // Map windows store their server key behind a "MAP" prefix.
            session.windows.append(SessionWindow{w.kind, w.placement, QStringLiteral("MAP") + w.tag, QStringList()});
        } else if (w.kind.startsWith(u"Sch")) {
            session.windows.append(SessionWindow{w.kind, w.placement, QString(), w.cellTags});
        } else {
            continue;
        }
        any = true;
    }
    // True only when at least one child was stored. The caller passes it to storeSession, so a
    // main window alone deletes the session instead of writing it.
    if (recorded)
        *recorded = any;
    return session;
}

ScreensFile screensFromWindows(const QList<OpenWindow> &children)
{
    ScreensFile screens;
    screens.insert(0, WindowScreen{QStringLiteral("Master"), 0});
    int index = 0;
    for (const OpenWindow &w : children) {
        if (w.kind != u"Viewer" && w.kind != u"WinMap" && !w.kind.startsWith(u"Sch"))
            continue; // not in the session either
        ++index;
        WindowScreen screen = w.place;
        screen.kind = w.kind;
        // Interval and set are kept only for grid kinds, so other windows store neither.
        screen.frameInterval = w.kind.startsWith(u"Sch") ? w.frameInterval : 0;
        screen.windowSet = w.kind.startsWith(u"Sch") ? w.windowSet : QString();
        screens.insert(index, screen);
    }
    return screens;
}

bool storeSession(const QString &path, const SessionFile &session, bool recorded)
{
    if (!recorded)
        return DeleteFile(path);
    return writeSessionFile(path, session);
}

} // namespace ksbcc
