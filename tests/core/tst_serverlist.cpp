/*
 * Exercises reading, parsing and saving of the server list file through a ServerTreeModel and an
 * AppState, from single-line parsing up to failed, refused and interrupted saves. Before each
 * test, init points KSBCC_HOME at a new temporary folder, so every path the code under test
 * derives lands there. Tests fill the model with LoadServers, loadServerList or buildServerTree,
 * change it as an operator or a connected server would, then call storeAndReloadServers. They
 * check the file's bytes, inode and mode, the rebuilt tree, srvNo and the warnings kept in
 * AppState. SomeoneElsesFile makes the list unreadable for the span of a scope and puts it back
 * when the scope ends.
 */
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"
#include "support/Files.h"
#include "support/Paths.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ksbcc;

namespace {

// Builds the path of a fixture in the servers subfolder of the test data folder, whose root is
// compiled in as a string literal.
QString dataFile(const QString &name)
{
    return QStringLiteral(KSBCC_TEST_DATA "/servers/") + name;
}

// Only the children of the root node count as servers; the multi-viewer nodes hang under their own
// top-level key and are left out.
QStringList serverKeys(const ServerTreeModel &model)
{
    return model.childKeys(kRootKey);
}

// While it lives, the file reads to this process as another user's private file does: root (who
// reads every file) takes on the file-system identity of "nobody", for whom the folder is open
// and the file is not; anyone else takes the read permission away from themselves.
class SomeoneElsesFile
{
public:
    // The folders in openFolders are opened to everyone only in the root case, so that "nobody"
    // can reach the file and is stopped by the file's own mode alone.
    SomeoneElsesFile(const QString &path, const QStringList &openFolders)
        : m_path(path)
    {
        // A non-root owner is left with write permission only, so opening the file for reading
        // fails while it can still be replaced.
        if (::geteuid() != 0) {
            QFile::setPermissions(path, QFileDevice::WriteOwner);
            return;
        }
        // The file stays 0600 and owned by root, so once the file-system uid is 65534 the read
        // check fails for it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (const QString &folder : openFolders)
            ::chmod(QFile::encodeName(folder).constData(), 0777);
        ::setfsuid(65534);
        // Records the uid switch so the destructor switches back only when it was made.
        m_asNobody = true;
    }
    // The uid goes back to root before the permissions are reset; as "nobody" the change of mode
    // on root's file would be refused.
    ~SomeoneElsesFile()
    {
        if (m_asNobody)
            ::setfsuid(0);
        // Both branches end with the file at 0600, the mode the list is kept in.
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // A copy would run the restore a second time, and possibly while the original still expects
    // the file to be unreadable.
    SomeoneElsesFile(const SomeoneElsesFile &) = delete;
    SomeoneElsesFile &operator=(const SomeoneElsesFile &) = delete;

private:
    QString m_path;
    bool m_asNobody = false;
};

} // namespace

class tst_ServerList : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void readFields_data();
    void readFields();
    void emptyOrMissingFileGivesFixedNodes_data();
    void emptyOrMissingFileGivesFixedNodes();
    void untidyFile();
    void writtenFileIsByteIdentical();
    void unchangedListIsNotWrittenAgain();
    void treeAlreadyBuiltIsKept_data();
    void treeAlreadyBuiltIsKept();
    void removeThenStoreKeepsOrder();
    void repeatedRefresh_data();
    void repeatedRefresh();
    void strayQuoteDoesNotSwallowLaterServers();
    void failedSaveKeepsTreeAndFile();
    void unreadableListIsLeftAlone();
    void unreadableListPutRightIsReadAgain();
    void killedDuringSaveLeavesOldFile();

private:
    // Replaced in each init, which deletes the previous test's temporary folder and everything in
    // it.
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_path;
};

// Qt Test runs this before every test function, so no test sees files or state left by another.
void tst_ServerList::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // Set before createConfigFolder and serversIniPath, both of which derive their paths from this
    // variable.
    qputenv("KSBCC_HOME", QFile::encodeName(m_home->path()));
    createConfigFolder();
    m_path = serversIniPath();
    // Guards that the variable is honoured, so no test reads or overwrites a list outside the
    // temporary folder.
    QCOMPARE(m_path, m_home->path() + QStringLiteral("/configuration/servers.ini"));
}

