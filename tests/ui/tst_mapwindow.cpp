/*
 * Tests the map window that openMapWindow builds against a simulated fleet. It checks that the
 * picture is fetched and then the description, that items link to the server's tree nodes, that
 * choosing an item runs the host's double-click action, and that input and output items show their
 * state. It also covers a slow fetch, failing servers, a window closed during a fetch, stored
 * placement, resizing, a dynamic address and opening inside Master. init starts a fresh Fleet with
 * one office server, plus a shown main window whose central widget is an MDI area, and a tree
 * holding only a root node. Tests add the server branch through addServer, which queries the
 * simulated server for real, and pass host(), so the window works on that area, tree and m_state.
 * cleanup deletes all of it and requires the temporary folder to be empty.
 */
#include "../OwnSettings.h"
#include "Fleet.h"
#include "SimServer.h"
#include "SiteMap.h"

#include "app/Master.h"
#include "map/ui/MapAction.h"
#include "map/ui/MapControl.h"
#include "map/ui/MasterMap.h"
#include "map/ui/WinMap.h"
#include "protocol/Encodings.h"
#include "protocol/HttpClient.h"
#include "fleet/ServerBranch.h"
#include "protocol/ServerRequests.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"
#include "support/Twips.h"

#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTcpServer>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace ksbcc;
using namespace Qt::StringLiterals;

namespace {

// The office server has cameras numbered 1, 2 and 7, two inputs whose third fields are "0" and
// "1", and one output with "0".
fleetsim::ServerState officeServer()
{
    fleetsim::ServerState s;
    s.name = u"office"_s;
    s.user = u"admin"_s;
    // The password contains a space, so the map request paths must percent-encode it ("pa%20ss" is
    // checked in opensLinksAndChooses).
    s.password = u"pa ss"_s;
    s.systemName = u"Office"_s;
    s.version = u"5.3.0.1854"_s;
    s.cameras = {{1, u"Gate"_s, QString()}, {2, u"Yard"_s, QString()}, {7, u"Dock"_s, QString()}};
    s.inputs = {{u"1"_s, u"Door"_s, u"0"_s}, {u"2"_s, u"Window"_s, u"1"_s}};
    s.outputs = {{u"3"_s, u"Siren"_s, u"0"_s}};
    return s;
}

} // namespace

class tst_MapWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensLinksAndChooses();
    void collapsedWhileFetching();
    void failedRequestsLeaveAnEmptyMap_data();
    void failedRequestsLeaveAnEmptyMap();
    void closedWhileFetching();
    void storedPlacement();
    void resizePlacesTheControl();
    void dynamicAddress();
    void insideTheMainWindow();

private:
    // Adds the server's node and the branch the refresh builds from its real status report.
    QString addServer(const QString &address, const QString &user, const QString &password)
    {
        return addServerTo(*m_tree, address, user, password);
    }
    // Static and taking the tree as an argument, so insideTheMainWindow can fill Master's own tree
    // the same way the other tests fill m_tree.
    static QString addServerTo(ServerTreeModel &tree, const QString &address, const QString &user,
                               const QString &password);
    MapWindowHost host();
    // qobject_cast returns nullptr if the window is not inside an MDI sub-window.
    QMdiSubWindow *subOf(WinMap *w) const { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); }
    QList<fleetsim::RecordedRequest> mapRequests() const;

    // Serves as both the settings folder and, through TMPDIR, the system temporary folder.
    QTemporaryDir m_tmp;
    fleetsim::Fleet *m_fleet = nullptr;
    fleetsim::SimServer *m_office = nullptr;
    QMainWindow *m_main = nullptr;
    QMdiArea *m_area = nullptr;
    ServerTreeModel *m_tree = nullptr;
    // The NextWin fields decide where the next window opens. init clears NextWin, so windows get
    // the default placement unless a test sets it.
    AppState m_state;
    // Filled by the lambda in host(), so tests can see which node was selected each time a choice
    // ran the action.
    QStringList m_actions; // selected key each time the double-click action ran
};

void tst_MapWindow::initTestCase()
{
    // Private map folders are made under the temporary folder; watch that nothing stays there.
    QVERIFY(m_tmp.isValid());
    useOwnSettings(m_tmp);
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    // QDir::tempPath gives a canonical path, so it is compared with the canonical form of the
    // folder, which may be reached through a symbolic link.
    QCOMPARE(QDir::tempPath(), QDir(m_tmp.path()).canonicalPath());
}

