// A wall of screens: child windows that leave the main window for monitors of their own, come
// back, go full screen there, move when a monitor goes, and are remembered by the session and
// the window sets. Runs on an offscreen platform with two monitors of different sizes.
#include "SessionFleet.h"

#include "app/Extensions.h"
#include "app/MainToolbar.h"
#include "app/VideoStartOptions.h"
#include "map/ui/WinMap.h"
#include "session/ScreensFile.h"
#include "session/SessionFile.h"
#include "session/WindowSetFile.h"
#include "session/ui/SessionDesk.h"
#include "session/ui/WindowPlacement.h"
#include "support/StartOptions.h"
#include "support/ui/ScreenPlacement.h"
#include "support/ui/WindowWall.h"
#include "video/ui/CameraViewControl.h"
#include "video/ui/FullScreenHost.h"
#include "video/ui/GridWindow.h"
#include "video/ui/TourPlayer.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"
#include "video/ui/Viewer.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QToolButton>

using namespace ksbcc;
using namespace sessiontest;

namespace {

QScreen *screenNamed(const QString &name)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *s : screens) {
        if (s->name() == name)
            return s;
    }
    return nullptr;
}

WindowWall *wallOf(const Master &master)
{
    return WindowWall::of(master.windowArea());
}

// Chooses the entry `name` of the next popup menu that `open` brings up, as the operator does
// (the entry made current, then Return). False when the menu had no such entry.
bool chooseFromMenu(const std::function<void()> &open, const QString &name)
{
    auto found = std::make_shared<int>(-1); // -1 no menu yet, 0 menu without it, 1 chosen
    auto *poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, found, name] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            if (++*tries > 3000) {
                poll->stop();
                poll->deleteLater();
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        QAction *entry = nullptr;
        const QList<QAction *> actions = menu->actions();
        for (QAction *a : actions) {
            if (a->objectName() == name)
                entry = a;
        }
        if (!entry) {
            *found = 0;
            menu->close();
            return;
        }
        *found = 1;
        menu->setActiveAction(entry);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll->start(10);
    open();
    if (!QTest::qWaitFor([found] { return *found >= 0; }, 30000))
        return false;
    // The entries act once the menu has closed.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    return *found == 1;
}

// The context menu of a widget, as a right-click opens it.
std::function<void()> contextMenuOf(QWidget *widget)
{
    return [widget] {
        const QPoint at = widget->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
    };
}

// The Arrange drop-down of the main tool bar.
std::function<void()> arrangeMenuOf(Master &master)
{
    return [&master] { master.mainToolbar()->toolButton(QStringLiteral("tile"))->showMenu(); };
}

bool fullyOn(const QWidget *window, const QScreen *screen)
{
    return window->screen() == screen && screen->geometry().contains(window->geometry());
}

} // namespace

class tst_Wall : public SessionFleetTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void detachAndReturnKeepTheWindow_data();
    void detachAndReturnKeepTheWindow();
    void showOnScreen_data();
    void showOnScreen();
    void goneScreenMovesItsWindows();
    void windowListReachesEveryWindow();
    void windowListTellsGridsApart();
    void ctrlSSavesAGridOnItsOwnMonitor();
    void sessionKeepsTheWall();
    void windowSetsAndStartOptionsFillTheWall();
    void toursPlayWhereTheirWindowIs();
    void badScreenNumberStopsTheStart();
    void mainWindowOnAMonitor_data();
    void mainWindowOnAMonitor();

private:
    QMdiSubWindow *act(Master &master, const QString &key);
    void sendCamera(Master &master, GridWindow *grid, int cell, const QString &key);
    void closeAnswering(Master &master, QMessageBox::StandardButton answer);
    void writeSet(const QString &name, const QString &kind, const QStringList &cells);
};

void tst_Wall::initTestCase()
{
    useOwnSettings();
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QVERIFY(screenNamed(QStringLiteral("left")) && screenNamed(QStringLiteral("right")));
}

void tst_Wall::init()
{
    QVERIFY(startFleet(9));
}

void tst_Wall::cleanup()
{
    stopFleet();
}

