/*
 * Qt Test cases for the video grid: each grid kind's name, video count and starting frame
 * interval, the kind chosen for a camera count or a multi-view node key, where every cell lands on
 * screen, and how the frame clock steps through cells and turns picture bytes into bandwidth.
 * Data-driven slots pair a _data function that adds rows with a test function that QFETCHes the
 * same column names and types. The geometry checks map computed rectangles back to grid places and
 * count pixel coverage, so they hold for any area size.
 */
#include "video/FrameClock.h"
#include "video/GridKind.h"
#include "video/GridLayout.h"

#include <QtTest>

using namespace ksbcc;

// Lets GridKind be a QTest column type, since addColumn and QFETCH store and read values through
// Qt's meta-type system.
Q_DECLARE_METATYPE(ksbcc::GridKind)

class tst_VideoGrid : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void kindByCameraCount_data();
    void kindByCameraCount();
    void multiNodes();
    void places_data();
    void places();
    void cellsTileTheArea_data();
    void cellsTileTheArea();
    void bigAndSevenGeometry();
    void frameClockCycle();
    void frameClockBandwidth_data();
    void frameClockBandwidth();
    void frameRateExchange_data();
    void frameRateExchange();
};

// kinds() expects one cell more than videos, so 2x2 has 4 cells for 3 videos and 7+1 has 8 for 7.
// The last column is the interval turned into frames per second: 150 ms gives 1000 / 150 = 6.67,
// shown as 7.
void tst_VideoGrid::kinds_data()
{
    QTest::addColumn<GridKind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maxVideos");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("dialogFps");
    QTest::newRow("2x2") << GridKind::Grid2x2 << "Sch2x2" << 3 << 500 << 2;
    QTest::newRow("3x3") << GridKind::Grid3x3 << "Sch3x3" << 8 << 250 << 4;
    QTest::newRow("4x4") << GridKind::Grid4x4 << "Sch4x4" << 15 << 250 << 4;
    QTest::newRow("5x5") << GridKind::Grid5x5 << "Sch5x5" << 24 << 150 << 7;
    QTest::newRow("6x6") << GridKind::Grid6x6 << "Sch6x6" << 35 << 100 << 10;
    QTest::newRow("7+1") << GridKind::Grid8_1big << "Sch8_1big" << 7 << 250 << 4;
}

void tst_VideoGrid::kinds()
{
    QFETCH(GridKind, kind);
    QFETCH(QString, name);
    QFETCH(int, maxVideos);
    QFETCH(int, intervalMs);
    QFETCH(int, dialogFps);
    QCOMPARE(gridKindName(kind), name);
    QCOMPARE(gridKindFromName(name), kind);
    QCOMPARE(gridMaxVideos(kind), maxVideos);
    QCOMPARE(gridCellCount(kind), maxVideos + 1);
    QCOMPARE(gridInitialIntervalMs(kind), intervalMs);
    QCOMPARE(framesPerSecondForInterval(intervalMs), dialogFps);
}

// Each kind takes counts up to its side squared (4, 9, 16 and 25), so the rows sit on both sides
// of every boundary. 0 still gets 2x2, and 40, past 36, still gets 6x6.
void tst_VideoGrid::kindByCameraCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<GridKind>("kind");
    QTest::newRow("0") << 0 << GridKind::Grid2x2;
    QTest::newRow("4") << 4 << GridKind::Grid2x2;
    QTest::newRow("5") << 5 << GridKind::Grid3x3;
    QTest::newRow("9") << 9 << GridKind::Grid3x3;
    QTest::newRow("10") << 10 << GridKind::Grid4x4;
    QTest::newRow("16") << 16 << GridKind::Grid4x4;
    QTest::newRow("17") << 17 << GridKind::Grid5x5;
    QTest::newRow("25") << 25 << GridKind::Grid5x5;
    QTest::newRow("26") << 26 << GridKind::Grid6x6;
    QTest::newRow("40") << 40 << GridKind::Grid6x6;
}

void tst_VideoGrid::kindByCameraCount()
{
    QFETCH(int, count);
    QFETCH(GridKind, kind);
    QCOMPARE(gridKindForCameraCount(count), kind);
}

void tst_VideoGrid::multiNodes()
{
    QCOMPARE(gridKindForMultiNode("multi_81big"), GridKind::Grid8_1big);
    QCOMPARE(gridKindForMultiNode("multi_2x2"), GridKind::Grid2x2);
    QCOMPARE(gridKindForMultiNode("multi_6x6"), GridKind::Grid6x6);
    // Whole keys only, and the group node itself opens nothing.
    QVERIFY(!gridKindForMultiNode("multi_2x2x").has_value());
    QVERIFY(!gridKindForMultiNode("multi_view").has_value());
    // Names match exactly: an unknown size or a lower-case spelling gives no kind.
    QVERIFY(!gridKindFromName("Sch7x7").has_value());
    QVERIFY(!gridKindFromName("sch2x2").has_value());
}