void tst_MapWindow::init()
{
    m_fleet = new fleetsim::Fleet;
    QVERIFY(m_fleet->start({}));
    m_office = m_fleet->addServer(officeServer());
    QVERIFY(m_office);
    // Points the address lookup at the fleet; dynamicAddress depends on this to resolve its
    // account address.
    qputenv("KSBCC_LOOKUP_URL", m_fleet->lookupUrl().toLatin1());

    m_main = new QMainWindow;
    m_area = new QMdiArea;
    m_main->setCentralWidget(m_area);
    m_main->resize(1200, 900);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    // Parented to the main window, so cleanup's delete of m_main takes the tree with it.
    m_tree = new ServerTreeModel(m_main);
    m_tree->addNode(QString(), u"root"_s, u"Servers"_s);
    // Resets placement that storedPlacement may have set in the shared m_state.
    m_state.NextWin = false;
    m_actions.clear();
}

void tst_MapWindow::cleanup()
{
    // The main window goes first, taking the area, the tree and every map window with it. The
    // fleet is deleted after that.
    delete m_main;
    delete m_fleet;
    QVERIFY(QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

QString tst_MapWindow::addServerTo(ServerTreeModel &tree, const QString &address, const QString &user,
                                   const QString &password)
{
    // The same key that openMapWindow is later given after the "MAP" prefix.
    const QString k = serverKey({address, user, password});
    if (!tree.contains(u"root"_s))
        tree.addNode(QString(), u"root"_s, u"Servers"_s);
    // Placeholder text; it is replaced only when the query below succeeds.
    tree.addNode(u"root"_s, k, u"Connecting..."_s);
    const StatusReport report = QueryServer(address, user, password, 10000, ParseAll);
    // On any reply other than 200, the server node stays with its placeholder and gets no
    // children.
    if (report.status != 200)
        return k;
    // Builds the node keys that the tests then look up, such as "MAP", "GCA" and "HWO" followed by
    // the server key, from the server's status report.
    const ServerBranch branch = buildServerBranch(k, report);
    tree.setText(k, branch.serverText);
    for (const BranchNode &node : branch.nodes)
        tree.addNode(node.parentKey, node.key, node.text, node.imageKey);
    return k;
}

MapWindowHost tst_MapWindow::host()
{
    MapWindowHost h;
    h.area = m_area;
    h.tree = m_tree;
    h.state = &m_state;
    h.mainWindow = m_main;
    // Reads the selection when the action runs, not when the host is built.
    h.hitDoubleClick = [this] { m_actions.append(m_tree->selectedKey()); };
    return h;
}

QList<fleetsim::RecordedRequest> tst_MapWindow::mapRequests() const
{
    QList<fleetsim::RecordedRequest> result;
    const QList<fleetsim::RecordedRequest> all = m_fleet->requests();
    for (const fleetsim::RecordedRequest &r : all) {
        // Matches both the picture request (getmapimg) and the description request (getmap).
        if (r.target.contains("getmap"))
            result.append(r);
    }
    return result;
}

void tst_MapWindow::opensLinksAndChooses()
{
    const QString k = addServer(m_office->address(), u"admin"_s, u"pa ss"_s);
    QVERIFY(m_tree->contains(u"MAP"_s + k));

    WinMap *w = openMapWindow(host(), u"MAP"_s + k);
    QVERIFY(w);
    // After a finished fetch, Tag holds the server key without the "MAP" prefix (compare
    // collapsedWhileFetching).
    QCOMPARE(w->Tag, k);
    QCOMPARE(w->windowTitle(), u"Office"_s);
    // 80% of the main window, e.g. 720 px when the main window is 900 px tall.
    QCOMPARE(subOf(w)->height(), int(0.8 * m_main->height()));

    // Picture first, then the description, both in the login-in-path form.
    const QList<fleetsim::RecordedRequest> requests = mapRequests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).target, "/$openlogin/admin/pa%20ss/kws_sorbelin$getmapimg");
    QCOMPARE(requests.at(1).target, "/$openlogin/admin/pa%20ss/kws_sorbelin$getmap");

    MapControl *map = w->findChild<MapControl *>(u"MAP"_s);
    QVERIFY(map);
    // The picture is shown at the size of the simulated site map.
    QCOMPARE(map->pictureSize(), QSize(fleetsim::SiteMapWidth, fleetsim::SiteMapHeight));
    QStringList linked;
    QStringList labels;
    for (const MapItem &item : map->items()) {
        if (item.linked()) {
            linked.append(item.nodeKey.left(3));
            labels.append(item.label);
        }
    }
    // Cameras 1, 2 and 7, inputs 1 and 2, output 3: all of them are this server's nodes.
    QCOMPARE(linked, (QStringList{u"CAM"_s, u"CAM"_s, u"CAM"_s, u"INP"_s, u"INP"_s, u"OUT"_s}));
    // An input or output's third field appears in its label: "0" gives [Off] and "1" gives [On].
    QCOMPARE(labels, (QStringList{u"Gate"_s, u"Yard"_s, u"Dock"_s, u"Door [Off]"_s, u"Window [On]"_s,
                                  u"Siren [Off]"_s}));
    // Six linked items plus four room labels. From the clicks below, indices 0 to 3 are the
    // labels, 4 to 6 the cameras Gate, Yard and Dock, 7 and 8 the inputs, and 9 the output.
    QCOMPARE(map->items().size(), 10); // and four room labels

    // The window is as wide as the whole picture needs, within the window area.
    QVERIFY(subOf(w)->width() <= m_area->viewport()->width());
    // The sub-window lays out its control only once events have run.
    QTRY_VERIFY(map->height() > 0);
    for (int i = 0; i < map->items().size(); ++i)
        QVERIFY2(map->rect().contains(map->itemCenter(i)), qPrintable(map->items().at(i).label));

    subOf(w)->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(subOf(w)));
    // Clicks below need the control laid out at a usable size, which happens after activation.
    QTRY_VERIFY(map->width() > 100);

    // Choosing a camera runs the double-click action on its node.
    const QString gate = m_tree->childKeys(u"GCA"_s + k).at(0);
    // Item 4 is Gate, whose node is the first child under "GCA" followed by the server key.
    QTest::mouseClick(map, Qt::LeftButton, {}, map->itemCenter(4));
    QCOMPARE(m_actions, QStringList{gate});
    // A choice also selects the node, so the action sees it as the tree's selected key.
    QCOMPARE(m_tree->selectedKey(), gate);

    // Inputs and outputs show their state: a hollow marker (white in the middle) when off.
    const auto middle = [map](int i) { return map->grab().toImage().pixelColor(map->itemCenter(i)); };
    // Cameras have no state (None). Door is Off, Window is On and Siren is Off, as the fleet
    // reports them.
    QCOMPARE(map->itemState(7), MapItemState::Off);
    QCOMPARE(map->itemState(8), MapItemState::On);
    QCOMPARE(map->itemState(4), MapItemState::None);
    QCOMPARE(map->itemState(9), MapItemState::Off);
    // An Off marker is white in the middle, an On marker is not.
    QCOMPARE(middle(9), QColor(Qt::white));
    QVERIFY(middle(8) != QColor(Qt::white));

    // The output is switched on through the tree: its node key now ends in "049".
    const QString sirenOff = m_tree->childKeys(u"HWO"_s + k).at(0);
    // While off, the output's node key ends in "048". The key for on replaces those three
    // characters with "049".
    QVERIFY(sirenOff.endsWith(u"048"));
    const QString sirenOn = sirenOff.chopped(3) + u"049"_s;
    m_tree->removeNode(sirenOff);
    // Removing the old node and adding one under a new key is enough: the next click reaches the
    // new key and the item reads On.
    m_tree->addNode(u"HWO"_s + k, sirenOn, u"Siren [On]"_s);
    QTest::mouseClick(map, Qt::LeftButton, {}, map->itemCenter(9));
    QCOMPARE(m_actions.size(), 2);
    QCOMPARE(m_actions.at(1), sirenOn);
    QCOMPARE(map->itemState(9), MapItemState::On);
    QVERIFY(middle(9) != QColor(Qt::white));
    // Switched back in place, as a health check does it: the map follows.
    QVERIFY(m_tree->setKey(sirenOn, sirenOff));
    QCOMPARE(map->itemState(9), MapItemState::Off);
    QCOMPARE(middle(9), QColor(Qt::white));
    // Back to on, so the selection check after the next click still expects sirenOn.
    QVERIFY(m_tree->setKey(sirenOff, sirenOn));

    // An item whose node is gone does nothing.
    m_tree->removeNode(u"GCA"_s + k);
    // Item 5 is Yard, whose parent "GCA" node was just removed. The action count stays at 2 and
    // the selection does not move.
    QTest::mouseClick(map, Qt::LeftButton, {}, map->itemCenter(5));
    QCOMPARE(m_actions.size(), 2);
    QCOMPARE(m_tree->selectedKey(), sirenOn);

    // A second window for the same server fetches anew.
    QVERIFY(openMapWindow(host(), u"MAP"_s + k));
    // Two more map requests: opening a window again does not reuse the earlier fetch.
    QCOMPARE(mapRequests().size(), 4);
    QCOMPARE(m_area->subWindowList().size(), 2);
}

