// The frozen-cell mark, zoomed cells, saved pictures and full screen, on real cells fed by the
// simulated fleet over loopback.
#include "../ManualClock.h"
#include "../OwnSettings.h"
#include "FileDialogAnswer.h"
#include "Fleet.h"
#include "SimServer.h"
#include "protocol/Encodings.h"
#include "protocol/HttpClient.h"
#include "protocol/ServerRequests.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "session/WindowSetFile.h"
#include "support/AppState.h"
#include "video/CellTag.h"
#include "video/FrameFetcher.h"
#include "video/FrameWatch.h"
#include "video/GridLayout.h"
#include "video/PictureLoss.h"
#include "video/ui/CameraViewControl.h"
#include "video/ui/ClockTimer.h"
#include "video/ui/FullScreenHost.h"
#include "video/ui/GridWindow.h"
#include "video/ui/Quality.h"
#include "video/ui/TourDialog.h"
#include "video/ui/TourPlayer.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"
#include "video/ui/Viewer.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ksbcc;

class tst_VideoExtras : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void frozenCellShowsAgeAndRecovers();
    void lostPictureIsToldOnceAndItsReturn();
    void viewerLossAndClosedWindows();
    void zoomedCellTakesTheClock();
    void savePictureFromCellMenu();
    void savePictureFromViewer();
    void viewerChangesCameraDuringDecode();
    void fullScreenAndBack();
    void fullScreenFirstGridWaitsForOne();
    void tourCyclesWindowSets();
    void tourStepWaitsForMenuOrDialog_data();
    void tourStepWaitsForMenuOrDialog();
    void windowClosesWhileItsPictureIsSaved();

private:
    QStringList cameraKeys() const { return m_tree.childKeys(QStringLiteral("GCA") + m_quay); }
    GridWindow *openQuay(int cameras);
    // A 2 x 2 window touring a 2 x 2 set and a 3 x 3 one; its steps come only when asked for.
    GridWindow *openTour(QPointer<TourPlayer> *player);
    static double meanBrightness(const QImage &image);
    // Runs act on the first widget find() returns, polling without blocking (the widget may be
    // a menu or dialog running its own event loop).
    void whenShown(std::function<QWidget *()> find, std::function<void(QWidget *)> act);
    // Answers the next file dialog with a path ("" cancels) and keeps the name it proposed.
    void answerFileDialog(const QString &path, QString *proposed);

    fleetsim::Fleet m_fleet;
    fleetsim::SimServer *m_server = nullptr;
    HttpClient m_http;
    ServerTreeModel m_tree;
    AppState m_state;
    QMdiArea m_area;
    VideoDesk *m_desk = nullptr;
    QString m_quay;
    QTemporaryDir m_dir;
    QTemporaryDir m_home;
};

void tst_VideoExtras::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_home.isValid());
    qputenv("KSBCC_HOME", m_home.path().toLocal8Bit());
    useOwnSettings(m_home);
    QVERIFY(QDir().mkpath(windowSetFolder()));
    fleetsim::ServerState s;
    s.name = QStringLiteral("Quay");
    s.user = QStringLiteral("op");
    s.password = QStringLiteral("pw");
    s.systemName = QStringLiteral("Quay");
    for (int i = 1; i <= 4; ++i)
        s.cameras.append({i, QStringLiteral("Quay/Crane %1").arg(i), QString()});
    m_server = m_fleet.addServer(s);
    QVERIFY(m_server);
    const ServerRecord record{m_server->address(), QStringLiteral("op"), QStringLiteral("pw")};
    const StatusReport report = QueryServer(m_http, record.address, record.user, record.password, 5000, 3);
    m_quay = serverKey(record);
    m_tree.addNode(QString(), QStringLiteral("root"), QStringLiteral("Servers"));
    m_tree.addNode(QStringLiteral("root"), m_quay, report.systemName);
    m_tree.addNode(m_quay, QStringLiteral("GCA") + m_quay, QStringLiteral("Cameras"));
    const QStringList lines = report.collectedText.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("CAM:")))
            m_tree.addNode(QStringLiteral("GCA") + m_quay, QStringLiteral("CAM") + TextToCodes(line), line.section('\t', 1, 1));
    }
    QCOMPARE(cameraKeys().size(), 4);
    m_area.resize(1000, 800);
    m_area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_area));
    m_desk = new VideoDesk(&m_tree, &m_state, &m_area, &m_http, this);
}

void tst_VideoExtras::init()
{
    m_server->state().failure = fleetsim::Failure::None;
}

