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
            session.windows.append(SessionWindow{w.kind, w.placement, QStringLiteral("MAP") + w.tag, QStringList()});
        } else if (w.kind.startsWith(u"Sch")) {
            session.windows.append(SessionWindow{w.kind, w.placement, QString(), w.cellTags});
        } else {
            continue;
        }
        any = true;
    }
    if (recorded)
        *recorded = any;
    return session;
}

bool storeSession(const QString &path, const SessionFile &session, bool recorded)
{
    if (!recorded)
        return DeleteFile(path);
    return writeSessionFile(path, session);
}

} // namespace ksbcc