void tst_MapWindow::collapsedWhileFetching()
{
    const QString k = addServer(m_office->address(), u"admin"_s, u"pa ss"_s);
    // A delay of 400 ms keeps the fetch running when the 150 ms timer fires.
    m_office->state().latencyMs = 400;
    QString titleMeanwhile;
    QString tagMeanwhile;
    int heightMeanwhile = -1;
    // The timer fires while openMapWindow is still waiting for the server, so that call must run
    // the event loop while it fetches.
    QTimer::singleShot(150, this, [&] {
        WinMap *w = m_area->findChild<WinMap *>();
        // If no window exists yet, the captured values stay empty and the checks below fail.
        if (!w)
            return;
        titleMeanwhile = w->windowTitle();
        tagMeanwhile = w->Tag;
        heightMeanwhile = w->height();
    });
    WinMap *w = openMapWindow(host(), u"MAP"_s + k);
    QVERIFY(w);
    QCOMPARE(titleMeanwhile, u"Retrieving map information..."_s);
    QCOMPARE(tagMeanwhile, u"MAP"_s + k);
    // While the fetch runs, the window shows a retrieving title, keeps the full node key as Tag
    // and is 0 px high. Once done it grows and Tag drops the prefix.
    QCOMPARE(heightMeanwhile, 0);
    QVERIFY(w->height() > 0);
}

