// Grid windows of 6 x 6 cells at 25 pictures per second each, fed by the simulated fleet in a
// child process (so that its CPU time is not ours). Prints delivery, the program's CPU time per
// picture against the pipeline's floor (the same pictures fetched, decoded at the same scale and
// drawn by the least code that can, one every 10 ms) and against a bare decode, the longest
// GUI-thread stall and peak memory.
// Run: scripts/bench, or bench_frames [--windows N] [--cell WxH] [seconds].
#include "CpuUsage.h"
#include "Fleet.h"
#include "PipelineFloor.h"
#include "StallProbe.h"
#include "SimServer.h"
#include "protocol/HttpClient.h"
#include "support/MallocSettings.h"
#include "video/FrameFetcher.h"
#include "video/JpegDecoder.h"
#include "video/PictureDecoder.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoStreamControl.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QMdiArea>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace ksbcc;

namespace {

using bench::CpuUsage;
using bench::threadCpuSeconds;

constexpr int cellsPerWindow = 36;
constexpr int intervalMs = 40; // 25 pictures per second per window
constexpr int pacedIntervalMs = 10; // one decode every 10 ms, as a live run is paced
constexpr int livePeriodSeconds = 4;
constexpr int pacedSliceDecodes = 40; // of each reference, after each live period
const QString token = QStringLiteral("0640x0480060");

QImage decodeWithReader(const QByteArray &picture, QSize size)
{
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setScaledSize(size);
    return reader.read();
}

// One decoder's CPU time per picture, on the calling thread.
struct DecodeTiming
{
    std::function<QImage(const QByteArray &, QSize)> decoder;
    double cpu = 0;
    qint64 count = 0;