void tst_VideoExtras::cleanup()
{
    m_server->state().failure = fleetsim::Failure::None;
    for (QMdiSubWindow *w : m_area.subWindowList()) {
        if (auto *grid = qobject_cast<GridWindow *>(w))
            grid->closeWithMain();
        else
            w->close();
    }
    QTRY_VERIFY(m_area.subWindowList().isEmpty());
}

GridWindow *tst_VideoExtras::openQuay(int cameras)
{
    GridWindow *window = m_desk->SeeCameras(cameraKeys().mid(0, cameras));
    window->resize(640, 520);
    window->setInterval(25);
    return window;
}

GridWindow *tst_VideoExtras::openTour(QPointer<TourPlayer> *player)
{
    const QStringList keys = cameraKeys();
    WindowSetFile small;
    small.kind = QStringLiteral("Sch2x2");
    small.cells = {keys[0] + QStringLiteral("\t%AUTOFORMAT%")};
    WindowSetFile large;
    large.kind = QStringLiteral("Sch3x3");
    large.cells = {keys[1] + QStringLiteral("\t%AUTOFORMAT%")};
    if (!writeWindowSetFile(windowSetPath(QStringLiteral("Small")), small)
        || !writeWindowSetFile(windowSetPath(QStringLiteral("Large")), large))
        return nullptr;
    GridWindow *window = m_desk->openEmptyGrid(GridKind::Grid2x2);
    window->resize(640, 520);
    window->setInterval(25);
    *player = m_desk->startTour(window, {QStringLiteral("Small"), QStringLiteral("Large")}, TourPlan::maximumSeconds);
    return *player && (*player)->window() == window ? window : nullptr;
}

double tst_VideoExtras::meanBrightness(const QImage &image)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            sum += qGray(image.pixel(x, y));
            ++n;
        }
    }
    return n ? sum / n : 0;
}

