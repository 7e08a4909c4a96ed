// Viewer files behind the main window: "Save to Viewer File...", "Open Viewer File...", both
// forms with their revision rules, the loading flag, and the hidden controls of viewer mode.
#include "FileDialogAnswer.h"
#include "ReadOnlyFolder.h"
#include "SessionFleet.h"

#include "app/Extensions.h"
#include "app/MainToolbar.h"
#include "app/ServersPanel.h"
#include "app/TopLogo.h"
#include "protocol/Encodings.h"
#include "protocol/ServerRequests.h"
#include "session/ViewerExport.h"
#include "session/ViewerFile.h"
#include "session/ViewerTrust.h"
#include "session/ui/SessionDesk.h"
#include "session/ui/WindowPlacement.h"
#include "support/AppState.h"
#include "support/Version.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QPointer>
#include <QTemporaryDir>

using namespace ksbcc;
using namespace sessiontest;

namespace {

// Chooses a file in the next file dialog ("" cancels it); its title goes to *title.
void answerFileDialog(const QString &path, QString *title = nullptr)
{
    onModal<QFileDialog>(QString(), [path, title](QFileDialog *dialog) {
        if (title)
            *title = dialog->windowTitle() + u'|' + dialog->nameFilters().join(u';');
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        chooseInFileDialog(dialog, path);
    });
}

// Then the title input box, answered with `title` ("" = the operator empties the box).
void answerTitle(const QString &title)
{
    onModal<QInputDialog>(QString(), [title](QInputDialog *box) {
        box->setTextValue(title);
        box->accept();
    });
}

// Then the question about the passwords the file holds: "leaveOut", "keep", or "" to cancel.
void answerPasswordChoice(const QString &button, QString *seen = nullptr)
{
    onModal<QMessageBox>(QStringLiteral("viewerPasswords"), [button, seen](QMessageBox *box) {
        if (seen)
            *seen = box->text() + u'|' + box->informativeText() + u'|' + box->defaultButton()->objectName();
        if (button.isEmpty())
            box->button(QMessageBox::Cancel)->click();
        else
            box->findChild<QPushButton *>(button)->click();
    });
}

// The question a viewer file from elsewhere gets before it connects: "open", or "" to cancel.
// What it lists goes to *listed.
void answerHosts(const QString &button, QString *listed = nullptr)
{
    onModal<QMessageBox>(QStringLiteral("viewerHosts"), [button, listed](QMessageBox *box) {
        if (listed)
            *listed = box->informativeText();
        if (button.isEmpty())
            box->button(QMessageBox::Cancel)->click();
        else
            box->findChild<QPushButton *>(button)->click();
    });
}

QString tokenOf(const QString &streamAddress)
{
    return streamAddress.section(QStringLiteral("?live-special"), 1);
}

} // namespace

class tst_ViewerFiles : public SessionFleetTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exportAndOpen();
    void exportCancelledWritesNothing();
    void failedExportKeepsPreviousFile();
    void version2Fixtures_data();
    void version2Fixtures();
    void oldFormByNodeKeys();
    void cellsAskedAtOnce();
    void closingStopsTheLoad_data();
    void closingStopsTheLoad();
    void hostileFiles_data();
    void hostileFiles();
    void viewerModeHidesControls();
    void fileFromElsewhereAsksFirst();
    void passwordsLeftOut();

private:
    // The tree the fixtures were written against: 127.0.0.1:8081 with cameras 1 to 3.
    QStringList addFixtureServer(Master &master);
    GridWindow *gridWithCameras(Master &master);
};

void tst_ViewerFiles::initTestCase()
{
    useOwnSettings();
}

void tst_ViewerFiles::init()
{
    QVERIFY(startFleet(4));
    m_yard->state().password = QString::fromLatin1("p\xe4ss"); // "ä" travels as its single byte
    QVERIFY(writeServerList({m_office, m_yard}));
}

void tst_ViewerFiles::cleanup()
{
    stopFleet();
}