QMdiSubWindow *tst_Wall::act(Master &master, const QString &key)
{
    const QList<QMdiSubWindow *> before = WindowWall::windowsOf(master.windowArea());
    master.serverModel().setSelectedKey(key);
    master.HitDoubleClick();
    const QList<QMdiSubWindow *> after = WindowWall::windowsOf(master.windowArea());
    for (QMdiSubWindow *w : after) {
        if (!before.contains(w))
            return w;
    }
    return nullptr;
}

void tst_Wall::sendCamera(Master &master, GridWindow *grid, int cell, const QString &key)
{
    master.serverModel().setSelectedKey(key);
    videoDesk(master)->SendCamerasToSB(grid, cell, key, QStringLiteral("0320x0240060"));
}

void tst_Wall::closeAnswering(Master &master, QMessageBox::StandardButton answer)
{
    answerMessageBox(answer);
    QCloseEvent close;
    QCoreApplication::sendEvent(master.windowHandle(), &close);
}

void tst_Wall::writeSet(const QString &name, const QString &kind, const QStringList &cells)
{
    WindowSetFile set;
    set.kind = kind;
    set.placement = Placement{300, 300, 6000, 4500, 0};
    set.cells = cells;
    createConfigFolder();
    QVERIFY(writeWindowSetFile(windowSetPath(name), set));
}

void tst_Wall::detachAndReturnKeepTheWindow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("grid") << QStringLiteral("grid");
    QTest::newRow("viewer") << QStringLiteral("viewer");
    QTest::newRow("map") << QStringLiteral("map");
}

void tst_Wall::detachAndReturnKeepTheWindow()
{
    QFETCH(QString, kind);
    QVERIFY(writeServerList({m_office, m_yard}));
    Master master;
    QVERIFY(startMaster(master));
    WindowWall *wall = wallOf(master);
    QVERIFY(wall);
    const QStringList office = cameraKeys(master.serverModel(), m_office);
    QMdiArea *area = master.windowArea();

    QPointer<QMdiSubWindow> window;
    QWidget *menuHolder = nullptr; // where the operator right-clicks
    QList<VideoStreamControl *> cells;
    QStringList tags;
    auto *grid = static_cast<GridWindow *>(nullptr);
    if (kind == u"grid") {
        grid = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_2x2")));
        QVERIFY(grid);
        for (int i = 0; i < 3; ++i)
            sendCamera(master, grid, i, office.at(i));
        grid->setInterval(120); // as the frame-rate dialog sets it
        window = grid;
        menuHolder = grid->cell(1);
        cells = grid->cells();
        for (VideoStreamControl *c : std::as_const(cells))
            tags << c->Tag();
        QTRY_VERIFY_WITH_TIMEOUT(grid->cell(1)->picturesReceived() > 0, 10000);
    } else if (kind == u"viewer") {
        auto *viewer = qobject_cast<Viewer *>(act(master, office.at(4)));
        QVERIFY(viewer);
        window = viewer;
        menuHolder = viewer->OCX();
    } else {
        window = act(master, QStringLiteral("MAP") + serverKey(recordOf(m_office)));
        QVERIFY(window && qobject_cast<WinMap *>(window->widget()));
    }
    QWidget *content = window->widget();
    window->setGeometry(40, 30, 480, 380);
    const QRect inArea = window->geometry();
    const QPoint contentOnScreen = content->mapToGlobal(QPoint(0, 0));
    const QString title = window->windowTitle();
    const qsizetype inAreaBefore = area->subWindowList().size();

    // Out: from the cell or viewer menu, or the window's own system menu.
    const auto open = menuHolder ? contextMenuOf(menuHolder) : std::function<void()>([&window] { window->showSystemMenu(); });
    QVERIFY(chooseFromMenu(open, QStringLiteral("MoveToOwnWindow")));
    QTRY_VERIFY(wall->isDetached(window));
    QVERIFY(window->isWindow());
    QVERIFY(!window->mdiArea());
    QVERIFY(window->isVisible());
    QCOMPARE(area->subWindowList().size(), inAreaBefore - 1);
    QVERIFY(WindowWall::windowsOf(area).contains(window.data()));
    // The same window with the same content, where the operator saw it.
    QCOMPARE(window->widget(), content);
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(content->mapToGlobal(QPoint(0, 0)), contentOnScreen);
    QCOMPARE(window->screen()->name(), QStringLiteral("left"));
    if (grid) {
        QCOMPARE(grid->cells(), cells);
        for (int i = 0; i < cells.size(); ++i)
            QCOMPARE(grid->cell(i)->Tag(), tags.at(i));
        QCOMPARE(grid->interval(), 120);
        QVERIFY(grid->clockActive());
        const int seen = grid->cell(1)->picturesReceived();
        QTRY_VERIFY_WITH_TIMEOUT(grid->cell(1)->picturesReceived() > seen + 2, 10000);
        // The window's own menu entries work as before, now offering the way back.
        QVERIFY(!chooseFromMenu(contextMenuOf(grid->cell(0)), QStringLiteral("MoveToOwnWindow")));
    }
    if (auto *viewer = qobject_cast<Viewer *>(window.data())) {
        const int seen = viewer->OCX()->picturesReceived();
        QTRY_VERIFY_WITH_TIMEOUT(viewer->OCX()->picturesReceived() > seen + 2, 10000);
        // Its camera's node is bold while the viewer is the active window, as inside.
        master.activateWindow();
        QTRY_VERIFY(!master.serverModel().bold(office.at(4)));
        viewer->activateWindow();
        QTRY_VERIFY(master.serverModel().bold(office.at(4)));
    }

    // Back: from the same menu, or for a map from the Arrange menu.
    if (menuHolder)
        QVERIFY(chooseFromMenu(contextMenuOf(menuHolder), QStringLiteral("ReturnToMainWindow")));
    else
        QVERIFY(chooseFromMenu(arrangeMenuOf(master), QStringLiteral("ReturnAllWindows")));
    QTRY_VERIFY(!wall->isDetached(window));
    QVERIFY(window);
    QCOMPARE(window->mdiArea(), area);
    QVERIFY(!window->isWindow());
    QCOMPARE(area->subWindowList().size(), inAreaBefore);
    QCOMPARE(window->widget(), content);
    QCOMPARE(window->geometry(), inArea);
    QCOMPARE(area->currentSubWindow(), window.data());
    if (grid) {
        QCOMPARE(grid->cells(), cells);
        QVERIFY(grid->clockActive());
        QCOMPARE(grid->interval(), 120);
    }
    master.close();
}