void tst_VideoExtras::whenShown(std::function<QWidget *()> find, std::function<void(QWidget *)> act)
{
    auto *poll = new QTimer(this);
    auto tries = std::make_shared<int>(0);
    connect(poll, &QTimer::timeout, this, [poll, tries, find, act] {
        if (QWidget *w = find()) {
            poll->deleteLater();
            poll->stop();
            act(w);
        } else if (++*tries > 500) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

void tst_VideoExtras::answerFileDialog(const QString &path, QString *proposed)
{
    whenShown([] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); },
              [path, proposed](QWidget *w) {
                  auto *dialog = static_cast<QFileDialog *>(w);
                  if (proposed)
                      *proposed = dialog->objectName() == QLatin1String("SavePictureDialog")
                                      ? dialog->selectedFiles().value(0)
                                      : QStringLiteral("wrong dialog");
                  if (path.isEmpty()) {
                      dialog->reject();
                      return;
                  }
                  chooseInFileDialog(dialog, path);
              });
}

void tst_VideoExtras::frozenCellShowsAgeAndRecovers()
{
    // The watchdog's ages run on a clock the test moves: a cell freezes after turns of the frame
    // clock without a picture and enough time on that clock, however slow the machine is.
    ManualClock clock;
    GridWindow *window = openQuay(4);
    VideoStreamControl *cell = window->cell(2);
    QTRY_VERIFY_WITH_TIMEOUT(cell->picturesReceived() >= 2, 15000);
    QVERIFY(cell->frozenNote().isEmpty());
    const double live = meanBrightness(cell->grab().toImage());

    // The server stops answering: requests hang, no failure ever comes back. Turns alone do not
    // freeze a cell, nor does time alone.
    m_server->state().failure = fleetsim::Failure::Hang;
    // Twice the turns that freeze a cell: a picture answered just before the server hung has
    // long been shown by then.
    QTRY_VERIFY_WITH_TIMEOUT(cell->turnsWithoutPicture() >= 2 * FrameWatch::frozenTurns, 15000);
    const int received = cell->picturesReceived();
    QVERIFY(cell->frozenNote().isEmpty());
    clock.advance(FrameWatch::minimumAgeMs);
    QTRY_COMPARE_WITH_TIMEOUT(cell->frozenNote(), QStringLiteral("No signal for 2 s"), 15000);
    QCOMPARE(cell->picturesReceived(), received);
    // The last picture stays, dimmed, under the mark; the age counts up.
    QVERIFY(!cell->picture().isNull());
    QVERIFY(meanBrightness(cell->grab().toImage()) < live * 0.8);
    clock.advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(cell->frozenNote(), QStringLiteral("No signal for 3 s"), 15000);

    // A hung request is given up well before its time-out, and every cell asks again.
    m_fleet.clearRequests();
    clock.advance(FrameWatch::stalledRequestMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_fleet.requestsTo(QStringLiteral("Quay")).size() >= 4, 15000);

    // The server is back: the next picture clears the mark.
    m_server->state().failure = fleetsim::Failure::None;
    m_fleet.clearRequests();
    clock.advance(FrameWatch::stalledRequestMs);
    QTRY_VERIFY_WITH_TIMEOUT(cell->picturesReceived() > received, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(cell->frozenNote().isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(meanBrightness(cell->grab().toImage()) > live * 0.9, 15000);
}

void tst_VideoExtras::lostPictureIsToldOnceAndItsReturn()
{
    ManualClock clock;
    QSignalSpy told(m_desk, &VideoDesk::pictureLossChanged);
    GridWindow *window = openQuay(2);
    const QList<VideoStreamControl *> shown = {window->cell(0), window->cell(1)};
    for (VideoStreamControl *cell : shown)
        QTRY_VERIFY_WITH_TIMEOUT(cell->picturesReceived() >= 2, 15000);

    // The server refuses every picture: "No signal" at once, but a lost picture only once the
    // window has asked a few times and the time has passed.
    m_server->state().failure = fleetsim::Failure::Unauthorized;
    for (VideoStreamControl *cell : shown)
        QTRY_VERIFY_WITH_TIMEOUT(cell->turnsWithoutPicture() >= 2 * PictureLoss::lostAfterTries, 15000);
    clock.advance(PictureLoss::lostAfterMs - 1);
    QTRY_VERIFY_WITH_TIMEOUT(!shown[0]->hasSignal() && !shown[1]->hasSignal(), 15000);
    QCOMPARE(told.size(), 0);
    clock.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 2, 15000);
    const QStringList keys = cameraKeys();
    QStringList cameras;
    for (const QList<QVariant> &args : std::as_const(told)) {
        cameras << args.at(0).toString();
        QCOMPARE(args.at(1).toString(), m_quay);
        QCOMPARE(args.at(2).toBool(), true);
    }
    std::sort(cameras.begin(), cameras.end());
    QStringList expected = keys.mid(0, 2);
    std::sort(expected.begin(), expected.end());
    QCOMPARE(cameras, expected);
    // Still lost a minute later: told once.
    for (VideoStreamControl *cell : shown) {
        const int turns = cell->turnsWithoutPicture();
        QTRY_VERIFY_WITH_TIMEOUT(cell->turnsWithoutPicture() >= turns + PictureLoss::lostAfterTries, 15000);
    }
    clock.advance(60000);
    QTRY_VERIFY_WITH_TIMEOUT(shown[0]->turnsWithoutPicture() >= 4 * PictureLoss::lostAfterTries, 15000);
    QCOMPARE(told.size(), 2);

    // Pictures again: back once they have kept coming for a while, not at the first one.
    m_server->state().failure = fleetsim::Failure::None;
    clock.advance(FrameWatch::stalledRequestMs);
    int received[2];
    for (int i = 0; i < 2; ++i) {
        received[i] = shown[i]->picturesReceived();
        QTRY_VERIFY_WITH_TIMEOUT(shown[i]->picturesReceived() > received[i], 15000);
    }
    QCOMPARE(told.size(), 2);
    clock.advance(PictureLoss::backAfterMs);
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 4, 15000);
    QCOMPARE(told.at(2).at(2).toBool(), false);
    QCOMPARE(told.at(3).at(2).toBool(), false);
    QVERIFY(!shown[0]->pictureLost() && !shown[1]->pictureLost());
}

void tst_VideoExtras::viewerLossAndClosedWindows()
{
    ManualClock clock;
    QSignalSpy told(m_desk, &VideoDesk::pictureLossChanged);
    m_tree.setSelectedKey(cameraKeys().at(1));
    QPointer<Viewer> viewer = m_desk->openViewer();
    QVERIFY(viewer);
    QTRY_VERIFY_WITH_TIMEOUT(viewer->OCX()->picturesReceived() >= 1, 15000);
    QPointer<GridWindow> window = openQuay(1);
    VideoStreamControl *cell = window->cell(0);
    QTRY_VERIFY_WITH_TIMEOUT(cell->picturesReceived() >= 1, 15000);

    // The viewer retries once a second; a few failures past the time make a loss.
    m_server->state().failure = fleetsim::Failure::Unauthorized;
    QTRY_VERIFY_WITH_TIMEOUT(cell->turnsWithoutPicture() >= PictureLoss::lostAfterTries, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->OCX()->hasSignal(), 15000);
    // The grid window closes before its cell counts as lost.
    window->closeWithMain();
    QTRY_VERIFY(!window);
    clock.advance(PictureLoss::lostAfterMs);
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 15000);
    QCOMPARE(told.at(0).at(0).toString(), cameraKeys().at(1));
    QCOMPARE(told.at(0).at(1).toString(), m_quay);
    QCOMPARE(told.at(0).at(2).toBool(), true);
    // Closing a viewer with a lost picture tells nothing more.
    viewer->close();
    QTRY_VERIFY(!viewer);
    m_server->state().failure = fleetsim::Failure::None;
    clock.advance(10 * PictureLoss::lostAfterMs);
    QCoreApplication::processEvents();
    QCOMPARE(told.size(), 1);
}

