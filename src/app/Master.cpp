/*
 * Builds the main window: a top logo over a splitter holding the servers panel and the MDI window
 * area, a main tool bar, a camera context menu, and four status panels plus a message area. The
 * constructor then sets the caption and logo, queues the server list load as a start step, and
 * prepares a one-second single-shot boot timer. The first show sizes the splitter and starts that
 * timer, and the timer runs the start sequence. installExtensions is called last, once all the
 * widgets exist.
 */
#include "app/Master.h"

#include "app/BuiltinPictures.h"
#include "app/Extensions.h"
#include "app/MainToolbar.h"
#include "app/ProgramIcon.h"
#include "app/ServersPanel.h"
#include "app/StatusMessageArea.h"
#include "app/TopLogo.h"
#include "app/WindowListMenu.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerTreeModel.h"
#include "servers/ui/ServerTreeView.h"
#include "support/AppState.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "support/StartSequence.h"
#include "support/Translate.h"
#include "support/Version.h"
#include "support/ui/ElidingLabel.h"
#include "support/ui/ImageList.h"
#include "support/ui/WindowWall.h"

#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ksbcc {

Master::Master(AppState *state, QWidget *parent)
    : QMainWindow(parent)
    , m_state(state ? state : new AppState(this))
    , m_serverModel(new ServerTreeModel(this))
    , m_cameraModel(new CameraListModel(this))
    , m_startSequence(new StartSequence(this))
{
    setObjectName(QStringLiteral("Master"));
    // Both models ask for icons by key and get them from the shared image list.
    m_serverModel->setIconProvider([](const QString &key) { return QVariant(imageIcon(key)); });
    m_cameraModel->setIconProvider([](const QString &key) { return QVariant(imageIcon(key)); });

    buildWindow();
    buildStatusBar();

    // Load: version text, logo, default quality, configuration folder, caption.
    m_topLogo->setVersionText(programVersionText());
    // The built-in logo picture is passed as the fallback for the splash folder's file.
    m_topLogo->setPicture(pictureOrFallback(AppFolder() + QStringLiteral("splash/toplogo.bmp"), builtinLogoPicture()));
    m_state->GlobalQuality = AppState::defaultQuality();
    createConfigFolder();
    const QString title = ReadRegistryValue(QStringLiteral("Title"));
    // A non-empty Title setting replaces the translated program title in the caption.
    setWindowTitle(title.isEmpty() ? Translate(applicationTitle()) : title);
    setWindowIcon(programIcon());

    connectCommands();

    // The server list is only queued here; it loads when the boot timer fires after the first
    // show.
    m_startSequence->addStep(StartSequence::LoadServersOrder, QStringLiteral("LoadServers"), [this] { LoadServers(); });
    m_bootTimer = new QTimer(this);
    m_bootTimer->setObjectName(QStringLiteral("BootTimer"));
    m_bootTimer->setSingleShot(true);
    m_bootTimer->setInterval(1000);
    connect(m_bootTimer, &QTimer::timeout, this, [this] {
        m_bootTimer->stop();
        m_startSequence->run();
    });

    // Called last, because the installers use the models, the tool bar and the status bar built
    // above.
    installExtensions(*this);
}

Master::~Master() = default;