void tst_Wall::showOnScreen_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("right, maximized") << QStringLiteral("ShowOnScreen2") << QStringLiteral("right") << false;
    QTest::newRow("right, full screen") << QStringLiteral("FullScreenOnScreen2") << QStringLiteral("right") << true;
    QTest::newRow("left, full screen") << QStringLiteral("FullScreenOnScreen1") << QStringLiteral("left") << true;
}

void tst_Wall::showOnScreen()
{
    QFETCH(QString, entry);
    QFETCH(QString, screen);
    QFETCH(bool, fullScreen);
    QVERIFY(writeServerList({m_office}));
    Master master;
    QVERIFY(startMaster(master));
    auto *grid = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_3x3")));
    QVERIFY(grid);
    sendCamera(master, grid, 0, cameraKeys(master.serverModel(), m_office).at(0));
    QScreen *target = screenNamed(screen);

    // Straight from the window area onto the monitor.
    QVERIFY(chooseFromMenu(contextMenuOf(grid->cell(4)), entry));
    QTRY_VERIFY(fullyOn(grid, target));
    QVERIFY(wallOf(master)->isDetached(grid));
    if (fullScreen) {
        QTRY_COMPARE(grid->geometry(), target->geometry());
        QVERIFY(grid->isFullScreen());
        QVERIFY(FullScreenHost::isShownFullScreen(grid));
    } else {
        QTRY_VERIFY(grid->isMaximized());
        // Most of the monitor (the platform keeps a frame's margins).
        QVERIFY(grid->width() > target->availableGeometry().width() * 9 / 10);
        QVERIFY(grid->height() > target->availableGeometry().height() * 9 / 10);
    }
    // The cells follow the window's size.
    const QRect last = grid->cell(8)->geometry();
    QVERIFY2(last.right() > grid->width() * 9 / 10 && last.bottom() > grid->height() * 9 / 10,
             qPrintable(QStringLiteral("%1,%2").arg(last.right()).arg(last.bottom())));

    // F11 toggles full screen on the monitor the window is on; Esc also leaves it.
    QTest::keyClick(grid->cell(0), Qt::Key_F11);
    QTRY_COMPARE(grid->isFullScreen(), !fullScreen);
    QVERIFY(fullyOn(grid, target));
    if (!fullScreen) {
        QCOMPARE(grid->geometry(), target->geometry());
        QTest::keyClick(grid->cell(0), Qt::Key_Escape);
        QTRY_VERIFY(!grid->isFullScreen());
        QTRY_VERIFY(grid->isMaximized());
    } else {
        QTRY_VERIFY(!grid->isFullScreen());
        QTest::keyClick(grid->cell(0), Qt::Key_F11);
        QTRY_VERIFY(grid->isFullScreen());
        // Esc gives a zoomed cell back first, then leaves full screen.
        grid->zoomCell(2);
        QTest::keyClick(grid->cell(2), Qt::Key_Escape);
        QCOMPARE(grid->zoomedIndex(), -1);
        QVERIFY(grid->isFullScreen());
        QTest::keyClick(grid->cell(2), Qt::Key_Escape);
        QTRY_VERIFY(!grid->isFullScreen());
    }
    QVERIFY(fullyOn(grid, target));
    QVERIFY(grid->clockActive());
    master.close();
}