void tst_VideoExtras::zoomedCellTakesTheClock()
{
    GridWindow *window = openQuay(4);
    for (VideoStreamControl *cell : window->cells())
        QTRY_VERIFY_WITH_TIMEOUT(cell->picturesReceived() > 0, 10000);
    const QWidget *canvas = window->widget();
    const QList<QRect> grid = gridCellPixelRects(GridKind::Grid2x2, canvas->size());

    QTest::mouseDClick(window->cell(1), Qt::LeftButton);
    QCOMPARE(window->zoomedIndex(), 1);
    QCOMPARE(window->cell(1)->geometry(), canvas->rect());
    for (int i : {0, 2, 3})
        QVERIFY(!window->cell(i)->isVisible());
    // The zoomed cell is decoded at its new size; the others pause.
    QTRY_VERIFY_WITH_TIMEOUT(window->cell(1)->picture().width() > grid[1].width(), 10000);
    int before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = window->cell(i)->picturesReceived();
    QTRY_VERIFY_WITH_TIMEOUT(window->cell(1)->picturesReceived() >= before[1] + 8, 10000);
    for (int i : {0, 2, 3})
        QVERIFY(window->cell(i)->picturesReceived() <= before[i] + 1); // at most one already on its way
    QTRY_VERIFY_WITH_TIMEOUT(window->Bandwidth() > 0, 5000);

    // Esc brings the grid back, the others run again.
    window->setFocus();
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(window->zoomedIndex(), -1);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(window->cell(i)->geometry(), grid[i]);
        QVERIFY(window->cell(i)->isVisible());
    }
    const int other = window->cell(3)->picturesReceived();
    QTRY_VERIFY_WITH_TIMEOUT(window->cell(3)->picturesReceived() > other + 1, 10000);
    // The paused cells were not taken for frozen ones.
    for (VideoStreamControl *cell : window->cells())
        QVERIFY(cell->frozenNote().isEmpty());

    // A second double-click also brings the grid back.
    QTest::mouseDClick(window->cell(3), Qt::LeftButton);
    QCOMPARE(window->zoomedIndex(), 3);
    QTest::mouseDClick(window->cell(3), Qt::LeftButton);
    QCOMPARE(window->zoomedIndex(), -1);
    QCOMPARE(window->cell(3)->geometry(), grid[3]);
}