void tst_MapWindow::failedRequestsLeaveAnEmptyMap_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("failure");
    QTest::newRow("build 1853 has no map") << u"5.3.0.1853"_s << int(fleetsim::Failure::None);
    QTest::newRow("server refuses") << u"5.3.0.1854"_s << int(fleetsim::Failure::Refuse);
    QTest::newRow("garbage replies") << u"5.3.0.1854"_s << int(fleetsim::Failure::Garbage);
    QTest::newRow("reply cut off") << u"5.3.0.1854"_s << int(fleetsim::Failure::Cut);
    QTest::newRow("401") << u"5.3.0.1854"_s << int(fleetsim::Failure::Unauthorized);
}

void tst_MapWindow::failedRequestsLeaveAnEmptyMap()
{
    QFETCH(QString, version);
    QFETCH(int, failure);
    // The branch is built while the server is healthy; the version and failure mode are changed
    // only after that.
    QString k = addServer(m_office->address(), u"admin"_s, u"pa ss"_s);
    m_office->state().version = version;
    m_office->state().failure = fleetsim::Failure(failure);
    if (fleetsim::Failure(failure) == fleetsim::Failure::Refuse) {
        // A server listed in the tree whose port nobody listens on.
        QTcpServer probe;
        // Takes a free port from the system and closes it again, so nothing is listening at that
        // address.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString address = u"127.0.0.1:"_s + QString::number(probe.serverPort());
        probe.close();
        k = serverKey({address, u"admin"_s, u"pa ss"_s});
        // Built by hand, because addServer's query to the dead port would leave the node without a
        // "MAP" child.
        m_tree->addNode(u"root"_s, k, u"Office"_s);
        m_tree->addNode(k, u"MAP"_s + k, u"Map"_s);
    }
    WinMap *w = openMapWindow(host(), u"MAP"_s + k);
    QVERIFY(w);
    // Every failure still opens a window titled after the server, with Tag set and an empty map
    // that has no picture.
    QCOMPARE(w->windowTitle(), u"Office"_s);
    QCOMPARE(w->Tag, k);
    QVERIFY(w->MAP()->items().isEmpty());
    QVERIFY(!w->MAP()->hasPicture());
    // Paints the empty map.
    w->MAP()->grab();
}

void tst_MapWindow::closedWhileFetching()
{
    const QString k = addServer(m_office->address(), u"admin"_s, u"pa ss"_s);
    m_office->state().latencyMs = 400;
    // The window is closed at 100 ms while the 400 ms reply is still pending.
    QTimer::singleShot(100, this, [&] {
        if (auto *sub = m_area->findChild<QMdiSubWindow *>())
            sub->close();
    });
    // openMapWindow returns nullptr when its window was closed during the fetch. The sub-window
    // list empties only after events run, hence the polling.
    QCOMPARE(openMapWindow(host(), u"MAP"_s + k), nullptr);
    QTRY_VERIFY(m_area->subWindowList().isEmpty());
}