void tst_ServerList::readFields_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("CR LF lines") << QStringLiteral("065\r\n066\r\n") << QStringList {QStringLiteral("065"), QStringLiteral("066")};
    QTest::newRow("no end of line at the end") << QStringLiteral("065\r\n066") << QStringList {QStringLiteral("065"), QStringLiteral("066")};
    QTest::newRow("empty lines skipped") << QStringLiteral("\r\n\r\n065\r\n\r\n066\r\n\r\n")
                                         << QStringList {QStringLiteral("065"), QStringLiteral("066")};
    QTest::newRow("LF and CR alone") << QStringLiteral("065\n066\r067") << QStringList {QStringLiteral("065"), QStringLiteral("066"), QStringLiteral("067")};
    QTest::newRow("leading blanks") << QStringLiteral("   065  \r\n") << QStringList {QStringLiteral("065")};
    // The lone comma on the second line yields two empty fields, and empty fields are dropped like
    // empty lines.
    QTest::newRow("comma splits") << QStringLiteral("065,066\r\n,\r\n") << QStringList {QStringLiteral("065"), QStringLiteral("066")};
    // A quoted field keeps its comma and ends at the closing quote; the text after it, up to the
    // next separator, is thrown away.
    QTest::newRow("quoted runs to quote") << QStringLiteral("\"06,5\"xx\r\n066") << QStringList {QStringLiteral("06,5"), QStringLiteral("066")};
    // With no closing quote the field takes in everything to the end of the text, line ends
    // included.
    QTest::newRow("unclosed quote") << QStringLiteral("\"065\r\n066") << QStringList {QStringLiteral("065\r\n066")};
}

void tst_ServerList::readFields()
{
    QFETCH(QString, content);
    QFETCH(QStringList, fields);
    QCOMPARE(readServerFields(content), fields);
}

// A missing file and an empty one must load the same way.
void tst_ServerList::emptyOrMissingFileGivesFixedNodes_data()
{
    QTest::addColumn<bool>("createFile");
    QTest::newRow("missing") << false;
    QTest::newRow("empty") << true;
}

void tst_ServerList::emptyOrMissingFileGivesFixedNodes()
{
    QFETCH(bool, createFile);
    if (createFile)
        QVERIFY(WriteBytesFile(m_path, QByteArray()));
    ServerTreeModel model;
    QCOMPARE(LoadServers(model, m_path), 0);
    // The top level holds exactly two nodes, the server root first and the multi-viewer node
    // second.
    QCOMPARE(model.childKeys(QString()), (QStringList {kRootKey, kMultiViewKey}));
    QCOMPARE(model.text(kRootKey), QStringLiteral("Servers"));
    QCOMPARE(model.imageKey(kRootKey), QStringLiteral("servers"));
    QCOMPARE(model.text(kMultiViewKey), QStringLiteral("Multiple Viewers"));
    QCOMPARE(model.childKeys(kMultiViewKey),
             (QStringList {QStringLiteral("multi_81big"), QStringLiteral("multi_2x2"), QStringLiteral("multi_3x3"),
                           QStringLiteral("multi_4x4"), QStringLiteral("multi_5x5"), QStringLiteral("multi_6x6")}));
    QCOMPARE(model.text(QStringLiteral("multi_81big")), QStringLiteral("8 cameras (7 + 1)"));
    QCOMPARE(model.text(QStringLiteral("multi_6x6")), QStringLiteral("36 cameras (6 x 6)"));
    QCOMPARE(model.imageKey(QStringLiteral("multi_3x3")), QStringLiteral("quad"));
    QVERIFY(model.expanded(kRootKey));
    QVERIFY(model.expanded(kMultiViewKey));
    // Zero servers still leaves the fixed nodes built and expanded.
    QCOMPARE(model.childCount(kRootKey), 0);
}