QStringList tst_ViewerFiles::addFixtureServer(Master &master)
{
    ServerTreeModel &tree = master.serverModel();
    const QString server = serverKey(ServerRecord{QStringLiteral("127.0.0.1:8081"), QStringLiteral("admin"),
                                                  QStringLiteral("secret")});
    tree.addNode(QString(), server, QStringLiteral("Head office"));
    tree.addNode(server, QStringLiteral("GCA") + server, QStringLiteral("Cameras"));
    QStringList cams;
    for (const char *line : {"CAM:1\tLobby\thttp://127.0.0.1:8081/cam1", "CAM:2\tGate\thttp://127.0.0.1:8081/cam2",
                             "CAM:3\tYard\thttp://127.0.0.1:8081/cam3"}) {
        cams << QStringLiteral("CAM") + TextToCodes(QString::fromLatin1(line));
        tree.addNode(QStringLiteral("GCA") + server, cams.last(), QString::fromLatin1(line).section(u'\t', 1, 1));
    }
    return cams;
}

// A 2 x 2 window: office camera 1 (0640x0480090) in cell 0, cell 1 empty, yard camera 2
// (automatic format) in cell 2, office camera 4 (0160x0120020) in cell 3.
GridWindow *tst_ViewerFiles::gridWithCameras(Master &master)
{
    ServerTreeModel &tree = master.serverModel();
    tree.setSelectedKey(QStringLiteral("multi_2x2"));
    master.HitDoubleClick();
    auto *grid = qobject_cast<GridWindow *>(childWindows(master).value(childWindows(master).size() - 1));
    if (!grid)
        return nullptr;
    master.windowArea()->setActiveSubWindow(grid);
    const QStringList office = cameraKeys(tree, m_office);
    const QStringList yard = cameraKeys(tree, m_yard);
    const QList<std::tuple<int, QString, QString>> sends{{0, office.value(0), QStringLiteral("0640x0480090")},
                                                         {2, yard.value(1), QString()},
                                                         {3, office.value(3), QStringLiteral("0160x0120020")}};
    for (const auto &[cell, key, token] : sends) {
        tree.setSelectedKey(key);
        videoDesk(master)->SendCamerasToSB(grid, cell, key, token);
    }
    grid->setInterval(350);
    return grid;
}

