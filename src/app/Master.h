#pragma once

#include "app/Extensions.h"
#include "servers/ui/Shell.h"

#include <QMainWindow>

#include <functional>

class QLabel;
class QListView;
class QMdiArea;
class QMenu;
class QPushButton;
class QSplitter;
class QTimer;
class QTreeView;

namespace ksbcc {

class AppState;
class CameraListModel;
class KeyedToolbar;
class ServerListEditor;
class ServerTreeModel;
class ServersPanel;
class StartSequence;
class StatusMessageArea;
class TopLogo;

// The main window. It owns the server tree model, the camera list, the shared state and every
// child window (in windowArea()). installExtensions() (Extensions.cpp) builds the areas at the end
// of construction and hands each of them this window as its Shell.
class Master : public QMainWindow, public Shell
{
    Q_OBJECT
public:
    enum class Arrange { TileHorizontal, TileVertical, Cascade };

    // state may be shared with the start routine; a private one is made when none is given.
    explicit Master(AppState *state = nullptr, QWidget *parent = nullptr);
    ~Master() override;

    AppState &state() const override { return *m_state; }
    ServerTreeModel &serverModel() const override { return *m_serverModel; }
    CameraListModel &cameraModel() const { return *m_cameraModel; }
    StartSequence &startSequence() const { return *m_startSequence; }

    QMainWindow *mainWindow() override { return this; }
    QMdiArea *windowArea() const override { return m_windowArea; }
    QTreeView *serversView() const override;
    QListView *cameraListView() const;
    QPushButton *seeCamerasButton() const;
    ServersPanel *serversPanel() const { return m_panel; }
    KeyedToolbar *mainToolbar() const override { return m_mToolbar; }
    KeyedToolbar *serverToolbar() const override;
    TopLogo *topLogo() const { return m_topLogo; }
    QSplitter *splitter() const { return m_splitter; }
    QTimer *bootTimer() const { return m_bootTimer; }
    // Popup for camera nodes: "Open", separator, "Reconnect", "New Remote Window" (cam 0..3).
    QMenu *cameraMenu() const override { return m_cammenu; }
    QAction *cam(int index) const override;
    ServerListEditor *serverEditor() const { return m_serverEditor; }
    // The areas' services installExtensions built for this window.
    Extensions &extensions() { return m_extensions; }
    const Extensions &extensions() const { return m_extensions; }

    // Status bar panels 1..4: 1 cameras, 2 servers, 3 the clicked node, 4 window bandwidth.
    QLabel *statusPanel(int number) const override;
    void setStatusPanelText(int number, const QString &text) override;
    // Warnings and notes of the shared state (AppState::showWarning, showStatus).
    StatusMessageArea *messageArea() const { return m_messages; }

    // Rebuilds the tree from servers.ini and sets srvNo.
    void LoadServers();
    // Runs the refresh engine set with setRefreshHandler (nothing until one is set).
    void RefreshServers() override;
    void setRefreshHandler(std::function<void()> handler) { m_refreshHandler = std::move(handler); }
    // The tree's double-click action on the selected node. The tree dispatch sets the handler;
    // double-click, Enter, drops, the camera menu's "Open" and the session restore all come here.
    void HitDoubleClick() override
    {
        if (m_doubleClickHandler)
            m_doubleClickHandler();
    }
    void setDoubleClickHandler(std::function<void()> handler) { m_doubleClickHandler = std::move(handler); }
    // Called when the operator chooses Yes at the closing question.
    void setSaveSessionHandler(std::function<void()> handler) { m_saveSessionHandler = std::move(handler); }
    // Called when the operator chooses No; without one the session files are deleted.
    void setForgetSessionHandler(std::function<void()> handler) { m_forgetSessionHandler = std::move(handler); }

    void arrangeWindows(Arrange mode);
    void showAbout();
    void changePassword();
    void showServerPanel(bool shown);
    void showCameraList(bool shown);
    void hideControls() override;

    // Closes as if the operator had used the window's close control (asks the closing question).
    void closeByOperator();
    // The main window's size and place, kept in the settings at every close whatever the closing
    // question's answer (the session file goes with "No"), and put back at the next start when
    // no session says otherwise. False when none is kept.
    void storeOwnPlace() const;
    bool restoreOwnPlace();

signals:
    // The window has accepted its close; the program ends.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void buildStatusBar();
    void connectCommands();
    void onMainButton(const QString &key);
    void onMainEntry(const QString &key);
    void onServerButton(const QString &key);
    bool askClosingQuestion();

    AppState *m_state;
    ServerTreeModel *m_serverModel;
    CameraListModel *m_cameraModel;
    StartSequence *m_startSequence;
    KeyedToolbar *m_mToolbar = nullptr;
    TopLogo *m_topLogo = nullptr;
    ServersPanel *m_panel = nullptr;
    QMdiArea *m_windowArea = nullptr;
    QSplitter *m_splitter = nullptr;
    QTimer *m_bootTimer = nullptr;
    QMenu *m_cammenu = nullptr;
    ServerListEditor *m_serverEditor = nullptr;
    QList<QLabel *> m_statusPanels;
    StatusMessageArea *m_messages = nullptr;
    std::function<void()> m_refreshHandler;
    std::function<void()> m_saveSessionHandler;
    std::function<void()> m_forgetSessionHandler;
    std::function<void()> m_doubleClickHandler;
    Extensions m_extensions;
    bool m_shownOnce = false;
    bool m_operatorClose = false;
};

} // namespace ksbcc