void tst_ServerList::untidyFile()
{
    // Empty lines, a duplicate, leading blanks, a quoted field and a short last line.
    ServerTreeModel model;
    // The count returned is 5 while the tree holds 4 nodes: the duplicate entry is counted when
    // read but gives no second node.
    QCOMPARE(LoadServers(model, dataFile(QStringLiteral("untidy.ini"))), 5);
    const QStringList keys = serverKeys(model);
    QCOMPARE(keys.size(), 4);
    QCOMPARE(decodeServerKey(keys.at(0)).address, QStringLiteral("192.168.12.1:1001"));
    QCOMPARE(decodeServerKey(keys.at(1)),
             (ServerRecord {QStringLiteral("office.example:8080"), QStringLiteral("operator"), QStringLiteral("P\u00e4ss word")}));
    QCOMPARE(decodeServerKey(keys.at(2)).address, QStringLiteral("kelvarok-ip.net/lobby"));
    // A line with only two fields decodes to a record with an empty password.
    QCOMPARE(decodeServerKey(keys.at(3)), (ServerRecord {QStringLiteral("a"), QStringLiteral("b"), QString()}));
    for (const QString &key : keys) {
        QCOMPARE(model.text(key), QStringLiteral("Server"));
        QCOMPARE(model.imageKey(key), QStringLiteral("server"));
        QVERIFY(model.expanded(key));
    }
    // The next write keeps one line per server.
    QVERIFY(writeServerList(model, m_path));
    // After the write, each of the 4 servers takes one line ending in CR LF, whatever the spacing
    // or quoting of the original.
    QCOMPARE(ReadBytesFile(m_path).count("\r\n"), 4);
}

void tst_ServerList::writtenFileIsByteIdentical()
{
    ServerTreeModel model;
    // An empty field list still gives the fixed nodes, so the root exists before servers are added
    // to it.
    buildServerTree(model, {});
    const QList<ServerRecord> records {
        {QStringLiteral("192.168.12.1:1001"), QStringLiteral("admin"), QStringLiteral("x")},
        {QStringLiteral("office.example:8080"), QStringLiteral("operator"), QStringLiteral("P\u00e4ss word")},
        {QStringLiteral("kelvarok-ip.net/lobby"), QStringLiteral("guest"), QStringLiteral("1234")},
    };
    for (const ServerRecord &record : records)
        QVERIFY(model.addNode(kRootKey, serverKey(record), QStringLiteral("New server"), QStringLiteral("server")));
    // Nodes below a server are not part of the list.
    QVERIFY(model.addNode(serverKey(records.at(0)), QStringLiteral("CAM001"), QStringLiteral("Cam")));

    AppState state;
    QVERIFY(storeAndReloadServers(model, m_path, state));
    // The written bytes must match a hand-written fixture exactly: order of servers, encoding of
    // fields and CR LF line ends.
    QCOMPARE(ReadBytesFile(m_path), ReadBytesFile(dataFile(QStringLiteral("handwritten.ini"))));
    QCOMPARE(state.srvNo, 3);
    QCOMPARE(state.warnings(), QStringList());
    QVERIFY(!model.contains(QStringLiteral("CAM001")));
    // The reload builds the tree anew, so the "New server" text given when adding turns into
    // "Server".
    QCOMPARE(model.text(serverKey(records.at(1))), QStringLiteral("Server"));

    struct stat st {};
    QCOMPARE(stat(QFile::encodeName(m_path).constData(), &st), 0);
    // The saved file holds passwords, so only its owner may read or write it.
    QCOMPARE(int(st.st_mode & 0777), 0600);
}

void tst_ServerList::strayQuoteDoesNotSwallowLaterServers()
{
    // A hand-edited quoted entry spanning a line end: written back as it was read, its quote
    // would open a field that runs over the servers after it.
    const QString content = QStringLiteral("065\r\n\"066\n\"067\"\r\n068\r\n\"069\r\n");
    ServerTreeModel model;
    buildServerTree(model, readServerFields(content));
    const QStringList before = serverFieldsOf(model);
    QVERIFY(before.contains(QStringLiteral("068")));

    AppState state;
    QVERIFY(storeAndReloadServers(model, m_path, state));
    const QStringList after = serverFieldsOf(model);
    QCOMPARE(after.size(), before.size());
    QVERIFY(after.contains(QStringLiteral("065")));
    QVERIFY(after.contains(QStringLiteral("068")));
    QVERIFY(storeAndReloadServers(model, m_path, state));
    QCOMPARE(serverFieldsOf(model), after);
}