void tst_Wall::goneScreenMovesItsWindows()
{
    QVERIFY(writeServerList({m_office}));
    Master master;
    QVERIFY(startMaster(master));
    WindowWall *wall = wallOf(master);
    QScreen *left = screenNamed(QStringLiteral("left"));
    QScreen *right = screenNamed(QStringLiteral("right"));
    auto *full = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_2x2")));
    auto *normal = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_3x3")));
    auto *stays = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_4x4")));
    QVERIFY(full && normal && stays);
    QVERIFY(wall->showOnScreen(full, 1, true));
    QVERIFY(wall->showOnScreen(normal, 1, false));
    normal->showNormal();
    normal->setGeometry(right->geometry().x() + 700, 500, 500, 400);
    wall->detach(stays);
    stays->setGeometry(100, 100, 600, 450);
    QTRY_VERIFY(fullyOn(full, right) && fullyOn(normal, right));
    const QRect staysAt = stays->geometry();

    // The right monitor goes: what it showed comes to the left one, at the same place relative
    // to the monitor's corner; full screen stays full screen.
    wall->rehome(right->geometry(), {left});
    QTRY_COMPARE(full->geometry(), left->geometry());
    QVERIFY(full->isFullScreen());
    QCOMPARE(normal->geometry(), QRect(700, 500, 500, 400));
    QCOMPARE(normal->screen(), left);
    QCOMPARE(stays->geometry(), staysAt);
    // Leaving full screen there gives a place on the left monitor too.
    full->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), full);
    QTest::keyClick(full->cell(0), Qt::Key_F11);
    QTRY_VERIFY(!full->isFullScreen());
    QVERIFY(fullyOn(full, left));
    master.close();
}

void tst_Wall::ctrlSSavesAGridOnItsOwnMonitor()
{
    QVERIFY(writeServerList({m_office}));
    Master master;
    QVERIFY(startMaster(master));
    WindowWall *wall = wallOf(master);
    auto *grid = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_2x2")));
    QVERIFY(grid);
    QVERIFY(wall->showOnScreen(grid, 1, false));
    grid->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), grid);
    sessionDesk(master)->statusTick();
    QString asked;
    onModal<QInputDialog>(QString(), [&asked](QInputDialog *box) {
        asked = box->labelText();
        box->setTextValue(QStringLiteral("Wall"));
        box->accept();
    });
    QTest::keyClick(grid->cell(0), Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(asked, QStringLiteral("Enter a description:"));
    QVERIFY(QFile::exists(windowSetPath(QStringLiteral("Wall"))));
    master.close();
}

