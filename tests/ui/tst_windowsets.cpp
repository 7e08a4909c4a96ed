// Window sets and the bandwidth status: the "savwin" menu, saving, opening and removing a set,
// the grid-only entries and the bandwidth panel.
#include "ReadOnlyFolder.h"
#include "SessionFleet.h"

#include "app/Extensions.h"
#include "app/MainToolbar.h"
#include "fleet/ServerRefresh.h"
#include "session/WindowSetFile.h"
#include "session/ui/SessionDesk.h"
#include "session/ui/WindowPlacement.h"
#include "support/AppState.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"
#include "video/ui/Viewer.h"

#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

using namespace ksbcc;
using namespace sessiontest;

namespace {

// Types the answer into the next input box and accepts it (an empty answer cancels).
void answerInputBox(const QString &answer, QString *label = nullptr)
{
    // Arms a handler for the next input dialog, so call this before the action that opens the box;
    // the lambda holds copies of the answer and the label pointer, so the string that label points
    // to must outlive that dialog.
    onModal<QInputDialog>(QString(), [answer, label](QInputDialog *box) {
        if (label)
            *label = box->labelText() + u'|' + box->textValue();
        if (answer.isEmpty()) {
            box->reject();
            return;
        }
        box->setTextValue(answer);
        box->accept();
    });
}

// Returns the object names of the "savwin" menu's actions in menu order, separators included, so
// tests can compare both which entries exist and where they sit.
QStringList entryKeys(const Master &master)
{
    QStringList keys;
    const QList<QAction *> actions = master.mainToolbar()->menu(QStringLiteral("savwin"))->actions();
    for (QAction *a : actions)
        keys << a->objectName();
    return keys;
}

// True only when the remove, save and save-to-file entries all match the wanted state; "opc_opn"
// is not checked here.
bool gridEntriesEnabled(const Master &master, bool enabled)
{
    for (const char *key : {"opc_del", "opc_add", "opc_exp"}) {
        // A single entry out of step makes the whole check fail at once, so a false result means
        // at least one of the three differs.
        if (master.mainToolbar()->entry(QString::fromLatin1(key))->isEnabled() != enabled)
            return false;
    }
    return true;
}

} // namespace

// Each test function gets a fresh fleet and server list through init and cleanup, opens its own
// Master, and drives window-set actions either through the toolbar entries or through the session
// desk directly, arming dialog answers before each step that shows a box.
class tst_WindowSets : public SessionFleetTest
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuEntries();
    void saveOpenAndRemove();
    void removeWithoutSetStillCloses();
    void savingOverAnotherSetAsksFirst();
    // Supplies path-like names that must be turned down before any file is written.
    void unusableNamesWriteNothing_data();
    void unusableNamesWriteNothing();
    void failedSaveKeepsPreviousSet();
    void setChangedElsewhereAsksFirst();
    // Each row gives a set name, optional file content to write under that name, and whether
    // opening it should yield a grid.
    void openByName_data();
    void openByName();
    void bandwidthPanel();

private:
    // Opens a grid with the given layout key and makes it the active subwindow, returning null if
    // the newest child is not a grid.
    GridWindow *openGrid(Master &master, const QString &layoutKey);
    void send(Master &master, GridWindow *grid, int cell, const QString &key);
};

void tst_WindowSets::initTestCase()
{
    // Called once before all test functions, so every test reads and writes the same test-owned
    // settings.
    useOwnSettings();
}

void tst_WindowSets::init()
{
    // Runs before every test function, so each one starts with four fleet members and a server
    // list naming only the office and yard servers.
    QVERIFY(startFleet(4));
    QVERIFY(writeServerList({m_office, m_yard}));
}

void tst_WindowSets::cleanup()
{
    // Stops the fleet after every test function, including ones that failed, so the next init
    // starts from nothing.
    stopFleet();
}

GridWindow *tst_WindowSets::openGrid(Master &master, const QString &layoutKey)
{
    // The double-click acts on the selected key, so the layout has to be selected first.
    master.serverModel().setSelectedKey(layoutKey);
    master.HitDoubleClick();
    // The newest child window is taken as the one just opened; qobject_cast yields null if it is
    // not a grid, which callers catch with QVERIFY.
    auto *grid = qobject_cast<GridWindow *>(childWindows(master).value(childWindows(master).size() - 1));
    if (grid)
        master.windowArea()->setActiveSubWindow(grid);
    return grid;
}