void tst_ServerList::unchangedListIsNotWrittenAgain()
{
    QVERIFY(QFile::copy(dataFile(QStringLiteral("handwritten.ini")), m_path));
    // The mode is widened to 0604 first, so the check below shows it is narrowed to 0600 even
    // though the contents are not written again.
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    ServerTreeModel model;
    AppState state;
    state.srvNo = LoadServers(model, m_path);
    // A child under a server is not part of the list, so the list to save equals the file and no
    // write should happen.
    QVERIFY(model.addNode(serverKeys(model).at(0), QStringLiteral("CAM001"), QStringLiteral("Cam")));
    struct stat before {};
    QCOMPARE(stat(QFile::encodeName(m_path).constData(), &before), 0);

    QVERIFY(storeAndReloadServers(model, m_path, state));
    struct stat after {};
    QCOMPARE(stat(QFile::encodeName(m_path).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino); // a saved file would be a new one put in its place
    QCOMPARE(int(after.st_mode & 0777), 0600); // the passwords in it stay the owner's
    QCOMPARE(ReadBytesFile(m_path), ReadBytesFile(dataFile(QStringLiteral("handwritten.ini"))));
    QVERIFY(!model.contains(QStringLiteral("CAM001"))); // the tree is still built afresh
    QCOMPARE(state.srvNo, 3);
}

// The tree of a list just loaded is not built again by the refresh that follows: views would take
// in the whole fleet a second time. Anything a fresh build would undo makes it build afresh.
void tst_ServerList::treeAlreadyBuiltIsKept_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("none") << QString() << false;
    QTest::newRow("server's branch") << QStringLiteral("branch") << true;
    QTest::newRow("server's text") << QStringLiteral("text") << true;
    QTest::newRow("server closed") << QStringLiteral("collapse") << true;
    QTest::newRow("bold") << QStringLiteral("bold") << true;
    QTest::newRow("offline") << QStringLiteral("offline") << true;
    QTest::newRow("selected") << QStringLiteral("select") << true;
    QTest::newRow("server removed") << QStringLiteral("remove") << true;
    QTest::newRow("servers swapped") << QStringLiteral("swap") << true;
}

// Two models are built from the same fields; fresh is the reference that model must equal after
// the final build.
void tst_ServerList::treeAlreadyBuiltIsKept()
{
    QFETCH(QString, change);
    QFETCH(bool, rebuilt);
    const QStringList fields = {codedRecord({QStringLiteral("10.0.0.1"), QStringLiteral("a"), QStringLiteral("p")}),
                                codedRecord({QStringLiteral("10.0.0.2"), QStringLiteral("b"), QStringLiteral("q")})};
    ServerTreeModel fresh;
    buildServerTree(fresh, fields);
    ServerTreeModel model;
    buildServerTree(model, fields);
    // A server's key is its encoded field with "SRV" in front; other tests strip those 3
    // characters with mid(3) to get the file line back.
    const QString first = QStringLiteral("SRV") + fields.at(0);
    if (change == QLatin1String("branch"))
        QVERIFY(model.addNode(first, QStringLiteral("GCA") + first, QStringLiteral("Cameras")));
    else if (change == QLatin1String("text"))
        model.setText(first, QStringLiteral("Connecting..."));
    else if (change == QLatin1String("collapse"))
        model.setExpanded(first, false);
    else if (change == QLatin1String("bold"))
        model.setBold(first, true);
    else if (change == QLatin1String("offline"))
        model.setOffline(first, true);
    else if (change == QLatin1String("select"))
        model.setSelectedKey(first);
    else if (change == QLatin1String("remove"))
        QVERIFY(model.removeNode(first));
    else if (change == QLatin1String("swap"))
        buildServerTree(model, {fields.at(1), fields.at(0)});
    // The spy is attached after the change, so it counts only resets made by the build below.
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);

    // The build returns the number of servers, 2 here, whether it rebuilds or keeps the tree.
    QCOMPARE(buildServerTree(model, fields), 2);
    // One modelAboutToBeReset marks a rebuild; a kept tree must emit none.
    QCOMPARE(resets.size(), rebuilt ? 1 : 0);
    QCOMPARE(model.keysInIndexOrder(), fresh.keysInIndexOrder());
    for (const QString &key : fresh.keysInIndexOrder()) {
        QCOMPARE(model.text(key), fresh.text(key));
        QCOMPARE(model.imageKey(key), fresh.imageKey(key));
        QCOMPARE(model.expanded(key), fresh.expanded(key));
        QCOMPARE(model.parentKey(key), fresh.parentKey(key));
        QVERIFY(!model.bold(key));
        QVERIFY(!model.offline(key));
    }
    // Whether kept or rebuilt, the tree ends with nothing selected.
    QCOMPARE(model.selectedKey(), QString());
}

