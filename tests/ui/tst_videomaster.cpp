// The main window's video hooks: the layout nodes and the camera list button.
#include "../OwnSettings.h"
#include "app/Extensions.h"
#include "app/MainToolbar.h"
#include "app/Master.h"
#include "app/VideoStartOptions.h"
#include "protocol/Encodings.h"
#include "servers/CameraListModel.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "session/WindowSetFile.h"
#include "session/ui/WindowPlacement.h"
#include "support/AppState.h"
#include "support/StartOptions.h"
#include "support/StartSequence.h"
#include "support/Twips.h"
#include "video/ui/FullScreenHost.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"

#include <QMdiArea>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace ksbcc;

// Tests of the main window that each build their own Master, drive it through the server tree, the
// camera list, the toolbar, keys and start options, and check what opens in its window area.
class tst_VideoMaster : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void layoutNodesOpenEmptyGrids();
    void showSelectedCameras();
    void f11ShowsActiveWindowFullScreen();
    void startOptionsOpenWindowSetFullScreen();
    void arrangementsKeepWindowsWhole();
    void restoredMainWindowStaysOnScreen_data();
    void restoredMainWindowStaysOnScreen();

private:
    // Temporary home for the whole run: initTestCase points both KSBCC_HOME and the settings at
    // it, so no test reads or writes the user's own files.
    QTemporaryDir m_home;
};

void tst_VideoMaster::initTestCase()
{
    QVERIFY(m_home.isValid());
    // This has to run before any Master is built, because every test constructs its Master
    // afterwards and should find its home inside the temporary directory.
    qputenv("KSBCC_HOME", m_home.path().toLocal8Bit());
    useOwnSettings(m_home);
}

void tst_VideoMaster::layoutNodesOpenEmptyGrids()
{
    Master master;
    // The boot timer is stopped before show so its timeout cannot fire while the test drives the
    // window by hand.
    master.bootTimer()->stop();
    master.resize(1200, 800);
    master.show();
    QVERIFY(videoDesk(master));
    ServerTreeModel &tree = master.serverModel();
    // Each layout node is added only when missing, so the test works whether or not the tree
    // already holds it.
    if (!tree.contains(QStringLiteral("multi_view")))
        QVERIFY(tree.addNode(QString(), QStringLiteral("multi_view"), QStringLiteral("Multiple Viewers")));
    if (!tree.contains(QStringLiteral("multi_81big")))
        QVERIFY(tree.addNode(QString(), QStringLiteral("multi_81big"), QStringLiteral("8 cameras (7 + 1)")));
    if (!tree.contains(QStringLiteral("multi_2x2")))
        QVERIFY(tree.addNode(QString(), QStringLiteral("multi_2x2"), QStringLiteral("4 cameras (2 x 2)")));

    // Selects the node first and then emits the view's doubleClicked with that node's model index,
    // the order a real double click follows.
    auto doubleClick = [&](const QString &key) {
        tree.setSelectedKey(key);
        emit master.serversView()->doubleClicked(tree.indexForKey(key));
    };
    doubleClick(QStringLiteral("multi_81big"));
    doubleClick(QStringLiteral("multi_2x2"));
    // The second double click on the same node opens a second 2x2 window rather than reusing the
    // first, which is why three windows are expected.
    doubleClick(QStringLiteral("multi_2x2"));
    // CreationOrder makes windows[0] the 8-camera layout opened first and windows[2] the second
    // 2x2.
    const QList<QMdiSubWindow *> windows = master.windowArea()->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(windows.size(), 3);
    auto *big = qobject_cast<GridWindow *>(windows[0]);
    QVERIFY(big);
    QCOMPARE(big->kindName(), QStringLiteral("Sch8_1big"));
    QVERIFY(big->clockActive());
    QVERIFY(big->isVisible());
    QCOMPARE(qobject_cast<GridWindow *>(windows[2])->kindName(), QStringLiteral("Sch2x2"));
    // A grid opened from a layout node carries the main window's own title.
    QCOMPARE(big->windowTitle(), master.windowTitle());

    // Other nodes open nothing here.
    doubleClick(QStringLiteral("multi_view"));
    QCOMPARE(master.windowArea()->subWindowList().size(), 3);
}

