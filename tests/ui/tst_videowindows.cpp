// Grid windows, cells and viewers against the simulated fleet over loopback: real requests,
// real pictures, real widgets on the offscreen platform.
#include "../OwnSettings.h"
#include "Fleet.h"
#include "SimServer.h"
#include "protocol/Encodings.h"
#include "protocol/HttpClient.h"
#include "protocol/ServerRequests.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"
#include "support/Twips.h"
#include "video/CameraSource.h"
#include "video/CellTag.h"
#include "video/GridLayout.h"
#include "video/PictureDecoder.h"
#include "video/ui/CameraViewControl.h"
#include "video/ui/ClockTimer.h"
#include "video/ui/GridWindow.h"
#include "video/ui/Quality.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"
#include "video/ui/Viewer.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMdiArea>
#include <QPushButton>
#include <QSlider>
#include <QtTest>
#include <memory>

using namespace ksbcc;

// Shares one simulated fleet, tree, state, MDI area and VideoDesk across all tests. init resets
// the selection and the quality before each test, and cleanup closes every window afterwards, so
// tests depend only on the servers made in initTestCase.
class tst_VideoWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sentCamerasReceivePictures();
    void windowByCameraCount_data();
    void windowByCameraCount();
    void sendNeedsSelectedCamera();
    void serverGridFillsCells();
    void wrongCredentialsShowNoSignal();
    void cellsFollowLayoutTables();
    void minimizeStopsClock();
    void refreshAndFrameRateRequests();
    void qualityChange();
    void qualityOfCellFromElsewhere();
    void dropSendsSelectedCamera();
    void closing();
    void viewerShowsPicturesAndBoldNode();
    void viewerStoredPlacement_data();
    void viewerStoredPlacement();

private:
    // Temporary settings directory, handed to useOwnSettings in initTestCase.
    QTemporaryDir m_settings;
    QString addServer(const QString &name, int cameras, const QString &password);
    QStringList cameraKeys(const QString &serverKey) const;
    static bool painted(VideoStreamControl *cell);

    // The simulated servers, listening on loopback; addServer adds to it.
    fleetsim::Fleet m_fleet;
    // Used by addServer for the status queries and handed to the desk for the cells' requests.
    HttpClient m_http;
    ServerTreeModel m_tree;
    AppState m_state;
    QMdiArea m_area;
    // Created in initTestCase with this as parent, and deleted with the test object.
    VideoDesk *m_desk = nullptr;
    QString m_harbour; // 12 cameras
    QString m_depot;   // 40 cameras
    QString m_wrong;   // stored with a wrong password
    QString m_silent;  // never answered
};

// Starts a simulated server whose cameras are numbered from 1 and named "<name> <n>", with user
// "op" and password "p w". It queries the server with those credentials and builds the tree branch
// from the report: a server node under root titled with the system name, a "GCA" folder, and one
// CAM node per "CAM:" line. Only the returned key uses the password argument, so passing "wrong"
// gives a branch whose stored credentials the server rejects.
QString tst_VideoWindows::addServer(const QString &name, int cameras, const QString &password)
{
    fleetsim::ServerState s;
    s.name = name;
    s.user = QStringLiteral("op");
    s.password = QStringLiteral("p w");
    s.systemName = name;
    for (int i = 1; i <= cameras; ++i)
        s.cameras.append({i, QStringLiteral("%1 %2").arg(name).arg(i), QString()});
    fleetsim::SimServer *server = m_fleet.addServer(s);
    // The branch as the refresh builds it, from the server's own report.
    const ServerRecord record{server->address(), QStringLiteral("op"), QStringLiteral("p w")};
    // The query always uses the server's real credentials, so the branch is filled even for a
    // server stored with a wrong password.
    const StatusReport report = QueryServer(m_http, record.address, record.user, record.password, 5000, 3);
    const QString key = serverKey(ServerRecord{record.address, record.user, password});
    m_tree.addNode(QStringLiteral("root"), key, report.systemName);
    m_tree.addNode(key, QStringLiteral("GCA") + key, QStringLiteral("Cameras"));
    // The report separates lines with CRLF; only lines that start with "CAM:" become camera nodes.
    const QStringList lines = report.collectedText.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("CAM:")))
            m_tree.addNode(QStringLiteral("GCA") + key, QStringLiteral("CAM") + TextToCodes(line), line.section('\t', 1, 1));
    }
    return key;
}

