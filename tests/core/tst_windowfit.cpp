// Where windows go: stored measures brought onto the screen or into the window area, and the
// tile and cascade arrangements, and the monitor a window goes to on a wall of screens.
#include "support/ScreenChoice.h"
#include "support/WindowArrange.h"
#include "support/WindowFit.h"

#include <QtTest>

#include <limits>

using namespace ksbcc;

// Runs the geometry helpers on fixed rectangles; no window or screen is created.
class tst_WindowFit : public QObject
{
    Q_OBJECT
private slots:
    void fitInside_data();
    void fitInside();
    void storedMeasures_data();
    void storedMeasures();
    void tile_data();
    void tile();
    void cascade_data();
    void cascade();
    void storedScreen_data();
    void storedScreen();
    void goneScreen_data();
    void goneScreen();
};

namespace {
// Three monitors: a wide one, one to its right, one below the first.
const QList<ScreenInfo> wall{{QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                             {QStringLiteral("DP-2"), QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)},
                             {QStringLiteral("HDMI-1"), QRect(0, 1080, 1920, 1080), QRect(0, 1080, 1920, 1080)}};
} // namespace

void tst_WindowFit::storedScreen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    // A stored name that matches a screen wins; otherwise the stored index is used if it lies
    // within the list, else -1.
    QTest::newRow("by name") << "HDMI-1" << 0 << 2;
    // DP-2 is found at position 1 even though index 2 was stored.
    QTest::newRow("name wins over index") << "DP-2" << 2 << 1;
    QTest::newRow("name gone, index there") << "DP-9" << 1 << 1;
    // An empty name finds no screen, so index 2 is taken.
    QTest::newRow("no name stored") << "" << 2 << 2;
    QTest::newRow("index beyond") << "DP-9" << 3 << -1;
    QTest::newRow("no index") << "DP-9" << -1 << -1;
}

void tst_WindowFit::storedScreen()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(int, expected);
    QCOMPARE(storedScreenIndex(wall, name, index), expected);
    // With no screens at all, every lookup gives -1.
    QCOMPARE(storedScreenIndex({}, name, index), -1);
}

void tst_WindowFit::goneScreen_data()
{
    QTest::addColumn<QRect>("gone");      // the monitor that went
    QTest::addColumn<QRect>("window");    // a window it showed
    QTest::addColumn<int>("remaining");   // how many of the wall's first monitors remain
    QTest::addColumn<int>("to");
    QTest::addColumn<QRect>("expected");
    const QRect right(3200, 0, 1920, 1080); // a fourth monitor right of DP-2
    // The window keeps its offset from the gone monitor's corner: (3300,100) minus (3200,0) is
    // (100,100), and added to DP-2's (1920,0) that gives (2020,100).
    QTest::newRow("next to the right one") << right << QRect(3300, 100, 800, 600) << 3 << 1 << QRect(2020, 100, 800, 600);
    // A window as large as the gone monitor is cut to the available area of the smaller DP-2.
    QTest::newRow("full size of a larger one") << right << right << 3 << 1 << QRect(1920, 0, 1280, 1024);
    // The offset is (200,40) from the gone monitor at y 2160, so on HDMI-1 at y 1080 the window
    // lands at y 1120.
    QTest::newRow("below: the one above") << QRect(0, 2160, 1920, 1080) << QRect(200, 2200, 640, 480) << 3 << 2
                                          << QRect(200, 1120, 640, 480);
    QTest::newRow("only the first left") << right << QRect(4000, 500, 640, 480) << 1 << 0 << QRect(800, 500, 640, 480);
    // With no monitors left, nearestScreenIndex gives -1 and the move is skipped.
    QTest::newRow("none left") << right << QRect(4000, 500, 640, 480) << 0 << -1 << QRect();
}

void tst_WindowFit::goneScreen()
{
    QFETCH(QRect, gone);
    QFETCH(QRect, window);
    QFETCH(int, remaining);
    QFETCH(int, to);
    QFETCH(QRect, expected);
    // mid keeps the first monitors of the wall in their order.
    const QList<ScreenInfo> left = wall.mid(0, remaining);
    QCOMPARE(nearestScreenIndex(left, window), to);
    if (to >= 0)
        QCOMPARE(moveToScreen(window, gone, left.at(to).available), expected);
}