void tst_ViewerFiles::exportAndOpen()
{
    Master master;
    QVERIFY(startMaster(master));
    GridWindow *grid = gridWithCameras(master);
    QVERIFY(grid);
    sessionDesk(master)->statusTick();
    const QString path = m_home->filePath(QStringLiteral("front.ksbcc"));

    QString dialogTitle;
    answerFileDialog(path, &dialogTitle);
    answerTitle(QStringLiteral("Front <b>desk</b> [*]"));
    QString warned;
    answerPasswordChoice(QStringLiteral("keep"), &warned);
    master.mainToolbar()->entry(QStringLiteral("opc_exp"))->trigger();
    // The operator is told that the file will hold the passwords; leaving them out is the default.
    QVERIFY2(warned.contains(QStringLiteral("password")) && warned.endsWith(QStringLiteral("|leaveOut")), qPrintable(warned));
    QCOMPARE(dialogTitle, master.windowTitle() + QStringLiteral("|Control Center *.ksbcc (*.ksbcc)"));
    QCOMPARE(grid->windowTitle(), path);
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    const QByteArray bytes = ReadBytesFile(path);
    const QByteArray header = "KSBCC*V2:" + QByteArray::number(programVersionRevision()).rightJustified(4, '0');
    QVERIFY(bytes.startsWith(header));
    QVERIFY(!bytes.contains('\n'));

    FormatError error;
    const ViewerFile file = parseViewerFile(bytes, &error);
    QVERIFY(error.ok());
    QCOMPARE(file.kind, QStringLiteral("Sch2x2"));
    QCOMPARE(file.interval, 350);
    QCOMPARE(file.title, QStringLiteral("Front <b>desk</b> [*]"));
    QCOMPARE(file.cells.size(), 4);
    QVERIFY(file.cells.at(1).isEmpty());
    const ViewerCell &yardCell = file.cells.at(2);
    QCOMPARE(yardCell.address, m_yard->address());
    QCOMPARE(yardCell.user, QStringLiteral("admin"));
    QCOMPARE(yardCell.password, QString::fromLatin1("p\xe4ss"));
    QCOMPARE(yardCell.device, QStringLiteral("2"));
    QCOMPARE(yardCell.quality, QStringLiteral("%AUTOFORMAT%"));
    QCOMPARE(yardCell.caption, QStringLiteral("Yard 2 [Yard]"));
    QCOMPARE(yardCell.nodeKey, cameraKeys(master.serverModel(), m_yard).at(1));
    QCOMPARE(file.cells.at(0).quality, QStringLiteral("0640x0480090"));

    // Opened again from the menu, the file names its own servers: the window is maximized,
    // each cell asks its server for the stream and shows live pictures.
    QPointer<GridWindow> closed(grid);
    grid->close();
    QTRY_VERIFY(!closed);
    // A picture request of the closed window already on the wire still reaches the simulator:
    // it is counted before the slate is cleared.
    QTest::qWait(200);
    m_fleet->clearRequests();
    answerFileDialog(path, &dialogTitle);
    master.mainToolbar()->entry(QStringLiteral("opc_opn"))->trigger();
    QCOMPARE(dialogTitle, QStringLiteral("Choose the Viewer File...|Control Center *.ksbcc (*.ksbcc)"));
    QTRY_COMPARE(childWindows(master).size(), 1);
    auto *opened = qobject_cast<GridWindow *>(childWindows(master).at(0));
    QVERIFY(opened);
    QVERIFY(opened->isMaximized());
    QVERIFY(opened->Tag().isEmpty()); // controls shown: not a viewer-mode window
    QCOMPARE(opened->windowTitle(), QStringLiteral("Front <b>desk</b> [*][*]")); // "[*]" shown literally
    QCOMPARE(opened->interval(), 350);
    QVERIFY(!master.state().viewerLoading);
    QCOMPARE(opened->cell(2)->address(), QStringLiteral("http://%1/live/2/admin:p\xe4ss?live-special%AUTOFORMAT%")
                                             .arg(m_yard->address()));
    QCOMPARE(opened->cell(2)->Tag(), yardCell.nodeKey);
    QCOMPARE(tokenOf(opened->cell(0)->address()), QStringLiteral("0640x0480090"));
    QCOMPARE(tokenOf(opened->cell(3)->address()), QStringLiteral("0160x0120020"));
    QVERIFY(opened->cell(1)->address().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(opened->cell(0)->picturesReceived() > 0 && opened->cell(2)->picturesReceived() > 0, 15000);
    QVERIFY(m_fleet->requestsTo(QStringLiteral("yard")).first().target.contains("livecam=2"));
    // The caption travels as plain text into the tooltip.
    QVERIFY(opened->cell(2)->toolTip().contains(QStringLiteral("Yard 2 [Yard]")));
    master.close();
}

void tst_ViewerFiles::exportCancelledWritesNothing()
{
    Master master;
    QVERIFY(startMaster(master));
    GridWindow *grid = gridWithCameras(master);
    QVERIFY(grid);
    const QString caption = grid->windowTitle();
    const QString path = m_home->filePath(QStringLiteral("cancelled.ksbcc"));
    answerFileDialog(QString());
    sessionDesk(master)->exportViewerFile();
    QCOMPARE(grid->windowTitle(), caption);
    QVERIFY(!QFile::exists(path));

    // Cancelled at the question about the passwords: nothing either.
    answerFileDialog(path);
    answerTitle(QStringLiteral("Lobby"));
    answerPasswordChoice(QString());
    sessionDesk(master)->exportViewerFile();
    QCOMPARE(grid->windowTitle(), caption);
    QVERIFY(!QFile::exists(path));

    // An emptied title box gives "Untitled".
    answerFileDialog(path);
    answerTitle(QString());
    answerPasswordChoice(QStringLiteral("keep"));
    sessionDesk(master)->exportViewerFile();
    FormatError error;
    QCOMPARE(readViewerFile(path, &error).title, QStringLiteral("Untitled"));
    master.close();
}

void tst_ViewerFiles::failedExportKeepsPreviousFile()
{
    Master master;
    QVERIFY(startMaster(master));
    GridWindow *grid = gridWithCameras(master);
    QVERIFY(grid);
    QDir(m_home->path()).mkdir(QStringLiteral("export"));
    const QString path = m_home->filePath(QStringLiteral("export/front.ksbcc"));
    QVERIFY(QFile::copy(QStringLiteral(KSBCC_TEST_DATA "/session/viewer_0146.ksbcc"), path));
    const QByteArray previous = ReadBytesFile(path);

    ReadOnlyFolder locked(m_home->filePath(QStringLiteral("export")));
    if (!locked.ok())
        QSKIP("this file system cannot make a folder read-only");
    answerFileDialog(path);
    answerTitle(QStringLiteral("New"));
    answerPasswordChoice(QStringLiteral("keep"));
    QString warning;
    expectSaveFailure(&warning);
    sessionDesk(master)->exportViewerFile();
    QVERIFY(warning.startsWith(QStringLiteral("The viewer file could not be saved.")));
    QCOMPARE(ReadBytesFile(path), previous);
    master.close();
}

void tst_ViewerFiles::version2Fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("tokens"); // of cells 0, 2 and 3
    const QString autoToken = QStringLiteral("%AUTOFORMAT%");
    QTest::newRow("0099") << QStringLiteral("viewer_0099.ksbcc") << QStringList{autoToken, autoToken, autoToken};
    QTest::newRow("0101") << QStringLiteral("viewer_0101.ksbcc") << QStringList{autoToken, autoToken, autoToken};
    QTest::newRow("0146: stored, then GlobalQuality for the empty one")
        << QStringLiteral("viewer_0146.ksbcc")
        << QStringList{QStringLiteral("0640x0480090"), QStringLiteral("0352x0288070"), autoToken};
}