QStringList tst_VideoWindows::cameraKeys(const QString &serverKey) const
{
    // Camera keys are the children of the server's "GCA" folder, in the order addServer added
    // them.
    return m_tree.childKeys(QStringLiteral("GCA") + serverKey);
}

// Samples every fourth pixel along the middle row of the grabbed cell and counts those whose
// channels differ by more than 60 in total. Black and grey have near-equal channels and score
// about 0, while pure red (255,0,0) scores 255, so more than three hits means a picture was drawn.
bool tst_VideoWindows::painted(VideoStreamControl *cell)
{
    // The test picture has coloured bars: the middle of a painted cell is neither black nor grey.
    const QImage shot = cell->grab().toImage();
    int colourful = 0;
    for (int x = 0; x < shot.width(); x += 4) {
        const QColor c = shot.pixelColor(x, shot.height() / 2);
        colourful += (qAbs(c.red() - c.green()) + qAbs(c.green() - c.blue())) > 60;
    }
    return colourful > 3;
}

// Order matters: settings come first, root must exist before addServer hangs branches on it, and
// the area is shown and exposed before the desk is made, so windows open at real sizes.
void tst_VideoWindows::initTestCase()
{
    QVERIFY(m_settings.isValid());
    useOwnSettings(m_settings);
    m_tree.addNode(QString(), QStringLiteral("root"), QStringLiteral("Servers"));
    m_harbour = addServer(QStringLiteral("Harbour"), 12, QStringLiteral("p w"));
    m_depot = addServer(QStringLiteral("Depot"), 40, QStringLiteral("p w"));
    QCOMPARE(cameraKeys(m_harbour).size(), 12);
    QCOMPARE(cameraKeys(m_depot).size(), 40);
    m_wrong = addServer(QStringLiteral("Yard"), 2, QStringLiteral("wrong"));
    m_silent = serverKey(ServerRecord{QStringLiteral("127.0.0.1:1"), QStringLiteral("a"), QStringLiteral("b")});
    m_tree.addNode(QStringLiteral("root"), m_silent, QStringLiteral("Connecting..."));

    m_area.resize(1200, 900);
    m_area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_area));
    m_desk = new VideoDesk(&m_tree, &m_state, &m_area, &m_http, this);
}

void tst_VideoWindows::init()
{
    // Tests change sOutput and the selection, so both are reset before each test.
    m_state.sOutput = AppState::defaultQuality();
    m_tree.setSelectedKey(QString());
}

void tst_VideoWindows::cleanup()
{
    // Grids are closed through closeWithMain because a grid tagged as a viewer file refuses a
    // plain close; the wait lets the closed windows leave the list before the next test.
    for (QMdiSubWindow *w : m_area.subWindowList()) {
        if (auto *grid = qobject_cast<GridWindow *>(w))
            grid->closeWithMain();
        else
            w->close();
    }
    QTRY_VERIFY(m_area.subWindowList().isEmpty());
}

void tst_VideoWindows::sentCamerasReceivePictures()
{
    // Nine cameras are more than a 2x2 holds, so a 3x3 opens; it ticks every 250 ms and starts
    // from the automatic format.
    const QStringList keys = cameraKeys(m_harbour).mid(0, 9);
    GridWindow *window = m_desk->SeeCameras(keys);
    QVERIFY(window);
    QCOMPARE(window->kindName(), QStringLiteral("Sch3x3"));
    QCOMPARE(window->GetMaxVideos(), 8);
    QVERIFY(window->clockActive());
    QCOMPARE(window->interval(), 250);
    QCOMPARE(m_state.sOutput, QStringLiteral("%AUTOFORMAT%"));
    for (int i = 0; i < 9; ++i) {
        VideoStreamControl *cell = window->cell(i);
        QCOMPARE(cell->Tag(), keys[i] + QStringLiteral("\t%AUTOFORMAT%"));
        QCOMPARE(cell->ToolTipText(), QStringLiteral("Harbour %1 [Harbour]").arg(i + 1));
        // The stream address carries the camera number, the user and password from the key, and
        // the format token after "?live-special".
        QVERIFY(cell->address().endsWith(QStringLiteral("/live/%1/op:p w?live-special%AUTOFORMAT%").arg(i + 1)));
        // Until its first picture a cell says what it is doing rather than staying black.
        QCOMPARE(cell->overlayText(), QStringLiteral("Connecting..."));
    }
    window->setInterval(20); // quicker cycles; the picture path is the same
    for (int i = 0; i < 9; ++i) {
        VideoStreamControl *cell = window->cell(i);
        // Each of the nine cells has to receive at least two pictures within 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(cell->picturesReceived() >= 2, 10000);
        QVERIFY(cell->FrameBytes() > 1000);
        QVERIFY(cell->hasSignal());
        // Decoded at the decoder's fraction covering the cell (less than twice it), aspect kept.
        QVERIFY(cell->picture().width() < 2 * qMax(cell->width(), 1));
        // The 4:3 check allows 4 pixels of rounding: for 320x240, 320*3 = 960 = 240*4.
        QVERIFY(qAbs(cell->picture().width() * 3 - cell->picture().height() * 4) <= 4);
        QVERIFY(painted(cell));
        QCOMPARE(cell->overlayText(), QString());
    }
    // Bandwidth becomes positive only after pictures have arrived.
    QTRY_VERIFY_WITH_TIMEOUT(window->Bandwidth() > 0, 5000);
}