void Master::buildWindow()
{
    m_mToolbar = new KeyedToolbar(QStringLiteral("mToolbar"), this);
    buildMainToolbar(*m_mToolbar);
    addToolBar(Qt::TopToolBarArea, m_mToolbar);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_topLogo = new TopLogo(central);
    layout->addWidget(m_topLogo);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);
    m_panel = new ServersPanel(m_serverModel, m_cameraModel, m_splitter);
    m_windowArea = new QMdiArea(m_splitter);
    m_windowArea->setObjectName(QStringLiteral("windowArea"));
    m_windowArea->setBackground(QColor(96, 104, 116));
    m_windowArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_windowArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Child windows may also leave the area for monitors of their own.
    installWindowList(m_mToolbar->menu(QStringLiteral("tile")), new WindowWall(m_windowArea));
    m_splitter->addWidget(m_panel);
    m_splitter->addWidget(m_windowArea);
    // Only the window area grows when the main window is resized; the panel keeps its width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter, 1);
    setCentralWidget(central);

    m_cammenu = new QMenu(this);
    m_cammenu->setObjectName(QStringLiteral("cammenu"));
    const QStringList camTexts {QStringLiteral("Open"), QStringLiteral("-"), QStringLiteral("Reconnect"),
                                QStringLiteral("New Remote Window")};
    for (int i = 0; i < camTexts.size(); ++i) {
        // A "-" becomes a separator action, so the list reads Open, separator, Reconnect, New
        // Remote Window at indices 0 to 3.
        QAction *action = camTexts.at(i) == QLatin1String("-") ? m_cammenu->addSeparator()
                                                               : m_cammenu->addAction(Translate(camTexts.at(i)));
        // The names cam0 to cam3 match each action's position in the list that cam() reads.
        action->setObjectName(QStringLiteral("cam%1").arg(i));
    }
    // After the four entries above, whose places others count on: the open grid windows and
    // their cells, so that a camera reaches a cell from the keyboard too.
    auto *sendTo = new QMenu(Translate(QStringLiteral("Send to window")), m_cammenu);
    sendTo->setObjectName(QStringLiteral("sendToWindowMenu"));
    // The submenu's action is fifth in the list, so cam(4) returns it and it is named to match.
    m_cammenu->addMenu(sendTo)->setObjectName(QStringLiteral("cam4"));
    resize(1200, 800);
}

void Master::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("mStatus"));
    bar->setSizeGripEnabled(true);
    // Each panel takes the room its text needs. Only the clicked node's text (panel 3), which
    // can be long, gives way when the bar is full: it is cut, with the whole text in its tool tip.
    for (int i = 1; i <= 4; ++i) {
        auto *panel = new ElidingLabel(bar);
        panel->setObjectName(QStringLiteral("mStatusPanel%1").arg(i));
        panel->setContentsMargins(4, 0, 4, 0);
        // Panel 4 is given a stable width of 200 and the others 110; only panel 3 also gets an
        // elide floor of 80.
        panel->setStableWidth(i == 4 ? 200 : 110);
        if (i == 3)
            panel->setElideFloor(80);
        bar->addWidget(panel);
        m_statusPanels.append(panel);
    }
    // Messages get a place of their own: the Status timer rewrites panel 4 every second.
    m_messages = new StatusMessageArea(*m_state, bar);
    bar->addWidget(m_messages, 1);
}

QTreeView *Master::serversView() const { return m_panel->tree(); }
QListView *Master::cameraListView() const { return m_panel->cameraList(); }
QPushButton *Master::seeCamerasButton() const { return m_panel->seeCamerasButton(); }
KeyedToolbar *Master::serverToolbar() const { return m_panel->serverToolbar(); }

QAction *Master::cam(int index) const
{
    const QList<QAction *> actions = m_cammenu->actions();
    // Out-of-range indices give nullptr: with five actions, cam(5) and cam(-1) both return
    // nullptr.
    return index >= 0 && index < actions.size() ? actions.at(index) : nullptr;
}

QLabel *Master::statusPanel(int number) const
{
    // Panels are numbered from 1: statusPanel(1) is the first element, while 0 or 5 give nullptr.
    return number >= 1 && number <= m_statusPanels.size() ? m_statusPanels.at(number - 1) : nullptr;
}

void Master::setStatusPanelText(int number, const QString &text)
{
    // An invalid panel number is ignored.
    if (QLabel *panel = statusPanel(number))
        panel->setText(text);
}

void Master::LoadServers()
{
    loadServerList(*m_serverModel, serversIniPath(), *m_state);
}

void Master::RefreshServers()
{
    // Does nothing until a refresh handler has been set.
    if (m_refreshHandler)
        m_refreshHandler();
}

void Master::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Runs only once: later shows, such as a restore from minimized, leave the splitter sizes and
    // the boot timer alone.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The panel starts at a third of the window's width.
    m_splitter->setSizes({width() / 3, width() - width() / 3});
    m_bootTimer->start();
}

} // namespace ksbcc