void tst_Wall::windowListReachesEveryWindow()
{
    QVERIFY(writeServerList({m_office}));
    Master master;
    QVERIFY(startMaster(master));
    WindowWall *wall = wallOf(master);
    auto *viewer = qobject_cast<Viewer *>(act(master, cameraKeys(master.serverModel(), m_office).at(0)));
    auto *grid = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_2x2")));
    QVERIFY(viewer && grid);
    grid->setWindowTitle(QStringLiteral("Gate & Yard"));
    QVERIFY(wall->showOnScreen(grid, 1, false));
    master.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &master);

    // Both windows listed in the order they opened, the one on its own marked.
    QStringList texts;
    QVERIFY(chooseFromMenu(
        [&] {
            QMenu *menu = master.mainToolbar()->menu(QStringLiteral("tile"));
            QObject::connect(menu, &QMenu::aboutToShow, &master, [&texts, menu] {
                QTimer::singleShot(0, menu, [&texts, menu] {
                    for (QAction *a : menu->actions()) {
                        if (a->objectName().startsWith(QLatin1String("WindowListEntry")))
                            texts << a->text();
                    }
                });
            }, Qt::SingleShotConnection);
            arrangeMenuOf(master)();
        },
        QStringLiteral("WindowListEntry2")));
    QCOMPARE(texts, (QStringList{QStringLiteral("&1 ") + viewer->windowTitle(), QStringLiteral("&2 Gate && Yard (own window)")}));
    // Choosing the one on the other monitor brings it to the front.
    QTRY_COMPARE(QApplication::activeWindow(), grid);

    QVERIFY(chooseFromMenu(arrangeMenuOf(master), QStringLiteral("ReturnAllWindows")));
    QTRY_VERIFY(wall->detachedWindows().isEmpty());
    QCOMPARE(grid->mdiArea(), master.windowArea());
    // Nothing on its own: no entry to bring windows back.
    QVERIFY(!chooseFromMenu(arrangeMenuOf(master), QStringLiteral("ReturnAllWindows")));
    master.close();
}

// New grids all carry the program's title: the list adds their layout, and a window set keeps its name.
void tst_Wall::windowListTellsGridsApart()
{
    QVERIFY(writeServerList({m_office}));
    Master master;
    QVERIFY(startMaster(master));
    QVERIFY(act(master, QStringLiteral("multi_3x3")));
    QVERIFY(act(master, QStringLiteral("multi_81big")));
    auto *named = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_2x2")));
    QVERIFY(named);
    named->setWindowTitle(QStringLiteral("Lobby"));
    QMenu *menu = master.mainToolbar()->menu(QStringLiteral("tile"));
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction *a : menu->actions()) {
        if (a->objectName().startsWith(QLatin1String("WindowListEntry")))
            texts << a->text();
    }
    const QString title = master.windowTitle();
    QCOMPARE(texts, (QStringList{QStringLiteral("&1 ") + title + QStringLiteral(" (3 x 3)"),
                                 QStringLiteral("&2 ") + title + QStringLiteral(" (7 + 1)"), QStringLiteral("&3 Lobby")}));
    master.close();
}