void tst_VideoWindows::windowByCameraCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("connected");
    // The grid is the first one large enough for the count: 10 needs the 16 cells of a 4x4 and 26
    // needs a 6x6, while 40 is more than 36 cells, so only the first 36 are connected.
    QTest::newRow("4") << 4 << "Sch2x2" << 4;
    QTest::newRow("10") << 10 << "Sch4x4" << 10;
    QTest::newRow("26") << 26 << "Sch6x6" << 26;
    QTest::newRow("40: first 36") << 40 << "Sch6x6" << 36;
}

void tst_VideoWindows::windowByCameraCount()
{
    QFETCH(int, count);
    QFETCH(QString, kind);
    QFETCH(int, connected);
    const QStringList keys = cameraKeys(m_depot).mid(0, count);
    GridWindow *window = m_desk->SeeCameras(keys);
    QCOMPARE(window->kindName(), kind);
    int filled = 0;
    // A cell counts as connected when it has a stream address.
    for (VideoStreamControl *cell : window->cells())
        filled += !cell->address().isEmpty();
    QCOMPARE(filled, connected);
    // The last connected cell holds the matching key, so cells fill in key order; in the 40 row,
    // cell 35 holds keys[35].
    QCOMPARE(parseCellTag(window->cell(connected - 1)->Tag()).cameraKey, keys[connected - 1]);
    // An empty key list opens no window.
    QVERIFY(!m_desk->SeeCameras({}));
}

void tst_VideoWindows::sendNeedsSelectedCamera()
{
    // A camera that is gone from the tree still takes its place: its cell stays empty.
    const QStringList keys{cameraKeys(m_harbour)[0], QStringLiteral("CAM") + TextToCodes(QStringLiteral("CAM:99\tGone\thttp://x")),
                           cameraKeys(m_harbour)[2]};
    GridWindow *window = m_desk->SeeCameras(keys);
    QCOMPARE(window->kindName(), QStringLiteral("Sch2x2"));
    QVERIFY(!window->cell(0)->address().isEmpty());
    QVERIFY(window->cell(1)->address().isEmpty());
    QVERIFY(window->cell(1)->Tag().isEmpty());
    // Cell 2 still gets keys[2], so the missing camera kept its place rather than moving the later
    // one forward.
    QCOMPARE(window->cell(2)->Tag(), keys[2] + QStringLiteral("\t%AUTOFORMAT%"));
    // Nor does it take away what the operator had selected.
    m_tree.setSelectedKey(m_harbour);
    QVERIFY(m_desk->SeeCameras({keys[1]})->cell(0)->address().isEmpty());
    QCOMPARE(m_tree.selectedKey(), m_harbour);

    // The key must be the selected node; a server node or an index past the cells sends nothing.
    m_tree.setSelectedKey(keys[0]);
    // keys[2] is not the selected node, so nothing is sent.
    m_desk->SendCamerasToSB(window, 3, keys[2], QStringLiteral("0320x0200040"));
    QVERIFY(window->cell(3)->address().isEmpty());
    m_tree.setSelectedKey(m_harbour);
    // The selected node is a server, not a camera, so nothing is sent.
    m_desk->SendCamerasToSB(window, 3, m_harbour, QString());
    QVERIFY(window->cell(3)->address().isEmpty());
    m_tree.setSelectedKey(keys[0]);
    // Index 4 lies past the four cells of a 2x2 (0 to 3) and is ignored.
    m_desk->SendCamerasToSB(window, 4, keys[0], QString());
    // With an empty format the cell gets the automatic token, and sOutput keeps its value.
    m_desk->SendCamerasToSB(window, 3, keys[0], QString());
    QCOMPARE(m_state.sOutput, QStringLiteral("%AUTOFORMAT%"));
    QCOMPARE(window->cell(3)->Tag(), keys[0] + QStringLiteral("\t%AUTOFORMAT%"));
    // An explicit format goes into the address and becomes the new sOutput.
    m_desk->SendCamerasToSB(window, 3, keys[0], QStringLiteral("0640x0480090"));
    QVERIFY(window->cell(3)->address().endsWith(QStringLiteral("?live-special0640x0480090")));
    QCOMPARE(m_state.sOutput, QStringLiteral("0640x0480090"));
}