void tst_MapWindow::storedPlacement()
{
    const QString k = addServer(m_office->address(), u"admin"_s, u"pa ss"_s);
    m_state.NextWin = true;
    // Stored placement is in twips, so pixel values are multiplied by the twips-per-pixel factors
    // to come out as 30, 20, 500 and 400 px.
    m_state.NextWin_Left = float(30 * twipsPerPixelX());
    m_state.NextWin_Top = float(20 * twipsPerPixelY());
    m_state.NextWin_Width = float(500 * twipsPerPixelX());
    m_state.NextWin_Height = float(400 * twipsPerPixelY());
    // State 0 places the window at the stored rectangle. State 2 (below) opens it maximized.
    m_state.NextWin_WindowState = 0;
    WinMap *w = openMapWindow(host(), u"MAP"_s + k);
    QVERIFY(w);
    QCOMPARE(subOf(w)->geometry(), QRect(30, 20, 500, 400));

    m_state.NextWin_WindowState = 2;
    w = openMapWindow(host(), u"MAP"_s + k);
    QVERIFY(w);
    QVERIFY(subOf(w)->isMaximized());
}

void tst_MapWindow::resizePlacesTheControl()
{
    // A standalone WinMap with no host or MDI area.
    WinMap w;
    w.resize(400, 300);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The control fills the window less 6 px each way: 400-6=394 and 300-6=294.
    QCOMPARE(w.MAP()->geometry(), QRect(0, 0, 394, 294));
    // 4-6 would give a width of -2, so the earlier geometry stays in place.
    w.resize(4, 300); // negative widths are not applied
    QCOMPARE(w.MAP()->geometry(), QRect(0, 0, 394, 294));
}

void tst_MapWindow::dynamicAddress()
{
    m_office->state().account = u"office-acct"_s;
    // An address of host and account name, resolved through the lookup service at the fleet's
    // lookup URL. The map is then fetched from the office server as usual.
    const QString address = u"kelvarok-ip.net/office-acct"_s;
    const QString k = addServer(address, u"admin"_s, u"pa ss"_s);
    QVERIFY(m_tree->contains(u"MAP"_s + k));
    WinMap *w = openMapWindow(host(), u"MAP"_s + k);
    QVERIFY(w);
    QCOMPARE(w->MAP()->items().size(), 10);
    QCOMPARE(mapRequests().size(), 2);
}

void tst_MapWindow::insideTheMainWindow()
{
    // A separate home folder, so this Master reads no server list or session left by another test.
    QTemporaryDir home;
    qputenv("KSBCC_HOME", QFile::encodeName(home.path()));
    Master master;
    master.resize(1300, 1000);
    master.show();
    master.bootTimer()->stop(); // the start sequence would rebuild the tree from an empty list
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    ServerTreeModel &tree = master.serverModel();
    // Fills Master's own tree, whose boot sequence was stopped above.
    const QString k = addServerTo(tree, m_office->address(), u"admin"_s, u"pa ss"_s);

    QStringList actions;
    // Opens the window in Master's MDI area with its own double-click action, which records the
    // selected key.
    WinMap *w = openMapInMaster(master, u"MAP"_s + k, k, [&] { actions.append(tree.selectedKey()); });
    QVERIFY(w);
    QCOMPARE(master.windowArea()->subWindowList().size(), 1);
    QCOMPARE(master.windowArea()->subWindowList().first()->widget(), w);
    // 80% of Master's height, as with a stand-alone main window.
    QCOMPARE(subOf(w)->height(), int(0.8 * master.height()));
    QCOMPARE(w->Tag, k);

    QTRY_VERIFY(w->MAP()->width() > 100);
    // Yard is the second camera child and item 5 on the map.
    const QString yard = tree.childKeys(u"GCA"_s + k).at(1);
    QTest::mouseClick(w->MAP(), Qt::LeftButton, {}, w->MAP()->itemCenter(5));
    QCOMPARE(actions, QStringList{yard});
    // Removes the sub-window while the master still exists.
    delete subOf(w);
}

QTEST_MAIN(tst_MapWindow)
#include "tst_mapwindow.moc"
