/*
 * Checks the map-description helpers against server branches built the way the refresh builds
 * them. linkMapDescription rewrites device lines into key-carrying lines for one server only, and
 * parseMapDescription turns lines into positioned items. mapInputReference formats input numbers,
 * while chosenMapNode and mapItemState find the node a stored key now stands for after its state
 * part has changed. Branch builds the node list with keys from TextToCodes, and the linking rows
 * put the returned keys into %n placeholders before comparing.
 */
#include "map/MapChoice.h"
#include "map/MapDescription.h"
#include "map/MapLinker.h"
#include "servers/ServerTreeModel.h"
#include "protocol/Encodings.h"

#include <QSet>
#include <QtTest>

using namespace ksbcc;
using namespace Qt::StringLiterals;

namespace {

// Every server key here shares the same user and password, so only the address tells two branches
// apart.
QString serverKeyOf(const QString &address)
{
    return u"SRV" + TextToCodes(address + u"\tadmin\tsecret");
}

// A server branch as the refresh builds it: cameras, inputs and outputs below their groups.
struct Branch
{
    QString server;
    QList<MapTreeNode> nodes;

    // The server node has no parent, and the three group nodes hang under it. Their third field is
    // left empty, while every device node carries the server key there.
    explicit Branch(const QString &address) : server(serverKeyOf(address))
    {
        nodes.append({server, QString(), QString(), u"Server"_s});
        nodes.append({u"GCA" + server, server, QString(), u"Cameras"_s});
        nodes.append({u"HWI" + server, server, QString(), u"Inputs"_s});
        nodes.append({u"HWO" + server, server, QString(), u"Outputs"_s});
    }
    QString camera(const QString &number, const QString &name)
    {
        // The camera key encodes number, name and stream address, so an empty number still gives a
        // distinct key.
        const QString key = u"CAM" + TextToCodes(u"CAM:" + number + u'\t' + name + u"\thttp://cam/" + number);
        nodes.append({key, u"GCA" + server, server, name});
        return key;
    }
    QString input(const QString &number, const QString &name, const QString &state)
    {
        const QString key = u"INP" + TextToCodes(u"HWI:" + number + u'\t' + name + u'\t' + state);
        // The shown text gets " [On]" only for state "1"; any other state gives " [Off]". The
        // linker appends this text, as the "Door [On]" rows show.
        nodes.append({key, u"HWI" + server, server, name + (state == u"1" ? u" [On]" : u" [Off]")});
        return key;
    }
    QString output(const QString &id, const QString &name, const QString &state)
    {
        const QString key = u"OUT" + TextToCodes(u"HWO:" + id + u'\t' + name + u'\t' + state);
        nodes.append({key, u"HWO" + server, server, name + (state == u"1" ? u" [On]" : u" [Off]")});
        return key;
    }
};

} // namespace

class tst_MapLinking : public QObject
{
    Q_OBJECT
private slots:
    void linking_data();
    void linking();
    void anotherServersNodesNeverLink();
    void undecodableNodesArePassedOver();
    void inputReference_data();
    void inputReference();
    void items_data();
    void items();
    void chosenNode_data();
    void chosenNode();
    void itemState_data();
    void itemState();
};

void tst_MapLinking::linking_data()
{
    QTest::addColumn<QString>("description");
    // Only %1 to %6 occur, so replacing "%1" cannot touch a longer placeholder.
    QTest::addColumn<QString>("expected"); // "%1".."%n" stand for the keys below

    // Keys %1 cam 1 Gate, %2 cam 2 Yard, %3 cam with empty number, %4 input 012 Door on,
    // %5 output 3 Siren off, %6 input 7 Window off.
    QTest::newRow("three cameras, final CR LF")
        << u"CAM_1,120,45\r\nCAM_2,10,20\r\nCAM_7,5,5\r\n"_s
        << u"CAM=%1,120,45,Gate\r\nCAM=%2,10,20,Yard\r\nCAM_7,5,5\r\n"_s;
    // Only lines ending in CR LF are linked; an unterminated last line is copied through
    // unchanged.
    QTest::newRow("last line without CR LF is written but not linked")
        << u"CAM_1,1,2\r\nCAM_2,3,4"_s
        << u"CAM=%1,1,2,Gate\r\nCAM_2,3,4"_s;
    // The label already on the line stays, and the camera's name is appended after it.
    QTest::newRow("separator character is not looked at")
        << u"XYZ#2,7,8,old label\r\n"_s
        << u"CAM=%2,7,8,old label,Yard\r\n"_s;
    // The branch holds an unnumbered camera, yet an empty number must not match it.
    QTest::newRow("empty device number never links")
        << u"CAM_,1,2\r\nCAM:,3,4\r\n"_s
        << u"CAM_,1,2\r\nCAM:,3,4\r\n"_s;
    // mapInputReference("012") gives EXT00012, so this line finds the input numbered "012".
    QTest::newRow("input with five-digit reference links field 0 012")
        << u"SEN_EXT00012,30,40\r\n"_s
        << u"SEN=%4,30,40,Door [On]\r\n"_s;
    // EXT12 and EXT7 are not the padded forms EXT00012 and EXT00007, so neither line links.
    QTest::newRow("input reference without padding links nothing")
        << u"SEN_EXT12,30,40\r\nSEN_EXT7,1,1\r\n"_s
        << u"SEN_EXT12,30,40\r\nSEN_EXT7,1,1\r\n"_s;
    QTest::newRow("input needs the SEN tag")
        << u"INP_EXT00007,1,1\r\nSEN_EXT00007,2,2\r\n"_s
        << u"INP_EXT00007,1,1\r\nSEN=%6,2,2,Window [Off]\r\n"_s;
    // Only OUT_ followed by OUT and the id links; OUT_3 and XXX_OUT3 stay as they are.
    QTest::newRow("output")
        << u"OUT_OUT3,50,60\r\nOUT_3,1,1\r\nXXX_OUT3,2,2\r\n"_s
        << u"OUT=%5,50,60,Siren [Off]\r\nOUT_3,1,1\r\nXXX_OUT3,2,2\r\n"_s;
    QTest::newRow("unknown tags and odd lines stay as received")
        << u"LBL_Hall,1,2,Hall\r\n\r\n,,,\r\nCAM\r\n"_s
        << u"LBL_Hall,1,2,Hall\r\n\r\n,,,\r\nCAM\r\n"_s;
    QTest::newRow("empty description") << QString() << QString();
}