void tst_VideoWindows::serverGridFillsCells()
{
    // Harbour's 12 cameras need a 4x4; the window's tag is the server key itself.
    GridWindow *window = m_desk->openServerGrid(m_harbour);
    QCOMPARE(window->kindName(), QStringLiteral("Sch4x4"));
    QCOMPARE(window->Tag(), m_harbour);
    QVERIFY(window->clockActive());
    const QStringList keys = cameraKeys(m_harbour);
    for (int i = 0; i < 16; ++i) {
        VideoStreamControl *cell = window->cell(i);
        // Server grids store bare camera keys without a tab and format; cells past the twelfth
        // have neither a tag nor an address.
        QCOMPARE(cell->Tag(), i < 12 ? keys[i] : QString()); // bare keys
        QCOMPARE(cell->address().isEmpty(), i >= 12);
    }
    QVERIFY(window->cell(11)->address().endsWith(QStringLiteral("?live-special%AUTOFORMAT%")));
    window->setInterval(10);
    QTRY_VERIFY_WITH_TIMEOUT(window->cell(11)->picturesReceived() > 0, 10000);

    // The silent server has no camera nodes, so its grid is the smallest kind and stays empty.
    GridWindow *empty = m_desk->openServerGrid(m_silent);
    QCOMPARE(empty->kindName(), QStringLiteral("Sch2x2"));
    QCOMPARE(empty->Tag(), m_silent);
    QVERIFY(empty->cell(0)->address().isEmpty());
}

void tst_VideoWindows::wrongCredentialsShowNoSignal()
{
    // This camera's key carries the wrong password, so the server refuses each request.
    const QString camera = cameraKeys(m_wrong)[0];
    GridWindow *window = m_desk->openEmptyGrid(GridKind::Grid2x2);
    m_tree.setSelectedKey(camera);
    m_desk->SendCamerasToSB(window, 0, camera, QString());
    // The cell has to report no signal within 10 seconds and count neither bytes nor pictures from
    // the refused answers.
    QTRY_VERIFY_WITH_TIMEOUT(!window->cell(0)->hasSignal(), 10000);
    QCOMPARE(window->cell(0)->FrameBytes(), 0);
    QCOMPARE(window->cell(0)->picturesReceived(), 0);
    QCOMPARE(window->cell(0)->overlayText(), QStringLiteral("No signal"));
    QCOMPARE(window->cell(1)->overlayText(), QString()); // an empty cell has nothing to say
    // The 401 body is not taken for a picture, and the clock goes on with the other cells.
    window->tick();
    window->tick();
}

