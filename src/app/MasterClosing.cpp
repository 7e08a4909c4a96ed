// Closing the main window: the question whether to keep the window arrangement.
#include "app/Master.h"

#include "session/ScreensFile.h"
#include "session/SessionFile.h"
#include "support/AppState.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "support/Translate.h"
#include "support/ui/WindowWall.h"
#include "video/ui/GridWindow.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

namespace ksbcc {

void Master::closeByOperator()
{
    m_operatorClose = true;
    close();
}

bool Master::askClosingQuestion()
{
    QMessageBox box(QMessageBox::Question, windowTitle(),
                    Translate(QStringLiteral("Do you want to save all windows state to the next session ?")),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("closingQuestion"));
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
    case QMessageBox::Yes:
        if (m_saveSessionHandler)
            m_saveSessionHandler();
        return true;
    case QMessageBox::No:
        if (m_forgetSessionHandler) {
            m_forgetSessionHandler();
        } else {
            DeleteFile(sessionFilePath());
            DeleteFile(sessionScreensPath());
        }
        return true;
    default:
        return false;
    }
}

namespace {

const QString kOwnPlaceKey = QStringLiteral("MainWindowGeometry");

} // namespace

void Master::storeOwnPlace() const
{
    writeSetting(kOwnPlaceKey, QString::fromLatin1(saveGeometry().toBase64()));
}

bool Master::restoreOwnPlace()
{
    const QByteArray stored = QByteArray::fromBase64(readSetting(kOwnPlaceKey).toLatin1());
    return !stored.isEmpty() && restoreGeometry(stored);
}

void Master::closeEvent(QCloseEvent *event)
{
    // A viewer file still filling a window stops loading.
    m_state->viewerLoading = false;
    // Only the operator's own close asks; the program or the system closing us does not, nor
    // does viewer mode.
    const bool byOperator = event->spontaneous() || m_operatorClose;
    m_operatorClose = false;
    if (byOperator && !m_state->viewerMode() && !askClosingQuestion()) {
        event->ignore();
        return;
    }
    if (!m_state->viewerMode())
        storeOwnPlace();
    // A viewer-file window refuses an ordinary close; left open, its clock would go on
    // asking the servers for pictures after the operator has quit.
    const QList<QMdiSubWindow *> windows = WindowWall::windowsOf(m_windowArea);
    for (QMdiSubWindow *window : windows) {
        if (auto *grid = qobject_cast<GridWindow *>(window))
            grid->closeWithMain();
    }
    // Windows on other monitors close with the main window as those inside it do.
    if (WindowWall *wall = WindowWall::of(m_windowArea)) {
        const QList<QMdiSubWindow *> detached = wall->detachedWindows();
        for (QMdiSubWindow *window : detached)
            window->close();
    }
    m_windowArea->closeAllSubWindows();
    event->accept();
    emit closed();
}

} // namespace ksbcc