    bool decode(const QByteArray &picture, QSize size)
    {
        const double before = threadCpuSeconds();
        const bool ok = !decoder(picture, size).isNull();
        cpu += threadCpuSeconds() - before;
        ++count;
        return ok;
    }
    double perPictureMs() const { return count ? cpu * 1000 / count : 0; }
};

// Part of the fleet: one server per window from first on, 36 cameras each; prints the ports and
// serves until stdin closes.
int serve(int first, int windows)
{
    fleetsim::Fleet fleet;
    QStringList ports;
    for (int w = first; w < first + windows; ++w) {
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

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs step count times, one every pacedIntervalMs, with nothing else to do in between.
bool runPaced(const std::function<bool()> &step, int count)
{
    bool ok = true;
    QEventLoop loop;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    int left = count;
    QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
        ok = step() && ok;
        if (--left == 0)
            loop.quit();
    });
    pace.start(pacedIntervalMs);
    loop.exec();
    return ok;
}

// The median of the ratios and their spread, as "median (low-high)".
struct Spread
{
    double median = 0;
    double low = 0;
    double high = 0;
};
Spread spreadOf(QList<double> values)
{
    if (values.isEmpty())
        return {};
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.first(), values.last()};
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 3 && qstrcmp(argv[1], "--serve") == 0) {
        QCoreApplication app(argc, argv);
        return serve(atoi(argv[2]), atoi(argv[3]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    configureMalloc(); // as the program does
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption windowsOption(QStringLiteral("windows"), QStringLiteral("6 x 6 windows (4)."),
                                           QStringLiteral("N"), QStringLiteral("4"));
    const QCommandLineOption cellOption(QStringLiteral("cell"), QStringLiteral("Cell size (320x180)."),
                                        QStringLiteral("WxH"), QStringLiteral("320x180"));
    parser.addOptions({windowsOption, cellOption});
    parser.addPositionalArgument(QStringLiteral("seconds"), QStringLiteral("Live time measured (20)."));
    parser.addHelpOption();
    parser.process(app);
    const int windows = qBound(1, parser.value(windowsOption).toInt(), 100);
    const QStringList cellText = parser.value(cellOption).split(QLatin1Char('x'));
    const QSize cell(cellText.value(0).toInt(), cellText.value(1).toInt());
    const int seconds = parser.positionalArguments().isEmpty() ? 20 : qMax(2, parser.positionalArguments()[0].toInt());
    if (cell.width() < 16 || cell.height() < 16) {
        std::fprintf(stderr, "bad cell size\n");
        return 2;
    }

    // The fleet renders and encodes every picture (about twice the decoder's time): at a thousand
    // pictures a second one process would need a whole core and hold delivery back, so it is
    // split in two.
    const int fleetCount = windows > 1 ? 2 : 1;
    QProcess fleets[2];
    QStringList ports;
    for (int f = 0; f < fleetCount; ++f) {
        const int first = windows * f / fleetCount;
        const int count = windows * (f + 1) / fleetCount - first;
        fleets[f].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fleets[f].start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--serve"), QString::number(first), QString::number(count)});
        if (!fleets[f].waitForReadyRead(20000)) {
            std::fprintf(stderr, "fleet did not start\n");
            return 1;
        }
        ports += QString::fromLatin1(fleets[f].readLine()).trimmed().split(QLatin1Char(' '));
    }
    if (ports.size() != windows)
        return 1;
    auto fleetCpuSeconds = [&fleets, fleetCount] {
        double sum = 0;
        for (int f = 0; f < fleetCount; ++f)
            sum += bench::processCpuSeconds(fleets[f].processId());
        return sum;
    };

    // The windows side by side, each sized for its 6 x 6 cells (as full-screen windows on a wall).
    HttpClient http;
    QMdiArea area;
    area.show();
    QList<GridWindow *> grids;
    const int columns = int(std::ceil(std::sqrt(double(windows))));
    QSize outer;
    for (int w = 0; w < windows; ++w) {
        auto *grid = new GridWindow(GridKind::Grid6x6, &http);
        area.addSubWindow(grid);
        grid->show();
        outer = grid->size() - grid->widget()->size() + QSize(6 * cell.width(), 6 * cell.height());
        grid->setGeometry(QRect(QPoint(w % columns * outer.width(), w / columns * outer.height()), outer));
        for (int c = 0; c < cellsPerWindow; ++c)
            grid->cell(c)->Connect(liveUrl(ports[w], c + 1), QStringLiteral("W%1 CAM %2").arg(w).arg(c + 1), true);
        grids.append(grid);
    }
    area.resize(columns * outer.width(), (windows + columns - 1) / columns * outer.height());
    QApplication::processEvents();
    const QSize cellSize = grids[0]->cell(0)->size();
    // Laying the windows out started their clocks: quiet until the reference pictures are in.
    for (GridWindow *g : grids)
        g->stopClock();

    // Reference material: the same pictures, fetched once.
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
    // The scale the program decodes at, for both references.
    const QSize source = jpegHeaderSize(samples[0], nullptr);
    const QSize decodeSize = jpegDecodeSize(source, fittedSize(source, cellSize));
    QStringList floorUrls;
    for (int c = 1; c <= cellsPerWindow; ++c)
        floorUrls << liveUrl(ports[0], c);
    bench::PipelineFloor pipeline(floorUrls, decodeSize, cellSize);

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
    bench::StallProbe stalls(received);

    // The machine's speed drifts within seconds, so the live run and the references take turns:
    // a few seconds live, then (clocks stopped, nothing in flight) each reference decoder paced
    // as the live run is.
    DecodeTiming floor{[](const QByteArray &p, QSize s) { return decodeJpegAt(p, s); }};
    DecodeTiming reader{decodeWithReader};
    for (GridWindow *g : grids)
        g->startClock();
    runFor(2000); // warm-up
    const int periods = qMax(1, seconds / livePeriodSeconds);
    qint64 delivered = 0;
    qint64 liveMs = 0;
    double fleetCpu = 0;
    // Each live period in two halves: the stall probe runs in the first (its 100 wake-ups a
    // second are a measuring device's, about one per picture at 4 windows), the CPU time per
    // picture is taken in the second, without it.
    struct Half
    {
        CpuUsage used;
        qint64 pictures = 0;
        qint64 onPool = 0; // decodes handed to a worker thread
        qint64 inPlace = 0;
    };
    Half probed;
    Half quiet;
    auto runHalf = [&](Half &half, bool probe) {
        const qint64 startPictures = received();
        const CpuUsage startUsage = CpuUsage::now();
        const CpuUsage startReference = stalls.referenceUsage();
        const double startFleet = fleetCpuSeconds();
        const qint64 startPool = FrameFetcher::decodedOnPool();
        const qint64 startInPlace = FrameFetcher::decodedInPlace();
        QElapsedTimer wall;
        wall.start();
        if (probe)
            stalls.resume();
        measuring = true;
        runFor(livePeriodSeconds * 1000 / 2);
        measuring = false;
        stalls.pause();
        liveMs += wall.elapsed();
        fleetCpu += fleetCpuSeconds() - startFleet;
        half.used = half.used + (CpuUsage::now() - startUsage - (stalls.referenceUsage() - startReference));
        half.pictures += received() - startPictures;
        half.onPool += FrameFetcher::decodedOnPool() - startPool;
        half.inPlace += FrameFetcher::decodedInPlace() - startInPlace;
        delivered += received() - startPictures;
    };
    // Each period's ratios: the machine's speed drifts between periods, so the median is judged.
    QList<double> pipelineRatios;
    QList<double> decodeRatios;
    QList<double> readerRatios;
    for (int period = 0; period < periods; ++period) {
        if (period > 0) {
            for (GridWindow *g : grids)
                g->startClock();
        }
        runHalf(probed, true);
        const Half before = quiet;
        runHalf(quiet, false);

        for (GridWindow *g : grids)
            g->stopClock();
        for (int waited = 0; inFlight() && waited < 1000; waited += 10)
            runFor(10);
        const double pipelineBefore = pipeline.cpu;
        const qint64 pipelineCount = pipeline.count;
        const double floorBefore = floor.cpu;
        const double readerBefore = reader.cpu;
        auto decodeStep = [&samples, decodeSize](DecodeTiming &t) {
            return [&t, &samples, decodeSize] { return t.decode(samples[t.count % samples.size()], decodeSize); };
        };
        if (!runPaced([&pipeline] { return pipeline.step(); }, pacedSliceDecodes)
            || !runPaced(decodeStep(floor), pacedSliceDecodes) || !runPaced(decodeStep(reader), pacedSliceDecodes)) {
            std::fprintf(stderr, "a reference could not show a picture\n");
            return 1;
        }
        const qint64 pictures = quiet.pictures - before.pictures;
        if (pictures > 0 && pipeline.count > pipelineCount) {
            const double programMs = (quiet.used.processCpu - before.used.processCpu) * 1000 / pictures;
            const double slice = 1000.0 / pacedSliceDecodes;
            pipelineRatios << programMs / ((pipeline.cpu - pipelineBefore) * slice);
            decodeRatios << programMs / ((floor.cpu - floorBefore) * slice);
            readerRatios << programMs / ((reader.cpu - readerBefore) * slice);
        }
    }
    const CpuUsage used = quiet.used;
    const double elapsed = liveMs / 1000.0;
    for (int f = 0; f < fleetCount; ++f) {
        fleets[f].closeWriteChannel();
        fleets[f].waitForFinished(5000);
    }

    const double requestedRate = ticks / elapsed;
    const double deliveredRate = delivered / elapsed;
    const double cpuMs = quiet.pictures ? used.processCpu * 1000 / quiet.pictures : 0;
    std::printf("windows %d x %d cells at %d ms, %ds, cell %dx%d, pictures %dx%d avg %lld bytes decoded at %dx%d\n",
                windows, cellsPerWindow, intervalMs, seconds, cellSize.width(), cellSize.height(), source.width(),
                source.height(), sampleBytes / samples.size(), decodeSize.width(), decodeSize.height());
    std::printf("requested %.1f/s  delivered %.1f/s  ratio %.3f (target >= 0.98)\n", requestedRate, deliveredRate,
                requestedRate > 0 ? deliveredRate / requestedRate : 0);
    const Spread pipelineSpread = spreadOf(pipelineRatios);
    const Spread decodeSpread = spreadOf(decodeRatios);
    const Spread readerSpread = spreadOf(readerRatios);
    std::printf("cpu per picture %.3f ms  pipeline floor %.3f ms  ratio %.2f (target <= 1.2)\n", cpuMs,
                pipeline.perPictureMs(), pipelineSpread.median);
    std::printf("  the ratio is the median of %lld periods' (%.2f-%.2f; over the whole run %.2f); the floor fetches "
                "over one kept-alive connection, decodes and draws one picture every %d ms\n",
                qint64(pipelineRatios.size()), pipelineSpread.low, pipelineSpread.high,
                pipeline.perPictureMs() > 0 ? cpuMs / pipeline.perPictureMs() : 0, pacedIntervalMs);
    std::printf("  TurboJPEG decode only, one every %d ms: %.3f ms (ratio %.2f, %.2f-%.2f)\n", pacedIntervalMs,
                floor.perPictureMs(), decodeSpread.median, decodeSpread.low, decodeSpread.high);
    std::printf("  QImageReader to the same size, one every %d ms: %.3f ms (ratio %.2f, %.2f-%.2f)\n", pacedIntervalMs,
                reader.perPictureMs(), readerSpread.median, readerSpread.low, readerSpread.high);
    if (probed.pictures) {
        std::printf("  with the stall probe running: %.3f ms per picture, GUI thread context switches %.2f\n",
                    probed.used.processCpu * 1000 / probed.pictures,
                    double(probed.used.threadSwitches) / probed.pictures);
    }
    if (quiet.pictures) {
        std::printf("  per picture: GUI thread %.3f ms, kernel %.3f ms, context switches %.2f (GUI thread %.2f)\n",
                    used.threadCpu * 1000 / quiet.pictures, used.processKernel * 1000 / quiet.pictures,
                    double(used.processSwitches) / quiet.pictures, double(used.threadSwitches) / quiet.pictures);
    }
    auto poolShare = [](const Half &h) {
        return h.onPool + h.inPlace ? 100.0 * h.onPool / (h.onPool + h.inPlace) : 0;
    };
    std::printf("  decoded on a worker thread (the rest in place): %.1f %% of pictures (%.1f %% with the probe)\n",
                poolShare(quiet), poolShare(probed));
    if (delivered) {
        // The simulated fleet shares the machine: what it takes is not the program's to use.
        std::printf("  the simulated fleet (%d processes): %.3f ms per picture, %.0f %% of a core\n", fleetCount,
                    fleetCpu * 1000 / delivered, fleetCpu * 100 / elapsed);
    }
    std::printf("longest GUI stall %lld ms (target < 30), the GUI thread running %.1f ms of it and showing %lld "
                "pictures, %lld ms into a live period; longest oversleep of an idle thread %lld ms\n",
                stalls.longestMs(), stalls.longestBusyMs(), stalls.longestShown(), stalls.longestAfterResumeMs(),
                stalls.referenceLongestMs());
    std::printf("peak memory %.1f MB (target < 300)\n", bench::peakMegabytes());
    return 0;
}