void tst_VideoWindows::cellsFollowLayoutTables()
{
    GridWindow *four = m_desk->openEmptyGrid(GridKind::Grid4x4);
    four->resize(640, 520);
    const QWidget *area = four->widget();
    // Cell size is a quarter of the grid's client widget in each direction, from the 640x520
    // resize.
    const int w = area->width() / 4;
    const int h = area->height() / 4;
    // Cell 12 at the right end of the last row, 13 to 15 to its left.
    QCOMPARE(four->cell(12)->geometry().topLeft(), QPoint(3 * w, 3 * h));
    QCOMPARE(four->cell(13)->geometry().left(), 0);
    // Every cell's geometry must equal the layout table's pixel rectangles for this size, in cell
    // order.
    QCOMPARE(gridCellPixelRects(GridKind::Grid4x4, area->size()), [&] {
        QList<QRect> placed;
        for (VideoStreamControl *c : four->cells())
            placed.append(c->geometry());
        return placed;
    }());

    GridWindow *big = m_desk->openEmptyGrid(GridKind::Grid8_1big);
    big->resize(800, 640);
    const QWidget *bigArea = big->widget();
    // In the 8-camera layout cell 4 reaches the client area's bottom-right corner and cell 0
    // starts at the origin.
    QCOMPARE(big->cell(4)->geometry().bottomRight(), QPoint(bigArea->width() - 1, bigArea->height() - 1));
    QCOMPARE(big->cell(0)->geometry().topLeft(), QPoint(0, 0));

    GridWindow *six = m_desk->openEmptyGrid(GridKind::Grid6x6);
    six->resize(700, 600);
    // In the 6x6, cell 1 sits at the left edge below the top row, so cell numbers do not run row
    // by row.
    QCOMPARE(six->cell(1)->geometry().left(), 0);
    QVERIFY(six->cell(1)->geometry().top() > 0);
}

void tst_VideoWindows::minimizeStopsClock()
{
    GridWindow *window = m_desk->openEmptyGrid(GridKind::Grid3x3);
    QVERIFY(window->clockActive());
    window->showMinimized();
    // Minimizing and restoring take effect through events, so both clock checks wait.
    QTRY_VERIFY(!window->clockActive());
    window->showNormal();
    QTRY_VERIFY(window->clockActive());

    // A viewer-file window goes back to maximized whatever is asked.
    window->setTag(GridWindow::viewerFileTag());
    // With the viewer-file tag set, the window maximizes, returns to maximized after showNormal,
    // and keeps its clock running.
    QTRY_VERIFY(window->isMaximized());
    window->showNormal();
    QTRY_VERIFY(window->isMaximized());
    QVERIFY(window->clockActive());
}

void tst_VideoWindows::refreshAndFrameRateRequests()
{
    GridWindow *window = m_desk->openEmptyGrid(GridKind::Grid5x5);
    // The clock is stopped so that only the refresh request moves the cursor while it is compared.
    window->stopClock();
    QCOMPARE(window->interval(), 150);
    const int before = window->cursor();
    emit window->cell(17)->RefreshRequest(17);
    QCOMPARE(window->cursor(), before + 1);

    // The frame-rate dialog opens at 7 fps; OK unchanged gives 143 ms.
    bool shown = false;
    // The emit below returns only after the dialog closes, so this zero-delay timer fires inside
    // the dialog's own event loop. shown proves it ran.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<ClockTimer *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shown = true;
        QCOMPARE(dialog->framesPerSecond(), 7);
        dialog->findChild<QPushButton *>("OKTimer")->click();
    });
    emit window->cell(3)->FrameRateRequest(3);
    QVERIFY(shown);
    QCOMPARE(window->interval(), 143);
}

