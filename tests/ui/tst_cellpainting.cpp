// What a grid window paints when pictures arrive: the cell that got one, and nothing else.
#include "../OwnSettings.h"
#include "Fleet.h"
#include "SimServer.h"
#include "protocol/HttpClient.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoPainting.h"
#include "video/ui/VideoStreamControl.h"

#include <QMdiArea>
#include <QPainter>
#include <QtTest>

using namespace ksbcc;

namespace {

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject
{
public:
    void watch(QWidget *widget) { widget->installEventFilter(this); }
    int count(QObject *widget) const { return m_counts.value(widget); }
    // What the widget's last paint event asked for.
    QRegion region(QObject *widget) const { return m_regions.value(widget); }
    void reset()
    {
        m_counts.clear();
        m_regions.clear();
    }
    // "SB4 x1, SBArea x2": what painted, for a failure's message.
    QString painted() const
    {
        QStringList names;
        for (auto it = m_counts.begin(); it != m_counts.end(); ++it)
            names << QStringLiteral("%1 x%2").arg(it.key()->objectName()).arg(it.value());
        names.sort();
        return names.join(QStringLiteral(", "));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++m_counts[watched];
            m_regions[watched] = static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }

private:
    QHash<QObject *, int> m_counts;
    QHash<QObject *, QRegion> m_regions;
};

} // namespace

class tst_CellPainting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void onlyTheCellWithAPictureRepaints_data();
    void onlyTheCellWithAPictureRepaints();
    void nothingOfTheLastPaintShows_data();
    void nothingOfTheLastPaintShows();
    void aCellIsFramedByItsOutermostPixels();

private:
    QTemporaryDir m_settings;
    fleetsim::Fleet m_fleet;
    QString m_address;
};

void tst_CellPainting::initTestCase()
{
    QVERIFY(m_settings.isValid());
    useOwnSettings(m_settings);
    fleetsim::ServerState s;
    s.name = QStringLiteral("Quay");
    s.user = QStringLiteral("op");
    s.password = QStringLiteral("pw");
    for (int i = 1; i <= 36; ++i)
        s.cameras.append({i, QStringLiteral("Quay %1").arg(i), QString()});
    m_address = m_fleet.addServer(s)->address();
}

void tst_CellPainting::onlyTheCellWithAPictureRepaints_data()
{
    QTest::addColumn<GridKind>("kind");
    QTest::addColumn<int>("side");
    QTest::addColumn<QSize>("cellSize");
    QTest::addColumn<int>("cellIndex");
    QTest::addColumn<QRect>("picturePlace"); // what a picture after the first repaints
    // Pictures drawn as decoded (a full-screen 6 x 6 window on a 1920 x 1080 monitor), and
    // pictures the painter shrinks the rest of the way; 4:3 pictures, so with bars beside them.
    QTest::newRow("6 x 6, 320 x 180 cells") << GridKind::Grid6x6 << 6 << QSize(320, 180) << 14 << QRect(40, 0, 240, 180);
    QTest::newRow("3 x 3, scaled while drawn") << GridKind::Grid3x3 << 3 << QSize(300, 200) << 7 << QRect(17, 0, 266, 200);
}