void tst_ViewerFiles::version2Fixtures()
{
    QFETCH(QString, file);
    QFETCH(QStringList, tokens);
    Master master;
    master.bootTimer()->stop();
    master.show();
    master.state().GlobalQuality = QStringLiteral("0352x0288070");
    // A file from elsewhere: the operator lets it open.
    answerHosts(QStringLiteral("open"));
    // Quoted, as a file manager may pass it.
    GridWindow *grid = sessionDesk(master)->OpenKSBCC(QStringLiteral("\"" KSBCC_TEST_DATA "/session/") + file + u'"', true);
    QVERIFY(grid);
    QVERIFY(grid->isMaximized());
    QCOMPARE(grid->interval(), 300);
    QCOMPARE(grid->windowTitle(), QStringLiteral("Front desk"));
    QVERIFY(!master.state().viewerLoading);
    QVERIFY(grid->clockActive());
    QVERIFY(grid->cell(1)->address().isEmpty());
    // Nothing answers at the stored address: the cells get addresses without a base.
    QVERIFY2(grid->cell(0)->address().startsWith(QStringLiteral("/admin:secret?live-special")),
             qPrintable(grid->cell(0)->address()));
    QCOMPARE((QStringList{tokenOf(grid->cell(0)->address()), tokenOf(grid->cell(2)->address()),
                          tokenOf(grid->cell(3)->address())}),
             tokens);
    QCOMPARE(grid->cell(0)->ToolTipText(), QStringLiteral("Lobby [Head office]"));
    master.close();
}

void tst_ViewerFiles::oldFormByNodeKeys()
{
    Master master;
    master.bootTimer()->stop();
    master.show();
    const QStringList cams = addFixtureServer(master);
    GridWindow *grid = sessionDesk(master)->OpenKSBCC(QStringLiteral(KSBCC_TEST_DATA "/session/lobby.ksbcc"), true);
    QVERIFY(grid);
    QCOMPARE(grid->windowTitle(), QStringLiteral("LOBBY"));
    QCOMPARE(grid->interval(), 250);
    QVERIFY(grid->isMaximized());
    QVERIFY(!master.state().viewerLoading);
    QCOMPARE(grid->cell(0)->Tag(), cams.at(0) + QStringLiteral("\t0320x0200040"));
    QCOMPARE(grid->cell(2)->Tag(), cams.at(2) + QStringLiteral("\t%AUTOFORMAT%"));
    QVERIFY(grid->cell(1)->Tag().isEmpty());
    QCOMPARE(grid->cell(2)->address(), QStringLiteral("http://127.0.0.1:8081/cam3/admin:secret?live-special%AUTOFORMAT%"));

    // Without the server in the tree nothing connects, but the window still opens.
    Master other;
    other.bootTimer()->stop();
    other.show();
    GridWindow *empty = sessionDesk(other)->OpenKSBCC(QStringLiteral(KSBCC_TEST_DATA "/session/lobby.ksbcc"), true);
    QVERIFY(empty);
    for (VideoStreamControl *cell : empty->cells())
        QVERIFY(cell->address().isEmpty());
    other.close();
    master.close();
}