void tst_VideoWindows::qualityChange()
{
    GridWindow *window = m_desk->openEmptyGrid(GridKind::Grid2x2);
    const QString camera = cameraKeys(m_harbour)[4];
    m_tree.setSelectedKey(camera);
    m_desk->SendCamerasToSB(window, 1, camera, QString());
    // The selection is cleared so the quality change cannot depend on the tree's selected node.
    m_tree.setSelectedKey(QString());

    // Automatic cell: the dialog shows the automatic entry; choosing a preset re-sends the cell.
    QString title;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<Quality *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        title = dialog->windowTitle();
        QCOMPARE(dialog->entry(), 31);
        // After entry 11 and OK the cell is sent again with that preset's string, which also
        // becomes sOutput.
        dialog->chooseEntry(11);
        dialog->findChild<QPushButton *>("ok")->click();
    });
    emit window->cell(1)->QualityRequest(1);
    QCOMPARE(title, QStringLiteral("Harbour 5 [Harbour]"));
    QCOMPARE(window->cell(1)->Tag(), camera + QStringLiteral("\t0320x0200040"));
    QCOMPARE(m_state.sOutput, QStringLiteral("0320x0200040"));
    QVERIFY(window->cell(1)->address().endsWith(QStringLiteral("?live-special0320x0200040")));
    window->setInterval(10);
    QTRY_VERIFY_WITH_TIMEOUT(window->cell(1)->picturesReceived() > 0, 10000);
    // The expected picture size is the decoder's size for a 320x200 source whose target is the
    // source scaled into the cell with its aspect kept, and never larger than the source.
    QCOMPARE(window->cell(1)->picture().size(),
             jpegDecodeSize(QSize(320, 200), QSize(320, 200).scaled(window->cell(1)->size(), Qt::KeepAspectRatio)
                                                 .boundedTo(QSize(320, 200))));

    // Custom cell: "Custom" with its values; closing without OK leaves the cell as it is.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<Quality *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // A cell with an explicit format opens on entry 30. Rejecting after a new choice leaves
        // both the tag and the address as they were.
        QCOMPARE(dialog->entry(), 30);
        dialog->chooseEntry(2);
        dialog->reject();
    });
    // Changing sOutput before the request does not change the cell's tag either.
    m_state.sOutput = QStringLiteral("0160x0120020");
    emit window->cell(1)->QualityRequest(1);
    QCOMPARE(window->cell(1)->Tag(), camera + QStringLiteral("\t0320x0200040"));

    // Empty cell: dialog on automatic, nothing sent afterwards.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<Quality *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->entry(), 31);
        dialog->findChild<QPushButton *>("ok")->click();
    });
    emit window->cell(2)->QualityRequest(2);
    // OK on an empty cell leaves it without an address.
    QVERIFY(window->cell(2)->address().isEmpty());
}

void tst_VideoWindows::qualityOfCellFromElsewhere()
{
    // A cell as a viewer file fills it: the server's stream address with its credentials, and a
    // camera key this tree does not hold (the file came from another computer).
    GridWindow *window = m_desk->openEmptyGrid(GridKind::Grid2x2);
    // The camera's source is read from this tree only to build a real stream address for the cell.
    const std::optional<CameraSource> source = cameraSourceFromTree(m_tree, cameraKeys(m_harbour)[6]);
    QVERIFY(source);
    const QString foreignKey = QStringLiteral("CAM067065077058009");
    QVERIFY(!m_tree.contains(foreignKey));
    VideoStreamControl *cell = window->cell(2);
    cell->Connect(streamAddress(source->camera, source->server, autoFormatToken()), QStringLiteral("Gate [Far site]"));
    cell->setTag(foreignKey);
    // A different camera is selected to show that the re-send uses the cell's own address and does
    // not touch the selection.
    const QString selected = cameraKeys(m_harbour)[1];
    m_tree.setSelectedKey(selected);

    // "Picture quality..." from the cell's menu, then "320x240 (40% compression)" and OK.
    QTimer::singleShot(0, this, [] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        menu->setActiveAction(menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    bool answered = false;
    // The dialog opens only after the menu's action runs, at a time not known in advance, so a 10
    // ms poll waits for it rather than a single shot.
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [&answered, poll] {
        auto *dialog = qobject_cast<Quality *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        auto *list = dialog->findChild<QComboBox *>(QStringLiteral("PreOptions"));
        QTest::keyClick(list, Qt::Key_Home);
        // Home and then 17 Down keys leave the PreOptions list on its eighteenth entry.
        for (int i = 0; i < 17; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ok")), Qt::LeftButton);
        answered = true;
    });
    poll->start(10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), cell->mapToGlobal(QPoint(10, 10)));
    // sendEvent is synchronous: the menu runs its own loop inside this call, where the single shot
    // above picks the first action.
    QApplication::sendEvent(cell, &event);
    QTRY_VERIFY(answered);
    delete poll;

    // The new format replaces only the token in the cell's existing address; the caption and the
    // foreign key are kept, and the key gets the format after a tab.
    QCOMPARE(cell->address(), streamAddress(source->camera, source->server, QStringLiteral("0320x0240060")));
    QCOMPARE(cell->Tag(), foreignKey + QStringLiteral("\t0320x0240060"));
    QCOMPARE(cell->caption(), QStringLiteral("Gate [Far site]"));
    QCOMPARE(m_state.sOutput, QStringLiteral("0320x0240060"));
    QCOMPARE(m_tree.selectedKey(), selected);
    window->setInterval(10);
    QTRY_VERIFY_WITH_TIMEOUT(cell->picturesReceived() > 0, 10000);
    QCOMPARE(cell->picture().size(),
             jpegDecodeSize(QSize(320, 240), QSize(320, 240).scaled(cell->size(), Qt::KeepAspectRatio).boundedTo(QSize(320, 240))));
}

void tst_VideoWindows::dropSendsSelectedCamera()
{
    GridWindow *window = m_desk->openEmptyGrid(GridKind::Grid2x2);
    const QString camera = cameraKeys(m_harbour)[7];
    m_tree.setSelectedKey(camera);
    // What the tree's drag carries; the drop itself reads the selected node.
    std::unique_ptr<QMimeData> fromTree(m_tree.mimeData({m_tree.indexForKey(camera)}));
    // Sends a drag-enter and then a drop at the same point, and reports success only when both
    // events were accepted.
    auto dropOn = [&](QWidget *cell, const QMimeData *data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &drop);
        return enter.isAccepted() && drop.isAccepted();
    };
    // Text dragged in from another program is refused, even the camera's own key.
    QMimeData foreign;
    foreign.setText(camera);
    QVERIFY(!dropOn(window->cell(1), &foreign));
    QVERIFY(window->cell(1)->Tag().isEmpty());

    // Data from the tree's own drag is accepted, and the cell gets the selected camera with the
    // automatic format.
    QVERIFY(dropOn(window->cell(2), fromTree.get()));
    QCOMPARE(window->cell(2)->Tag(), camera + QStringLiteral("\t%AUTOFORMAT%"));
    // A non-camera node dropped does nothing.
    m_tree.setSelectedKey(m_harbour);
    // The same tree data with a server node selected leaves the cell empty.
    dropOn(window->cell(3), fromTree.get());
    QVERIFY(window->cell(3)->Tag().isEmpty());
}