void tst_VideoMaster::showSelectedCameras()
{
    Master master;
    master.bootTimer()->stop();
    master.show();
    ServerTreeModel &tree = master.serverModel();
    CameraListModel &list = master.cameraModel();
    // The server key is built from address, user and password; camera nodes hang under a
    // "GCA"-prefixed folder named after that key.
    const QString server = serverKey(ServerRecord{QStringLiteral("127.0.0.1:9"), QStringLiteral("u"), QStringLiteral("p")});
    QVERIFY(tree.addNode(QString(), server, QStringLiteral("Lobby")));
    QVERIFY(tree.addNode(server, QStringLiteral("GCA") + server, QStringLiteral("Cameras")));
    QStringList keys;
    for (int i = 1; i <= 6; ++i) {
        // A camera line holds the id, the name and the stream address, separated by tabs; the node
        // key is "CAM" followed by the line's codes, so each of the six cameras gets a distinct
        // key.
        const QString line = QStringLiteral("CAM:%1\tCam %1\thttp://127.0.0.1:9/live/%1").arg(i);
        const QString key = QStringLiteral("CAM") + TextToCodes(line);
        QVERIFY(tree.addNode(QStringLiteral("GCA") + server, key, QStringLiteral("Cam %1").arg(i)));
        // The list caption has two spaces and padded brackets; the cell tooltip checked below
        // comes out as "Cam 6 [Lobby]", so the button does not copy this caption unchanged.
        QVERIFY(list.addCamera(key, QStringLiteral("Cam %1  [ Lobby ]").arg(i)));
        keys << key;
    }
    // None checked: nothing opens.
    master.seeCamerasButton()->click();
    QVERIFY(master.windowArea()->subWindowList().isEmpty());

    // Five cameras are checked (Cam 1, 2, 4, 5, 6), which is more than a 2x2 holds, so the button
    // opens a 3x3. The cells fill in list order: cell 2 gets keys[3] (Cam 4), cell 4 gets keys[5]
    // (Cam 6), and cell 5 stays empty.
    for (int i : {0, 1, 3, 4, 5})
        list.setChecked(keys[i], true);
    master.seeCamerasButton()->click();
    QCOMPARE(master.windowArea()->subWindowList().size(), 1);
    auto *grid = qobject_cast<GridWindow *>(master.windowArea()->subWindowList().first());
    QCOMPARE(grid->kindName(), QStringLiteral("Sch3x3"));
    QCOMPARE(grid->cell(2)->Tag(), keys[3] + QStringLiteral("\t%AUTOFORMAT%"));
    QCOMPARE(grid->cell(4)->ToolTipText(), QStringLiteral("Cam 6 [Lobby]"));
    QVERIFY(grid->cell(5)->Tag().isEmpty());
}

void tst_VideoMaster::f11ShowsActiveWindowFullScreen()
{
    Master master;
    master.bootTimer()->stop();
    master.resize(1000, 700);
    master.show();
    // The F11 key clicks are only handled once the main window is active, so the test waits for
    // activation first.
    QVERIFY(QTest::qWaitForWindowActive(&master));
    // No window: F11 does nothing.
    QTest::keyClick(&master, Qt::Key_F11);
    GridWindow *first = videoDesk(master)->openEmptyGrid(GridKind::Grid2x2);
    GridWindow *second = videoDesk(master)->openEmptyGrid(GridKind::Grid3x3);
    // Only the active sub-window goes full screen; the first grid must stay in the area without a
    // host.
    master.windowArea()->setActiveSubWindow(second);
    QTest::keyClick(&master, Qt::Key_F11);
    FullScreenHost *host = FullScreenHost::hostOf(second);
    QVERIFY(host);
    QVERIFY(!FullScreenHost::hostOf(first));
    // The switch to full screen happens asynchronously, hence QTRY.
    QTRY_VERIFY(host->isFullScreen());
    // Cell 8 is the last cell of the 3x3. Its top-level window becoming the host shows the whole
    // grid moved into the host, and after the second F11 it is back under the main window.
    QCOMPARE(second->cell(8)->window(), host);
    QTest::keyClick(host, Qt::Key_F11);
    QTRY_VERIFY(!FullScreenHost::hostOf(second));
    QCOMPARE(second->cell(8)->window(), &master);
}