void tst_ViewerFiles::cellsAskedAtOnce()
{
    // Cell 0's server takes the request and never answers; the other cells must not wait for it.
    fleetsim::ServerState hanging = server(QStringLiteral("silent"), QStringLiteral("Silent"), 1);
    hanging.failure = fleetsim::Failure::Hang;
    fleetsim::ServerState closed = server(QStringLiteral("closed"), QStringLiteral("Closed"), 1);
    closed.failure = fleetsim::Failure::Refuse;
    const fleetsim::SimServer *silent = m_fleet->addServer(hanging);
    const fleetsim::SimServer *refusing = m_fleet->addServer(closed);
    QVERIFY(silent && refusing);
    m_yard->state().account = QStringLiteral("yardcams");
    const QString officePw = m_office->state().password;
    const QString yardPw = m_yard->state().password;
    const QString admin = QStringLiteral("admin");
    auto cell = [](const QString &address, const QString &user, const QString &password, int device,
                   const QString &token, const QString &caption) {
        return ViewerCell{address, user, password, QString::number(device), token, caption,
                          QStringLiteral("CAM") + caption, token};
    };
    ViewerFile file;
    file.kind = QStringLiteral("Sch3x3");
    file.interval = 300;
    file.title = QStringLiteral("Front desk");
    file.cells = {cell(silent->address(), admin, QStringLiteral("pw silent"), 1, QString(), QStringLiteral("Silent 1")),
                  cell(m_office->address(), admin, officePw, 1, QStringLiteral("0640x0480090"), QStringLiteral("Office 1")),
                  ViewerCell{},
                  cell(QStringLiteral("kelvarok-ip.net/yardcams"), admin, yardPw, 2, QString(), QStringLiteral("Yard 2")),
                  cell(m_office->address(), admin, QStringLiteral("wrong"), 3, QString(), QStringLiteral("Office 3")),
                  cell(refusing->address(), admin, QStringLiteral("pw closed"), 1, QString(), QStringLiteral("Closed 1")),
                  cell(QStringLiteral("kelvarok-ip.net/nobody"), admin, officePw, 2, QString(), QStringLiteral("Nobody")),
                  cell(QStringLiteral("kelvarok-ip.net/yardcams"), admin, yardPw, 1, QStringLiteral("0160x0120020"), QStringLiteral("Yard 1")),
                  ViewerCell{}};
    const QString path = m_home->filePath(QStringLiteral("mixed.ksbcc"));
    QVERIFY(writeViewerFile(path, file));

    // What the one-cell-after-another load leaves in each cell (the silent one gets no base).
    const QString global = AppState::defaultQuality();
    QStringList expected;
    for (int k = 0; k < file.cells.size(); ++k) {
        const ViewerCell &c = file.cells.at(k);
        const QString base = c.isEmpty() || k == 0 ? QString()
                                                    : RequestLiveCamera(ResolveServerAddress(c.address, 0), c.device,
                                                                        c.user, c.password, 10000);
        expected << (c.isEmpty() ? QString() : viewerCellStreamAddress(base, c, viewerCellQuality(c.quality, file.revision, global)));
    }
    QVERIFY2(expected.at(1).startsWith(QStringLiteral("http://")), qPrintable(expected.at(1)));
    QVERIFY2(expected.at(3).startsWith(QStringLiteral("http://")), qPrintable(expected.at(3)));
    QVERIFY(expected.at(4).startsWith(u'/') && expected.at(5).startsWith(u'/') && expected.at(6).startsWith(u'/'));

    Master master;
    master.bootTimer()->stop();
    master.show();
    QStringList shown;          // status messages, in order
    QStringList titles;         // the window's title at each of them
    QStringList firstCell;      // cell 0's address at each of them
    connect(&master.state(), &AppState::statusMessage, this, [&](const QString &text) {
        shown << text;
        auto *grid = qobject_cast<GridWindow *>(childWindows(master).value(0));
        titles << (grid ? plainTitleOf(grid) : QString());
        firstCell << (grid ? grid->cell(0)->address() : QStringLiteral("no window"));
    });
    GridWindow *grid = sessionDesk(master)->OpenKSBCC(path, true);
    QVERIFY(grid);

    QStringList progress;
    for (int done = 0; done <= 7; ++done)
        progress << QStringLiteral("Loading %1/7...").arg(done);
    QCOMPARE(shown, progress + QStringList{QString()});
    QCOMPARE(titles.mid(0, progress.size()), progress);
    // Every other cell had its answer while the silent server's cell was still waiting.
    QCOMPARE(firstCell.mid(0, progress.size()), QStringList(progress.size(), QString()));

    QStringList addresses, tags;
    for (int k = 0; k < file.cells.size(); ++k) {
        addresses << grid->cell(k)->address();
        tags << grid->cell(k)->Tag();
    }
    QCOMPARE(addresses, expected);
    QCOMPARE(tags.at(3), QStringLiteral("CAMYard 2"));
    QVERIFY(tags.at(2).isEmpty());
    QCOMPARE(plainTitleOf(grid), QStringLiteral("Front desk"));
    QVERIFY(grid->clockActive());
    QVERIFY(!master.state().viewerLoading);
    master.close();
}