void tst_VideoWindows::closing()
{
    GridWindow *window = m_desk->openEmptyGrid(GridKind::Grid2x2);
    const QString camera = cameraKeys(m_harbour)[0];
    m_tree.setSelectedKey(camera);
    m_desk->SendCamerasToSB(window, 0, camera, QString());
    // QPointer turns null when the cell is destroyed, which shows whether closing the window takes
    // its cells with it.
    QPointer<VideoStreamControl> cell = window->cell(0);

    // A viewer-file window refuses its own close, but the loading stops.
    window->setTag(GridWindow::viewerFileTag());
    m_state.viewerLoading = true;
    // The refused close must still clear viewerLoading and leave the clock running.
    QVERIFY(!window->close());
    QVERIFY(!m_state.viewerLoading);
    QVERIFY(window->clockActive());

    window->setTag(QString());
    QPointer<GridWindow> guard(window);
    QVERIFY(window->close());
    // The window is gone only after close returns, hence QTRY on the guard.
    QTRY_VERIFY(!guard);
    QVERIFY(!cell);
}

void tst_VideoWindows::viewerShowsPicturesAndBoldNode()
{
    const QString camera = cameraKeys(m_harbour)[2];
    m_tree.setSelectedKey(camera);
    Viewer *first = m_desk->openViewer();
    QVERIFY(first);
    // The title puts the server name in parentheses, unlike a cell tooltip's square brackets.
    QCOMPARE(first->windowTitle(), QStringLiteral("Harbour 3 (Harbour)"));
    QCOMPARE(first->wKey, camera);
    QCOMPARE(first->Tag(), camera);
    // The viewer gets both a picture address and a stream address for camera 3, each with the
    // server's credentials.
    QVERIFY(first->OCX()->pictureAddress().endsWith(QStringLiteral("/$openlogin/op/p w/kws_sorbelin$img?Device=3")));
    QVERIFY(first->OCX()->cameraAddress().endsWith(QStringLiteral("/live/3/op:p w")));
    QTRY_VERIFY_WITH_TIMEOUT(first->OCX()->picturesReceived() >= 3, 10000);
    QVERIFY(qAbs(first->OCX()->picture().width() * 3 - first->OCX()->picture().height() * 4) <= 4);
    // While a viewer of the camera is active, its tree node is shown bold.
    QTRY_VERIFY(m_tree.bold(camera));

    // A second viewer of the same camera; a grid window active leaves no node bold.
    Viewer *second = m_desk->openViewer();
    QVERIFY(second && second != first);
    QTRY_VERIFY(m_tree.bold(camera));
    GridWindow *grid = m_desk->openEmptyGrid(GridKind::Grid2x2);
    m_area.setActiveSubWindow(grid);
    // Activating a grid clears the bold mark, and activating the first viewer again restores it.
    QTRY_VERIFY(!m_tree.bold(camera));
    m_area.setActiveSubWindow(first);
    QTRY_VERIFY(m_tree.bold(camera));

    m_tree.setSelectedKey(m_harbour);
    // With a server node selected, openViewer opens nothing and returns null.
    QVERIFY(!m_desk->openViewer());
}

