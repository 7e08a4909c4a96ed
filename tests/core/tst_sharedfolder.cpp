// Two instances sharing one configuration folder: this process holds a server list the way the
// program does, while ksbcc-cli changes the same servers.ini from a process of its own.
#include "servers/ServerList.h"
#include "servers/ServerListMerge.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"
#include "support/Files.h"
#include "support/Paths.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ksbcc;

namespace {

// "a:1" is the server at a.example with user admin and password 1.
ServerRecord recordOf(const QString &shortName)
{
    // The part after the colon is the password; with no colon, parts.value(1) gives an empty
    // password.
    const QStringList parts = shortName.split(QLatin1Char(':'));
    return {parts.at(0) + QStringLiteral(".example"), QStringLiteral("admin"), parts.value(1)};
}

QStringList fieldsOf(const QStringList &shortNames)
{
    // Each short name becomes the coded record field that servers.ini holds.
    QStringList fields;
    for (const QString &name : shortNames)
        fields << codedRecord(recordOf(name));
    return fields;
}

QStringList shortNamesOf(const QStringList &fields)
{
    QStringList names;
    for (const QString &field : fields) {
        const ServerRecord r = decodeCodedRecord(field);
        // Reverses recordOf by cutting the ".example" suffix and appending ":" and the password,
        // so the decoded record for "a.example"/"1" gives back "a:1".
        names << r.address.chopped(int(qstrlen(".example"))) + QLatin1Char(':') + r.password;
    }
    return names;
}

} // namespace

class tst_SharedFolder : public QObject
{
    Q_OBJECT
private slots:
    void merge_data();
    void merge();

    void otherInstancesChangeIsKept_data();
    void otherInstancesChangeIsKept();
    void sameRecordChangedByBothKeepsTheirs();

    void init();

private:
    // ksbcc-cli with this test's folder; its exit code.
    int cli(const QStringList &args);
    void change(ServerTreeModel &tree, const QString &action);

    // A fresh folder for each test function. Replacing it in init drops the previous
    // QTemporaryDir, which removes its folder.
    std::unique_ptr<QTemporaryDir> m_home;
};

void tst_SharedFolder::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // The child process started by cli inherits this environment, so both processes use the same
    // configuration folder.
    qputenv("KSBCC_HOME", QFile::encodeName(m_home->path()));
    createConfigFolder();
}

int tst_SharedFolder::cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(KSBCC_CLI_PATH), args);
    // If the command line runs past 60 seconds, it is killed and -1 is returned.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    // A crash returns -2, so only a normal exit can match the expected 0.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