void tst_ViewerFiles::closingStopsTheLoad_data()
{
    QTest::addColumn<bool>("closeMain");
    QTest::newRow("grid window closed") << false;
    QTest::newRow("main window closed") << true;
}

void tst_ViewerFiles::closingStopsTheLoad()
{
    QFETCH(bool, closeMain);
    // Cell 0 answers after a while, the others never: the operator closes after the first cell.
    m_office->state().latencyMs = 400;
    fleetsim::ServerState hanging = server(QStringLiteral("silent"), QStringLiteral("Silent"), 3);
    hanging.failure = fleetsim::Failure::Hang;
    const fleetsim::SimServer *silent = m_fleet->addServer(hanging);
    QVERIFY(silent);
    ViewerFile file;
    file.kind = QStringLiteral("Sch2x2");
    file.interval = 200;
    file.title = QStringLiteral("Slow");
    for (int device = 1; device <= 4; ++device)
        file.cells.append(ViewerCell{device == 1 ? m_office->address() : silent->address(), QStringLiteral("admin"),
                                     QStringLiteral("pw office"), QString::number(device), QString(),
                                     QStringLiteral("Cam %1").arg(device), QStringLiteral("CAMx"), QString()});
    const QString path = m_home->filePath(QStringLiteral("slow.ksbcc"));
    QVERIFY(writeViewerFile(path, file));

    Master master;
    master.bootTimer()->stop();
    master.show();
    // Polled from the loader's own waits: once the first cell shows its stream, close.
    QPointer<GridWindow> seen;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!seen && !childWindows(master).isEmpty())
            seen = qobject_cast<GridWindow *>(childWindows(master).at(0));
        if (!seen || seen->cell(0)->address().isEmpty())
            return;
        poll.stop();
        if (closeMain)
            master.close();
        else
            seen->close();
    });
    poll.start();
    sessionDesk(master)->OpenKSBCC(path, true);
    QVERIFY(!master.state().viewerLoading);
    // Stream look-ups only: the first cell may already have asked for a picture.
    QStringList asked;
    for (const auto &request : m_fleet->requestsTo(QStringLiteral("office"))) {
        if (request.target.contains("livecam="))
            asked << QString::fromLatin1(request.target);
    }
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.at(0).contains(QStringLiteral("livecam=1")), qPrintable(asked.at(0)));
    if (!closeMain) {
        QTRY_VERIFY(!seen);
        QVERIFY(childWindows(master).isEmpty());
    } else {
        QVERIFY(!master.isVisible());
    }
}

void tst_ViewerFiles::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opens");
    const QByteArray v2 = "KSBCC*V2:0146";
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("binary") << QByteArray("\x00\xff\x10\r\n\x01garbage", 14) << false;
    QTest::newRow("V2 header only") << v2 << false;
    QTest::newRow("V2 body not base64") << v2 + "!!!!%%%%" << false;
    QTest::newRow("V2 unknown kind") << v2 + Base64Encode(QStringLiteral("Sch7x7\r\n")).toLatin1() << false;
    QTest::newRow("old form unknown kind") << QByteArray("Sch9x9\r\n0\t0\t0\t0\t100\r\n") << false;
    QTest::newRow("V2 odd cells") << v2
                                         + Base64Encode(QStringLiteral("Sch2x2\r\n-5\tx\t\t\t\t1\r\n<i>title</i>\r\n"
                                                                       "\t\t\t\t\t\t\t\r\n127.0.0.1:9\r\n")
                                                            + QString(20000, u'a') + QStringLiteral("\r\n"))
                                               .toLatin1()
                                  << true;
    QTest::newRow("old form extra cells") << QByteArray("Sch2x2\r\n1\t2\t3\t4\t-7\r\n") + QByteArray("CAMx\tq\r\n").repeated(50)
                                          << true;
}