void tst_CellPainting::onlyTheCellWithAPictureRepaints()
{
    QFETCH(GridKind, kind);
    QFETCH(int, side);
    QFETCH(QSize, cellSize);
    QFETCH(int, cellIndex);
    QFETCH(QRect, picturePlace);
    HttpClient http;
    QMdiArea area;
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    auto *grid = new GridWindow(kind, &http);
    area.addSubWindow(grid);
    grid->show();
    const QSize outer = grid->size() - grid->widget()->size() + side * cellSize;
    area.resize(outer);
    grid->setGeometry(QRect(QPoint(0, 0), outer));
    QCOMPARE(grid->cell(cellIndex)->size(), cellSize);
    // Pictures are asked for by hand: the frame clock never ticks.
    grid->setInterval(24 * 3600 * 1000);
    grid->stopClock();
    const QList<VideoStreamControl *> cells = grid->cells();
    for (VideoStreamControl *cell : cells) {
        cell->Connect(QStringLiteral("http://%1/live/%2/op:pw?live-special0640x0480060")
                          .arg(m_address)
                          .arg(cell->index() + 1),
                      QStringLiteral("Quay %1").arg(cell->index() + 1), true);
    }
    PaintCounter paints;
    for (VideoStreamControl *cell : cells)
        paints.watch(cell);
    paints.watch(grid->widget());
    paints.watch(grid);
    paints.watch(area.viewport());
    // "Connecting..." first, then the first picture.
    for (VideoStreamControl *cell : cells)
        QTRY_VERIFY(paints.count(cell) > 0);
    paints.reset();
    for (VideoStreamControl *cell : cells)
        cell->RequestFrame();
    for (VideoStreamControl *cell : cells) {
        QTRY_VERIFY_WITH_TIMEOUT(cell->picturesReceived() == 1, 10000);
        QTRY_VERIFY(paints.count(cell) > 0);
    }

    VideoStreamControl *cell = cells[cellIndex];
    for (int round = 0; round < 3; ++round) {
        paints.reset();
        cell->RequestFrame();
        QTRY_VERIFY_WITH_TIMEOUT(cell->picturesReceived() == 2 + round, 10000);
        QTRY_COMPARE(paints.count(cell), 1);
        // The bars beside the picture, and what is drawn over them, stay as they are.
        QCOMPARE(paints.region(cell), QRegion(picturePlace));
        // Whatever else was to be painted would have been by now.
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QCOMPARE(paints.painted(), QStringLiteral("%1 x1").arg(cell->objectName()));
    }
    // What the screen shows of the cell is what painting all of it gives.
    const QRect onScreen(cell->mapTo(&area, QPoint(0, 0)), cell->size());
    const QImage shown = area.screen()->grabWindow(area.winId()).toImage().copy(onScreen).convertToFormat(QImage::Format_RGB32);
    const QImage whole = cell->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), whole.size());
    QVERIFY(shown == whole);
    delete grid;
}

void tst_CellPainting::nothingOfTheLastPaintShows_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("exposed"); // null: the whole cell
    QImage opaque(240, 180, QImage::Format_RGB32);
    opaque.fill(QColor(20, 200, 40));
    QImage seeThrough(240, 180, QImage::Format_ARGB32_Premultiplied);
    seeThrough.fill(QColor(20, 200, 40, 100));
    const QString caption = QStringLiteral("Quay 1");
    QTest::newRow("bars left and right") << opaque << QSize(320, 180) << QString() << QRect();
    QTest::newRow("bars above and below, shrunk") << opaque << QSize(200, 300) << QString() << QRect();
    QTest::newRow("no bars") << opaque << QSize(240, 180) << QString() << QRect();
    QTest::newRow("a picture one can see through") << seeThrough << QSize(320, 180) << QString() << QRect();
    QTest::newRow("no picture yet") << QImage() << QSize(320, 180) << QString() << QRect();
    QTest::newRow("a caption") << opaque << QSize(320, 180) << caption << QRect();
    QTest::newRow("the picture only") << opaque << QSize(320, 180) << caption << QRect(40, 0, 240, 180);
    QTest::newRow("a bar only") << opaque << QSize(320, 180) << caption << QRect(0, 0, 40, 180);
    QTest::newRow("across a bar and the picture") << opaque << QSize(320, 180) << caption << QRect(10, 150, 100, 25);
    QTest::newRow("the bar below, shrunk") << opaque << QSize(200, 300) << caption << QRect(0, 240, 200, 60);
}

// A cell paints over its last picture without clearing first: every pixel it is asked to paint
// must be painted anew, whatever part of the cell it is asked for.
void tst_CellPainting::nothingOfTheLastPaintShows()
{
    QFETCH(QImage, picture);
    QFETCH(QSize, cell);
    QFETCH(QString, caption);
    QFETCH(QRect, exposed);
    QImage canvas(cell, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    QPainter painter(&canvas);
    if (!exposed.isNull())
        painter.setClipRect(exposed);
    paintVideoPicture(painter, canvas.rect(), picture, caption, true, true, QString(), exposed);
    painter.end();
    const QRect checked = exposed.isNull() ? canvas.rect() : exposed;
    for (int y = checked.top(); y <= checked.bottom(); ++y) {
        for (int x = checked.left(); x <= checked.right(); ++x) {
            const QColor c = canvas.pixelColor(x, y);
            if (c.red() > c.green())
                QFAIL(qPrintable(QStringLiteral("left over at %1, %2").arg(x).arg(y)));
        }
    }
}

void tst_CellPainting::aCellIsFramedByItsOutermostPixels()
{
    VideoStreamControl cell(0, nullptr);
    cell.resize(64, 48);
    const QImage shot = cell.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(64, 48));
    const QColor frame(70, 70, 70);
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const bool edge = x == 0 || y == 0 || x == shot.width() - 1 || y == shot.height() - 1;
            if ((shot.pixelColor(x, y) == frame) != edge)
                QFAIL(qPrintable(QStringLiteral("at %1, %2").arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(tst_CellPainting)
#include "tst_cellpainting.moc"
