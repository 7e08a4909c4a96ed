// Where windows go: stored measures brought onto the screen or into the window area.
#include "support/WindowFit.h"

#include <QtTest>

#include <limits>

using namespace ksbcc;

class tst_WindowFit : public QObject
{
    Q_OBJECT
private slots:
    void fitInside_data();
    void fitInside();
    void storedMeasures_data();
    void storedMeasures();
};

void tst_WindowFit::fitInside_data()
{
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("expected");
    const QRect area(0, 0, 1200, 900);
    QTest::newRow("inside stays") << QRect(40, 30, 500, 400) << area << QSize() << QRect(40, 30, 500, 400);
    QTest::newRow("past the far corner") << QRect(1000, 800, 500, 400) << area << QSize() << QRect(700, 500, 500, 400);
    QTest::newRow("above and left") << QRect(-300, -90, 500, 400) << area << QSize() << QRect(0, 0, 500, 400);
    QTest::newRow("larger than the area") << QRect(10, 10, 3000, 2000) << area << QSize() << area;
    QTest::newRow("taller only") << QRect(100, 50, 600, 1400) << area << QSize() << QRect(100, 0, 600, 900);
    // A 1200 x 800 window at y = 215 on a screen 1000 pixels high.
    QTest::newRow("main window below the screen")
        << QRect(100, 215, 1200, 800) << QRect(0, 0, 1920, 1000) << QSize() << QRect(100, 200, 1200, 800);
    QTest::newRow("second screen with a panel")
        << QRect(0, 0, 800, 600) << QRect(1920, 30, 1280, 994) << QSize() << QRect(1920, 30, 800, 600);
    QTest::newRow("minimum beats the area")
        << QRect(50, 50, 100, 100) << QRect(0, 0, 300, 200) << QSize(400, 300) << QRect(0, 0, 400, 300);
    QTest::newRow("stored zero size takes the minimum")
        << QRect(1190, 890, 0, 0) << area << QSize(200, 150) << QRect(1000, 750, 200, 150);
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
    QTest::newRow("plain") << 600.0 << 450.0 << 7500.0 << 6000.0 << QRect(40, 30, 500, 400);
    QTest::newRow("rounded") << 607.0 << 442.0 << 7508.0 << 5992.0 << QRect(40, 29, 501, 399);
    QTest::newRow("absurd") << 3e10 << -3e10 << 3e10 << 3e10 << QRect(32000, -32000, 32000, 32000);
    QTest::newRow("negative size") << 0.0 << 0.0 << -7500.0 << -1.0 << QRect(0, 0, 0, 0);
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

QTEST_GUILESS_MAIN(tst_WindowFit)
#include "tst_windowfit.moc"