void tst_MapLinking::linking()
{
    QFETCH(QString, description);
    QFETCH(QString, expected);

    Branch b(u"127.0.0.1:9001"_s);
    const QString gate = b.camera(u"1"_s, u"Gate"_s);
    const QString yard = b.camera(u"2"_s, u"Yard"_s);
    const QString unnumbered = b.camera(QString(), u"Lobby"_s);
    const QString door = b.input(u"012"_s, u"Door"_s, u"1"_s);
    const QString siren = b.output(u"3"_s, u"Siren"_s, u"0"_s);
    const QString window = b.input(u"7"_s, u"Window"_s, u"0"_s);

    const QStringList keys{gate, yard, unnumbered, door, siren, window};
    for (qsizetype i = 0; i < keys.size(); ++i)
        expected.replace(u'%' + QString::number(i + 1), keys.at(i));
    QCOMPARE(linkMapDescription(description, b.server, b.nodes), expected);
}

// The other server has matches for every line. Only CAM_1 may link, and only to this server's
// Gate.
void tst_MapLinking::anotherServersNodesNeverLink()
{
    Branch other(u"127.0.0.1:9002"_s);
    const QString otherGate = other.camera(u"1"_s, u"Other gate"_s);
    other.camera(u"5"_s, u"Other only"_s);
    other.input(u"3"_s, u"Other door"_s, u"0"_s);
    other.output(u"3"_s, u"Other siren"_s, u"0"_s);

    Branch mine(u"127.0.0.1:9001"_s);
    const QString gate = mine.camera(u"1"_s, u"Gate"_s);

    // The other server comes first in index order: it must not win the shared number.
    QList<MapTreeNode> tree = other.nodes + mine.nodes;
    const QString description = u"CAM_1,1,1\r\nCAM_5,2,2\r\nSEN_EXT00003,3,3\r\nOUT_OUT3,4,4\r\n"_s;
    const QString linked = linkMapDescription(description, mine.server, tree);
    QCOMPARE(linked, u"CAM=" + gate + u",1,1,Gate\r\nCAM_5,2,2\r\nSEN_EXT00003,3,3\r\nOUT_OUT3,4,4\r\n");
    QVERIFY(!linked.contains(otherGate));
}

// The linker must skip keys that carry a device prefix but do not decode, and still link the good
// camera after them.
void tst_MapLinking::undecodableNodesArePassedOver()
{
    Branch b(u"127.0.0.1:9001"_s);
    // Keys that look like list nodes of this server but cannot be decoded.
    b.nodes.append({u"CAMabc"_s, u"GCA" + b.server, b.server, u"Broken"_s});
    b.nodes.append({u"CAM0670"_s, u"GCA" + b.server, b.server, u"Short"_s});
    b.nodes.append({u"CAM"_s, u"GCA" + b.server, b.server, u"Bare"_s});
    const QString gate = b.camera(u"1"_s, u"Gate"_s);

    QCOMPARE(linkMapDescription(u"CAM_1,1,1\r\nCAM_,2,2\r\n"_s, b.server, b.nodes),
             u"CAM=" + gate + u",1,1,Gate\r\nCAM_,2,2\r\n");
}