void tst_WindowSets::send(Master &master, GridWindow *grid, int cell, const QString &key)
{
    // Selecting the camera key mirrors a user picking it in the tree before sending it to the
    // cell.
    master.serverModel().setSelectedKey(key);
    videoDesk(master)->SendCamerasToSB(grid, cell, key, QStringLiteral("0320x0200040"));
}

void tst_WindowSets::menuEntries()
{
    Master master;
    QVERIFY(startMaster(master));
    // The six entries that are always present, in the order the menu holds them before any set is
    // listed.
    const QStringList fixed{QStringLiteral("opc_opn"), QStringLiteral("opc_exp"), QStringLiteral("opc_sep2"),
                            QStringLiteral("opc_add"), QStringLiteral("opc_del"), QStringLiteral("opc_sep")};
    QCOMPARE(entryKeys(master), fixed);
    KeyedToolbar *bar = master.mainToolbar();
    QCOMPARE(bar->entry(QStringLiteral("opc_opn"))->text(), QStringLiteral("Open Viewer File..."));
    QCOMPARE(bar->entry(QStringLiteral("opc_exp"))->text(), QStringLiteral("Save to Viewer File..."));
    QCOMPARE(bar->entry(QStringLiteral("opc_add"))->text(), QStringLiteral("Save this window..."));
    QCOMPARE(bar->entry(QStringLiteral("opc_del"))->text(), QStringLiteral("Remove this window"));
    QVERIFY(bar->entry(QStringLiteral("opc_sep"))->isSeparator());
    // With no window open there is nothing to save or remove, so all three grid entries start
    // disabled.
    QVERIFY(gridEntriesEnabled(master, false));

    // Sets on disk show up the next time the menu opens, in the file system's order; a
    // folder named like a set and a name that looks like markup or a separator stay plain.
    QVERIFY(QFile::copy(QStringLiteral(KSBCC_TEST_DATA "/session/Lobby.kws"), windowSetPath(QStringLiteral("Lobby"))));
    // A folder whose name ends in .kws must not be listed as a set, which the check for WSCFolder
    // confirms.
    QVERIFY(QDir(windowSetFolder()).mkdir(QStringLiteral("Folder.kws")));
    QVERIFY(WriteWholeFile(windowSetPath(QStringLiteral("-")), QStringLiteral("Sch2x2\r\n")));
    QVERIFY(WriteWholeFile(windowSetPath(QStringLiteral("R&D")), QStringLiteral("Sch2x2\r\n")));
    // Emitting aboutToShow runs the same rebuild that opening the menu would, without showing it.
    emit bar->menu(QStringLiteral("savwin"))->aboutToShow();
    const QStringList keys = entryKeys(master);
    QCOMPARE(keys.mid(0, 6), fixed);
    // Nine entries: the six fixed ones plus Lobby, "-" and "R&D"; the folder adds nothing.
    QCOMPARE(keys.size(), 9);
    QVERIFY(keys.contains(QStringLiteral("WSCLobby")));
    QVERIFY(!keys.contains(QStringLiteral("WSCFolder")));
    QCOMPARE(bar->entry(QStringLiteral("WSCLobby"))->text(), QStringLiteral("Lobby"));
    QVERIFY(!bar->entry(QStringLiteral("WSC-"))->isSeparator());
    // The ampersand is doubled in the entry text so the menu shows it literally and does not treat
    // it as a shortcut marker.
    QCOMPARE(bar->entry(QStringLiteral("WSCR&D"))->text(), QStringLiteral("R&&D"));
    // Rebuilt entries follow the active window at once: none is a grid.
    QVERIFY(gridEntriesEnabled(master, false));

    // The entry opens the set.
    bar->entry(QStringLiteral("WSCLobby"))->trigger();
    // Opening from the entry creates exactly one child, titled with the set's name.
    QCOMPARE(childWindows(master).size(), 1);
    QCOMPARE(childWindows(master).at(0)->windowTitle(), QStringLiteral("Lobby"));
    QTRY_VERIFY(gridEntriesEnabled(master, true));
    master.close();
}