// The cell index at every place, rows from the top, derived from the computed geometry.
void tst_VideoGrid::places_data()
{
    // table[row * side + col] is the cell found at that place. In 4x4 the bottom row holds 13, 14,
    // 15 and then 12, and in 5x5 cells 21 to 24 run down the right column of the top four rows.
    QTest::addColumn<GridKind>("kind");
    QTest::addColumn<int>("side");
    QTest::addColumn<QList<int>>("table");
    QTest::newRow("2x2") << GridKind::Grid2x2 << 2 << QList<int>{0, 1, 2, 3};
    QTest::newRow("3x3") << GridKind::Grid3x3 << 3 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("4x4") << GridKind::Grid4x4 << 4
                         << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 12};
    QTest::newRow("5x5") << GridKind::Grid5x5 << 5
                         << QList<int>{0,  1,  2,  3,  21, 4,  5,  6,  7,  22, 8,  9,  10,
                                       11, 23, 13, 14, 15, 12, 24, 18, 19, 20, 16, 17};
    // 6x6 fills by columns: place (row, col) holds col * 6 + row, so cell 1 lies below cell 0.
    QList<int> columns;
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 6; ++col)
            columns.append(col * 6 + row);
    }
    QTest::newRow("6x6") << GridKind::Grid6x6 << 6 << columns;
}

void tst_VideoGrid::places()
{
    QFETCH(GridKind, kind);
    QFETCH(int, side);
    QFETCH(QList<int>, table);
    // side cells of exactly 97 by 61 pixels fill the area, so left / 97 and top / 61 give each
    // cell's column and row with no remainder.
    const QSize area(side * 97, side * 61);
    const QList<QRect> cells = gridCellPixelRects(kind, area);
    QCOMPARE(cells.size(), side * side);
    // Places start at -1, so the check in the loop catches two cells on one place and the final
    // compare catches a place left empty.
    QList<int> found(side * side, -1);
    for (int i = 0; i < cells.size(); ++i) {
        const int col = cells[i].left() / 97;
        const int row = cells[i].top() / 61;
        QCOMPARE(cells[i].size(), QSize(97, 61));
        QCOMPARE(found[row * side + col], -1); // no two cells on one place
        found[row * side + col] = i;
    }
    QCOMPARE(found, table);
}

void tst_VideoGrid::cellsTileTheArea_data()
{
    QTest::addColumn<GridKind>("kind");
    QTest::addColumn<QSize>("area");
    // No grid side divides 803 by 611 evenly, and 7 by 5 is too small for every cell of a 6x6 grid
    // to get a pixel.
    for (GridKind kind : {GridKind::Grid2x2, GridKind::Grid3x3, GridKind::Grid4x4, GridKind::Grid5x5,
                          GridKind::Grid6x6, GridKind::Grid8_1big}) {
        QTest::newRow(qPrintable(gridKindName(kind) + " odd")) << kind << QSize(803, 611);
        QTest::newRow(qPrintable(gridKindName(kind) + " tiny")) << kind << QSize(7, 5);
    }
}

// Whatever the size, the cells cover the content area exactly: no gaps, no overlaps.
void tst_VideoGrid::cellsTileTheArea()
{
    QFETCH(GridKind, kind);
    QFETCH(QSize, area);
    const QList<QRect> cells = gridCellPixelRects(kind, area);
    QCOMPARE(cells.size(), gridCellCount(kind));
    QList<int> cover(area.width() * area.height(), 0);
    for (const QRect &r : cells) {
        // An empty QRect has right() < left() or bottom() < top(), so the loops add nothing for it
        // and it may lie anywhere.
        QVERIFY(QRect(QPoint(0, 0), area).contains(r) || r.isEmpty());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x)
                ++cover[y * area.width() + x];
        }
    }
    QCOMPARE(cover.count(1), cover.size());
}