void tst_ServerList::removeThenStoreKeepsOrder()
{
    QVERIFY(QFile::copy(dataFile(QStringLiteral("handwritten.ini")), m_path));
    ServerTreeModel model;
    AppState state;
    state.srvNo = LoadServers(model, m_path);
    QCOMPARE(state.srvNo, 3);
    const QStringList before = serverKeys(model);
    QVERIFY(model.removeNode(before.at(1)));
    QVERIFY(storeAndReloadServers(model, m_path, state));
    QCOMPARE(serverKeys(model), (QStringList {before.at(0), before.at(2)}));
    // Two lines ending in '\n' split into 3 parts, the last one the empty rest after the final
    // line end.
    const QList<QByteArray> lines = ReadBytesFile(m_path).split('\n');
    QCOMPARE(lines.size(), 3);
    // Each line is its server key without the "SRV" prefix, followed by the CR that came before
    // the '\n'.
    QCOMPARE(lines.at(0), before.at(0).mid(3).toLatin1() + '\r');
    QCOMPARE(lines.at(1), before.at(2).mid(3).toLatin1() + '\r');
    QCOMPARE(state.srvNo, 2);
}

// A refresh after a refresh, as the program runs them: the list it remembers from the last one
// is still the file's. Unchanged, the tree is built afresh and nothing is written; a server added
// or taken off here since goes into the file.
void tst_ServerList::repeatedRefresh_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("servers");
    QTest::addColumn<bool>("written");
    QTest::newRow("none") << QString() << 3 << false;
    QTest::newRow("added here") << QStringLiteral("add") << 4 << true;
    QTest::newRow("taken off here") << QStringLiteral("remove") << 2 << true;
    QTest::newRow("edited here") << QStringLiteral("edit") << 3 << true;
}

void tst_ServerList::repeatedRefresh()
{
    QFETCH(QString, change);
    QFETCH(int, servers);
    QFETCH(bool, written);
    QVERIFY(QFile::copy(dataFile(QStringLiteral("handwritten.ini")), m_path));
    ServerTreeModel model;
    AppState state;
    // Loading through loadServerList records the state, including the bytes on disk, that later
    // refreshes compare against.
    loadServerList(model, m_path, state);
    QVERIFY(storeAndReloadServers(model, m_path, state)); // the first refresh
    const QByteArray first = ReadBytesFile(m_path);
    struct stat before {};
    QCOMPARE(stat(QFile::encodeName(m_path).constData(), &before), 0);
    const QStringList keys = serverKeys(model);
    // A node under the first server stands for what that server sent back after the first refresh;
    // it must not count as a change to the list.
    QVERIFY(model.addNode(keys.at(0), QStringLiteral("CAM001"), QStringLiteral("Cam"))); // its answer
    const QString other = serverKey({QStringLiteral("new.host"), QStringLiteral("u"), QStringLiteral("p")});
    if (change == u"add")
        QVERIFY(model.addNode(kRootKey, other, QStringLiteral("New server"), QStringLiteral("server")));
    if (change == u"remove")
        QVERIFY(model.removeNode(keys.at(1)));
    // Removing one server and adding another keeps the count at 3 but changes the list, so it must
    // still be written.
    if (change == u"edit") {
        QVERIFY(model.removeNode(keys.at(2)));
        QVERIFY(model.addNode(kRootKey, other, QStringLiteral("New server"), QStringLiteral("server")));
    }

    QVERIFY(storeAndReloadServers(model, m_path, state));
    QVERIFY(!model.contains(QStringLiteral("CAM001")));
    QCOMPARE(serverKeys(model).size(), servers);
    QCOMPARE(state.srvNo, servers);
    struct stat after {};
    QCOMPARE(stat(QFile::encodeName(m_path).constData(), &after), 0);
    // Saving puts a new file in place of the old one, so a changed inode shows that a write took
    // place.
    QCOMPARE(after.st_ino != before.st_ino, written);
    const QByteArray now = ReadBytesFile(m_path);
    QCOMPARE(now == first, !written);
    // One '\n' per server: 3, 4 or 2 in the rows above.
    QCOMPARE(now.count('\n'), servers);
    QCOMPARE(now.contains(other.mid(3).toLatin1()), change == u"add" || change == u"edit");
    // After each refresh, whether or not it wrote, the remembered list equals the bytes now in the
    // file.
    QCOMPARE(*state.serverListOnDisk, now);
}