void tst_WindowSets::saveOpenAndRemove()
{
    Master master;
    QVERIFY(startMaster(master));
    const QStringList office = cameraKeys(master.serverModel(), m_office);
    const QStringList yard = cameraKeys(master.serverModel(), m_yard);
    GridWindow *grid = openGrid(master, QStringLiteral("multi_3x3"));
    QVERIFY(grid);
    send(master, grid, 0, office.at(0));
    send(master, grid, 4, yard.at(1));
    grid->setGeometry(45, 30, 600, 450);
    grid->setInterval(750); // as the frame-rate dialog sets it
    // A status tick brings the grid entries up to date with the active grid before they are
    // checked.
    sessionDesk(master)->statusTick();
    QVERIFY(gridEntriesEnabled(master, true));

    QString asked;
    answerInputBox(QStringLiteral("Lobby"), &asked);
    master.mainToolbar()->entry(QStringLiteral("opc_add"))->trigger();
    // The prompt offers the window's current caption as the preset name.
    QCOMPARE(asked, QStringLiteral("Enter a description:|Sample Window"));
    // Saving renames the window's caption to the set's name.
    QCOMPARE(grid->windowTitle(), QStringLiteral("Lobby"));
    const QList<QByteArray> lines = ReadBytesFile(windowSetPath(QStringLiteral("Lobby"))).split('\n');
    // Split on LF keeps each CR and leaves one empty piece after the last line ending; 1 layout
    // line, 1 placement line and 9 cell lines make 11, so 12 pieces.
    QCOMPARE(lines.size(), 12); // 11 lines, each ended by CR LF
    QCOMPARE(lines.at(0), QByteArray("Sch3x3\r"));
    // The four figures are 15 times the geometry set above with the vertical offset first: 30
    // gives 450, 45 gives 675, 600 gives 9000 and 450 gives 6750.
    QCOMPARE(lines.at(1), QByteArray("450\t675\t9000\t6750\t0\t\r"));
    for (int k = 0; k < 9; ++k)
        QCOMPARE(lines.at(2 + k).size() > 1, k == 0 || k == 4);
    QCOMPARE(QString::fromLatin1(lines.at(2)).chopped(1), office.at(0) + QStringLiteral("\t0320x0200040"));
    QVERIFY(entryKeys(master).contains(QStringLiteral("WSCLobby")));

    // Cancel asks and writes nothing.
    QVERIFY(QFile::remove(windowSetPath(QStringLiteral("Lobby"))));
    // An empty answer rejects the box; the file was removed just before, so its absence proves the
    // cancel wrote nothing.
    answerInputBox(QString());
    master.mainToolbar()->entry(QStringLiteral("opc_add"))->trigger();
    QVERIFY(!QFile::exists(windowSetPath(QStringLiteral("Lobby"))));
    answerInputBox(QStringLiteral("Lobby"));
    master.mainToolbar()->entry(QStringLiteral("opc_add"))->trigger();
    QVERIFY(QFile::exists(windowSetPath(QStringLiteral("Lobby"))));
    // The save writes a second file, named like the set plus ".screens", beside it.
    QVERIFY(QFile::exists(windowSetPath(QStringLiteral("Lobby")) + QStringLiteral(".screens")));
    // Camera keys carry the servers' passwords: both files are the owner's only, as the session is.
    for (const QString &path : QStringList{windowSetPath(QStringLiteral("Lobby")), windowSetPath(QStringLiteral("Lobby")) + QStringLiteral(".screens")}) {
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                        | QFile::WriteOther | QFile::ExeOther;
        // Masking the permissions with every group and other bit must leave nothing set.
        QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
    }
    grid->close();

    // The yard server leaves the list: cell 4 stays empty, cell 0 shows its camera.
    QVERIFY(master.serverModel().removeNode(serverKey(recordOf(m_yard))));
    // The spy is created before the refresh starts so the finished signal cannot be missed; the
    // wait allows up to ten seconds.
    QSignalSpy refreshed(serverRefresh(master), &ServerRefresh::finished);
    master.RefreshServers();
    QVERIFY(refreshed.wait(10000));
    // The yard camera key stored in cell 4 now has no match in the model, which is what leaves
    // that cell empty after opening.
    QVERIFY(!master.serverModel().contains(yard.at(1)));
    emit master.mainToolbar()->menu(QStringLiteral("savwin"))->aboutToShow();
    master.mainToolbar()->entry(QStringLiteral("WSCLobby"))->trigger();
    QTRY_COMPARE(childWindows(master).size(), 1);
    auto *opened = qobject_cast<GridWindow *>(childWindows(master).at(0));
    QVERIFY(opened);
    QCOMPARE(opened->windowTitle(), QStringLiteral("Lobby"));
    // The placement read back equals the figures written in the set's second line.
    QCOMPARE(childPlacement(opened), (Placement{450, 675, 9000, 6750, 0}));
    QCOMPARE(opened->interval(), 750); // from the placement file beside the set
    QCOMPARE(opened->cell(0)->Tag(), office.at(0) + QStringLiteral("\t0320x0200040"));
    QVERIFY(opened->cell(4)->Tag().isEmpty());
    QVERIFY(opened->cell(4)->address().isEmpty());
    // Cell 0 must actually receive pictures, not just keep its stored key.
    QTRY_VERIFY_WITH_TIMEOUT(opened->cell(0)->picturesReceived() > 0, 10000);

    // "Remove this window": the question names the set; No keeps everything, Yes deletes and closes.
    master.windowArea()->setActiveSubWindow(opened);
    QString question;
    answerMessageBox(QMessageBox::No, &question);
    master.mainToolbar()->entry(QStringLiteral("opc_del"))->trigger();
    // The space before the question mark is part of the expected text.
    QCOMPARE(question, QStringLiteral("Are you sure you want to delete Lobby ?"));
    QVERIFY(QFile::exists(windowSetPath(QStringLiteral("Lobby"))));
    QCOMPARE(childWindows(master).size(), 1);
    answerMessageBox(QMessageBox::Yes);
    master.mainToolbar()->entry(QStringLiteral("opc_del"))->trigger();
    QVERIFY(!QFile::exists(windowSetPath(QStringLiteral("Lobby"))));
    QVERIFY(!QFile::exists(windowSetPath(QStringLiteral("Lobby")) + QStringLiteral(".screens")));
    QTRY_COMPARE(childWindows(master).size(), 0);
    // Deleting the set also drops its menu entry.
    QVERIFY(!entryKeys(master).contains(QStringLiteral("WSCLobby")));
    master.close();
}