void tst_ViewerFiles::hostileFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opens);
    const QString path = m_home->filePath(QStringLiteral("hostile.ksbcc"));
    QVERIFY(WriteBytesFile(path, bytes));
    Master master;
    master.bootTimer()->stop();
    master.show();
    m_fleet->clearRequests();
    if (opens && bytes.startsWith("KSBCC*V2")) {
        answerHosts(QStringLiteral("open"));
        // Its one server has no password: asked for it, the operator cancels.
        onModal<QInputDialog>(QStringLiteral("viewerPassword"), [](QInputDialog *box) { box->reject(); });
    }
    GridWindow *grid = sessionDesk(master)->OpenKSBCC(path, true);
    QCOMPARE(grid != nullptr, opens);
    QCOMPARE(childWindows(master).size(), opens ? 1 : 0);
    QVERIFY(!master.state().viewerLoading);
    if (grid) {
        QVERIFY(grid->interval() >= 40); // a stored 1 ms clock would flood the servers
        QCOMPARE(grid->cells().size(), 4);
    }
    master.close();
}

void tst_ViewerFiles::viewerModeHidesControls()
{
    AppState state;
    state.commandLine = QStringLiteral(KSBCC_TEST_DATA "/session/viewer_0146.ksbcc");
    Master master(&state);
    master.bootTimer()->stop();
    master.show();
    // A display that starts with a viewer file: the file was let open once before, so it opens
    // unattended (a question nobody answers would hold the start).
    QVERIFY(rememberViewerFile(ReadBytesFile(state.commandLine)));
    GridWindow *grid = sessionDesk(master)->OpenKSBCC(state.commandLine, false);
    QVERIFY(grid);
    QVERIFY(master.serversPanel()->isHidden());
    QVERIFY(master.mainToolbar()->isHidden());
    QVERIFY(master.topLogo()->isHidden());
    QVERIFY(master.statusBar()->isHidden());
    QCOMPARE(grid->Tag(), GridWindow::viewerFileTag());
    QVERIFY(grid->isMaximized());
    // Its own close button cannot close it, and it returns to maximized.
    QVERIFY(!grid->close());
    grid->showNormal();
    QTRY_VERIFY(grid->isMaximized());
    master.close();
}

// A viewer file mailed from elsewhere names servers of its choosing: before it sends a request,
// the operator sees where to and may refuse; a yes is remembered for that file's contents, so a
// display that starts with it opens it unattended from then on.
void tst_ViewerFiles::fileFromElsewhereAsksFirst()
{
    ViewerFile file;
    file.kind = QStringLiteral("Sch2x2");
    file.title = QStringLiteral("Mailed");
    file.cells = {ViewerCell{m_office->address(), QStringLiteral("admin"), m_office->state().password, QStringLiteral("1"),
                             QString(), QStringLiteral("Office 1"), QStringLiteral("CAMa"), QString()},
                  ViewerCell{QStringLiteral("bad\x1b[2Jhost:1"), QStringLiteral("admin"), QStringLiteral("x"), QStringLiteral("2"),
                             QString(), QStringLiteral("Odd"), QStringLiteral("CAMb"), QString()}};
    const QString path = m_home->filePath(QStringLiteral("mailed.ksbcc"));
    QVERIFY(WriteBytesFile(path, encodeViewerFile(file)));

    Master master;
    master.bootTimer()->stop();
    master.show();
    m_fleet->clearRequests();
    QString listed;
    answerHosts(QString(), &listed);
    QVERIFY(!sessionDesk(master)->OpenKSBCC(path, true));
    QVERIFY(childWindows(master).isEmpty());
    QVERIFY(!master.state().viewerLoading);
    QVERIFY(m_fleet->requests().isEmpty());
    QVERIFY2(listed.contains(m_office->address()), qPrintable(listed));
    // Shown as text, its control characters made harmless.
    QVERIFY2(listed.contains(QStringLiteral("bad\ufffd[2Jhost:1")) && !listed.contains(QChar(0x1b)), qPrintable(listed));

    // Refused, it asks again; let open, it connects.
    answerHosts(QStringLiteral("open"));
    GridWindow *grid = sessionDesk(master)->OpenKSBCC(path, true);
    QVERIFY(grid);
    QTRY_VERIFY_WITH_TIMEOUT(!m_fleet->requestsTo(QStringLiteral("office")).isEmpty(), 10000);
    grid->close();

    // The same contents again: no question (a question nobody answers would hold the open).
    bool asked = false;
    onModal<QMessageBox>(QStringLiteral("viewerHosts"), [&asked](QMessageBox *box) {
        asked = true;
        box->button(QMessageBox::Cancel)->click();
    });
    QVERIFY(sessionDesk(master)->OpenKSBCC(path, true));
    QVERIFY(!asked);
    // Other contents, even at the same path, are asked about again.
    file.title = QStringLiteral("Changed");
    QVERIFY(WriteBytesFile(path, encodeViewerFile(file)));
    QVERIFY(!sessionDesk(master)->OpenKSBCC(path, true));
    QVERIFY(asked);
    master.close();
}

