/*
 * Tests how grid cells, the server tree and open windows become exported data. Cells are built
 * from the tree and cell tags, round-tripped through a viewer file, and turned into stream
 * addresses. Also covered are the window-set menu entries, the bandwidth panel text, and capturing
 * and storing the last session. Camera keys are made with a local coder that writes each byte as
 * three decimal digits, so the expected keys do not depend on the program's own coder.
 */
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "session/SessionCapture.h"
#include "session/ViewerExport.h"
#include "session/WindowSetMenu.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ksbcc;

namespace {

// Writes each Latin-1 byte of the text as three zero-padded decimal digits, so "A" (65) becomes
// "065"; characters outside Latin-1 arrive as '?' from toLatin1.
QString codes(const QString &text)
{
    QString out;
    for (char c : text.toLatin1())
        out += QStringLiteral("%1").arg(uchar(c), 3, 10, QLatin1Char('0'));
    return out;
}

QString camKey(int device, const QString &name)
{
    return QStringLiteral("CAM") + codes(QStringLiteral("CAM:%1\t%2\thttp://127.0.0.1:8081/live/%1").arg(device).arg(name));
}

} // namespace

class tst_SessionExport : public QObject
{
    Q_OBJECT
private slots:
    void viewerCellsFromTree();
    void exportedTokens_data();
    void exportedTokens();
    void streamAddress_data();
    void streamAddress();
    void menuEntries();
    void bandwidthText();
    void captureAndStore();
};

void tst_SessionExport::viewerCellsFromTree()
{
    // root > server > "Cameras" group > camera, as the refresh builds it.
    ServerTreeModel tree;
    // The non-ASCII password checks that the cell's password field keeps the character unchanged.
    const QString server = serverKey(ServerRecord{QStringLiteral("127.0.0.1:8081"), QStringLiteral("admin"), QStringLiteral("p\u00e4ss")});
    QVERIFY(tree.addNode(QString(), QStringLiteral("root"), QStringLiteral("Servers")));
    QVERIFY(tree.addNode(QStringLiteral("root"), server, QStringLiteral("Office")));
    // The group key is "GCA" plus the server key, and the camera sits under that group, so the
    // server is two levels above the camera.
    QVERIFY(tree.addNode(server, QStringLiteral("GCA") + server, QStringLiteral("Cameras")));
    QVERIFY(tree.addNode(QStringLiteral("GCA") + server, camKey(7, QStringLiteral("Gate")), QStringLiteral("Gate")));

    // Each pair is a cell tag (camera key, tab, quality token) and a caption. The empty pairs are
    // empty grid cells, and the result keeps one cell per pair, in order.
    const QList<ViewerCell> cells = viewerCellsForExport(
        tree, {{camKey(7, QStringLiteral("Gate")) + u"\t0640x0480090", QStringLiteral("Gate [Office]")},
               {QString(), QString()},
               {camKey(9, QStringLiteral("Gone")) + u"\t%AUTOFORMAT%", QStringLiteral("Gone [Depot]")},
               {QString(), QString()}});
    QCOMPARE(cells.size(), 4);
    const ViewerCell &a = cells[0];
    QCOMPARE(a.address, QStringLiteral("127.0.0.1:8081"));
    QCOMPARE(a.user, QStringLiteral("admin"));
    QCOMPARE(a.password, QStringLiteral("p\u00e4ss"));
    QCOMPARE(a.device, QStringLiteral("7"));
    // The token after the tab fills both quality and tagQuality.
    QCOMPARE(a.quality, QStringLiteral("0640x0480090"));
    QCOMPARE(a.tagQuality, QStringLiteral("0640x0480090"));
    QCOMPARE(a.caption, QStringLiteral("Gate [Office]"));
    QCOMPARE(a.nodeKey, camKey(7, QStringLiteral("Gate")));
    QVERIFY(cells[1].isEmpty());
    // No longer in the tree: no server fields, the rest stays.
    QVERIFY(cells[2].address.isEmpty() && cells[2].password.isEmpty());
    // The device number and token still come from the tag, even though camera 9 has no node in the
    // tree.
    QCOMPARE(cells[2].device, QStringLiteral("9"));
    QCOMPARE(cells[2].quality, QStringLiteral("%AUTOFORMAT%"));

    // Written and read back as a viewer file, the cells are the same.
    ViewerFile f;
    f.kind = QStringLiteral("Sch2x2");
    f.cells = cells;
    FormatError error;
    // The comparison covers all four cells, the empty ones and the one without server fields
    // included.
    QCOMPARE(parseViewerFile(encodeViewerFile(f), &error).cells, cells);
}

void tst_SessionExport::exportedTokens_data()
{
    QTest::addColumn<QString>("tokenPart"); // what follows the camera key in the cell's tag
    QTest::addColumn<QString>("stored");    // the token written into the viewer file
    QTest::addColumn<QString>("reopened");  // the token the cell gets when the file is opened
    // This is the same global format that exportedTokens passes to viewerCellQuality; only the
    // empty-token row expects it back.
    const QString global = QStringLiteral("0160x0120020");
    QTest::newRow("key and token") << "\t0640x0480090" << "0640x0480090" << "0640x0480090";
    // A tag with no tab gets the automatic-format token both when written and when reopened.
    QTest::newRow("bare key keeps the automatic format") << "" << "%AUTOFORMAT%" << "%AUTOFORMAT%";
    QTest::newRow("empty token") << "\t" << "" << global;
    // Anything after a second tab is not part of the token.
    QTest::newRow("extra field") << "\t0640x0480090\tx" << "0640x0480090" << "0640x0480090";
}

