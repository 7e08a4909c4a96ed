// The session file behind the main window: Yes at the closing question writes it, the next start
// reopens the same windows through the tree's own actions.
#include "ReadOnlyFolder.h"
#include "SessionFleet.h"

#include "app/Extensions.h"
#include "app/MainToolbar.h"
#include "app/StatusMessageArea.h"
#include "map/ui/WinMap.h"
#include "protocol/Encodings.h"
#include "servers/ui/AddServer.h"
#include "servers/ui/ServerListEditor.h"
#include "session/SessionFile.h"
#include "session/SessionLock.h"
#include "session/ui/SessionDesk.h"
#include "session/ui/WindowPlacement.h"
#include "support/AppState.h"
#include "video/CellTag.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"
#include "video/ui/Viewer.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

using namespace ksbcc;
using namespace sessiontest;

namespace {

// What a reopened child window must match: kind, placement and what it shows.
struct WindowView
{
    QString kind;
    Placement placement;
    QString tag;         // viewer: camera key; map: server key
    QStringList cells;   // grid: every cell's tag

    bool operator==(const WindowView &) const = default;
};

QList<WindowView> viewOf(const Master &master)
{
    QList<WindowView> out;
    for (QMdiSubWindow *w : childWindows(master)) {
        WindowView v{childWindowKind(w), childPlacement(w), QString(), QStringList()};
        if (auto *grid = qobject_cast<GridWindow *>(w)) {
            for (VideoStreamControl *cell : grid->cells())
                v.cells.append(cell->Tag());
        } else if (auto *viewer = qobject_cast<Viewer *>(w)) {
            v.tag = viewer->Tag();
        } else if (auto *map = qobject_cast<WinMap *>(w->widget())) {
            v.tag = map->Tag;
        }
        out.append(v);
    }
    return out;
}

QString describe(const QList<WindowView> &views)
{
    QStringList lines;
    for (const WindowView &v : views)
        lines << QStringLiteral("%1 %2,%3 %4x%5 state %6 cells %7")
                     .arg(v.kind)
                     .arg(v.placement.left)
                     .arg(v.placement.top)
                     .arg(v.placement.width)
                     .arg(v.placement.height)
                     .arg(v.placement.windowState)
                     .arg(v.cells.count(QString()));
    return lines.join(QLatin1Char('\n'));
}

// Whether some label of the status bar shows exactly this text.
bool statusBarShows(const Master &master, const QString &text)
{
    const QList<QLabel *> labels = master.statusBar()->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->isVisible() && label->text() == text)
            return true;
    }
    return false;
}

void clickToolButton(QToolButton *button)
{
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

class tst_Sessions : public SessionFleetTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roundTrip();
    void fixtures_data();
    void fixtures();
    void hostileLinesOpenOnlyWhatTheyName();
    void yesWithoutChildWindowDeletes();
    void failedSaveKeepsPreviousSession();
    void secondInstanceLeavesSessionAlone();
    void editedServerKeepsItsWindows();
    void warningOutlivesTheBandwidthFigure();

private:
    // The actions of the operator: select a node and double-click it.
    QMdiSubWindow *act(Master &master, const QString &key);
    void sendCamera(Master &master, GridWindow *grid, int cell, const QString &key, const QString &token);
    // Starts this test program as another instance that holds the session of this home folder.
    bool startHolder(QProcess &holder);
    // Closes the main window with its close button and answers the closing question.
    void closeAnswering(Master &master, QMessageBox::StandardButton answer);
};

void tst_Sessions::initTestCase()
{
    useOwnSettings();
}

void tst_Sessions::init()
{
    QVERIFY(startFleet(9));
}

void tst_Sessions::cleanup()
{
    stopFleet();
}

QMdiSubWindow *tst_Sessions::act(Master &master, const QString &key)
{
    const qsizetype before = childWindows(master).size();
    master.serverModel().setSelectedKey(key);
    master.HitDoubleClick();
    const QList<QMdiSubWindow *> after = childWindows(master);
    return after.size() > before ? after.last() : nullptr;
}

void tst_Sessions::sendCamera(Master &master, GridWindow *grid, int cell, const QString &key, const QString &token)
{
    master.serverModel().setSelectedKey(key);
    videoDesk(master)->SendCamerasToSB(grid, cell, key, token);
}