void tst_VideoMaster::startOptionsOpenWindowSetFullScreen()
{
    // The folder must exist before writeWindowSetFile can write into it.
    QVERIFY(QDir().mkpath(windowSetFolder()));
    WindowSetFile set;
    set.kind = QStringLiteral("Sch3x3");
    set.placement = {300, 600, 9000, 6000, 0}; // twips
    // Cell 0 is left empty and cell 1 names a key that is absent from the tree, so after loading,
    // cell 1 must have no stream address.
    set.cells = {QString(), QStringLiteral("CAM123\t%AUTOFORMAT%")}; // a camera no longer in the tree
    // The set's name contains "[*]", which Qt's setWindowTitle treats as the placeholder for the
    // modified mark.
    QVERIFY(writeWindowSetFile(windowSetPath(QStringLiteral("Night [*] shift")), set));

    // As "ksbcc --fullscreen --window-set 'Night [*] shift'" starts it.
    const StartOptions options = parseStartOptions(
        {QStringLiteral("ksbcc"), QStringLiteral("--fullscreen"), QStringLiteral("--window-set"), QStringLiteral("Night [*] shift")});
    Master master;
    // Installing the options before show must add an OpenWindowSet step to the start sequence. The
    // boot timer is left running here because the sequence has to run to completion.
    installVideoStartOptions(master, options);
    QVERIFY(master.startSequence().stepNames().contains(QStringLiteral("OpenWindowSet")));
    master.resize(1000, 700);
    master.show();
    QTRY_VERIFY_WITH_TIMEOUT(master.startSequence().isFinished(), 10000);
    const QList<QMdiSubWindow *> windows = master.windowArea()->subWindowList();
    QCOMPARE(windows.size(), 1);
    auto *grid = qobject_cast<GridWindow *>(windows.first());
    QVERIFY(grid);
    QCOMPARE(grid->kindName(), QStringLiteral("Sch3x3"));
    // Qt shows a doubled "[*][*]" as a literal "[*]", so the title escapes the placeholder found
    // in the set's name.
    QCOMPARE(grid->windowTitle(), QStringLiteral("Night [*][*] shift")); // shown as "Night [*] shift"
    QVERIFY(grid->cell(1)->address().isEmpty());
    QVERIFY(grid->clockActive());
    // --fullscreen puts the opened set into a FullScreenHost once the sequence has finished.
    QTRY_VERIFY(FullScreenHost::hostOf(grid));

    // A set that is not there: the status bar says so, nothing opens.
    Master other;
    // The "--window-set=Gone" form with an equals sign is parsed as well; the set named there was
    // never written, so the start ends with a warning and an empty area.
    installVideoStartOptions(other, parseStartOptions({QStringLiteral("ksbcc"), QStringLiteral("--window-set=Gone")}));
    other.show();
    QTRY_VERIFY_WITH_TIMEOUT(other.startSequence().isFinished(), 10000);
    QVERIFY(other.windowArea()->subWindowList().isEmpty());
    QVERIFY(other.state().warnings().contains(QStringLiteral("The window set Gone could not be opened.")));
}