void tst_VideoWindows::viewerStoredPlacement_data()
{
    // Stored measures in pixels (the file holds them in twips). In the expected rectangle a
    // width or height of 0 stands for the window area's, and a position of -1 for the one that
    // puts the window against the area's far edge.
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // State 1 is minimized and 2 is maximized, as the checks after opening confirm.
    QTest::addColumn<int>("state");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("as stored") << 40.0 << 30.0 << 500.0 << 400.0 << 0 << QRect(40, 30, 500, 400);
    QTest::newRow("past the far corner") << 1150.0 << 880.0 << 500.0 << 400.0 << 0 << QRect(-1, -1, 500, 400);
    QTest::newRow("above and left") << -300.0 << -90.0 << 500.0 << 400.0 << 0 << QRect(0, 0, 500, 400);
    QTest::newRow("larger than the area") << 10.0 << 10.0 << 3000.0 << 2000.0 << 0 << QRect(0, 0, 0, 0);
    QTest::newRow("absurd") << 1e9 << -1e9 << 1e9 << 1e9 << 0 << QRect(0, 0, 0, 0);
    // Its icon's measures are stored: restored, it has the size it opened with.
    QTest::newRow("minimized") << 0.0 << 870.0 << 160.0 << 30.0 << 1 << QRect(-1, -1, 480, 384);
    QTest::newRow("maximized off the area") << 5000.0 << 5000.0 << 500.0 << 400.0 << 2 << QRect(-1, -1, 500, 400);
}

void tst_VideoWindows::viewerStoredPlacement()
{
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(int, state);
    QFETCH(QRect, expected);
    // NextWin makes the desk open the next window with the NextWin measures, which are held in
    // twips. It is cleared right after opening so later viewers open without it.
    m_state.NextWin = true;
    m_state.NextWin_Left = float(left * twipsPerPixelX());
    m_state.NextWin_Top = float(top * twipsPerPixelY());
    m_state.NextWin_Width = float(width * twipsPerPixelX());
    m_state.NextWin_Height = float(height * twipsPerPixelY());
    m_state.NextWin_WindowState = state;
    m_tree.setSelectedKey(cameraKeys(m_harbour)[3]);
    Viewer *viewer = m_desk->openViewer();
    m_state.NextWin = false;
    QVERIFY(viewer);
    QCOMPARE(viewer->isMinimized(), state == 1);
    QCOMPARE(viewer->isMaximized(), state == 2);

    // The window is restored to normal first, so the minimized and maximized rows also compare
    // their normal size and position.
    viewer->showNormal();
    const QRect room(QPoint(0, 0), m_area.viewport()->size());
    // A 0 in the expected rectangle stands for the room's width or height.
    const QSize size(expected.width() ? expected.width() : room.width(),
                     expected.height() ? expected.height() : room.height());
    QCOMPARE(viewer->size(), size);
    QVERIFY2(room.contains(viewer->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                             .arg(viewer->x()).arg(viewer->y())
                                                             .arg(viewer->width()).arg(viewer->height())));
    // Positions are not compared for the minimized row. A -1 means against the far edge: with a
    // room of, say, 1198x898 and a 500x400 viewer the position is 698,498.
    if (expected.x() >= 0 && state != 1)
        QCOMPARE(viewer->pos(), expected.topLeft());
    if (expected.x() == -1 && state != 1)
        QCOMPARE(viewer->pos(), QPoint(room.width() - size.width(), room.height() - size.height()));
}

QTEST_MAIN(tst_VideoWindows)
#include "tst_videowindows.moc"