void tst_Sessions::closeAnswering(Master &master, QMessageBox::StandardButton answer)
{
    QString question;
    answerMessageBox(answer, &question);
    // As the window system delivers the close button: to the window, which hands it on to the
    // main window as a spontaneous close event.
    QCloseEvent close;
    QCoreApplication::sendEvent(master.windowHandle(), &close);
    QCOMPARE(question, QStringLiteral("Do you want to save all windows state to the next session ?"));
}

void tst_Sessions::roundTrip()
{
    QVERIFY(writeServerList({m_office, m_yard}));
    const QString officeKey = serverKey(recordOf(m_office));
    const QString sessionPath = AppFolder() + QStringLiteral("lastsession.ini");
    QList<WindowView> before;
    {
        Master master;
        QVERIFY(startMaster(master));
        const QStringList office = cameraKeys(master.serverModel(), m_office);
        const QStringList yard = cameraKeys(master.serverModel(), m_yard);
        QCOMPARE(office.size(), 9);
        QCOMPARE(yard.size(), 2);

        QMdiSubWindow *viewer = act(master, yard.at(1));
        QVERIFY(qobject_cast<Viewer *>(viewer));
        viewer->setGeometry(30, 40, 330, 260);
        QMdiSubWindow *map = act(master, QStringLiteral("MAP") + officeKey);
        QVERIFY(map && qobject_cast<WinMap *>(map->widget()));
        map->setGeometry(60, 20, 500, 400);

        auto *grid2 = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_2x2")));
        QVERIFY(grid2);
        sendCamera(master, grid2, 0, office.at(0), QStringLiteral("0640x0480090"));
        sendCamera(master, grid2, 2, yard.at(0), QString()); // automatic format
        grid2->setGeometry(100, 90, 420, 330);
        grid2->setInterval(350); // as the frame-rate dialog sets it
        auto *grid3 = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_3x3")));
        QVERIFY(grid3);
        for (int i : {0, 4, 8})
            sendCamera(master, grid3, i, office.at(i), QStringLiteral("0320x0200040"));
        grid3->setGeometry(200, 150, 600, 450);
        grid3->setInterval(1000);
        // As opening the window set "Gates" leaves it.
        grid3->setWindowTitle(QStringLiteral("Gates"));
        grid3->setWindowSetName(QStringLiteral("Gates"));
        grid3->showMinimized();
        auto *grid8 = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_81big")));
        QVERIFY(grid8);
        sendCamera(master, grid8, 0, office.at(1), QStringLiteral("0160x0120020"));
        sendCamera(master, grid8, 7, office.at(2), QStringLiteral("0320x0240060"));
        grid8->setGeometry(10, 10, 640, 480);
        grid8->showMaximized();

        before = viewOf(master);
        QCOMPARE(before.size(), 5);
        QCOMPARE(before.at(3).placement.windowState, 1);
        QCOMPARE(before.at(4).placement.windowState, 2);
        closeAnswering(master, QMessageBox::Yes);
        QVERIFY(!master.isVisible());
    }
    QVERIFY(QFile::exists(sessionPath));
    QCOMPARE(QFile::permissions(sessionPath) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    FormatError error;
    const SessionFile saved = readSessionFile(sessionPath, &error);
    QVERIFY(error.ok());
    QCOMPARE(saved.windows.size(), 6);
    QCOMPARE(saved.windows.at(2).nodeKey, QStringLiteral("MAP") + officeKey);
    const QString screensPath = AppFolder() + QStringLiteral("lastsession.screens.ini");
    QCOMPARE(QFile::permissions(screensPath) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    {
        // The next start reopens the same windows in the same order, places and cells.
        Master master;
        QVERIFY(startMaster(master));
        const QList<WindowView> after = viewOf(master);
        // The frame rates come back from the placement file beside the session.
        QCOMPARE(childWindows(master).size(), 5);
        QCOMPARE(qobject_cast<GridWindow *>(childWindows(master).at(2))->interval(), 350);
        QCOMPARE(qobject_cast<GridWindow *>(childWindows(master).at(3))->interval(), 1000);
        // A window set comes back under its name, and saves as that set again.
        QCOMPARE(childWindows(master).at(3)->windowTitle(), QStringLiteral("Gates"));
        QCOMPARE(qobject_cast<GridWindow *>(childWindows(master).at(3))->windowSetName(), QStringLiteral("Gates"));
        QCOMPARE(childWindows(master).at(2)->windowTitle(), master.windowTitle());
        auto *grid8 = qobject_cast<GridWindow *>(childWindows(master).at(4));
        QCOMPARE(grid8->interval(), gridInitialIntervalMs(grid8->kind()));
        QVERIFY2(after == before, qPrintable(describe(after) + QStringLiteral("\n--- expected\n") + describe(before)));
        QVERIFY(!master.state().NextWin);
        auto *grid2 = qobject_cast<GridWindow *>(childWindows(master).at(2));
        QVERIFY(grid2->clockActive());
        QTRY_VERIFY_WITH_TIMEOUT(grid2->cell(0)->picturesReceived() > 0, 10000);
        QVERIFY(grid2->cell(0)->address().endsWith(QStringLiteral("0640x0480090")));

        // Saved again, the session is the same text.
        closeAnswering(master, QMessageBox::Yes);
        const SessionFile again = readSessionFile(sessionPath, &error);
        QVERIFY(error.ok());
        QCOMPARE(again, saved);
    }

    // The yard server leaves the list: its viewer does not come back, nothing opens in its place,
    // and its camera's cell stays empty.
    QVERIFY(writeServerList({m_office}));
    Master master;
    QVERIFY(startMaster(master));
    const QList<WindowView> after = viewOf(master);
    QCOMPARE(after.size(), 4);
    QCOMPARE(after.at(0).kind, QStringLiteral("WinMap"));
    QCOMPARE(after.at(1).cells.at(0), before.at(2).cells.at(0));
    QCOMPARE(after.at(1).cells.at(2), QString());
    QCOMPARE(after.at(2), before.at(3));
    master.close();
}

void tst_Sessions::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("windows");
    QTest::addColumn<QString>("cell0Token");
    QTest::newRow("0099 loses its tokens") << QStringLiteral("lastsession_0099.ini") << 4 << QStringLiteral("%AUTOFORMAT%");
    QTest::newRow("0101 keeps them") << QStringLiteral("lastsession_0101.ini") << 4 << QStringLiteral("0640x0480090");
    QTest::newRow("0146 keeps them") << QStringLiteral("lastsession_0146.ini") << 4 << QStringLiteral("0640x0480090");
    QTest::newRow("V1 restores nothing") << QStringLiteral("lastsession_v1.ini") << 0 << QString();
}

void tst_Sessions::fixtures()
{
    QFETCH(QString, file);
    QFETCH(int, windows);
    QFETCH(QString, cell0Token);
    const QString sessionPath = AppFolder() + QStringLiteral("lastsession.ini");
    QVERIFY(QFile::copy(QStringLiteral(KSBCC_TEST_DATA "/session/") + file, sessionPath));

    // The tree the files were written against: one server, three cameras (nothing listens there).
    Master master;
    master.bootTimer()->stop();
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    ServerTreeModel &tree = master.serverModel();
    const QString server = serverKey(ServerRecord{QStringLiteral("127.0.0.1:8081"), QStringLiteral("admin"),
                                                  QStringLiteral("secret")});
    QVERIFY(tree.addNode(QString(), server, QStringLiteral("Head office")));
    QVERIFY(tree.addNode(server, QStringLiteral("MAP") + server, QStringLiteral("Map")));
    QVERIFY(tree.addNode(server, QStringLiteral("GCA") + server, QStringLiteral("Cameras")));
    QStringList cams;
    for (const char *line : {"CAM:1\tLobby\thttp://127.0.0.1:8081/cam1", "CAM:2\tGate\thttp://127.0.0.1:8081/cam2",
                             "CAM:3\tYard\thttp://127.0.0.1:8081/cam3"}) {
        cams << QStringLiteral("CAM") + TextToCodes(QString::fromLatin1(line));
        QVERIFY(tree.addNode(QStringLiteral("GCA") + server, cams.last(), QString::fromLatin1(line).section(u'\t', 1, 1)));
    }
    const QByteArray before = ReadBytesFile(sessionPath);

    sessionDesk(master)->LoadSession();
    const QList<WindowView> views = viewOf(master);
    QCOMPARE(views.size(), windows);
    QVERIFY(!master.state().NextWin);
    QCOMPARE(ReadBytesFile(sessionPath), before); // reading never changes the file
    if (windows == 0)
        return;

    // Viewer of camera 1 at Left 400 Top 300, the map, the grids; the Sch7x7 and "viewer" lines and
    // the last line without CR LF open nothing.
    QCOMPARE(views.at(0).kind, QStringLiteral("Viewer"));
    QCOMPARE(views.at(0).tag, cams.at(0));
    QCOMPARE(views.at(0).placement, (Placement{300, 405, 4800, 3600, 0})); // whole pixels: 400 twips is 26.7
    QCOMPARE(views.at(1).kind, QStringLiteral("WinMap"));
    QCOMPARE(views.at(1).tag, server);
    // Stored maximized; the grid restored after it takes the area back to normal windows.
    QCOMPARE(views.at(1).placement.left, 600);
    QCOMPARE(views.at(1).placement.width, 7200);
    QCOMPARE(views.at(2).kind, QStringLiteral("Sch2x2"));
    QCOMPARE(views.at(2).cells,
             (QStringList{cams.at(0) + u'\t' + cell0Token, QString(), cams.at(1) + QStringLiteral("\t%AUTOFORMAT%"),
                          QString()}));
    QCOMPARE(views.at(3).kind, QStringLiteral("Sch8_1big"));
    QCOMPARE(views.at(3).placement.windowState, 1);
    const QString yardToken = file.contains(QLatin1String("0099")) ? QStringLiteral("%AUTOFORMAT%")
                                                                   : QStringLiteral("0320x0200040");
    QCOMPARE(views.at(3).cells.at(0), cams.at(2) + u'\t' + yardToken);
    // Each node was clicked before its action ran: the last one names the 7 + 1 grid's camera.
    QCOMPARE(master.statusPanel(3)->text(), QStringLiteral("Yard"));
    master.close();
}

void tst_Sessions::hostileLinesOpenOnlyWhatTheyName()
{
    // A hand-edited file names a reboot node in a viewer line, a camera in a map line, absurd
    // measures and an overlong token: nothing is sent to the server, only the grid opens.
    QVERIFY(writeServerList({m_office}));
    Master master;
    QVERIFY(startMaster(master));
    const QString office = serverKey(recordOf(m_office));
    const QStringList cams = cameraKeys(master.serverModel(), m_office);
    QVERIFY(master.serverModel().contains(QStringLiteral("SET_REBOOT") + office));
    const qsizetype requestsBefore = m_fleet->requestsTo(QStringLiteral("office")).size();

    SessionFile s;
    s.windows.append(SessionWindow{QStringLiteral("Viewer"), {0, 0, 4000, 3000, 0}, QStringLiteral("SET_REBOOT") + office, {}});
    s.windows.append(SessionWindow{QStringLiteral("WinMap"), {0, 0, 4000, 3000, 0}, cams.at(0), {}});
    s.windows.append(SessionWindow{
        QStringLiteral("Sch2x2"), {-2000000000, 2000000000, 2000000000, 2000000000, 7}, QString(),
        {QString(), cams.at(1) + u'\t' + QString(5000, u'9'), QStringLiteral("CAMnothing\t0320x0200040"), QString()}});
    QVERIFY(writeSessionFile(sessionFilePath(), s));
    sessionDesk(master)->LoadSession();

    const QList<WindowView> views = viewOf(master);
    QCOMPARE(views.size(), 1);
    QCOMPARE(views.at(0).cells, (QStringList{QString(), cams.at(1) + QStringLiteral("\t%AUTOFORMAT%"), QString(), QString()}));
    QVERIFY(childWindows(master).at(0)->width() <= 32000);
    const QList<fleetsim::RecordedRequest> requests = m_fleet->requestsTo(QStringLiteral("office"));
    for (qsizetype i = requestsBefore; i < requests.size(); ++i)
        QVERIFY2(!requests.at(i).target.contains("reboot"), requests.at(i).target.constData());
    master.close();
}

void tst_Sessions::yesWithoutChildWindowDeletes()
{
    const QString sessionPath = AppFolder() + QStringLiteral("lastsession.ini");
    QVERIFY(QFile::copy(QStringLiteral(KSBCC_TEST_DATA "/session/lastsession_0146.ini"), sessionPath));
    Master master;
    master.bootTimer()->stop();
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    const QString screensPath = AppFolder() + QStringLiteral("lastsession.screens.ini");
    QVERIFY(WriteBytesFile(screensPath, "[1]\nkind=Sch2x2\nframeInterval=500\n"));
    closeAnswering(master, QMessageBox::Yes);
    QVERIFY(!QFile::exists(sessionPath));
    QVERIFY(!QFile::exists(screensPath));
}

void tst_Sessions::failedSaveKeepsPreviousSession()
{
    const QString sessionPath = AppFolder() + QStringLiteral("lastsession.ini");
    QVERIFY(QFile::copy(QStringLiteral(KSBCC_TEST_DATA "/session/lastsession_0146.ini"), sessionPath));
    const QByteArray previous = ReadBytesFile(sessionPath);
    Master master;
    master.bootTimer()->stop();
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    master.serverModel().addNode(QString(), QStringLiteral("multi_2x2"), QStringLiteral("4 cameras (2 x 2)"));
    QVERIFY(act(master, QStringLiteral("multi_2x2")));

    ReadOnlyFolder locked(AppFolder());
    if (!locked.ok())
        QSKIP("this file system cannot make a folder read-only");
    // The closing question, then the warning that the arrangement was not saved.
    answerMessageBox(QMessageBox::Yes);
    QString warning;
    expectSaveFailure(&warning);
    master.closeByOperator();
    QVERIFY(warning.startsWith(QStringLiteral("The window arrangement could not be saved.")));
    QCOMPARE(ReadBytesFile(sessionPath), previous);
}

bool tst_Sessions::startHolder(QProcess &holder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KSBCC_TEST_HOLD_SESSION"), QStringLiteral("1"));
    env.insert(QStringLiteral("KSBCC_HOME"), m_home->path());
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(), {});
    return QTest::qWaitFor([&holder] { return holder.canReadLine() || holder.state() == QProcess::NotRunning; }, 30000)
        && holder.readLine() == "held\n";
}

