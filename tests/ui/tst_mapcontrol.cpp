/*
 * Tests MapControl: loading a comma-separated description together with a picture, placing items
 * inside the widget as it is resized, emitting ItemChosen for linked items by mouse and keyboard,
 * and coping with unreadable or missing files. Before each test, init writes a fresh 800x500
 * picture and a four-line description into one temporary folder. Every fixture file goes through
 * write, which returns the full path that LoadMap is then given.
 */
#include "map/ui/MapControl.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ksbcc;
using namespace Qt::StringLiterals;

class tst_MapControl : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void loadsAndFitsItems();
    void mouseChoosesLinkedItemsOnly();
    void keyboardReachesLinkedItems();
    void badFilesLeaveAnEmptyMap_data();
    void badFilesLeaveAnEmptyMap();

private:
    QString write(const QString &name, const QByteArray &bytes);

    // One folder for the whole run: init rewrites map.png and map.txt in it before each test, and
    // the data-driven test rewrites d.txt and p.bin in every row.
    QTemporaryDir m_dir;
    QString m_picture;
    QString m_description;
};

// Writes the bytes to a file named `name` in the temporary folder and returns its full path. A
// failed open or a short write ends the whole run through qFatal, so no test goes on with a
// fixture that is missing or cut short.
QString tst_MapControl::write(const QString &name, const QByteArray &bytes)
{
    QFile f(m_dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    return f.fileName();
}

void tst_MapControl::init()
{
    // The picture is as big as the widget in loadsAndFitsItems, so description coordinates equal
    // widget pixels there until the resize.
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    QVERIFY(image.save(m_dir.filePath(u"map.png"_s), "PNG"));
    m_picture = m_dir.filePath(u"map.png"_s);
    // Item indices in the tests follow these lines: 0 is the plain label, 1 the camera CAM049 at
    // (100,100), 2 the input INP048 at (300,300), and 3 the output OUT049 at (700,400).
    m_description = write(u"map.txt"_s,
                          "LBL_Hall,400,20,Hall\r\n"
                          "CAM=CAM049,100,100,Gate\r\n"
                          "SEN=INP048,300,300,Door [Off]\r\n"
                          "OUT=OUT049,700,400,Siren [On]\r\n");
}

void tst_MapControl::loadsAndFitsItems()
{
    MapControl map;
    map.resize(800, 500);
    QVERIFY(map.LoadMap(m_description, m_picture));
    QCOMPARE(map.items().size(), 4);
    QCOMPARE(map.pictureSize(), QSize(800, 500));
    QCOMPARE(map.itemCenter(1), QPoint(100, 100));

    // Half the width: the picture keeps its proportions and is centred vertically.
    map.resize(400, 400);
    // Worked numbers: 400/800 scales the picture by 0.5 to 400x250, which leaves 150 spare rows,
    // so it is shifted down by 75. Item 1 at (100,100) lands at (50,125), and item 3 at (700,400)
    // lands at (350,275).
    QCOMPARE(map.itemCenter(1), QPoint(50, 75 + 50));
    QCOMPARE(map.itemCenter(3), QPoint(350, 75 + 200));
}

void tst_MapControl::mouseChoosesLinkedItemsOnly()
{
    MapControl map;
    // Exactly half the picture in each direction, so the scale is 0.5 with no margin left over.
    map.resize(400, 250);
    QVERIFY(map.LoadMap(m_description, m_picture));
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));
    QSignalSpy chosen(&map, &MapControl::ItemChosen);

    // A click 3 px right and 2 px up from the camera's centre still counts, so a hit covers an
    // area around each centre and not just its centre pixel.
    QTest::mouseClick(&map, Qt::LeftButton, {}, map.itemCenter(1) + QPoint(3, -2));
    QTest::mouseClick(&map, Qt::LeftButton, {}, map.itemCenter(0)); // a plain label
    QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(200, 200));   // empty floor
    QTest::mouseClick(&map, Qt::RightButton, {}, map.itemCenter(2));
    QTest::mouseClick(&map, Qt::LeftButton, {}, map.itemCenter(3));
    // Only the left clicks on the camera and the output emit. The label, the empty floor and the
    // right-click on the input emit nothing.
    QCOMPARE(chosen.size(), 2);
    // The signal's first argument is the text after "=" on the item's description line.
    QCOMPARE(chosen.at(0).at(0).toString(), u"CAM049"_s);
    QCOMPARE(chosen.at(1).at(0).toString(), u"OUT049"_s);
}

void tst_MapControl::keyboardReachesLinkedItems()
{
    MapControl map;
    map.resize(400, 250);
    QVERIFY(map.LoadMap(m_description, m_picture));
    map.show();
    map.activateWindow();
    map.setFocus();
    // Focus reaches the widget through the window system after activateWindow, so it is polled.
    QTRY_VERIFY(map.hasFocus());
    QSignalSpy chosen(&map, &MapControl::ItemChosen);

    QTest::keyClick(&map, Qt::Key_Tab);
    QCOMPARE(map.currentItem(), 1); // the label is skipped
    // Trace: Return chooses item 1 (CAM049), two Right presses move to item 3 and Space chooses
    // OUT049, then Left moves back to item 2 and Enter chooses INP048. Return, Enter and Space all
    // choose the current item.
    QTest::keyClick(&map, Qt::Key_Return);
    QTest::keyClick(&map, Qt::Key_Right);
    QTest::keyClick(&map, Qt::Key_Right);
    QTest::keyClick(&map, Qt::Key_Space);
    QTest::keyClick(&map, Qt::Key_Left);
    QTest::keyClick(&map, Qt::Key_Enter);
    QCOMPARE(chosen.size(), 3);
    QCOMPARE(chosen.at(0).at(0).toString(), u"CAM049"_s);
    QCOMPARE(chosen.at(1).at(0).toString(), u"OUT049"_s);
    QCOMPARE(chosen.at(2).at(0).toString(), u"INP048"_s);
}

void tst_MapControl::badFilesLeaveAnEmptyMap_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("items");

    // Bytes that are not a valid picture, next to one good description line: loading still reports
    // success and keeps the item, but it has no picture.
    QTest::newRow("picture bytes are not a picture") << QByteArray("\x89PNG garbage", 12)
                                                    << QByteArray("CAM=CAM1,1,2,A\r\n") << true << 1;
    QTest::newRow("empty files") << QByteArray() << QByteArray() << true << 0;
    // 4096 bytes of 0xFF give no usable line: loading succeeds with no items.
    QTest::newRow("binary description") << QByteArray() << QByteArray(4096, '\xff') << true << 0;
}

void tst_MapControl::badFilesLeaveAnEmptyMap()
{
    QFETCH(QByteArray, picture);
    QFETCH(QByteArray, description);
    QFETCH(bool, loaded);
    QFETCH(int, items);

    MapControl map;
    map.resize(300, 200);
    QCOMPARE(map.LoadMap(write(u"d.txt"_s, description), write(u"p.bin"_s, picture)), loaded);
    QCOMPARE(map.items().size(), items);
    // No row's picture file decodes.
    QVERIFY(!map.hasPicture());
    // grab forces a paint into a pixmap, so the paint code runs with no picture loaded.
    map.grab(); // paints without a picture

    // Missing files: nothing loaded, no crash.
    QVERIFY(!map.LoadMap(m_dir.filePath(u"none.txt"_s), m_dir.filePath(u"none.png"_s)));
    // The first row left one item in the map, so a failed load clears what an earlier load kept.
    QVERIFY(map.items().isEmpty());
}

QTEST_MAIN(tst_MapControl)
#include "tst_mapcontrol.moc"