// The leading integer of the number is read and padded to five digits, with the sign placed before
// the padding. For example "7a" reads as 7 and gives EXT00007, and "-2" gives EXT-00002.
void tst_MapLinking::inputReference_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("reference");
    QTest::newRow("padded") << u"3"_s << u"EXT00003"_s;
    QTest::newRow("leading zeros read as a number") << u"012"_s << u"EXT00012"_s;
    QTest::newRow("wider than five digits") << u"123456"_s << u"EXT123456"_s;
    QTest::newRow("reading stops at a non-digit") << u"7a"_s << u"EXT00007"_s;
    QTest::newRow("no number reads as 0") << u"x"_s << u"EXT00000"_s;
    QTest::newRow("negative") << u"-2"_s << u"EXT-00002"_s;
}

void tst_MapLinking::inputReference()
{
    QFETCH(QString, number);
    QFETCH(QString, reference);
    QCOMPARE(mapInputReference(number), reference);
}

// The rows expect the following. Positions are trimmed and rounded: " 7 " and "8.6" give (7, 9). A
// line whose position is not a number is dropped. A key follows only an "=" and is left empty when
// nothing follows it. Lines with fewer than three fields, nan, inf or an out-of-range number give
// no item.
void tst_MapLinking::items_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QList<MapItem>>("expected");

    QTest::newRow("linked and unlinked")
        << u"CAM=CAM067,120,45,Gate\r\nLBL_Hall,10,20,Hall\r\n"_s
        << QList<MapItem>{{QPoint(120, 45), u"Gate"_s, u"CAM067"_s},
                          {QPoint(10, 20), u"Hall"_s, QString()}};
    QTest::newRow("positions must be numbers")
        << u"CAM=CAM067,x,45,Gate\r\nOUT=OUT1,1,,Siren\r\nSEN=INP1, 7 ,8.6,Door\r\n"_s
        << QList<MapItem>{{QPoint(7, 9), u"Door"_s, u"INP1"_s}};
    QTest::newRow("no label beyond the position")
        << u"CAM_7,5,5\r\n"_s << QList<MapItem>{{QPoint(5, 5), QString(), QString()}};
    QTest::newRow("prefix without key is not linked")
        << u"CAM=,5,5,Nothing"_s << QList<MapItem>{{QPoint(5, 5), u"Nothing"_s, QString()}};
    QTest::newRow("garbage")
        << u"\r\n,,\r\nabc\r\n1,2\r\nA,nan,inf,x\r\nA,1e300,1,x"_s << QList<MapItem>{};
}

void tst_MapLinking::items()
{
    QFETCH(QString, description);
    QFETCH(QList<MapItem>, expected);
    QCOMPARE(parseMapDescription(description), expected);
}

// The keys differ only in their last three digits. The rows expect the variant that is in the tree
// to be returned, and the 048 variant when both are present. A key absent in either form, or an
// empty key, gives an empty result.
void tst_MapLinking::chosenNode_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("output switched on since loading")
        << QStringList{u"OUTA049"_s} << u"OUTA048"_s << u"OUTA049"_s;
    QTest::newRow("output switched off since loading")
        << QStringList{u"OUTA048"_s} << u"OUTA049"_s << u"OUTA048"_s;
    QTest::newRow("off variant wins over on")
        << QStringList{u"OUTA049"_s, u"OUTA048"_s} << u"OUTA049"_s << u"OUTA048"_s;
    QTest::newRow("camera key as it stands")
        << QStringList{u"CAM067065"_s} << u"CAM067065"_s << u"CAM067065"_s;
    QTest::newRow("gone from the tree") << QStringList{u"CAM067065"_s} << u"OUTA048"_s << QString();
    QTest::newRow("empty key") << QStringList{u"048"_s} << QString() << QString();
}

void tst_MapLinking::chosenNode()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const QSet<QString> keys(tree.cbegin(), tree.cend());
    QCOMPARE(chosenMapNode(key, [&](const QString &k) { return keys.contains(k); }), expected);
}

// Each tree key is added as a top-level node whose shown text is the key itself. The state follows
// whichever variant of the key is in the model, and a camera or a missing key gives None.
void tst_MapLinking::itemState_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected"); // MapItemState

    QTest::newRow("output off as loaded") << QStringList{u"OUTA048"_s} << u"OUTA048"_s << int(MapItemState::Off);
    QTest::newRow("output switched on since") << QStringList{u"OUTA049"_s} << u"OUTA048"_s << int(MapItemState::On);
    QTest::newRow("input switched off since") << QStringList{u"INPB048"_s} << u"INPB049"_s << int(MapItemState::Off);
    QTest::newRow("a camera has none") << QStringList{u"CAM067065"_s} << u"CAM067065"_s << int(MapItemState::None);
    QTest::newRow("gone from the tree") << QStringList{u"OUTC048"_s} << u"OUTA048"_s << int(MapItemState::None);
}

void tst_MapLinking::itemState()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, key);
    QFETCH(int, expected);
    ServerTreeModel model;
    for (const QString &k : tree)
        QVERIFY(model.addNode(QString(), k, k));
    QCOMPARE(int(mapItemState(model, key)), expected);
}

QTEST_GUILESS_MAIN(tst_MapLinking)
#include "tst_maplinking.moc"