// Two instances on one program folder: the one that started second says so and neither saves
// nor removes the first one's session, whichever answer it gets at closing. Once the first has
// gone (killed: its lock file is left behind), the next start saves again.
void tst_Sessions::secondInstanceLeavesSessionAlone()
{
    const QString sessionPath = AppFolder() + QStringLiteral("lastsession.ini");
    QVERIFY(QFile::copy(QStringLiteral(KSBCC_TEST_DATA "/session/lastsession_0146.ini"), sessionPath));
    const QByteArray first = ReadBytesFile(sessionPath);
    QProcess holder;
    QVERIFY(startHolder(holder));

    for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        Master master;
        master.bootTimer()->stop();
        master.show();
        QVERIFY(QTest::qWaitForWindowExposed(&master));
        // Says who holds the session: the other process, on this host.
        const QString holderText = QStringLiteral("process %1 of ").arg(holder.processId());
        const QStringList warnings = master.state().warnings().filter(sessionInUseStatusText());
        QVERIFY2(warnings.size() == 1 && warnings.at(0).contains(holderText), qPrintable(warnings.join(u'|')));
        master.serverModel().addNode(QString(), QStringLiteral("multi_2x2"), QStringLiteral("4 cameras (2 x 2)"));
        QVERIFY(act(master, QStringLiteral("multi_2x2")));
        QString told;
        if (answer == QMessageBox::Yes)
            answerMessageBox(QMessageBox::Ok, &told, QStringLiteral("sessionInUse"));
        closeAnswering(master, answer);
        QVERIFY2(answer == QMessageBox::Yes ? told.startsWith(sessionInUseText()) && told.contains(holderText) : told.isEmpty(),
                 qPrintable(told));
        QCOMPARE(ReadBytesFile(sessionPath), first);
    }

    holder.kill();
    QVERIFY(holder.waitForFinished(30000));
    QVERIFY(QFile::exists(sessionPath + QStringLiteral(".lock")));
    Master master;
    master.bootTimer()->stop();
    master.show();
    QVERIFY(QTest::qWaitForWindowExposed(&master));
    QVERIFY(master.state().warnings().filter(sessionInUseStatusText()).isEmpty());
    master.serverModel().addNode(QString(), QStringLiteral("multi_2x2"), QStringLiteral("4 cameras (2 x 2)"));
    QVERIFY(act(master, QStringLiteral("multi_2x2")));
    closeAnswering(master, QMessageBox::Yes);
    QVERIFY(ReadBytesFile(sessionPath) != first);
}