void tst_Wall::sessionKeepsTheWall()
{
    QVERIFY(writeServerList({m_office, m_yard}));
    const QString sessionPath = AppFolder() + QStringLiteral("lastsession.ini");
    const QString screensPath = AppFolder() + QStringLiteral("lastsession.screens.ini");
    QByteArray inside;        // the session of windows that never left the area
    QByteArray insideScreens; // and its companion
    {
        Master master;
        QVERIFY(startMaster(master));
        const QStringList office = cameraKeys(master.serverModel(), m_office);
        auto *grid = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_2x2")));
        QVERIFY(grid);
        sendCamera(master, grid, 0, office.at(0));
        grid->setGeometry(20, 20, 400, 320);
        auto *wide = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_3x3")));
        QVERIFY(wide);
        sendCamera(master, wide, 4, office.at(4));
        wide->setGeometry(60, 40, 500, 400);
        wide->setInterval(200);
        QMdiSubWindow *viewer = act(master, office.at(2));
        QVERIFY(qobject_cast<Viewer *>(viewer));
        viewer->setGeometry(100, 80, 330, 260);
        closeAnswering(master, QMessageBox::Yes);
        QVERIFY(!master.isVisible());
    }
    inside = ReadBytesFile(sessionPath);
    insideScreens = ReadBytesFile(screensPath);
    QVERIFY(!inside.isEmpty() && !insideScreens.isEmpty());

    {
        // Restored inside; then the 3 x 3 goes to the right monitor full screen, the viewer to
        // the left one at a place of its own.
        Master master;
        QVERIFY(startMaster(master));
        const QList<QMdiSubWindow *> windows = WindowWall::windowsOf(master.windowArea());
        QCOMPARE(windows.size(), 3);
        WindowWall *wall = wallOf(master);
        QVERIFY(wall->showOnScreen(windows.at(1), 1, true));
        wall->detach(windows.at(2));
        windows.at(2)->setGeometry(900, 300, 400, 300);
        QTRY_VERIFY(windows.at(1)->isFullScreen());
        closeAnswering(master, QMessageBox::Yes);
        QVERIFY(!master.isVisible());
        // Every window closed with the main window, those on their own too.
        QTRY_VERIFY(WindowWall::windowsOf(master.windowArea()).isEmpty());
    }
    // The session text is the same byte for byte: it keeps the places the windows had in the
    // area. The companion says where they are now; the window that stayed keeps its lines.
    QCOMPARE(ReadBytesFile(sessionPath), inside);
    const QByteArray wallScreens = ReadBytesFile(screensPath);
    QVERIFY(wallScreens.startsWith(insideScreens.left(insideScreens.indexOf("[2]"))));
    QVERIFY2(wallScreens.contains("[2]\ndetached=true\nframeInterval=200\nfullScreen=true\ngeometry="),
             wallScreens.constData());
    QVERIFY2(wallScreens.contains("kind=Sch3x3\nmaximized=false\nscreen=right\nscreenIndex=1\n"), wallScreens.constData());
    QVERIFY2(wallScreens.contains("[3]\ndetached=true\nfullScreen=false\ngeometry=900,300,400,300\nkind=Viewer\n"
                                  "maximized=false\nscreen=left\nscreenIndex=0\n"),
             wallScreens.constData());

    const auto restored = [this](const std::function<void(Master &)> &check) {
        Master master;
        QVERIFY(startMaster(master));
        check(master);
        master.close();
    };
    // The next start puts them back there, with their clocks and cameras.
    restored([](Master &master) {
        const QList<QMdiSubWindow *> windows = WindowWall::windowsOf(master.windowArea());
        QCOMPARE(windows.size(), 3);
        WindowWall *wall = wallOf(master);
        auto *grid = qobject_cast<GridWindow *>(windows.at(0));
        QVERIFY(grid && !wall->isDetached(grid));
        QCOMPARE(grid->mdiArea(), master.windowArea());
        QCOMPARE(childPlacement(grid).left, 20 * 15);
        // Those that stood on their own come after the window area's, in the order they opened.
        auto *wide = qobject_cast<GridWindow *>(windows.at(1));
        QVERIFY(wide && wall->isDetached(wide));
        QTRY_COMPARE(wide->geometry(), screenNamed(QStringLiteral("right"))->geometry());
        QVERIFY(wide->isFullScreen());
        QCOMPARE(wide->interval(), 200);
        QVERIFY(wide->clockActive());
        QTRY_VERIFY_WITH_TIMEOUT(wide->cell(4)->picturesReceived() > 0, 10000);
        auto *viewer = qobject_cast<Viewer *>(windows.at(2));
        QVERIFY(viewer && wall->isDetached(viewer));
        QCOMPARE(viewer->geometry(), QRect(900, 300, 400, 300));
    });

    // Damaged, or gone: every window opens inside the area, as the session alone says.
    for (const QByteArray &damage : {QByteArray("[2]\ndetached=true\nkind=Sch3x3\ngeometry=1,2\x00\xff", 45), QByteArray()}) {
        if (damage.isNull())
            QVERIFY(QFile::remove(screensPath));
        else
            QVERIFY(WriteBytesFile(screensPath, damage));
        restored([](Master &master) {
            const QList<QMdiSubWindow *> windows = WindowWall::windowsOf(master.windowArea());
            QCOMPARE(windows.size(), 3);
            for (QMdiSubWindow *w : windows)
                QCOMPARE(w->mdiArea(), master.windowArea());
        });
    }
    // A stored screen that is no longer there: by index when the name has gone, else the main
    // window's monitor; the window still stands on its own, on a monitor that shows it.
    QVERIFY(WriteBytesFile(screensPath, "[2]\ndetached=true\ngeometry=5000,200,640,480\nkind=Sch3x3\nscreen=gone\n"
                                        "screenIndex=1\n[3]\ndetached=true\nkind=Viewer\nscreen=gone\nscreenIndex=7\n"));
    restored([](Master &master) {
        const QList<QMdiSubWindow *> windows = WindowWall::windowsOf(master.windowArea());
        QCOMPARE(windows.size(), 3);
        QVERIFY(fullyOn(windows.at(1), screenNamed(QStringLiteral("right"))));
        QCOMPARE(windows.at(1)->size(), QSize(640, 480));
        QVERIFY(fullyOn(windows.at(2), master.screen()));
    });
}

