/*
 * Creates the session desk and plugs it into the main window. The closing question's answers, the
 * window's closed signal, the drop-down entries, the triggers that reread the profiles, two start
 * steps and the desk's status timer all go to the desk. Windows that a restored session reopens
 * through the tree go through the dispatch's nodeClick.
 */
#include "app/SessionHookup.h"

#include "app/MainToolbar.h"
#include "app/Master.h"
#include "fleet/ServerRefresh.h"
#include "admin/ui/TreeDispatch.h"
#include "session/ui/SessionDesk.h"
#include "support/AppState.h"
#include "support/StartSequence.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace ksbcc {

SessionDesk *installSessionExtensions(Master &master, ServerRefresh *refresh, VideoDesk *video,
                                      TreeDispatch *dispatch)
{
    // With a guarded pointer, a dispatch that is null or already deleted turns a reopened node
    // into a no-op.
    const QPointer<TreeDispatch> clicks(dispatch);
    auto *desk = new SessionDesk(master, video, [clicks](const QString &key) {
        if (clicks)
            clicks->nodeClick(key);
    });
    master.setSaveSessionHandler([desk] { desk->SaveWinState(); });
    // With this handler set, choosing No asks the desk to forget the session instead of the window
    // deleting the session files itself.
    master.setForgetSessionHandler([desk] { desk->forgetSession(); });
    QObject::connect(&master, &Master::closed, desk, &SessionDesk::mainWindowClosed);

    KeyedToolbar *bar = master.mainToolbar();
    // Master also receives entryClicked and ignores keys it does not know, so the desk handles its
    // own entries beside it.
    QObject::connect(bar, &KeyedToolbar::entryClicked, desk, &SessionDesk::menuEntryChosen);
    // The sets on disk may have changed since the last look (another program, a copied file).
    if (QMenu *menu = bar->menu(QStringLiteral("savwin")))
        QObject::connect(menu, &QMenu::aboutToShow, desk, &SessionDesk::RefreshProfiles);
    // Without a refresh engine, the profiles are reread only here and when the savwin menu opens.
    if (refresh)
        QObject::connect(refresh, &ServerRefresh::started, desk, &SessionDesk::RefreshProfiles);
    desk->RefreshProfiles();

    master.startSequence().addStep(StartSequence::LoadSessionOrder, QStringLiteral("LoadSession"),
                                   [desk] { desk->LoadSession(); });
    // The step opens the viewer file only in viewer mode, using the path left over after the
    // options.
    master.startSequence().addStep(StartSequence::OpenViewerFileOrder, QStringLiteral("OpenKSBCC"), [desk, &master] {
        if (master.state().viewerMode())
            desk->OpenKSBCC(master.state().commandLine, false);
    });
    desk->statusTimer()->start();
    return desk;
}

} // namespace ksbcc