void tst_WindowFit::fitInside_data()
{
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("expected");
    const QRect area(0, 0, 1200, 900);
    QTest::newRow("inside stays") << QRect(40, 30, 500, 400) << area << QSize() << QRect(40, 30, 500, 400);
    // A window past the far corner is moved back by its overhang, keeping its size: x = 1200 - 500
    // = 700 and y = 900 - 400 = 500.
    QTest::newRow("past the far corner") << QRect(1000, 800, 500, 400) << area << QSize() << QRect(700, 500, 500, 400);
    QTest::newRow("above and left") << QRect(-300, -90, 500, 400) << area << QSize() << QRect(0, 0, 500, 400);
    // Larger than the area on both sides, the window becomes the area.
    QTest::newRow("larger than the area") << QRect(10, 10, 3000, 2000) << area << QSize() << area;
    // Only the side that is too tall shrinks: the height of 1400 becomes 900 and y moves to 0,
    // while x stays.
    QTest::newRow("taller only") << QRect(100, 50, 600, 1400) << area << QSize() << QRect(100, 0, 600, 900);
    // A 1200 x 800 window at y = 215 on a screen 1000 pixels high.
    QTest::newRow("main window below the screen")
        << QRect(100, 215, 1200, 800) << QRect(0, 0, 1920, 1000) << QSize() << QRect(100, 200, 1200, 800);
    // The window is moved to the corner of the second screen's area, below the 30-pixel offset,
    // and keeps its size.
    QTest::newRow("second screen with a panel")
        << QRect(0, 0, 800, 600) << QRect(1920, 30, 1280, 994) << QSize() << QRect(1920, 30, 800, 600);
    // The minimum size is kept even where it exceeds the area, and the window is placed at the
    // area's corner.
    QTest::newRow("minimum beats the area")
        << QRect(50, 50, 100, 100) << QRect(0, 0, 300, 200) << QSize(400, 300) << QRect(0, 0, 400, 300);
    // A zero stored size takes the minimum of 200 x 150 and is then moved in: 1200 - 200 = 1000
    // and 900 - 150 = 750.
    QTest::newRow("stored zero size takes the minimum")
        << QRect(1190, 890, 0, 0) << area << QSize(200, 150) << QRect(1000, 750, 200, 150);
    // With an empty area, the stored rectangle comes back unchanged.
    QTest::newRow("no area yet") << QRect(5000, 5000, 500, 400) << QRect() << QSize() << QRect(5000, 5000, 500, 400);
}

void tst_WindowFit::fitInside()
{
    QFETCH(QRect, wanted);
    QFETCH(QRect, available);
    QFETCH(QSize, minimum);
    QFETCH(QRect, expected);
    QCOMPARE(ksbcc::fitInside(wanted, available, minimum), expected);
}

void tst_WindowFit::storedMeasures_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QRect>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Stored values are divided by the two 15.0 factors: 600 / 15 = 40 and 7500 / 15 = 500.
    QTest::newRow("plain") << 600.0 << 450.0 << 7500.0 << 6000.0 << QRect(40, 30, 500, 400);
    // Results round to the nearest pixel: 607 / 15 = 40.47 gives 40 and 7508 / 15 = 500.53 gives
    // 501.
    QTest::newRow("rounded") << 607.0 << 442.0 << 7508.0 << 5992.0 << QRect(40, 29, 501, 399);
    // Results beyond the range are clamped to plus or minus 32000.
    QTest::newRow("absurd") << 3e10 << -3e10 << 3e10 << 3e10 << QRect(32000, -32000, 32000, 32000);
    // Negative sizes become 0.
    QTest::newRow("negative size") << 0.0 << 0.0 << -7500.0 << -1.0 << QRect(0, 0, 0, 0);
    // NaN and infinities give 0 in every place, not the clamp limit.
    QTest::newRow("not a number") << nan << inf << -inf << nan << QRect(0, 0, 0, 0);
}

void tst_WindowFit::storedMeasures()
{
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QRect, expected);
    QCOMPARE(storedPixelRect(left, top, width, height, 15.0, 15.0), expected);
}

void tst_WindowFit::tile_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QSize>("minimum");
    // Windows per column (vertical tiling) or per strip (horizontal), in order.
    QTest::addColumn<QList<int>>("lines");
    const QRect area(0, 0, 1000, 700);
    // A minimum of 240 x 180 allows four columns of 250 in a width of 1000 and three rows in a
    // height of 700.
    const QSize grid(240, 180);
    // Seven windows over four columns: the extra windows go to the later columns, giving 1, 2, 2,
    // 2.
    QTest::newRow("seven grids side by side") << area << 7 << false << grid << QList<int>{1, 2, 2, 2};
    // Only three strips of at least 180 fit into 700, so seven windows split 2, 2, 3.
    QTest::newRow("seven grids in strips") << area << 7 << true << grid << QList<int>{2, 2, 3};
    QTest::newRow("three fit as columns") << area << 3 << false << QSize(200, 150) << QList<int>{1, 1, 1};
    QTest::newRow("three fit as strips") << area << 3 << true << QSize(200, 150) << QList<int>{1, 1, 1};
    // Without a minimum, each window gets its own column.
    QTest::newRow("no minimum") << QRect(0, 0, 1000, 601) << 7 << false << QSize() << QList<int>(7, 1);
    QTest::newRow("offset area") << QRect(20, 40, 1000, 700) << 5 << false << grid << QList<int>{1, 1, 1, 2};
    // Not even two columns fit into 400, so all six share one column; since 6 x 180 exceeds 300
    // they overlap, and the coverage check below is skipped.
    QTest::newRow("more than the area holds") << QRect(0, 0, 400, 300) << 6 << false << grid << QList<int>{6};
}