void tst_VideoMaster::arrangementsKeepWindowsWhole()
{
    Master master;
    master.bootTimer()->stop();
    // Room beside the events dock for every window at its least size.
    master.resize(1200, 1000);
    master.show();
    // Waiting for exposure makes the viewport and sub-window geometry real before any arrangement
    // is measured.
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    VideoDesk *desk = videoDesk(master);
    QList<QMdiSubWindow *> windows;
    // Six 3x3 grids and one 6x6 make seven windows, each with a minimum size the tiling must
    // respect.
    for (int i = 0; i < 6; ++i)
        windows.append(desk->openEmptyGrid(GridKind::Grid3x3));
    windows.append(desk->openEmptyGrid(GridKind::Grid6x6));
    // Sub-window geometry is given in viewport coordinates, so the viewport's rect is the room
    // every window must fit inside.
    const QRect room = master.windowArea()->viewport()->rect();
    // Builds the failure text: object name, position and size of a window.
    auto describe = [](const QMdiSubWindow *w) {
        return QStringLiteral("%1 at %2,%3 %4x%5").arg(w->objectName()).arg(w->x()).arg(w->y()).arg(w->width())
            .arg(w->height());
    };

    // Side by side: no window narrower than it can be (a grid would lose cells under its
    // neighbour), none over another, all inside the area.
    master.mainToolbar()->entry(QStringLiteral("tilev"))->trigger();
    for (int i = 0; i < windows.size(); ++i) {
        const QMdiSubWindow *w = windows[i];
        QVERIFY2(room.contains(w->geometry()), qPrintable(describe(w)));
        QVERIFY2(w->width() >= w->minimumSizeHint().width() && w->height() >= w->minimumSizeHint().height(),
                 qPrintable(describe(w)));
        // Each pair is compared once (j > i), and the message names both windows.
        for (int j = i + 1; j < windows.size(); ++j)
            QVERIFY2(!w->geometry().intersects(windows[j]->geometry()),
                     qPrintable(describe(w) + QStringLiteral(" / ") + describe(windows[j])));
    }

    // Cascade: large windows, each a title bar further, every caption visible.
    master.mainToolbar()->entry(QStringLiteral("cascade"))->trigger();
    // The widget's top inside the sub-window lies below the frame and the title bar, so
    // subtracting the frame width leaves the caption height; requiring more than 10 pixels rules
    // out a zero measure.
    const int frame = windows[0]->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, windows[0]);
    const int caption = windows[0]->widget()->y() - frame;
    QVERIFY(caption > 10);
    for (int i = 0; i < windows.size(); ++i) {
        const QMdiSubWindow *w = windows[i];
        QVERIFY2(room.contains(w->geometry()), qPrintable(describe(w)));
        // Every cascaded window is at least half the room in each direction and as large as the
        // first.
        QVERIFY2(w->width() >= room.width() / 2 && w->height() >= room.height() / 2, qPrintable(describe(w)));
        QCOMPARE(w->size(), windows[0]->size());
        if (i > 0) {
            // Each step from the previous window is diagonal, with equal x and y, and lies between
            // one caption height and one caption plus a frame width, so every title bar stays
            // visible.
            const QPoint step = w->pos() - windows[i - 1]->pos();
            QCOMPARE(step.x(), step.y());
            QVERIFY2(step.y() >= caption && step.y() <= caption + frame, qPrintable(describe(w)));
        }
    }
    // After the cascade the last window opened is on top of the stacking order.
    QCOMPARE(master.windowArea()->subWindowList(QMdiArea::StackingOrder).last(), windows.last());
}

void tst_VideoMaster::restoredMainWindowStaysOnScreen_data()
{
    // Rectangles are given in pixels and converted to twips in the test; every row uses state 0.
    QTest::addColumn<QRect>("stored"); // pixels
    QTest::addColumn<int>("state");
    QTest::newRow("below the screen's bottom") << QRect(100, 215, 700, 500) << 0;
    QTest::newRow("larger than the screen") << QRect(0, 0, 1200, 800) << 0;
    QTest::newRow("left of the screen") << QRect(-5000, 10, 600, 400) << 0;
    // With coordinates this large, the clamp in the twips lambda keeps the conversion within
    // qint32 whatever the twips-per-pixel factor is.
    QTest::newRow("absurd") << QRect(2000000, -2000000, 2000000, 2000000) << 0;
}

void tst_VideoMaster::restoredMainWindowStaysOnScreen()
{
    QFETCH(QRect, stored);
    QFETCH(int, state);
    Master master;
    master.bootTimer()->stop();
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    const double tx = twipsPerPixelX();
    const double ty = twipsPerPixelY();
    const auto twips = [](double pixels, double factor) {
        // Clamping to ±2e9 before the cast keeps the product inside qint32's range of about
        // ±2.147e9.
        return qint32(qBound(-2e9, pixels * factor, 2e9));
    };
    // Placement takes the top first and then the left, width, height and state, so y comes before
    // x here.
    applyMainPlacement(&master, Placement{twips(stored.y(), ty), twips(stored.x(), tx), twips(stored.width(), tx),
                                          twips(stored.height(), ty), state});
    // The frame, decorations included, has to lie within the screen's available geometry, not just
    // the client area.
    const QRect screen = master.screen()->availableGeometry();
    const QRect frame = master.frameGeometry();
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6").arg(frame.x()).arg(frame.y())
                                                    .arg(frame.width()).arg(frame.height())
                                                    .arg(screen.width()).arg(screen.height())));
    // What fits keeps its size.
    const QSize frameExtra = frame.size() - master.size();
    if (stored.width() + frameExtra.width() <= screen.width() && stored.height() + frameExtra.height() <= screen.height()
        && stored.width() >= master.minimumSizeHint().width() && stored.height() >= master.minimumSizeHint().height())
        QCOMPARE(master.size(), stored.size());
}

QTEST_MAIN(tst_VideoMaster)
#include "tst_videomaster.moc"