void tst_VideoExtras::savePictureFromCellMenu()
{
    GridWindow *window = openQuay(4);
    VideoStreamControl *cell = window->cell(0);
    QTRY_VERIFY_WITH_TIMEOUT(cell->picturesReceived() > 0, 10000);

    // Through the cell's context menu, as the operator does it.
    const QString path = m_dir.filePath(QStringLiteral("crane.png"));
    QString proposed;
    QString entry;
    answerFileDialog(path, &proposed);
    whenShown([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }, [&entry](QWidget *w) {
        auto *menu = static_cast<QMenu *>(w);
        QAction *save = menu->findChild<QAction *>(QStringLiteral("SavePicture"));
        if (!save || !save->isEnabled()) {
            menu->close();
            return;
        }
        entry = save->text();
        menu->setActiveAction(save);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), cell->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(cell, &event);
    QCOMPARE(entry, QStringLiteral("Save picture..."));
    QTRY_VERIFY(QFile::exists(path));

    // Named after the camera (unsafe characters replaced) and the time, as JPEG.
    const QString name = QFileInfo(proposed).fileName();
    QVERIFY2(QRegularExpression(QStringLiteral("^Quay_Crane 1 \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.jpg$"))
                 .match(name).hasMatch(), qPrintable(name));
    // A PNG at the camera's size, larger than the cell shows it.
    QImage saved;
    QVERIFY(saved.load(path, "png"));
    QCOMPARE(saved.size(), QSize(320, 240));
    QVERIFY(cell->width() < 320);
}

void tst_VideoExtras::savePictureFromViewer()
{
    m_tree.setSelectedKey(cameraKeys()[1]);
    Viewer *viewer = m_desk->openViewer();
    QVERIFY(viewer);
    QTRY_VERIFY_WITH_TIMEOUT(viewer->OCX()->picturesReceived() > 0, 10000);
    const QByteArray sent = viewer->OCX()->pictureData();
    QVERIFY(sent.startsWith("\xff\xd8\xff"));

    // A name without a suffix takes the chosen type: JPEG, the camera's own bytes.
    const QString path = m_dir.filePath(QStringLiteral("viewer shot"));
    QString proposed;
    answerFileDialog(path, &proposed);
    viewer->savePicture();
    QVERIFY(QFileInfo(proposed).fileName().startsWith(QLatin1String("Quay_Crane 2 ")));
    QFile file(path + QStringLiteral(".jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), sent);

    // Cancelled: nothing written.
    answerFileDialog(QString(), nullptr);
    const int files = QDir(m_dir.path()).entryList(QDir::Files).size();
    viewer->savePicture();
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), files);
}

// The camera changes (an edited server's viewer follows it) while the last picture of the old
// one is decoding on a worker thread: that picture is dropped and the new camera's comes.
void tst_VideoExtras::viewerChangesCameraDuringDecode()
{
    // Pictures this large are decoded on a worker thread.
    const auto large = [this](int device) {
        return QStringLiteral("http://%1/live/%2/op:pw?live-special1920x1080050").arg(m_server->address()).arg(device);
    };
    CameraViewControl view(&m_http);
    // The size such a picture is decoded at exactly: drawn without scaling, as smooth scaling
    // would want the worker threads this test holds.
    view.resize(480, 270);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.SetActive(true);
    view.OpenCamera(QString(), large(1));
    QTRY_VERIFY_WITH_TIMEOUT(view.picturesReceived() > 0, 10000);
    QCOMPARE(view.picture().size(), view.size());

    // Every worker busy: the next picture waits there to be decoded.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int workers = pool->maxThreadCount();
    const auto started = std::make_shared<QSemaphore>();
    const auto release = std::make_shared<QSemaphore>();
    auto freeWorkers = qScopeGuard([release, workers] { release->release(workers); });
    for (int i = 0; i < workers; ++i) {
        pool->start([started, release] {
            started->release();
            release->acquire();
        });
    }
    started->acquire(workers);
    const qint64 decodes = FrameFetcher::decodedOnPool();
    QTRY_VERIFY_WITH_TIMEOUT(FrameFetcher::decodedOnPool() > decodes, 10000);
    view.OpenCamera(QString(), large(2));
    freeWorkers.dismiss();
    release->release(workers);

    QTRY_VERIFY_WITH_TIMEOUT(view.picturesReceived() > 0, 10000);
    QCOMPARE(view.pictureAddress(), large(2));
    QVERIFY(view.hasSignal());
}

void tst_VideoExtras::fullScreenAndBack()
{
    GridWindow *window = openQuay(4);
    QWidget *canvas = window->widget();
    FullScreenHost::toggle(window);
    FullScreenHost *host = FullScreenHost::hostOf(window);
    QVERIFY(host);
    QTRY_VERIFY(host->isFullScreen());
    QCOMPARE(canvas->window(), host);
    QCOMPARE(window->widget()->objectName(), QStringLiteral("FullScreenNote"));
    // The cells fill the screen and keep receiving pictures.
    QTRY_COMPARE(canvas->size(), host->size());
    QTRY_COMPARE(window->cell(3)->geometry(), gridCellPixelRects(GridKind::Grid2x2, host->size())[3]);
    const int received = window->cell(3)->picturesReceived();
    QTRY_VERIFY_WITH_TIMEOUT(window->cell(3)->picturesReceived() > received + 1, 10000);

    // Esc in full screen first ends a zoom, then full screen.
    window->zoomCell(2);
    QTest::keyClick(host, Qt::Key_Escape);
    QCOMPARE(window->zoomedIndex(), -1);
    QVERIFY(FullScreenHost::hostOf(window));
    QTest::keyClick(host, Qt::Key_Escape);
    QTRY_VERIFY(!FullScreenHost::hostOf(window));
    QCOMPARE(window->widget(), canvas);
    QVERIFY(canvas->isVisible());
    QTRY_COMPARE(window->cell(3)->geometry(), gridCellPixelRects(GridKind::Grid2x2, canvas->size())[3]);

    // F11 in full screen comes back too; a viewer goes full screen the same way.
    m_tree.setSelectedKey(cameraKeys()[0]);
    Viewer *viewer = m_desk->openViewer();
    FullScreenHost::toggle(viewer);
    QVERIFY(FullScreenHost::hostOf(viewer));
    QCOMPARE(viewer->OCX()->window(), FullScreenHost::hostOf(viewer));
    const int shown = viewer->OCX()->picturesReceived();
    QTRY_VERIFY_WITH_TIMEOUT(viewer->OCX()->picturesReceived() > shown, 10000);
    QTest::keyClick(FullScreenHost::hostOf(viewer), Qt::Key_F11);
    QTRY_VERIFY(!FullScreenHost::hostOf(viewer));
    QCOMPARE(viewer->widget(), viewer->OCX());

    // Closing a window in full screen takes its full screen with it.
    FullScreenHost::toggle(window);
    QPointer<FullScreenHost> gone = FullScreenHost::hostOf(window);
    QVERIFY(gone);
    window->close();
    QTRY_VERIFY(!gone);
}

void tst_VideoExtras::fullScreenFirstGridWaitsForOne()
{
    // Nothing open yet: the next grid window goes full screen, and only that one.
    m_desk->fullScreenFirstGrid();
    GridWindow *first = m_desk->openEmptyGrid(GridKind::Grid3x3);
    QTRY_VERIFY(FullScreenHost::hostOf(first));
    GridWindow *second = m_desk->openEmptyGrid(GridKind::Grid2x2);
    QTest::qWait(100);
    QVERIFY(!FullScreenHost::hostOf(second));
    FullScreenHost::leave(first);

    // With windows open, the first one in creation order.
    m_desk->fullScreenFirstGrid();
    QTRY_VERIFY(FullScreenHost::hostOf(first));
    QVERIFY(!FullScreenHost::hostOf(second));
}

void tst_VideoExtras::tourCyclesWindowSets()
{
    ManualClock clock;
    const QStringList keys = cameraKeys();
    auto writeSet = [&](const QString &name, const QString &kind, const QStringList &cells) {
        WindowSetFile set;
        set.kind = kind;
        set.cells = cells;
        QVERIFY(writeWindowSetFile(windowSetPath(name), set));
    };
    const QString auto_ = QStringLiteral("\t%AUTOFORMAT%");
    writeSet(QStringLiteral("Cranes A"), QStringLiteral("Sch2x2"), {keys[0] + auto_, keys[1] + auto_, QString(), QString()});
    writeSet(QStringLiteral("Cranes B"), QStringLiteral("Sch2x2"), {keys[2] + auto_, QString(), keys[3] + QStringLiteral("\t0320x0200040")});
    writeSet(QStringLiteral("Wide"), QStringLiteral("Sch3x3"), {QString(), QString(), QString(), QString(), keys[0] + auto_});

    GridWindow *window = m_desk->openEmptyGrid(GridKind::Grid2x2);
    window->resize(600, 480);
    const QRect place = window->geometry();
    m_tree.setSelectedKey(m_quay);
    m_state.sOutput = QStringLiteral("0160x0120020");

    // Started from the window's context menu, through the dialog.
    QStringList listed;
    whenShown([] { return qobject_cast<TourDialog *>(QApplication::activeModalWidget()); }, [&listed, this](QWidget *w) {
        auto *dialog = static_cast<TourDialog *>(w);
        auto *sets = dialog->findChild<QListWidget *>(QStringLiteral("TourSets"));
        for (int i = 0; i < sets->count(); ++i)
            listed << sets->item(i)->text();
        QCOMPARE(dialog->findChild<QSpinBox *>(QStringLiteral("TourSeconds"))->value(), 15);
        QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("ok"))->isEnabled());
        for (const char *name : {"Cranes A", "Cranes B", "Wide"})
            dialog->setChecked(QString::fromLatin1(name), true);
        dialog->findChild<QSpinBox *>(QStringLiteral("TourSeconds"))->setValue(3);
        dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
    });
    {
        QMenu menu;
        emit window->cell(0)->menuRequested(0, &menu);
        QAction *start = menu.findChild<QAction *>(QStringLiteral("StartTour"));
        QVERIFY(start);
        start->trigger();
    }
    QTRY_VERIFY(TourPlayer::playerOf(window));
    listed.sort();
    QCOMPARE(listed, (QStringList{"Cranes A", "Cranes B", "Wide"}));
    TourPlayer *player = TourPlayer::playerOf(window);
    QPointer<TourPlayer> alive(player);
    QCOMPARE(player->plan().names(), (QStringList{"Cranes A", "Cranes B", "Wide"}));
    // The choices are offered again next time, also after a restart.
    QCOMPARE(readTourChoices().sets, (QStringList{"Cranes A", "Cranes B", "Wide"}));
    QCOMPARE(readTourChoices().seconds, 3);

    // The first set at once, in the same window; the tree's selection and the last quality stay.
    QCOMPARE(window->windowTitle(), QStringLiteral("Cranes A (tour 1 of 3)"));
    QCOMPARE(window->cell(1)->Tag(), keys[1] + auto_);
    QVERIFY(window->cell(2)->address().isEmpty());
    QCOMPARE(m_tree.selectedKey(), m_quay);
    QCOMPARE(m_state.sOutput, QStringLiteral("0160x0120020"));
    window->setInterval(25);
    QTRY_VERIFY_WITH_TIMEOUT(window->cell(1)->picturesReceived() > 0, 10000);

    // After its seconds the next set, same kind, same window.
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QStringLiteral("Cranes B (tour 2 of 3)"), 30000);
    QCOMPARE(window->cell(0)->Tag(), keys[2] + auto_);
    QVERIFY(window->cell(1)->address().isEmpty());
    QVERIFY(window->cell(1)->Tag().isEmpty());
    QVERIFY(window->cell(2)->address().endsWith(QStringLiteral("?live-special0320x0200040")));

    // Paused from the context menu: the set stays past its time, the rest of it kept.
    {
        QMenu menu;
        emit window->cell(3)->menuRequested(3, &menu);
        QAction *pause = menu.findChild<QAction *>(QStringLiteral("PauseTour"));
        QVERIFY(pause);
        QCOMPARE(pause->text(), QStringLiteral("Pause tour"));
        pause->trigger();
    }
    QVERIFY(player->isPaused());
    QCOMPARE(window->windowTitle(), QStringLiteral("Cranes B (tour 2 of 3, paused)"));
    // The rest of the set's time, on the program's clock: no time has passed on it since the
    // set came up. Time passing leaves a paused tour where it is.
    QCOMPARE(player->remainingMs(), 3000);
    clock.advance(3500);
    QCOMPARE(player->remainingMs(), 3000);
    for (const QTimer *timer : player->findChildren<QTimer *>())
        QVERIFY(!timer->isActive());
    QCOMPARE(window->windowTitle(), QStringLiteral("Cranes B (tour 2 of 3, paused)"));
    {
        QMenu menu;
        emit window->cell(3)->menuRequested(3, &menu);
        QAction *resume = menu.findChild<QAction *>(QStringLiteral("PauseTour"));
        QCOMPARE(resume->text(), QStringLiteral("Resume tour"));
        resume->trigger();
    }
    QVERIFY(!player->isPaused());

    // A 3 x 3 set takes a new window in the same place; full screen goes along.
    FullScreenHost::enter(window);
    QPointer<GridWindow> old(window);
    QTRY_VERIFY_WITH_TIMEOUT(player->window() != window, 30000);
    GridWindow *wide = player->window();
    QCOMPARE(wide->kindName(), QStringLiteral("Sch3x3"));
    QCOMPARE(wide->windowTitle(), QStringLiteral("Wide (tour 3 of 3)"));
    QCOMPARE(wide->geometry(), place);
    QCOMPARE(parseCellTag(wide->cell(4)->Tag()).cameraKey, keys[0]);
    QTRY_VERIFY(!old);
    QVERIFY(FullScreenHost::hostOf(wide));
    QCOMPARE(m_area.subWindowList().size(), 1);
    FullScreenHost::leave(wide);

    // A set removed meanwhile leaves the tour; the next one shows at once.
    QVERIFY(QFile::remove(windowSetPath(QStringLiteral("Cranes A"))));
    player->step();
    QCOMPARE(player->plan().names(), (QStringList{"Cranes B", "Wide"}));
    QCOMPARE(player->window()->windowTitle(), QStringLiteral("Cranes B (tour 1 of 2)"));

    // Stop keeps the window with the set it shows; closing a tour window ends its tour.
    GridWindow *last = player->window();
    {
        QMenu menu;
        emit last->cell(0)->menuRequested(0, &menu);
        menu.findChild<QAction *>(QStringLiteral("StopTour"))->trigger();
    }
    QTRY_VERIFY(!alive);
    QCOMPARE(last->windowTitle(), QStringLiteral("Cranes B"));
    QVERIFY(!TourPlayer::playerOf(last));

    QPointer<TourPlayer> second = m_desk->startTour(last, {QStringLiteral("Wide"), QStringLiteral("Cranes B")}, 3);
    QVERIFY(second);
    second->window()->close();
    QTRY_VERIFY(!second);

    // No set that can be opened: no tour.
    QVERIFY(!m_desk->startTour(m_desk->openEmptyGrid(GridKind::Grid2x2), {QStringLiteral("Gone")}, 3));
}

