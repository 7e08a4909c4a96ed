// Four 6 x 6 grid windows at 25 pictures per second each, fed by the simulated fleet in a
// child process (so that its CPU time is not ours). Prints delivery, the program's CPU time per
// picture against decoding the same pictures alone, the longest GUI-thread stall and peak
// memory. Run: scripts/bench, or bench_frames [seconds].
#include "CpuUsage.h"
#include "Fleet.h"
#include "StallProbe.h"
#include "SimServer.h"
#include "protocol/HttpClient.h"
#include "video/PictureDecoder.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoStreamControl.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QMdiArea>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>

using namespace ksbcc;

namespace {

using bench::CpuUsage;
using bench::threadCpuSeconds;

constexpr int windows = 4;
constexpr int cellsPerWindow = 36;
constexpr int intervalMs = 40; // 25 pictures per second per window
constexpr int pacedIntervalMs = 10; // the live run's pace: 100 pictures per second
constexpr int livePeriodSeconds = 4;
constexpr double aloneSliceSeconds = 0.3;
const QString token = QStringLiteral("0640x0480060");

// The reference decode: exactly to the cell's size, by QImageReader::setScaledSize. (The
// program leaves the last part of a JPEG's shrinking to drawing.)
QImage decodeAtCellSize(const QByteArray &picture, QSize cellSize)
{
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setScaledSize(fittedSize(reader.size(), cellSize));
    return reader.read();
}

// Decoding samples at cell size on the calling thread, timed in its CPU time.
struct DecodeTiming
{
    double cpu = 0;
    qint64 count = 0;

    bool decode(const QByteArray &picture, QSize cellSize)
    {
        const double before = threadCpuSeconds();
        const bool ok = !decodeAtCellSize(picture, cellSize).isNull();
        cpu += threadCpuSeconds() - before;
        ++count;
        return ok;
    }
    double perPictureMs() const { return count ? cpu * 1000 / count : 0; }
};

// The fleet: one server per window, 36 cameras each; prints the ports and serves until stdin
// closes.
int serve()
{
    fleetsim::Fleet fleet;
    QStringList ports;
    for (int w = 0; w < windows; ++w) {
        fleetsim::ServerState s;
        s.name = QStringLiteral("bench%1").arg(w);
        s.user = QStringLiteral("op");
        s.password = QStringLiteral("pw");
        for (int c = 1; c <= cellsPerWindow; ++c)
            s.cameras.append({c, QStringLiteral("W%1 CAM %2").arg(w).arg(c), QString()});
        fleetsim::SimServer *server = fleet.addServer(s);
        if (!server)
            return 1;
        ports << QString::number(server->port());
    }
    std::printf("%s\n", qPrintable(ports.join(QLatin1Char(' '))));
    std::fflush(stdout);
    // Keep the request record from growing without end.
    QTimer trim;
    QObject::connect(&trim, &QTimer::timeout, &fleet, [&fleet] { fleet.clearRequests(); });
    trim.start(1000);
    auto *in = new QSocketNotifier(0, QSocketNotifier::Read);
    QObject::connect(in, &QSocketNotifier::activated, qApp, [] { qApp->quit(); });
    return qApp->exec();
}

QString liveUrl(const QString &port, int device)
{
    return QStringLiteral("http://127.0.0.1:%1/live/%2/op:pw?live-special%3").arg(port).arg(device).arg(token);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--serve") == 0) {
        QCoreApplication app(argc, argv);
        return serve();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(2, atoi(argv[1])) : 20;

    QProcess fleet;
    fleet.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fleet.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    if (!fleet.waitForReadyRead(10000)) {
        std::fprintf(stderr, "fleet did not start\n");
        return 1;
    }
    const QStringList ports = QString::fromLatin1(fleet.readLine()).trimmed().split(QLatin1Char(' '));
    if (ports.size() != windows)
        return 1;

    HttpClient http;
    QMdiArea area;
    area.resize(1600, 1000);
    area.show();
    QList<GridWindow *> grids;
    for (int w = 0; w < windows; ++w) {
        auto *grid = new GridWindow(GridKind::Grid6x6, &http);
        area.addSubWindow(grid);
        grid->show();
        for (int c = 0; c < cellsPerWindow; ++c)
            grid->cell(c)->Connect(liveUrl(ports[w], c + 1), QStringLiteral("W%1 CAM %2").arg(w).arg(c + 1), true);
        grids.append(grid);
    }
    area.tileSubWindows();
    QApplication::processEvents();
    const QSize cellSize = grids[0]->cell(0)->size();

    // Baseline material: the same pictures, fetched once.
    QList<QByteArray> samples;
    for (int i = 0; i < 200; ++i) {
        HttpRequest request;
        request.url = liveUrl(ports[i % windows], 1 + i % cellsPerWindow);
        request.maxBytes = kPictureReplyLimit;
        const HttpResponse response = http.getAndWait(request);
        if (response.isOk())
            samples.append(response.body);
    }
    if (samples.isEmpty()) {
        std::fprintf(stderr, "no pictures from the fleet\n");
        return 1;
    }
    qint64 sampleBytes = 0;
    for (const QByteArray &s : samples)
        sampleBytes += s.size();

    qint64 ticks = 0;
    bool measuring = false;
    for (GridWindow *grid : grids) {
        grid->setInterval(intervalMs);
        QObject::connect(grid->findChild<QTimer *>(QStringLiteral("Timer1")), &QTimer::timeout, &app, [&] {
            if (measuring)
                ++ticks;
        });
    }
    auto received = [&grids] {
        qint64 n = 0;
        for (GridWindow *g : grids) {
            for (VideoStreamControl *c : g->cells())
                n += c->picturesReceived();
        }
        return n;
    };
    auto inFlight = [&grids] {
        for (GridWindow *g : grids) {
            for (VideoStreamControl *c : g->cells()) {
                if (c->requestInFlight())
                    return true;
            }
        }
        return false;
    };
    auto runFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    bench::StallProbe stalls(received);

    // The same decode inside the live run, four times a second on the GUI thread: what the
    // machine's caches and load make of it there. Its time is left out of the program's.
    DecodeTiming inRun;
    QTimer inRunTimer;
    QObject::connect(&inRunTimer, &QTimer::timeout, &app, [&] {
        if (measuring)
            inRun.decode(samples[inRun.count % samples.size()], cellSize);
    });
    inRunTimer.start(250);

    // The machine's speed drifts within seconds, so the live run and the decode alone take
    // turns: a few seconds live, then (clocks stopped, nothing in flight) a slice of decoding
    // the same pictures back to back at cell size.
    for (GridWindow *g : grids)
        g->startClock();
    runFor(2000); // warm-up
    const int periods = qMax(1, seconds / livePeriodSeconds);
    qint64 delivered = 0;
    qint64 liveMs = 0;
    CpuUsage used;
    DecodeTiming alone;
    for (int period = 0; period < periods; ++period) {
        if (period > 0) {
            for (GridWindow *g : grids)
                g->startClock();
        }
        const qint64 startPictures = received();
        const CpuUsage startUsage = CpuUsage::now();
        const CpuUsage startReference = stalls.referenceUsage();
        const double startInRun = inRun.cpu;
        QElapsedTimer wall;
        wall.start();
        stalls.resume();
        measuring = true;
        runFor(livePeriodSeconds * 1000);
        measuring = false;
        stalls.pause();
        liveMs += wall.elapsed();
        CpuUsage live = CpuUsage::now() - startUsage - (stalls.referenceUsage() - startReference);
        live.processCpu -= inRun.cpu - startInRun;
        live.threadCpu -= inRun.cpu - startInRun;
        used = used + live;
        delivered += received() - startPictures;

        for (GridWindow *g : grids)
            g->stopClock();
        for (int waited = 0; inFlight() && waited < 1000; waited += 10)
            runFor(10);
        const double sliceStart = alone.cpu;
        while (alone.cpu - sliceStart < aloneSliceSeconds) {
            if (!alone.decode(samples[alone.count % samples.size()], cellSize))
                return 1;
        }
    }
    const double elapsed = liveMs / 1000.0;
    inRunTimer.stop();
    fleet.closeWriteChannel();
    fleet.waitForFinished(5000);

    // ... and at the live run's pace, with nothing else to do in between.
    DecodeTiming paced;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, &app, [&] {
        paced.decode(samples[paced.count % samples.size()], cellSize);
        if (paced.count == 300)
            app.quit();
    });
    pace.start(pacedIntervalMs);
    app.exec();