void tst_Sessions::editedServerKeepsItsWindows()
{
    QVERIFY(writeServerList({m_office, m_yard}));
    Master master;
    QVERIFY(startMaster(master));
    ServerTreeModel &tree = master.serverModel();
    const QString officeKey = serverKey(recordOf(m_office));
    const QStringList before = cameraKeys(tree, m_office);
    const QStringList yard = cameraKeys(tree, m_yard);
    QCOMPARE(before.size(), 9);
    auto *serverGrid = qobject_cast<GridWindow *>(act(master, officeKey)); // bare tags
    QVERIFY(serverGrid);
    auto *mixed = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_2x2")));
    QVERIFY(mixed);
    sendCamera(master, mixed, 0, before.at(4), QStringLiteral("0640x0480090"));
    sendCamera(master, mixed, 1, yard.at(0), QString());
    auto *viewer = qobject_cast<Viewer *>(act(master, before.at(1)));
    QVERIFY(viewer);

    // The office server moved to another port; the old one is gone. The operator edits its address.
    fleetsim::ServerState movedState = m_office->state();
    movedState.name = QStringLiteral("moved");
    const fleetsim::SimServer *moved = m_fleet->addServer(movedState);
    QVERIFY(moved);
    m_office->state().failure = fleetsim::Failure::Refuse;
    tree.setSelectedKey(officeKey);
    connect(master.serverEditor(), &ServerListEditor::dialogOpened, this, [moved](AddServer *dialog) {
        QTimer::singleShot(0, dialog, [dialog, address = moved->address()] {
            dialog->findChild<QLineEdit *>(QStringLiteral("aServer"))->setText(address);
            dialog->findChild<QPushButton *>(QStringLiteral("buttons0"))->click();
        });
    });
    master.serverToolbar()->toolButton(QStringLiteral("edit"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(cameraKeys(tree, moved).size(), 9, 20000);
    const QStringList after = cameraKeys(tree, moved);
    QVERIFY(after.at(0) != before.at(0));
    // The edited server is still the selected node, in the tree view as well.
    const QString movedKey = serverKey(recordOf(moved));
    QCOMPARE(tree.selectedKey(), movedKey);
    auto *view = master.findChild<QTreeView *>(QStringLiteral("Servers"));
    QVERIFY(view);
    QTRY_COMPARE(tree.keyForIndex(view->currentIndex()), movedKey);
    QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));

    // Every open cell and viewer of the office's cameras shows the same camera under its key now.
    QTRY_COMPARE_WITH_TIMEOUT(parseCellTag(serverGrid->cell(8)->Tag()).cameraKey, after.at(8), 10000);
    for (int i = 0; i < 9; ++i) {
        const CellTag tag = parseCellTag(serverGrid->cell(i)->Tag());
        QCOMPARE(tag.cameraKey, after.at(i));
        QCOMPARE(tag.token, QStringLiteral("%AUTOFORMAT%"));
    }
    QCOMPARE(mixed->cell(0)->Tag(), after.at(4) + QStringLiteral("\t0640x0480090"));
    QCOMPARE(mixed->cell(1)->Tag(), yard.at(0) + QStringLiteral("\t%AUTOFORMAT%"));
    QCOMPARE(viewer->Tag(), after.at(1));
    const QString movedPort = u':' + QString::number(moved->port()) + u'/';
    QVERIFY2(mixed->cell(0)->address().contains(movedPort), qPrintable(mixed->cell(0)->address()));
    QVERIFY(mixed->cell(0)->address().endsWith(QStringLiteral("0640x0480090")));
    // And the pictures come from the new address.
    m_fleet->clearRequests();
    QTRY_VERIFY_WITH_TIMEOUT(serverGrid->cell(0)->picturesReceived() > 0, 10000);
    QVERIFY(!m_fleet->requestsTo(QStringLiteral("moved")).isEmpty());

    // The session stores what the tree has.
    closeAnswering(master, QMessageBox::Yes);
    FormatError error;
    const SessionFile saved = readSessionFile(AppFolder() + QStringLiteral("lastsession.ini"), &error);
    QVERIFY(error.ok());
    QCOMPARE(saved.windows.size(), 4);
    QCOMPARE(parseCellTag(saved.windows.at(1).cells.at(3)).cameraKey, after.at(3));
    QCOMPARE(saved.windows.at(2).cells.at(0), after.at(4) + QStringLiteral("\t0640x0480090"));
    QCOMPARE(saved.windows.at(3).nodeKey, after.at(1));
}