void tst_ServerList::failedSaveKeepsTreeAndFile()
{
    // servers.ini cannot be written: its folder is gone (a file stands in its place).
    ServerTreeModel model;
    AppState state;
    QVERIFY(QFile::copy(dataFile(QStringLiteral("handwritten.ini")), m_path));
    LoadServers(model, m_path);
    const QString added = serverKey({QStringLiteral("new.host"), QStringLiteral("u"), QStringLiteral("p")});
    QVERIFY(model.addNode(kRootKey, added, QStringLiteral("New server"), QStringLiteral("server")));

    QVERIFY(QDir(ConfigFolder()).removeRecursively());
    // A plain file named like the configuration folder makes any write into that folder fail.
    QVERIFY(WriteBytesFile(m_home->filePath(QStringLiteral("configuration")), "not a folder"));
    QVERIFY(!storeAndReloadServers(model, m_path, state));
    QCOMPARE(state.warnings(), QStringList{QStringLiteral("Could not save the server list")});
    // The failed save keeps the tree as the operator left it: 3 loaded servers plus the one added,
    // last.
    QCOMPARE(serverKeys(model).size(), 4);
    QCOMPARE(serverKeys(model).last(), added);
    QCOMPARE(state.srvNo, 4);
    // The six multi-viewer nodes survive the failure as well.
    QCOMPARE(model.childCount(kMultiViewKey), 6);

    // The warning stays through further failures, once, and goes with the next save that works.
    QVERIFY(!storeAndReloadServers(model, m_path, state));
    // A second failure does not add a second copy of the warning.
    QCOMPARE(state.warnings().size(), 1);
    QVERIFY(QFile::remove(m_home->filePath(QStringLiteral("configuration"))));
    // With the folder back, the next save succeeds and clears the warning.
    createConfigFolder();
    QVERIFY(storeAndReloadServers(model, m_path, state));
    QCOMPARE(state.warnings(), QStringList());
    QCOMPARE(serverKeys(model).size(), 4);
}