void tst_SessionExport::exportedTokens()
{
    QFETCH(QString, tokenPart);
    QFETCH(QString, stored);
    QFETCH(QString, reopened);
    ServerTreeModel tree;
    const QString camera = camKey(3, QStringLiteral("Dock"));
    // The tree is empty, so no server fields are filled; only the node key and the token are
    // checked.
    const QList<ViewerCell> cells = viewerCellsForExport(tree, {{camera + tokenPart, QStringLiteral("Dock")}});
    ViewerFile f;
    f.kind = QStringLiteral("Sch2x2");
    f.cells = cells;
    FormatError error;
    const ViewerFile back = parseViewerFile(encodeViewerFile(f), &error);
    QVERIFY(error.ok());
    QVERIFY(!back.cells.isEmpty());
    QCOMPARE(back.cells[0].nodeKey, camera);
    QCOMPARE(back.cells[0].quality, stored);
    QCOMPARE(back.cells[0].tagQuality, stored);
    // An empty stored token is replaced by the global format, while the other tokens pass through
    // unchanged.
    QCOMPARE(viewerCellQuality(back.cells[0].quality, back.revision, QStringLiteral("0160x0120020")), reopened);
}

void tst_SessionExport::streamAddress_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("address");
    // The address is the base, a slash, user:password, "?live-special" and the token.
    QTest::newRow("answered") << "http://127.0.0.1:8081/live/3" << "http://127.0.0.1:8081/live/3/admin:pw?live-special0320x0200040";
    // With no base, the address begins at the slash.
    QTest::newRow("no answer") << "" << "/admin:pw?live-special0320x0200040";
}

void tst_SessionExport::streamAddress()
{
    QFETCH(QString, base);
    QFETCH(QString, address);
    ViewerCell c;
    c.user = QStringLiteral("admin");
    c.password = QStringLiteral("pw");
    QCOMPARE(viewerCellStreamAddress(base, c, QStringLiteral("0320x0200040")), address);
}

void tst_SessionExport::menuEntries()
{
    // With no saved window sets, the menu holds only its six fixed entries.
    QList<MenuEntry> entries = windowSetMenuEntries({});
    QStringList keys;
    for (const MenuEntry &e : entries)
        keys << e.key;
    QCOMPARE(keys, QStringList({"opc_opn", "opc_exp", "opc_sep2", "opc_add", "opc_del", "opc_sep"}));
    // A separator entry has "-" as its text.
    QCOMPARE(entries[2].text, QStringLiteral("-"));
    QCOMPARE(entries[3].text, QStringLiteral("Save this window..."));

    // Each saved name adds one entry after the six fixed ones, keyed "WSC" plus the name, with any
    // spaces kept.
    entries = windowSetMenuEntries({QStringLiteral("Lobby"), QStringLiteral("Back yard")});
    QCOMPARE(entries.size(), 8);
    QCOMPARE(entries[6], (MenuEntry{QStringLiteral("WSCLobby"), QStringLiteral("Lobby")}));
    QCOMPARE(entries[7], (MenuEntry{QStringLiteral("WSCBack yard"), QStringLiteral("Back yard")}));
}

void tst_SessionExport::bandwidthText()
{
    // The value shows two decimals and no thousands separator, as 12345 shows.
    QCOMPARE(bandwidthPanelText(256), QStringLiteral("Window Bandwidth: 256.00 Kbps"));
    QCOMPARE(bandwidthPanelText(12345), QStringLiteral("Window Bandwidth: 12345.00 Kbps"));
}

void tst_SessionExport::captureAndStore()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lastsession.ini"));
    // The fields are top, left, width, height and window state, the same order the Placement
    // printer in the session file tests uses.
    const Placement main{0, 0, 15000, 11000, 2};

    bool recorded = true;
    // A "ShowTxt" window alone records nothing. storeSession still reports success when there is
    // nothing to write.
    SessionFile s = sessionFromWindows(main, {OpenWindow{QStringLiteral("ShowTxt"), {}, {}, {}}}, &recorded);
    QVERIFY(!recorded);
    QVERIFY(storeSession(path, s, recorded)); // nothing to keep, no file is fine

    s = sessionFromWindows(main,
                           {OpenWindow{QStringLiteral("Viewer"), {1, 2, 3, 4, 0}, QStringLiteral("CAM065"), {}},
                            OpenWindow{QStringLiteral("output"), {}, {}, {}},
                            OpenWindow{QStringLiteral("WinMap"), {5, 6, 7, 8, 2}, QStringLiteral("SRV049"), {}},
                            OpenWindow{QStringLiteral("Sch2x2"), {9, 9, 9, 9, 1}, {}, {QStringLiteral("CAM1\tq"), {}, {}, {}}}},
                           &recorded);
    // Of the four child windows, the "output" window is not kept: the file holds the main window,
    // Viewer, WinMap and Sch2x2, four in all.
    QVERIFY(recorded);
    QVERIFY(storeSession(path, s, recorded));
    FormatError error;
    const SessionFile back = readSessionFile(path, &error);
    QVERIFY(error.ok());
    QCOMPARE(back.windows.size(), 4);
    QCOMPARE(back.windows[0].placement, main);
    // The map window's stored key is its node key with "MAP" in front.
    QCOMPARE(back.windows[2].nodeKey, QStringLiteral("MAPSRV049"));
    // Empty cells are stored as empty strings, so the grid keeps all four positions.
    QCOMPARE(back.windows[3].cells, QStringList({"CAM1\tq", "", "", ""}));

    // Yes with no child window open deletes the file.
    s = sessionFromWindows(main, {}, &recorded);
    QVERIFY(storeSession(path, s, recorded));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(tst_SessionExport)
#include "tst_sessionexport.moc"