void tst_Wall::windowSetsAndStartOptionsFillTheWall()
{
    QVERIFY(writeServerList({m_office}));
    const QString setName = QStringLiteral("Gate wall");
    {
        Master master;
        QVERIFY(startMaster(master));
        const QStringList office = cameraKeys(master.serverModel(), m_office);
        auto *grid = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_2x2")));
        QVERIFY(grid);
        sendCamera(master, grid, 1, office.at(1));
        QVERIFY(wallOf(master)->showOnScreen(grid, 1, true));
        QTRY_VERIFY(grid->isFullScreen());
        // "Save this window..." from the main tool bar, the window on the other monitor being
        // the one last worked in.
        master.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &master);
        onModal<QInputDialog>(QString(), [setName](QInputDialog *box) {
            box->setTextValue(setName);
            box->accept();
        });
        sessionDesk(master)->saveThisWindow();
        QVERIFY(QFile::exists(windowSetPath(setName)));
        const QByteArray screens = ReadBytesFile(windowSetScreensPath(setName));
        QVERIFY2(screens.contains("fullScreen=true") && screens.contains("screen=right"), screens.constData());

        // Opened again, it goes to the same monitor, full screen.
        GridWindow *again = sessionDesk(master)->openWindowSet(setName);
        QVERIFY(again && again != grid);
        QTRY_COMPARE(again->geometry(), screenNamed(QStringLiteral("right"))->geometry());
        QVERIFY(wallOf(master)->isDetached(again));
        master.close();
    }

    // A wall in one command: each set on its monitor, full screen where asked.
    writeSet(QStringLiteral("Inside"), QStringLiteral("Sch3x3"), {});
    const StartOptions options = parseStartOptions({QStringLiteral("ksbcc"), QStringLiteral("--window-set"),
                                                    QStringLiteral("Inside"), QStringLiteral("--window-set"),
                                                    QStringLiteral("Inside"), QStringLiteral("--screen"),
                                                    QStringLiteral("1"), QStringLiteral("--fullscreen"),
                                                    QStringLiteral("--window-set=Inside"), QStringLiteral("--screen=2")});
    QCOMPARE(options.action, StartOptions::Action::Run);
    Master master;
    installVideoStartOptions(master, options);
    QVERIFY(startMaster(master));
    const QList<QMdiSubWindow *> windows = WindowWall::windowsOf(master.windowArea());
    QCOMPARE(windows.size(), 3);
    WindowWall *wall = wallOf(master);
    QCOMPARE(windows.at(0)->mdiArea(), master.windowArea());
    QVERIFY(wall->isDetached(windows.at(1)) && wall->isDetached(windows.at(2)));
    QTRY_COMPARE(windows.at(1)->geometry(), screenNamed(QStringLiteral("left"))->geometry());
    QVERIFY(windows.at(1)->isFullScreen());
    QTRY_VERIFY(windows.at(2)->isMaximized());
    QVERIFY(fullyOn(windows.at(2), screenNamed(QStringLiteral("right"))));
    master.close();
}