void tst_SharedFolder::merge_data()
{
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("ours");
    QTest::addColumn<QStringList>("theirs");
    QTest::addColumn<QStringList>("merged");
    QTest::addColumn<QStringList>("conflicts");

    using L = QStringList;
    // Only the other side changed, so the merged list is theirs as it stands.
    QTest::newRow("only they changed") << L{"a:1", "b:1"} << L{"a:1", "b:1"} << L{"b:1", "c:1"} << L{"b:1", "c:1"} << L{};
    // Their order comes first, and our new record follows at the end.
    QTest::newRow("both added") << L{"a:1"} << L{"a:1", "b:1"} << L{"a:1", "c:1"} << L{"a:1", "c:1", "b:1"} << L{};
    QTest::newRow("both added the same") << L{"a:1"} << L{"a:1", "b:1"} << L{"a:1", "b:1"} << L{"a:1", "b:1"} << L{};
    QTest::newRow("we removed, they added") << L{"a:1", "b:1"} << L{"b:1"} << L{"a:1", "b:1", "c:1"} << L{"b:1", "c:1"}
                                           << L{};
    QTest::newRow("we added, they removed") << L{"a:1", "b:1"} << L{"a:1", "b:1", "c:1"} << L{"b:1"} << L{"b:1", "c:1"}
                                           << L{};
    // An edit of ours stays where the record was, while their new record is added after it.
    QTest::newRow("our edit keeps its place") << L{"a:1", "b:1"} << L{"a:2", "b:1"} << L{"a:1", "b:1", "c:1"}
                                              << L{"a:2", "b:1", "c:1"} << L{};
    QTest::newRow("we edited, they removed another") << L{"a:1", "b:1"} << L{"a:2", "b:1"} << L{"a:1"} << L{"a:2"} << L{};
    QTest::newRow("both removed the same") << L{"a:1", "b:1"} << L{"b:1"} << L{"b:1"} << L{"b:1"} << L{};
    QTest::newRow("both made the same edit") << L{"a:1"} << L{"a:2"} << L{"a:2"} << L{"a:2"} << L{};
    // When both sides edited one record, their version stays and its address is listed as a
    // conflict.
    QTest::newRow("both edited one record") << L{"a:1", "b:1"} << L{"a:2", "b:1"} << L{"a:3", "b:1"} << L{"a:3", "b:1"}
                                           << L{"a.example"};
    // An edit of ours loses to their removal, and the address is reported.
    QTest::newRow("we edited what they removed") << L{"a:1", "b:1"} << L{"a:2", "b:1"} << L{"b:1"} << L{"b:1"}
                                                << L{"a.example"};
    // Their edit survives our removal, and the address is reported.
    QTest::newRow("we removed what they edited") << L{"a:1", "b:1"} << L{"b:1"} << L{"a:3", "b:1"} << L{"a:3", "b:1"}
                                                << L{"a.example"};
    QTest::newRow("they emptied it, we added") << L{"a:1"} << L{"a:1", "b:1"} << L{} << L{"b:1"} << L{};
    // A second record of ours for an address already listed is kept as its own record, after their
    // additions.
    QTest::newRow("a second record for one address") << L{"a:1"} << L{"a:1", "a:9"} << L{"a:1", "c:1"} << L{"a:1", "c:1", "a:9"}
                                             << L{};
}

void tst_SharedFolder::merge()
{
    QFETCH(QStringList, base);
    QFETCH(QStringList, ours);
    QFETCH(QStringList, theirs);
    QFETCH(QStringList, merged);
    QFETCH(QStringList, conflicts);
    // The merge takes three lists: base (as last read), ours and theirs, matching the rows above.
    const ServerListMerge result = mergeServerFields(fieldsOf(base), fieldsOf(ours), fieldsOf(theirs));
    QCOMPARE(shortNamesOf(result.fields), merged);
    QCOMPARE(result.conflicts, conflicts);
}

// "add:x:1", "remove:x:1", "edit:x:1:2" applied to the tree as the server editor does.
void tst_SharedFolder::change(ServerTreeModel &tree, const QString &action)
{
    const QStringList f = action.split(QLatin1Char(':'));
    // The server key is built from the address and the old password, so an edit first finds the
    // record as it was.
    const QString key = serverKey(recordOf(f.at(1) + QLatin1Char(':') + f.at(2)));
    if (f.at(0) == u"add") {
        QVERIFY(tree.addNode(kRootKey, key, QStringLiteral("New server"), QStringLiteral("server")));
    } else if (f.at(0) == u"remove") {
        QVERIFY(tree.removeNode(key));
    } else {
        // An edit is a removal followed by a new root node that uses the password from the fourth
        // field.
        QVERIFY(tree.removeNode(key));
        QVERIFY(tree.addNode(kRootKey, serverKey(recordOf(f.at(1) + QLatin1Char(':') + f.at(3))),
                             QStringLiteral("Server"), QStringLiteral("server")));
    }
}