void tst_Sessions::warningOutlivesTheBandwidthFigure()
{
    QVERIFY(writeServerList({m_office}));
    Master master;
    QVERIFY(startMaster(master));
    const QStringList office = cameraKeys(master.serverModel(), m_office);
    auto *grid = qobject_cast<GridWindow *>(act(master, QStringLiteral("multi_2x2")));
    QVERIFY(grid);
    for (int i = 0; i < 4; ++i)
        sendCamera(master, grid, i, office.at(i), QString());
    QLabel *bandwidth = master.statusPanel(4);
    const QRegularExpression figure(QStringLiteral("^Window Bandwidth: [1-9][0-9]*\\.00 Kbps$"));
    QTRY_VERIFY_WITH_TIMEOUT(figure.match(bandwidth->text()).hasMatch(), 15000);

    // The list cannot be saved at the operator's refresh: another hand left the file with a
    // blank line at its end, so the refresh has to write it again, and fails.
    {
        QFile list(serversIniPath());
        QVERIFY(list.open(QIODevice::Append));
        QVERIFY(list.write("\r\n") == 2);
    }
    const QString warning = QStringLiteral("Could not save the server list");
    QToolButton *refresh = master.mainToolbar()->toolButton(QStringLiteral("refresh"));
    auto *status = sessionDesk(master)->findChild<QTimer *>(QStringLiteral("Status"));
    QVERIFY(status && status->isActive());
    {
        ReadOnlyFolder locked(ConfigFolder());
        if (!locked.ok())
            QSKIP("this file system cannot make a folder read-only");
        clickToolButton(refresh);
        QTRY_VERIFY_WITH_TIMEOUT(statusBarShows(master, warning), 10000);

        // The bandwidth figure goes on being rewritten every second; the warning stays beside it.
        QSignalSpy ticks(status, &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, 20000);
        QVERIFY(figure.match(bandwidth->text()).hasMatch());
        QVERIFY(statusBarShows(master, warning));

        // The operator dismisses it; the next failure brings it back.
        clickToolButton(master.messageArea()->dismissButton());
        QVERIFY(!statusBarShows(master, warning));
        QVERIFY(!master.messageArea()->dismissButton()->isVisible());
        clickToolButton(refresh);
        QTRY_VERIFY_WITH_TIMEOUT(statusBarShows(master, warning), 10000);
    }
    // The next save that works takes it away.
    clickToolButton(refresh);
    QTRY_VERIFY_WITH_TIMEOUT(!statusBarShows(master, warning), 10000);
    QVERIFY(master.state().warnings().isEmpty());
    master.close();
}

// A restored main window is fitted onto its screen. The offscreen platform's own screen
// (800 x 800) is smaller than the windows these tests store and restore: they get a desktop-sized
// one.
// The other instance of secondInstanceLeavesSessionAlone: holds the session until its input ends.
int holdSession(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SessionLock lock(sessionFilePath());
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    out.write(lock.heldElsewhere() ? "not held\n" : "held\n");
    out.flush();
    QFile in;
    if (in.open(stdin, QIODevice::ReadOnly))
        in.readAll();
    return 0;
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("KSBCC_TEST_HOLD_SESSION"))
        return holdSession(argc, argv);
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KSBCC_TEST_DATA "/screens/desktop.json");
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    tst_Sessions test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sessions.moc"