// Saved without passwords, a viewer file takes each server's password once: from the operator's
// own list where the address matches, otherwise typed without echo.
void tst_ViewerFiles::passwordsLeftOut()
{
    {
        Master master;
        QVERIFY(startMaster(master));
        QVERIFY(gridWithCameras(master));
        const QString path = m_home->filePath(QStringLiteral("nopw.ksbcc"));
        answerFileDialog(path);
        answerTitle(QStringLiteral("Without"));
        answerPasswordChoice(QStringLiteral("leaveOut"));
        sessionDesk(master)->exportViewerFile();
        FormatError error;
        const ViewerFile saved = readViewerFile(path, &error);
        QVERIFY(error.ok());
        QCOMPARE(saved.cells.size(), 4);
        for (const ViewerCell &cell : saved.cells)
            QVERIFY(cell.password.isEmpty());
        QCOMPARE(saved.cells.at(2).address, m_yard->address());
        master.close();
    }

    // Two yard cameras and an office one, opened where the list holds the office only.
    ViewerFile file;
    file.kind = QStringLiteral("Sch2x2");
    const auto cell = [](const fleetsim::SimServer *s, int device) {
        return ViewerCell{s->address(), QStringLiteral("admin"), QString(), QString::number(device), QString(),
                          QStringLiteral("Cam %1").arg(device), QStringLiteral("CAMx"), QString()};
    };
    file.cells = {cell(m_yard, 1), cell(m_yard, 2), cell(m_office, 1), ViewerCell{}};
    const QString path = m_home->filePath(QStringLiteral("mixed-nopw.ksbcc"));
    QVERIFY(writeViewerFile(path, file));
    QVERIFY(writeServerList({m_office}));

    Master master;
    QVERIFY(startMaster(master));
    int asked = 0;
    QString label;
    bool hidden = false;
    const auto type = [&](QInputDialog *box) {
        ++asked;
        label = box->labelText();
        hidden = box->textEchoMode() == QLineEdit::Password;
        box->setTextValue(m_yard->state().password);
        box->accept();
    };
    onModal<QInputDialog>(QStringLiteral("viewerPassword"), type);
    onModal<QInputDialog>(QStringLiteral("viewerPassword"), type); // a second question would be answered too
    GridWindow *grid = sessionDesk(master)->OpenKSBCC(path, true);
    QVERIFY(grid);
    QCOMPARE(asked, 1);
    QVERIFY(hidden);
    QVERIFY2(label.contains(m_yard->address()), qPrintable(label));
    const QString yardCredentials = QStringLiteral("/admin:") + m_yard->state().password + QStringLiteral("?live-special");
    QVERIFY2(grid->cell(0)->address().contains(yardCredentials), qPrintable(grid->cell(0)->address()));
    QVERIFY(grid->cell(1)->address().contains(yardCredentials));
    QVERIFY2(grid->cell(2)->address().contains(QStringLiteral("/admin:") + m_office->state().password + QStringLiteral("?live-special")),
             qPrintable(grid->cell(2)->address()));
    QTRY_VERIFY_WITH_TIMEOUT(grid->cell(0)->picturesReceived() > 0 && grid->cell(2)->picturesReceived() > 0, 15000);
    master.close();
}

QTEST_MAIN(tst_ViewerFiles)
#include "tst_viewerfiles.moc"
