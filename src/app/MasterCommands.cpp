// The main window's tool bar, drop-down and keyboard commands.
#include "app/AboutBox.h"
#include "support/ui/BusyWork.h"
#include "app/GuideAction.h"
#include "app/MainToolbar.h"
#include "app/Master.h"
#include "app/ServersPanel.h"
#include "app/TopLogo.h"
#include "servers/ui/ServerListEditor.h"
#include "support/AppState.h"
#include "support/ApplicationPassword.h"
#include "support/ui/MdiPlacement.h"
#include "support/ui/NewPassword.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>

namespace ksbcc {

// Connects the main and server tool bars' keyed signals to their dispatchers. It then creates the
// server list editor, which onServerButton uses, and binds F5. serverToolbar() must already exist
// when this runs.
void Master::connectCommands()
{
    connect(m_mToolbar, &KeyedToolbar::buttonClicked, this, &Master::onMainButton);
    connect(m_mToolbar, &KeyedToolbar::entryClicked, this, &Master::onMainEntry);
    connect(serverToolbar(), &KeyedToolbar::buttonClicked, this, &Master::onServerButton);

    // Edits made in the editor refresh through RefreshServers, so they use whatever handler
    // setRefreshHandler installed, and do nothing before one is set.
    auto *editor = new ServerListEditor(m_serverModel, this, [this] { RefreshServers(); });
    editor->setObjectName(QStringLiteral("serverListEditor"));
    m_serverEditor = editor;

    auto *refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    refreshKey->setObjectName(QStringLiteral("refreshShortcut"));
    // F5 works wherever the focus is inside this main window.
    refreshKey->setContext(Qt::WindowShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { RefreshServers(); });
}

void Master::onMainButton(const QString &key)
{
    // Keys that are not listed are ignored. "servers" passes isHidden(), so a hidden panel is
    // shown and a visible one is hidden. "cams" reads the check state that the click has already
    // toggled.
    if (key == QLatin1String("refresh"))
        RefreshServers();
    else if (key == QLatin1String("servers"))
        showServerPanel(m_panel->isHidden());
    else if (key == QLatin1String("cams"))
        showCameraList(m_mToolbar->button(key)->isChecked());
    else if (key == QLatin1String("pwd"))
        changePassword();
}

void Master::onMainEntry(const QString &key)
{
    // Entries not handled here are left to the toolbar's other receivers, such as the session
    // desk.
    if (key == QLatin1String("tileh"))
        arrangeWindows(Arrange::TileHorizontal);
    else if (key == QLatin1String("tilev"))
        arrangeWindows(Arrange::TileVertical);
    else if (key == QLatin1String("cascade"))
        arrangeWindows(Arrange::Cascade);
    else if (key == QLatin1String("about"))
        showAbout();
    else if (key == QLatin1String("guide"))
        openOperatorsGuide(this);
}

void Master::onServerButton(const QString &key)
{
    // These buttons need m_serverEditor, which only connectCommands creates.
    if (key == QLatin1String("add"))
        m_serverEditor->addServer();
    else if (key == QLatin1String("edit"))
        m_serverEditor->editServer();
    else if (key == QLatin1String("remove"))
        m_serverEditor->removeServer();
}

void Master::showServerPanel(bool shown)
{
    m_panel->setVisible(shown);
    // Keeps the tool bar check mark in step when the panel is shown or hidden by code as well as
    // by a click; a missing button is skipped.
    if (QAction *button = m_mToolbar->button(QStringLiteral("servers")))
        button->setChecked(shown);
}

void Master::showCameraList(bool shown)
{
    m_panel->setCameraListShown(shown);
    if (QAction *button = m_mToolbar->button(QStringLiteral("cams")))
        button->setChecked(shown);
}

void Master::hideControls()
{
    // Hides every control so that only the window area stays.
    m_panel->setVisible(false);
    m_mToolbar->setVisible(false);
    m_topLogo->setVisible(false);
    statusBar()->setVisible(false);
}

void Master::arrangeWindows(Arrange mode)
{
    // TileHorizontal passes true and TileVertical passes false to tileWindows.
    if (mode == Arrange::Cascade)
        cascadeWindows(m_windowArea);
    else
        tileWindows(m_windowArea, mode == Arrange::TileHorizontal);
}

void Master::showAbout()
{
    AboutBox box(this);
    box.exec();
}

void Master::changePassword()
{
    NewPassword dialog(this);
    // Cancel leaves both the stored password and sOutput untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // sOutput holds what was stored; a store that failed leaves the old password in force.
    const QString password = dialog.password();
    // The password is copied into the task, and an empty result from the busy call means nothing
    // was stored.
    if (const std::optional<QString> stored = runWhileBusy(this, [password] { return storeApplicationPassword(password); }))
        m_state->sOutput = *stored;
}

} // namespace ksbcc