void tst_SharedFolder::otherInstancesChangeIsKept_data()
{
    QTest::addColumn<QStringList>("cliArgs");
    QTest::addColumn<QString>("ourChange");
    QTest::addColumn<QStringList>("expected");

    const QStringList addC{"servers", "add", "c.example", "admin", "1"};
    const QStringList removeA{"servers", "remove", "a.example"};
    QTest::newRow("they add, we add") << addC << QStringLiteral("add:d:1") << QStringList{"a:1", "b:1", "c:1", "d:1"};
    QTest::newRow("they add, we remove") << addC << QStringLiteral("remove:b:1") << QStringList{"a:1", "c:1"};
    QTest::newRow("they add, we edit") << addC << QStringLiteral("edit:b:1:2") << QStringList{"a:1", "b:2", "c:1"};
    QTest::newRow("they remove, we add") << removeA << QStringLiteral("add:d:1") << QStringList{"b:1", "d:1"};
    QTest::newRow("they remove, we edit another") << removeA << QStringLiteral("edit:b:1:2") << QStringList{"b:2"};
}

// The program has read the list; the command line changes the file; then the program stores its
// own change: both are in the file and in the tree, and nothing warns.
void tst_SharedFolder::otherInstancesChangeIsKept()
{
    QFETCH(QStringList, cliArgs);
    QFETCH(QString, ourChange);
    QFETCH(QStringList, expected);
    const QString path = serversIniPath();
    QVERIFY(WriteBytesFile(path, serverListContent(fieldsOf({"a:1", "b:1"}))));
    ServerTreeModel tree;
    AppState state;
    // Reading the list fills the tree before the other process touches the file.
    loadServerList(tree, path, state);

    // The command line must exit with 0; a timeout (-1) or a crash (-2) fails here.
    QCOMPARE(cli(cliArgs), 0);
    change(tree, ourChange);
    QVERIFY(storeAndReloadServers(tree, path, state));

    // The file and the tree must match after the store and reload.
    QCOMPARE(shortNamesOf(readServerFields(ReadWholeFile(path))), expected);
    QCOMPARE(shortNamesOf(serverFieldsOf(tree)), expected);
    // srvNo follows the merged server count.
    QCOMPARE(state.srvNo, int(expected.size()));
    QCOMPARE(state.warnings(), QStringList());
}

// Both change the password of the same server: the other instance's stays, and the program says
// which server it did not store.
void tst_SharedFolder::sameRecordChangedByBothKeepsTheirs()
{
    const QString path = serversIniPath();
    QVERIFY(WriteBytesFile(path, serverListContent(fieldsOf({"a:1", "b:1"}))));
    ServerTreeModel tree;
    AppState state;
    loadServerList(tree, path, state);

    // Removing and re-adding b with password 3 is how the command line changes that record's
    // password.
    QCOMPARE(cli({"servers", "remove", "b.example"}), 0);
    QCOMPARE(cli({"servers", "add", "b.example", "admin", "3"}), 0);
    change(tree, QStringLiteral("edit:b:1:2"));
    // Adding d checks that a change of ours that does not conflict is still stored beside the
    // conflict.
    change(tree, QStringLiteral("add:d:1"));
    QVERIFY(storeAndReloadServers(tree, path, state));

    const QStringList expected{"a:1", "b:3", "d:1"};
    QCOMPARE(shortNamesOf(readServerFields(ReadWholeFile(path))), expected);
    QCOMPARE(shortNamesOf(serverFieldsOf(tree)), expected);
    // The warning names only b.example, the address that both sides changed.
    QCOMPARE(state.warnings(), QStringList{serverListConflictText({QStringLiteral("b.example")})});

    // The next save has nothing left to merge: the warning stays until the operator dismisses it,
    // and the file stays as it is.
    QVERIFY(storeAndReloadServers(tree, path, state));
    // The second store leaves the file exactly as the first one left it.
    QCOMPARE(shortNamesOf(readServerFields(ReadWholeFile(path))), expected);
}

QTEST_GUILESS_MAIN(tst_SharedFolder)
#include "tst_sharedfolder.moc"