void tst_WindowSets::removeWithoutSetStillCloses()
{
    Master master;
    QVERIFY(startMaster(master));
    // An unrelated set on disk lets the test check that removing an unsaved window leaves other
    // sets alone.
    QVERIFY(WriteWholeFile(windowSetPath(QStringLiteral("Other")), QStringLiteral("Sch2x2\r\n")));
    GridWindow *grid = openGrid(master, QStringLiteral("multi_2x2"));
    QVERIFY(grid);
    // The question says there is no set to delete, instead of offering to delete the program's title.
    QString question;
    answerMessageBox(QMessageBox::No, &question);
    // Called directly on the session desk rather than through the toolbar entry.
    sessionDesk(master)->removeThisWindow();
    QCOMPARE(question, QStringLiteral("This window is not saved as a window set, so there is nothing to delete. Close the window?"));
    // Answering No leaves the window open.
    QCOMPARE(childWindows(master).size(), 1);
    answerMessageBox(QMessageBox::Yes);
    sessionDesk(master)->removeThisWindow();
    QTRY_COMPARE(childWindows(master).size(), 0);
    QVERIFY(QFile::exists(windowSetPath(QStringLiteral("Other"))));
    master.close();
}

// Saving under the name of another set asks first: No keeps that set (and the window's caption);
// a window that is a set already offers its own name and saves over itself without asking.
void tst_WindowSets::savingOverAnotherSetAsksFirst()
{
    Master master;
    QVERIFY(startMaster(master));
    const QString lobby = windowSetPath(QStringLiteral("Lobby"));
    QVERIFY(QFile::copy(QStringLiteral(KSBCC_TEST_DATA "/session/Lobby.kws"), lobby));
    // The bytes are kept so the No answer can be shown to leave the file byte-for-byte unchanged.
    const QByteArray saved = ReadBytesFile(lobby);
    GridWindow *grid = openGrid(master, QStringLiteral("multi_2x2"));
    QVERIFY(grid);
    const QString caption = grid->windowTitle();

    QString question;
    answerInputBox(QStringLiteral("Lobby"));
    answerMessageBox(QMessageBox::No, &question, QStringLiteral("replaceWindowSet"));
    sessionDesk(master)->saveThisWindow();
    QCOMPARE(question, QStringLiteral("A window set named Lobby already exists. Replace it with this window?"));
    QCOMPARE(ReadBytesFile(lobby), saved);
    // Declining also keeps the old caption, so the window is not renamed to a set it did not
    // replace.
    QCOMPARE(grid->windowTitle(), caption);

    // A new name: no question; the next save offers that name and keeps to it without asking.
    QString asked;
    answerInputBox(QStringLiteral("Gate"), &asked);
    sessionDesk(master)->saveThisWindow();
    QCOMPARE(asked, QStringLiteral("Enter a description:|Sample Window"));
    QVERIFY(QFile::exists(windowSetPath(QStringLiteral("Gate"))));
    answerInputBox(QStringLiteral("Gate"), &asked);
    sessionDesk(master)->saveThisWindow();
    // The second save's prompt offers "Gate", the name the window took on the first save.
    QCOMPARE(asked, QStringLiteral("Enter a description:|Gate"));

    // Yes replaces the other set.
    question.clear();
    answerInputBox(QStringLiteral("Lobby"));
    answerMessageBox(QMessageBox::Yes, &question, QStringLiteral("replaceWindowSet"));
    sessionDesk(master)->saveThisWindow();
    QVERIFY(!question.isEmpty());
    // Lobby.kws from the test data opens as a 3x3 set, so a Sch2x2 head shows this 2x2 window
    // replaced it.
    QVERIFY(ReadBytesFile(lobby).startsWith("Sch2x2"));
    QCOMPARE(grid->windowTitle(), QStringLiteral("Lobby"));

    // A window opened from a set saves back under its name without a question.
    grid->close();
    QTRY_COMPARE(childWindows(master).size(), 0);
    emit master.mainToolbar()->menu(QStringLiteral("savwin"))->aboutToShow();
    // Gate was saved earlier in this test; the rebuilt menu lists it.
    master.mainToolbar()->entry(QStringLiteral("WSCGate"))->trigger();
    QTRY_COMPARE(childWindows(master).size(), 1);
    answerInputBox(QStringLiteral("Gate"), &asked);
    sessionDesk(master)->saveThisWindow();
    QCOMPARE(asked, QStringLiteral("Enter a description:|Gate"));
    master.close();
}