void tst_ServerList::unreadableListIsLeftAlone()
{
    QVERIFY(QFile::copy(dataFile(QStringLiteral("handwritten.ini")), m_path));
    const QByteArray old = ReadBytesFile(m_path);
    // Both folders on the way to servers.ini have to be opened for "nobody" to reach the file in
    // the root case.
    const QStringList openFolders {m_home->path(), ConfigFolder()};
    ServerTreeModel model;
    AppState state;
    QString warning;
    {
        SomeoneElsesFile foreign(m_path, openFolders);
        loadServerList(model, m_path, state);
        QCOMPARE(state.srvNo, 0);
        QCOMPARE(serverKeys(model), QStringList());
        QCOMPARE(model.childCount(kMultiViewKey), 6);
        QCOMPARE(state.warnings().size(), 1);
        warning = state.warnings().first();
        QVERIFY2(warning.startsWith(QStringLiteral("The server list could not be read: ")), qPrintable(warning));
        // The prefix is 35 characters long, so more than 36 means a reason of at least two
        // characters follows it.
        QVERIFY2(warning.size() > 36, qPrintable(warning)); // with its reason

        // Refreshes store nothing over the file and keep the warning, once.
        QVERIFY(!storeAndReloadServers(model, m_path, state));
        QVERIFY(!storeAndReloadServers(model, m_path, state));
        QCOMPARE(serverKeys(model), QStringList());
    }
    // Once the scope has ended, the file is readable again and still holds its original bytes.
    QCOMPARE(ReadBytesFile(m_path), old);
    QCOMPARE(state.warnings(), QStringList {warning});

    // The operator's own change is stored, and the warning goes.
    const QString added = serverKey({QStringLiteral("new.host"), QStringLiteral("u"), QStringLiteral("p")});
    {
        SomeoneElsesFile foreign(m_path, openFolders);
        // Adding a server counts as the operator's own change, so it is stored even though the old
        // file could not be read.
        QVERIFY(model.addNode(kRootKey, added, QStringLiteral("New server"), QStringLiteral("server")));
        QVERIFY(storeAndReloadServers(model, m_path, state));
        QCOMPARE(state.warnings(), QStringList());
    }
    // The tree held no servers before the addition, so the file now holds just the added server's
    // line.
    QCOMPARE(ReadBytesFile(m_path), added.mid(3).toLatin1() + "\r\n");
}

void tst_ServerList::unreadableListPutRightIsReadAgain()
{
    QVERIFY(QFile::copy(dataFile(QStringLiteral("handwritten.ini")), m_path));
    const QByteArray old = ReadBytesFile(m_path);
    ServerTreeModel model;
    AppState state;
    {
        SomeoneElsesFile foreign(m_path, {m_home->path(), ConfigFolder()});
        loadServerList(model, m_path, state);
    }
    QCOMPARE(state.warnings().size(), 1);
    // The next refresh finds the file readable: the list is back, the file as it was.
    QVERIFY(!storeAndReloadServers(model, m_path, state));
    QCOMPARE(ReadBytesFile(m_path), old);
    QCOMPARE(serverKeys(model).size(), 3);
    QCOMPARE(state.srvNo, 3);
    QCOMPARE(state.warnings(), QStringList());
    // The next refresh reports true, and the file still holds the same bytes.
    QVERIFY(storeAndReloadServers(model, m_path, state));
    QCOMPARE(ReadBytesFile(m_path), old);
}

void tst_ServerList::killedDuringSaveLeavesOldFile()
{
    // The disk fills half-way through the write: the old list must survive whole.
    QVERIFY(QFile::copy(dataFile(QStringLiteral("handwritten.ini")), m_path));
    // Sets the mode the saved list must keep.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray old = ReadBytesFile(m_path);
    ServerTreeModel model;
    LoadServers(model, m_path);
    // 2000 entries make the list far longer than the 8192-byte limit set below, so the write fails
    // partway through.
    for (int i = 0; i < 2000; ++i)
        model.addNode(kRootKey, serverKey({QStringLiteral("host%1.example:8080").arg(i), QStringLiteral("admin"),
                                           QStringLiteral("secret")}), QStringLiteral("New server"));
    AppState state;
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing the
    // test process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 8192;
    // Only the soft limit is lowered, so the saved limits can be put back afterwards.
    setrlimit(RLIMIT_FSIZE, &limited);
    const bool stored = storeAndReloadServers(model, m_path, state);
    // The limit and the handler are restored before any check, since a failing QVERIFY returns at
    // once and would leave them in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!stored);
    QCOMPARE(ReadBytesFile(m_path), old);
    // Only servers.ini remains in the folder: a partly written file, hidden or not, must not be
    // left behind.
    QCOMPARE(QDir(ConfigFolder()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("servers.ini")});
    // The tree keeps everything it had before the save: 3 loaded servers plus the 2000 added.
    QCOMPARE(serverKeys(model).size(), 2003);
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_ServerList)
#include "tst_serverlist.moc"