void tst_VideoGrid::bigAndSevenGeometry()
{
    // At 800 by 600 the big cell takes three quarters of each side, and the seven others are 200
    // by 150, a third of its sides. 270,000 plus 7 × 30,000 pixels makes the full 480,000.
    const QList<QRectF> cells = gridCellRects(GridKind::Grid8_1big, QSizeF(800, 600));
    QCOMPARE(cells[0], QRectF(0, 0, 600, 450));
    QCOMPARE(cells[1], QRectF(600, 0, 200, 150));
    QCOMPARE(cells[2], QRectF(600, 150, 200, 150));
    QCOMPARE(cells[3], QRectF(600, 300, 200, 150));
    QCOMPARE(cells[5], QRectF(0, 450, 200, 150));
    QCOMPARE(cells[6], QRectF(200, 450, 200, 150));
    QCOMPARE(cells[7], QRectF(400, 450, 200, 150));
    // The lower right corner is cell 4.
    QCOMPARE(cells[4], QRectF(600, 450, 200, 150));
}

void tst_VideoGrid::frameClockCycle()
{
    // advance() returns the cell to serve next; 3 videos make a cycle of 4 cells.
    FrameClock clock(3);
    QList<int> served;
    for (int i = 0; i < 9; ++i)
        served.append(clock.advance(500));
    // The first cycle starts at cell 1; after that every cycle visits 0 .. 3.
    QCOMPARE(served, (QList<int>{1, 2, 3, 0, 1, 2, 3, 0, 1}));
}

void tst_VideoGrid::frameClockBandwidth_data()
{
    // Kilobits are 1024 bits here, so 10240 B is 81,920 bits, or 80 kbit. Bandwidth is the cycle's
    // kilobits over (maxVideos + 1) × intervalMs.
    QTest::addColumn<int>("maxVideos");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<qint64>("bytesPerPicture");
    QTest::addColumn<int>("cycleKilobits");
    QTest::addColumn<int>("bandwidth");
    // 4 x 80 kbit in one cycle of 4 x 0.5 s (not 3 x 0.5 s, which would claim 213).
    QTest::newRow("2x2 10240 B") << 3 << 500 << qint64(10240) << 320 << 160;
    // 25600 B is 200 kbit; 36 pictures make 7200 kbit over 3.6 s, or 2000 kbit/s.
    QTest::newRow("6x6 100 ms") << 35 << 100 << qint64(25600) << 7200 << 2000;
    // 1000 B = 7.8125 kbit, rounded into the sum at each step.
    QTest::newRow("rounding each add") << 3 << 250 << qint64(1000) << 32 << 32;
    QTest::newRow("no pictures") << 8 << 250 << qint64(0) << 0 << 0;
}

void tst_VideoGrid::frameClockBandwidth()
{
    QFETCH(int, maxVideos);
    QFETCH(int, intervalMs);
    QFETCH(qint64, bytesPerPicture);
    QFETCH(int, cycleKilobits);
    QFETCH(int, bandwidth);

    FrameClock clock(maxVideos);
    // Finish the short first cycle (cells 1 .. max) so that full cycles follow.
    for (int i = 0; i < maxVideos; ++i) {
        clock.advance(intervalMs);
        clock.addFrameBytes(bytesPerPicture);
    }
    // One full cycle: cells 0 .. max.
    for (int i = 0; i <= maxVideos; ++i) {
        clock.advance(intervalMs);
        clock.addFrameBytes(bytesPerPicture);
    }
    QCOMPARE(clock.cycleKilobits(), cycleKilobits);
    // Returning to cell 0 closes the cycle: bandwidth() then reports it, and the running sum
    // starts again at 0.
    QCOMPARE(clock.advance(intervalMs), 0);
    QCOMPARE(clock.bandwidth(), bandwidth);
    QCOMPARE(clock.cycleKilobits(), 0);
}

void tst_VideoGrid::frameRateExchange_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("intervalMs");
    QTest::newRow("1") << 1 << 1000;
    QTest::newRow("4") << 4 << 250;
    // 1000 / 7 = 142.86 rounds to 143, and 1000 / 143 = 6.99 rounds back to 7.
    QTest::newRow("7") << 7 << 143;
    QTest::newRow("25") << 25 << 40;
}

void tst_VideoGrid::frameRateExchange()
{
    QFETCH(int, fps);
    QFETCH(int, intervalMs);
    QCOMPARE(intervalForFramesPerSecond(fps), intervalMs);
    QCOMPARE(framesPerSecondForInterval(intervalMs), fps);
    // 1000 / 80 = 12.5 rounds to the even 12.
    QCOMPARE(framesPerSecondForInterval(80), 12);
    // Ties go to the even neighbour: 2.5 goes down and 3.5 goes up.
    QCOMPARE(roundHalfEven(2.5), 2);
    QCOMPARE(roundHalfEven(3.5), 4);
}

// Runs the slots under a QCoreApplication, so no display is needed; the .moc include gives the
// Q_OBJECT class in this file its meta-object code.
QTEST_GUILESS_MAIN(tst_VideoGrid)
#include "tst_videogrid.moc"