// A tour's step falls due while a cell's menu or a dialog of the window is open: each runs an
// event loop of its own inside the window's code. The step waits until it is closed, then takes
// the window to the 3 x 3 set.
void tst_VideoExtras::tourStepWaitsForMenuOrDialog_data()
{
    QTest::addColumn<QString>("opened");
    QTest::newRow("cell menu") << QStringLiteral("menu");
    QTest::newRow("Save picture") << QStringLiteral("save");
    QTest::newRow("frame rate") << QStringLiteral("rate");
    QTest::newRow("picture quality") << QStringLiteral("quality");
}

void tst_VideoExtras::tourStepWaitsForMenuOrDialog()
{
    QFETCH(QString, opened);
    QPointer<TourPlayer> player;
    QPointer<GridWindow> window = openTour(&player);
    QVERIFY(window);
    VideoStreamControl *cell = window->cell(0);
    QTRY_VERIFY_WITH_TIMEOUT(cell->picturesReceived() > 0, 10000);

    const std::function<QWidget *()> find = [opened]() -> QWidget * {
        if (opened == QLatin1String("menu"))
            return qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QWidget *modal = QApplication::activeModalWidget();
        if (opened == QLatin1String("save"))
            return qobject_cast<QFileDialog *>(modal);
        if (opened == QLatin1String("rate"))
            return qobject_cast<ClockTimer *>(modal);
        return qobject_cast<Quality *>(modal);
    };
    bool stayed = false;
    whenShown(find, [&](QWidget *open) {
        player->step(); // the set's time is up
        stayed = window && player->window() == window && open->isVisible();
        // Closed after further turns of its event loop, where a window closed by the step would
        // be deleted.
        QTimer::singleShot(100, open, [open] {
            if (auto *dialog = qobject_cast<QDialog *>(open))
                dialog->reject();
            else
                open->close();
        });
    });
    if (opened == QLatin1String("menu")) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), cell->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(cell, &event);
    } else if (opened == QLatin1String("save")) {
        cell->savePicture();
    } else if (opened == QLatin1String("rate")) {
        emit cell->FrameRateRequest(0);
    } else {
        emit cell->QualityRequest(0);
    }
    QVERIFY(stayed);

    QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
    QVERIFY(player);
    QCOMPARE(player->window()->kindName(), QStringLiteral("Sch3x3"));
    QCOMPARE(player->window()->windowTitle(), QStringLiteral("Large (tour 2 of 2)"));
}