    const double requestedRate = ticks / elapsed;
    const double deliveredRate = delivered / elapsed;
    const double cpuMs = delivered ? used.processCpu * 1000 / delivered : 0;
    auto ratio = [cpuMs](const DecodeTiming &t) { return t.perPictureMs() > 0 ? cpuMs / t.perPictureMs() : 0; };
    std::printf("windows %d x %d cells at %d ms, %ds, cell %dx%d, pictures 640x480 avg %lld bytes\n", windows,
                cellsPerWindow, intervalMs, seconds, cellSize.width(), cellSize.height(),
                sampleBytes / samples.size());
    std::printf("requested %.1f/s  delivered %.1f/s  ratio %.3f (target >= 0.98)\n", requestedRate, deliveredRate,
                requestedRate > 0 ? deliveredRate / requestedRate : 0);
    std::printf("cpu per picture %.3f ms  decode alone %.3f ms  ratio %.2f (target <= 1.3)\n", cpuMs,
                alone.perPictureMs(), ratio(alone));
    std::printf("  the same decode one every %d ms: %.3f ms (ratio %.2f); inside the live run: %.3f ms (ratio %.2f)\n",
                pacedIntervalMs, paced.perPictureMs(), ratio(paced), inRun.perPictureMs(), ratio(inRun));
    if (delivered) {
        std::printf("  per picture: GUI thread %.3f ms, kernel %.3f ms, context switches %.2f (GUI thread %.2f)\n",
                    used.threadCpu * 1000 / delivered, used.processKernel * 1000 / delivered,
                    double(used.processSwitches) / delivered, double(used.threadSwitches) / delivered);
    }
    std::printf("longest GUI stall %lld ms (target < 30), the GUI thread running %.1f ms of it and showing %lld "
                "pictures; longest oversleep of an idle thread %lld ms\n",
                stalls.longestMs(), stalls.longestBusyMs(), stalls.longestShown(), stalls.referenceLongestMs());
    std::printf("peak memory %.1f MB (target < 300)\n", bench::peakMegabytes());
    return 0;
}