void tst_WindowSets::unusableNamesWriteNothing_data()
{
    QTest::addColumn<QString>("name");
    // Each row names something outside the set folder or a folder itself.
    QTest::newRow("parent folder") << QStringLiteral("../Escaped");
    QTest::newRow("sub folder") << QStringLiteral("sub/Lobby");
    QTest::newRow("dot dot") << QStringLiteral("..");
}

void tst_WindowSets::unusableNamesWriteNothing()
{
    QFETCH(QString, name);
    Master master;
    QVERIFY(startMaster(master));
    GridWindow *grid = openGrid(master, QStringLiteral("multi_2x2"));
    QVERIFY(grid);
    // Snapshots of the home folder and the set folder, taken before the save, let the test show
    // that neither gained or lost an entry.
    const QStringList before = QDir(m_home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList configBefore = QDir(windowSetFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    answerInputBox(name);
    QString warning;
    // The warning text is captured so the test can check that the user was told the save failed.
    expectSaveFailure(&warning);
    sessionDesk(master)->saveThisWindow();
    QVERIFY(!warning.isEmpty());
    QCOMPARE(QDir(m_home->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(QDir(windowSetFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), configBefore);
    master.close();
}

void tst_WindowSets::failedSaveKeepsPreviousSet()
{
    Master master;
    QVERIFY(startMaster(master));
    QVERIFY(QFile::copy(QStringLiteral(KSBCC_TEST_DATA "/session/Lobby.kws"), windowSetPath(QStringLiteral("Lobby"))));
    const QByteArray previous = ReadBytesFile(windowSetPath(QStringLiteral("Lobby")));
    GridWindow *grid = openGrid(master, QStringLiteral("multi_2x2"));
    QVERIFY(grid);

    // Locking the set folder makes the write fail; the test is skipped where the file system
    // cannot do that.
    ReadOnlyFolder locked(windowSetFolder());
    if (!locked.ok())
        QSKIP("this file system cannot make a folder read-only");
    answerInputBox(QStringLiteral("Lobby"));
    // Yes to the replace question makes sure the save goes as far as the write.
    answerMessageBox(QMessageBox::Yes, nullptr, QStringLiteral("replaceWindowSet"));
    QString warning;
    expectSaveFailure(&warning);
    sessionDesk(master)->saveThisWindow();
    QVERIFY(warning.startsWith(QStringLiteral("The window set could not be saved.")));
    // The earlier set is still intact after the failed write.
    QCOMPARE(ReadBytesFile(windowSetPath(QStringLiteral("Lobby"))), previous);
    master.close();
}

// Another instance sharing the folder saves a set of the same name after this one saved it:
// saving again asks first, and No leaves the other's set as it is.
void tst_WindowSets::setChangedElsewhereAsksFirst()
{
    Master master;
    QVERIFY(startMaster(master));
    GridWindow *grid = openGrid(master, QStringLiteral("multi_2x2"));
    QVERIFY(grid);
    const QString path = windowSetPath(QStringLiteral("Lobby"));
    answerInputBox(QStringLiteral("Lobby"));
    sessionDesk(master)->saveThisWindow();
    const QByteArray ours = ReadBytesFile(path);
    QVERIFY(ours.startsWith("Sch2x2"));

    QProcess other; // the other instance's save
    // An external copy writes the set file from outside this process, standing in for another
    // instance.
    other.start(QStringLiteral("cp"), {QStringLiteral(KSBCC_TEST_DATA "/session/Lobby.kws"), path});
    // Waits up to thirty seconds; the exit code is checked as well, so a copy that ran but failed
    // does not pass.
    QVERIFY(other.waitForFinished(30000));
    QCOMPARE(other.exitCode(), 0);
    const QByteArray theirs = ReadBytesFile(path);
    // The other content must differ from ours, or the change could not be told apart.
    QVERIFY(theirs != ours);

    QString question;
    answerInputBox(QStringLiteral("Lobby"));
    answerMessageBox(QMessageBox::No, &question, QStringLiteral("windowSetChanged"));
    sessionDesk(master)->saveThisWindow();
    QCOMPARE(question, QStringLiteral("The window set Lobby was changed by another instance of the program since "
                                      "this one opened or saved it. Save over that change?"));
    // No leaves the other instance's content on disk.
    QCOMPARE(ReadBytesFile(path), theirs);

    question.clear();
    answerInputBox(QStringLiteral("Lobby"));
    answerMessageBox(QMessageBox::Yes, &question, QStringLiteral("windowSetChanged"));
    sessionDesk(master)->saveThisWindow();
    QVERIFY(!question.isEmpty());
    // Yes writes this window's layout again, giving the same bytes as the first save.
    QCOMPARE(ReadBytesFile(path), ours);
    master.close();
}

void tst_WindowSets::openByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("opens");
    QTest::newRow("3x3 set") << QStringLiteral("Lobby") << QByteArray() << true;
    QTest::newRow("missing") << QStringLiteral("Nowhere") << QByteArray() << false;
    // A layout line this code does not know must not open.
    QTest::newRow("first line no kind") << QStringLiteral("Bad") << QByteArray("Sch7x7\r\n0\t0\t0\t0\t0\t\r\n") << false;
    QTest::newRow("empty file") << QStringLiteral("Empty") << QByteArray("\r\n") << false;
    // Lobby exists in the folder, yet a name that climbs out of it is still refused.
    QTest::newRow("name with folder") << QStringLiteral("../Lobby") << QByteArray() << false;
    QTest::newRow("bare key, absurd measures") << QStringLiteral("Odd")
                                               << QByteArray("Sch2x2\r\n9e99\t-9e99\tx\t\t5\r\nCAMnothing\r\n") << true;
}

void tst_WindowSets::openByName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, opens);
    // Lobby is copied for every row so the "3x3 set" row and the "name with folder" row both have
    // a real Lobby file to find or refuse.
    QVERIFY(QFile::copy(QStringLiteral(KSBCC_TEST_DATA "/session/Lobby.kws"), windowSetPath(QStringLiteral("Lobby"))));
    // Empty content means the row writes no file of its own.
    if (!content.isEmpty())
        QVERIFY(WriteBytesFile(windowSetPath(name), content));
    Master master;
    // Stopping the boot timer and showing the window without startMaster leaves the server tree
    // empty, as the loop below relies on.
    master.bootTimer()->stop();
    master.show();
    GridWindow *grid = sessionDesk(master)->openWindowSet(name);
    QCOMPARE(grid != nullptr, opens);
    // A refused or missing set leaves no window behind.
    QCOMPARE(childWindows(master).size(), opens ? 1 : 0);
    if (grid) {
        QCOMPARE(grid->windowTitle(), name);
        // An opened set starts its grid's clock.
        QVERIFY(grid->clockActive());
        // The tree is empty: no camera is connected whatever the set names.
        for (VideoStreamControl *cell : grid->cells())
            QVERIFY(cell->address().isEmpty());
    }
    master.close();
}

void tst_WindowSets::bandwidthPanel()
{
    Master master;
    QVERIFY(startMaster(master));
    // Panel 4 of the status bar holds the bandwidth figure.
    QLabel *panel = master.statusPanel(4);
    const QString initial = panel->text();
    sessionDesk(master)->statusTick();
    QCOMPARE(panel->text(), initial); // no window: the panel keeps its text
    QVERIFY(gridEntriesEnabled(master, false));

    const QStringList office = cameraKeys(master.serverModel(), m_office);
    GridWindow *grid = openGrid(master, QStringLiteral("multi_2x2"));
    for (int i = 0; i < 4; ++i)
        send(master, grid, i, office.at(i));
    // The Status timer itself shows the figure once the first cycle has ended.
    const QRegularExpression figure(QStringLiteral("^Window Bandwidth: [1-9][0-9]*\\.00 Kbps$"));
    // Up to fifteen seconds, so the streams can finish a full cycle.
    QTRY_VERIFY_WITH_TIMEOUT(figure.match(panel->text()).hasMatch(), 15000);
    QVERIFY(gridEntriesEnabled(master, true));

    // A viewer active: entries off, the figure stays.
    master.serverModel().setSelectedKey(office.at(0));
    Viewer *viewer = videoDesk(master)->openViewer();
    QVERIFY(viewer);
    // A viewer is not a grid, so making it active turns the grid entries off.
    master.windowArea()->setActiveSubWindow(viewer);
    const QString shown = panel->text();
    sessionDesk(master)->statusTick();
    QVERIFY(gridEntriesEnabled(master, false));
    QCOMPARE(panel->text(), shown);

    // A new grid still in its first cycle: entries on at once, the old figure stays.
    GridWindow *fresh = openGrid(master, QStringLiteral("multi_3x3"));
    // Bandwidth is 0 while the new grid is still in its first cycle.
    QVERIFY(fresh && fresh->Bandwidth() == 0);
    sessionDesk(master)->statusTick();
    QVERIFY(gridEntriesEnabled(master, true));
    // A zero figure does not replace the one already shown.
    QCOMPARE(panel->text(), shown);
    master.close();
}

// QTEST_MAIN supplies main(), creating the application object the widgets need and running each
// private slot as a test function.
QTEST_MAIN(tst_WindowSets)
#include "tst_windowsets.moc"