// The camera does not send its full picture, so the one the cell showed when the operator
// asked is saved, although the tour has closed the window while the program waited.
void tst_VideoExtras::windowClosesWhileItsPictureIsSaved()
{
    QPointer<TourPlayer> player;
    QPointer<GridWindow> window = openTour(&player);
    QVERIFY(window);
    VideoStreamControl *cell = window->cell(0);
    QTRY_VERIFY_WITH_TIMEOUT(cell->picturesReceived() > 0, 10000);
    m_server->state().failure = fleetsim::Failure::Hang;

    const QString path = m_dir.filePath(QStringLiteral("while closing.png"));
    whenShown([] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); }, [&](QWidget *w) {
        chooseInFileDialog(static_cast<QFileDialog *>(w), path);
        // Once the dialog is gone, while the camera's picture is waited for: the next set.
        whenShown([this]() -> QWidget * { return QApplication::activeModalWidget() ? nullptr : &m_area; }, [&](QWidget *) {
            player->step();
        });
    });
    const QImage shown = cell->picture();
    QVERIFY(!shown.isNull());
    cell->savePicture();
    QTRY_VERIFY(!window);
    QCOMPARE(player->window()->kindName(), QStringLiteral("Sch3x3"));

    QImage saved;
    QVERIFY(saved.load(path, "png"));
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
}

QTEST_MAIN(tst_VideoExtras)
#include "tst_videoextras.moc"