void tst_WindowFit::tile()
{
    QFETCH(QRect, area);
    QFETCH(int, count);
    QFETCH(bool, horizontal);
    QFETCH(QSize, minimum);
    QFETCH(QList<int>, lines);
    const QList<QRect> rects = tileRects(area, count, horizontal, minimum);
    QCOMPARE(rects.size(), count);
    QList<int> found;
    // Consecutive rectangles with the same left edge, or the same top edge for strips, form one
    // line, and counting them gives the per-line counts.
    int previous = std::numeric_limits<int>::min();
    for (const QRect &r : rects) {
        QVERIFY2(area.contains(r), "every window inside the area");
        QVERIFY(r.width() >= minimum.width() && r.height() >= minimum.height());
        const int start = horizontal ? r.top() : r.left();
        if (start != previous)
            found.append(0);
        ++found.last();
        previous = start;
    }
    QCOMPARE(found, lines);
    // Where the area holds them all at the minimum, they cover it without overlapping.
    if (lines.size() > 1 || lines.first() * (horizontal ? minimum.width() : minimum.height())
                                <= (horizontal ? area.width() : area.height())) {
        // A total area equal to the area's, with no pair overlapping, also means there is no gap.
        qint64 covered = 0;
        for (int i = 0; i < rects.size(); ++i) {
            covered += qint64(rects[i].width()) * rects[i].height();
            for (int j = i + 1; j < rects.size(); ++j)
                QVERIFY2(!rects[i].intersects(rects[j]), qPrintable(QStringLiteral("%1 and %2 overlap").arg(i).arg(j)));
        }
        QCOMPARE(covered, qint64(area.width()) * area.height());
    }
    // A count of zero gives no rectangles.
    QVERIFY(tileRects(area, 0, horizontal, minimum).isEmpty());
}

void tst_WindowFit::cascade_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("step");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("size");
    // Windows placed before the next starts again at the top left.
    QTest::addColumn<int>("places");
    // Here the size is the area less (places - 1) steps on each side: 1000 - 9 x 24 = 784 and 700
    // - 216 = 484.
    QTest::newRow("seven in a large area") << QRect(0, 0, 1000, 700) << 7 << 24 << QSize(240, 180)
                                           << QSize(784, 484) << 10;
    QTest::newRow("twelve wrap") << QRect(0, 0, 600, 400) << 12 << 24 << QSize(240, 180) << QSize(480, 280) << 6;
    // The minimum fixes the size at 900 x 650; offsets 0, 24 and 48 keep a height of 650 inside
    // 700, while a fourth offset of 72 would not.
    QTest::newRow("large minimum") << QRect(0, 0, 1000, 700) << 4 << 24 << QSize(900, 650) << QSize(900, 650) << 3;
    QTest::newRow("offset area, taller title") << QRect(10, 20, 1280, 900) << 5 << 30 << QSize(200, 150)
                                               << QSize(980, 600) << 11;
    // No step fits, so all three windows sit at the area's corner.
    QTest::newRow("no room to step") << QRect(0, 0, 300, 200) << 3 << 24 << QSize(280, 190) << QSize(280, 190) << 1;
}

void tst_WindowFit::cascade()
{
    QFETCH(QRect, area);
    QFETCH(int, count);
    QFETCH(int, step);
    QFETCH(QSize, minimum);
    QFETCH(QSize, size);
    QFETCH(int, places);
    const QList<QRect> rects = cascadeRects(area, count, step, minimum);
    QCOMPARE(rects.size(), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(rects[i].size(), size);
        QVERIFY2(area.contains(rects[i]), "every window inside the area");
        // After places windows the offset starts again at zero.
        const int offset = (i % places) * step;
        QCOMPARE(rects[i].topLeft(), area.topLeft() + QPoint(offset, offset));
    }
}

QTEST_GUILESS_MAIN(tst_WindowFit)
#include "tst_windowfit.moc"
