/*
 * Turns the start options that act on video windows into steps on the master's start sequence. The
 * steps run later, so they capture the set list by value and the master by reference. Window sets
 * open through the session desk, and a step that makes the first grid full screen follows them.
 */
#include "app/VideoStartOptions.h"

#include "app/Master.h"
#include "session/ui/SessionDesk.h"
#include "support/AppState.h"
#include "support/StartOptions.h"
#include "support/StartSequence.h"
#include "support/Translate.h"
#include "support/ui/WindowWall.h"
#include "video/ui/FullScreenHost.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"

namespace ksbcc {

namespace {
// After the viewer file, so that a full-screen window is the one the operator sees last.
constexpr int openWindowSetOrder = StartSequence::OpenViewerFileOrder + 10;
// Twenty after the viewer file and ten after the window sets, so this step runs last of the three.
constexpr int fullScreenOrder = StartSequence::OpenViewerFileOrder + 20;
} // namespace

void installVideoStartOptions(Master &master, const StartOptions &options)
{
    if (!options.windowSets.isEmpty()) {
        // A copy, so the step does not depend on options outliving this call.
        const QList<WindowSetStart> sets = options.windowSets;
        master.startSequence().addStep(openWindowSetOrder, QStringLiteral("OpenWindowSet"), [&master, sets] {
            for (const WindowSetStart &set : sets) {
                // The desk is looked up when the step runs. Without one, each set fails with a
                // warning and the loop goes on to the next.
                SessionDesk *sessions = sessionDesk(master);
                GridWindow *window = sessions ? sessions->openWindowSet(set.name) : nullptr;
                if (!window) {
                    master.state().showWarning(
                        Translate(QStringLiteral("The window set %1 could not be opened.")).arg(set.name));
                    continue;
                }
                // A wall in one command: each set on its monitor.
                WindowWall *wall = WindowWall::of(master.windowArea());
                // screen counts from 1, and 0 or less names no monitor: screen 2 goes to wall
                // index 1. Without a wall, fullScreen still applies in place.
                if (set.screen > 0 && wall)
                    wall->showOnScreen(window, set.screen - 1, set.fullScreen);
                else if (set.fullScreen)
                    FullScreenHost::enter(window);
            }
        });
    }
    if (options.fullScreen) {
        master.startSequence().addStep(fullScreenOrder, QStringLiteral("FullScreen"), [&master] {
            if (VideoDesk *desk = videoDesk(master))
                desk->fullScreenFirstGrid();
        });
    }
}

} // namespace ksbcc
