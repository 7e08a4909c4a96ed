// Viewer files: exporting a grid window, and opening either form from the menu or the command line.
#include "session/ui/SessionDesk.h"

#include "protocol/HttpClient.h"
#include "servers/ServerTreeModel.h"
#include "servers/ui/Shell.h"
#include "session/SessionFile.h"
#include "session/ViewerCellResolver.h"
#include "session/ViewerExport.h"
#include "session/ViewerFile.h"
#include "session/ui/ViewerQuestions.h"
#include "session/ui/WindowPlacement.h"
#include "support/AppState.h"
#include "support/Settings.h"
#include "support/Translate.h"
#include "support/Version.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QStatusBar>

namespace ksbcc {

namespace {

QString viewerFileFilter()
{
    return QStringLiteral("Control Center *.ksbcc (*.ksbcc)");
}

} // namespace

void SessionDesk::OpenKSBCCBox()
{
    QFileDialog dialog(m_shell.mainWindow(), Translate(QStringLiteral("Choose the Viewer File...")), QString(), viewerFileFilter());
    dialog.setObjectName(QStringLiteral("SaveAs"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // With ExistingFile, only a file that already exists can be chosen.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenKSBCC(dialog.selectedFiles().constFirst(), true);
}

void SessionDesk::exportViewerFile()
{
    // The dialogs below run event loops, so the window is held through QPointer and checked after
    // each dialog.
    QPointer<GridWindow> window = activeGrid();
    if (!window)
        return;
    QFileDialog dialog(m_shell.mainWindow(), m_shell.mainWindow()->windowTitle(), QString(), viewerFileFilter());
    dialog.setObjectName(QStringLiteral("SaveAs"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("ksbcc"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite); // the save replaces a file without asking
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty() || !window)
        return;
    const QString path = dialog.selectedFiles().constFirst();

    QInputDialog box(m_shell.mainWindow());
    box.setObjectName(QStringLiteral("viewerTitle"));
    box.setWindowTitle(Translate(applicationTitle()));
    box.setLabelText(Translate(QStringLiteral("Enter a title to this window:")));
    box.setTextValue(Translate(QStringLiteral("Untitled")));
    box.exec();
    // If the box is cancelled or left empty, the title becomes "Untitled".
    QString title = box.result() == QDialog::Accepted ? box.textValue() : QString();
    if (title.isEmpty())
        title = Translate(QStringLiteral("Untitled"));
    const ViewerPasswordChoice passwords = askViewerPasswordChoice(m_shell.mainWindow());
    // Cancelling the password question ends the export before the window is renamed or any file is
    // written.
    if (!window || passwords == ViewerPasswordChoice::Cancel)
        return;
    // The grid window takes the chosen path as its title, with "[*]" escaped.
    window->setWindowTitle(plainWindowTitle(path));

    ViewerFile file;
    // Version 2 is the form that OpenKSBCC sends to OpenKSBCCV2.
    file.version = 2;
    file.revision = programVersionRevision();
    file.kind = window->kindName();
    file.placement = childPlacement(window);
    file.interval = window->interval();
    file.title = title;
    QList<ExportCell> cells;
    // The bound is inclusive, as in the session record: one cell for each index from 0 to
    // GetMaxVideos.
    for (int i = 0; i <= window->GetMaxVideos(); ++i)
        cells.append(ExportCell{window->cell(i)->Tag(), window->cell(i)->ToolTipText()});
    file.cells = viewerCellsForExport(m_shell.serverModel(), cells);
    if (passwords == ViewerPasswordChoice::LeaveOut) {
        // The opener of such a file is then asked for the passwords by fillViewerPasswords, unless
        // their own server list supplies them.
        for (ViewerCell &cell : file.cells)
            cell.password.clear();
    }
    if (!writeViewerFile(path, file))
        showSaveFailure(QStringLiteral("The viewer file could not be saved."), path);
}

GridWindow *SessionDesk::OpenKSBCC(const QString &Filename, bool ShowControls)
{
    AppState &state = m_shell.state();
    // viewerLoading stays raised for the whole open. It is lowered here when no window opens, or
    // by the loader once a load completes; a loader that sees it lowered stops.
    state.viewerLoading = true;
    if (!ShowControls) {
        m_shell.hideControls();
    }
    const QString path = viewerPathFromCommandLine(Filename);
    FormatError error;
    const QByteArray bytes = readFormatFile(path, &error);
    GridWindow *window = nullptr;
    // Any error in reading or parsing, or a refusal at the hosts question, leaves window as
    // nullptr.
    if (error.ok()) {
        ViewerFile file = parseViewerFile(bytes, &error);
        // Nothing is sent before the operator has seen where a file from elsewhere sends it.
        if (error.ok() && mayContactViewerHosts(m_shell.mainWindow(), bytes, file)) {
            fillViewerPasswords(m_shell.mainWindow(), m_shell.serverModel(), file);
            // Any version other than 2 is read as the old form.
            window = file.version == 2 ? OpenKSBCCV2(file) : openOldViewerFile(path, file);
        }
    }
    if (!window)
        state.viewerLoading = false; // nothing is loading any more
    return window;
}

// A window for a viewer file: maximized whatever it stores, and held there in viewer mode.
GridWindow *SessionDesk::openViewerWindow(const ViewerFile &file, const QString &caption)
{
    // The QPointer converts to nullptr if the video desk has been deleted, and no window opens
    // then.
    VideoDesk *desk = m_video;
    const std::optional<GridKind> kind = gridKindFromName(file.kind);
    if (!desk || !kind)
        return nullptr;
    GridWindow *window = desk->createGridWindow(*kind);
    window->setWindowTitle(plainWindowTitle(caption));
    if (const int ms = viewerFrameInterval(file.interval))
        window->setInterval(ms);
    // When the main window's status bar is hidden, the window is marked with viewerFileTag.
    if (m_shell.mainWindow()->statusBar()->isHidden())
        window->setTag(GridWindow::viewerFileTag());
    // Only the old form's measures are used, as the size the window returns to.
    Placement placement = file.version == 2 ? childPlacement(window) : file.placement;
    // A state of 2 is maximized, as stateOf encodes it, so the stored measures serve only as the
    // size to restore to.
    placement.windowState = 2;
    applyChildPlacement(window, placement);
    return window;
}

GridWindow *SessionDesk::OpenKSBCCV2(const ViewerFile &file)
{
    AppState &state = m_shell.state();
    // The window carries the main window's title until progress text replaces it, and takes the
    // file's title once the load completes.
    QPointer<GridWindow> window = openViewerWindow(file, m_shell.mainWindow()->windowTitle());
    if (!window)
        return nullptr;
    // Every cell is asked for at once; the window fills in cell order as the answers come.
    ViewerCellResolver resolver(HttpClient::instance());
    QEventLoop loop;
    const bool statusShown = m_shell.mainWindow()->statusBar()->isVisible();
    // stop aborts the requests still outstanding and leaves the loop; every way of ending early
    // goes through it.
    auto stop = [&resolver, &loop] {
        resolver.abort();
        loop.quit();
    };
    // Progress text goes into the window's title, and into the status bar only if the bar was
    // visible when the load began.
    auto showProgress = [&](int done, int total) {
        const QString text = viewerLoadingText(done, total);
        if (window)
            window->setWindowTitle(plainWindowTitle(text));
        if (statusShown)
            state.showStatus(text);
    };
    connect(&resolver, &ViewerCellResolver::progress, &loop, showProgress);
    // k indexes both file.cells and the window's cells, so each answer fills the cell it belongs
    // to, whatever order the answers arrive in.
    connect(&resolver, &ViewerCellResolver::cellReady, &loop, [&](int k, const QString &base) {
        if (!window || m_closed)
            return stop();
        const ViewerCell &cell = file.cells.at(k);
        const QString token = viewerCellQuality(cell.quality, file.revision, state.GlobalQuality);
        if (VideoStreamControl *control = window->cell(k)) {
            // A cell whose server refused gets the refusal text instead of a connection.
            if (const QString refusal = resolver.refusal(k); !refusal.isEmpty())
                control->showRefusal(cell.caption, refusal);
            else
                control->Connect(viewerCellStreamAddress(base, cell, token), cell.caption);
            control->setTag(cell.nodeKey);
        }
        // When viewerLoading has been lowered elsewhere, the remaining answers are not waited for.
        if (!state.viewerLoading)
            stop();
    });
    connect(&resolver, &ViewerCellResolver::finished, &loop, &QEventLoop::quit);
    // Closing the window or the main window ends the load at once, not at the next answer.
    connect(window, &GridWindow::closeRequested, &loop, stop);
    connect(window, &QObject::destroyed, &loop, stop);
    connect(this, &SessionDesk::loadingStopped, &loop, stop);
    resolver.start(file.cells);
    // With no cells, or with every answer already in by the time start returns, no loop is run;
    // for example, a file with no cells has a total of 0.
    if (resolver.total() > 0 && !resolver.isFinished()) {
        showProgress(resolver.done(), resolver.total());
        loop.exec();
    }
    if (statusShown && resolver.total() > 0)
        state.showStatus(QString());
    // Only a load that ran to the end sets the file's title, starts the clock and lowers
    // viewerLoading.
    if (window && resolver.isFinished() && state.viewerLoading && !m_closed) {
        window->setWindowTitle(plainWindowTitle(file.title));
        window->startClock();
        state.viewerLoading = false;
    }
    return window;
}

GridWindow *SessionDesk::openOldViewerFile(const QString &path, const ViewerFile &file)
{
    AppState &state = m_shell.state();
    // The old form's caption comes from the file's path, through oldViewerCaption.
    QPointer<GridWindow> window = openViewerWindow(file, oldViewerCaption(path));
    VideoDesk *desk = m_video;
    if (!window || !desk)
        return nullptr;
    // The old form stores the window's measures; it is shown maximized all the same.
    ServerTreeModel &tree = m_shell.serverModel();
    // Cells are sent one at a time. The loop stops if the window closes, if viewerLoading is
    // lowered or if the main window closes.
    for (int k = 0; k < file.cells.size() && window && state.viewerLoading && !m_closed; ++k) {
        const ViewerCell &cell = file.cells.at(k);
        tree.setSelectedKey(cell.nodeKey);
        window->cell(k)->setToolTipText(QString());
        // The old form's quality tag is read against the running program's revision.
        desk->SendCamerasToSB(window, k, cell.nodeKey, sessionCellQuality(cell.tagQuality, programVersionRevision()));
    }
    if (window && state.viewerLoading && !m_closed) {
        window->startClock();
        state.viewerLoading = false;
    }
    return window;
}

} // namespace ksbcc
