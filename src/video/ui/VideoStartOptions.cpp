/*
 * Turns two start options into steps of the main window's start sequence, both ordered after the
 * viewer file. One opens a named window set and shows a warning when it cannot be opened. The
 * other puts the first grid window full screen.
 */
#include "video/ui/VideoStartOptions.h"

#include "app/Master.h"
#include "session/ui/WindowSets.h"
#include "support/AppState.h"
#include "support/StartOptions.h"
#include "support/StartSequence.h"
#include "support/Translate.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoExtensions.h"

namespace ksbcc {

namespace {
// After the viewer file, so that a full-screen window is the one the operator sees last.
constexpr int openWindowSetOrder = StartSequence::OpenViewerFileOrder + 10;
constexpr int fullScreenOrder = StartSequence::OpenViewerFileOrder + 20;
} // namespace

void installVideoStartOptions(Master &master, const StartOptions &options)
{
    if (!options.windowSet.isEmpty()) {
        // The name is captured by value because the step runs later, when the start sequence
        // reaches its order.
        const QString name = options.windowSet;
        master.startSequence().addStep(openWindowSetOrder, QStringLiteral("OpenWindowSet"), [&master, name] {
            if (!openWindowSet(master, name))
                master.state().showWarning(Translate(QStringLiteral("The window set %1 could not be opened.")).arg(name));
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