void tst_Wall::toursPlayWhereTheirWindowIs()
{
    QVERIFY(writeServerList({m_office}));
    Master master;
    QVERIFY(startMaster(master));
    const QStringList office = cameraKeys(master.serverModel(), m_office);
    const QString token = QStringLiteral("\t%AUTOFORMAT%");
    writeSet(QStringLiteral("Small"), QStringLiteral("Sch2x2"), {office.at(0) + token});
    writeSet(QStringLiteral("Wide"), QStringLiteral("Sch3x3"), {QString(), office.at(1) + token});
    writeSet(QStringLiteral("Other"), QStringLiteral("Sch2x2"), {office.at(2) + token});
    WindowWall *wall = wallOf(master);
    VideoDesk *desk = videoDesk(master);
    auto *onRight = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_2x2")));
    auto *onLeft = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_2x2")));
    QVERIFY(onRight && onLeft);
    QVERIFY(wall->showOnScreen(onRight, 1, true));
    QVERIFY(wall->showOnScreen(onLeft, 0, false));

    // Long steps: the test moves the tours on itself.
    QPointer<TourPlayer> right = desk->startTour(onRight, {QStringLiteral("Small"), QStringLiteral("Wide")}, 3600);
    QPointer<TourPlayer> left = desk->startTour(onLeft, {QStringLiteral("Other"), QStringLiteral("Small")}, 3600);
    QVERIFY(right && left);
    QCOMPARE(onRight->cell(0)->Tag(), office.at(0) + token);
    QCOMPARE(onLeft->cell(0)->Tag(), office.at(2) + token);

    // The right tour changes grid kind: the new window takes the old one's monitor and full
    // screen; the left tour is untouched.
    QPointer<GridWindow> old(onRight);
    right->step();
    GridWindow *wide = right->window();
    QVERIFY(wide && wide != onRight);
    QCOMPARE(wide->kindName(), QStringLiteral("Sch3x3"));
    QVERIFY(wall->isDetached(wide));
    QTRY_COMPARE(wide->geometry(), screenNamed(QStringLiteral("right"))->geometry());
    QVERIFY(wide->isFullScreen());
    QCOMPARE(wide->cell(1)->Tag(), office.at(1) + token);
    QTRY_VERIFY(!old);
    QCOMPARE(left->window(), onLeft);
    QCOMPARE(left->plan().position(), 0);
    QCOMPARE(onLeft->cell(0)->Tag(), office.at(2) + token);
    QVERIFY(fullyOn(onLeft, screenNamed(QStringLiteral("left"))));

    // Pausing one leaves the other running.
    right->pause();
    left->step();
    QVERIFY(right->isPaused() && !left->isPaused());
    QCOMPARE(onLeft->cell(0)->Tag(), office.at(0) + token);
    QCOMPARE(right->plan().position(), 1);
    master.close();
}

void tst_Wall::badScreenNumberStopsTheStart()
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")));
    env.insert(QStringLiteral("KSBCC_HOME"), m_home->path());
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KSBCC_PROGRAM_PATH),
                  {QStringLiteral("--window-set"), QStringLiteral("Gate"), QStringLiteral("--screen"), QStringLiteral("3")});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("There is no screen 3: this display has 2 screen(s).")), qPrintable(err));
    // Nothing was written: no window opened, no password asked.
    QCOMPARE(QDir(m_home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void tst_Wall::mainWindowOnAMonitor_data()
{
    QTest::addColumn<bool>("viewerMode");
    QTest::newRow("control center") << false;
    QTest::newRow("viewer mode") << true;
}

void tst_Wall::mainWindowOnAMonitor()
{
    QFETCH(bool, viewerMode);
    // As "--screen 2" starts it: on the right monitor, filling it in viewer mode.
    Master master;
    master.resize(1000, 700);
    QScreen *right = screenNamed(QStringLiteral("right"));
    showOnMonitor(&master, right, viewerMode);
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    QTRY_COMPARE(master.screen(), right);
    QVERIFY(right->geometry().contains(master.frameGeometry().center()));
    if (viewerMode) {
        QTRY_VERIFY(master.isMaximized());
    } else {
        QCOMPARE(master.size(), QSize(1000, 700));
        QVERIFY(right->availableGeometry().contains(master.geometry()));
    }
    master.close();
}

// Two monitors side by side, of different sizes, so that a window on the wrong one shows.
int main(int argc, char *argv[])
{
    if (qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KSBCC_TEST_DATA "/screens/wall.json");
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    tst_Wall test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_wall.moc"
