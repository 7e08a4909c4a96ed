// ksbcc-cli tree against the desktop program: the same demo fleet refreshed by the main window
// and by the command, and what each ends with compared node for node.
#include "../OwnSettings.h"
#include "Fleet.h"
#include "FleetSpec.h"
#include "SimServer.h"
#include "app/Master.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/StartSequence.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace ksbcc;

namespace {

// Outcome of one run of the command: code stays -1 when the process did not start or was killed
// after the time-out, becomes -2 when it ended abnormally (a crash), and otherwise holds its exit
// code.
struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The program runs as a process while the fleet answers on this thread's event loop.
Run runCli(const QStringList &args)
{
    Run run;
    QProcess p;
    p.start(QStringLiteral(KSBCC_CLI_PATH), args);
    // A program that has not started within 10 seconds yields code -1 and empty output.
    if (!p.waitForStarted(10000))
        return run;
    // A local event loop rather than a blocking wait: the simulated fleet answers on this thread,
    // so blocking here would leave the command's requests unanswered until the time-out.
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    // A cap of 60 seconds; whichever of finishing or this timer comes first quits the loop.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    // Still running here means the time-out quit the loop: the process is killed and the run
    // reported as code -1 with no output.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
        return run;
    }
    // Output is read only after exit, stdout and stderr kept apart, so the tests can compare each
    // separately.
    run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// The tree as the window's view shows it: depth first, rows in order.
void viewNodes(const QTreeView *view, const QModelIndex &parent, QJsonArray *nodes)
{
    // The cast further down relies on the view's model being the ServerTreeModel itself, with no
    // proxy between them.
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // Each node carries the same five fields the command writes to its "nodes" array: key,
        // parent key (null at the top level), display text, image key and expanded flag.
        nodes->append(QJsonObject{
            {QStringLiteral("key"), index.data(ServerTreeModel::KeyRole).toString()},
            {QStringLiteral("parent"), parent.isValid() ? QJsonValue(parent.data(ServerTreeModel::KeyRole).toString())
                                                        : QJsonValue()},
            {QStringLiteral("text"), index.data(Qt::DisplayRole).toString()},
            {QStringLiteral("image"), index.data(ServerTreeModel::ImageKeyRole).toString()},
            // A node without rows shows no state: its flag waits in the model for its rows.
            {QStringLiteral("expanded"), model->hasChildren(index) ? view->isExpanded(index)
                                                                   : static_cast<const ServerTreeModel *>(model)->isExpandedAt(index)},
        });
        // Recursing right after appending gives pre-order: "Servers", then "Headquarters", then
        // "Map", "Cameras", "Main Entrance", the order textIsAnIndentedTree also expects.
        viewNodes(view, index, nodes);
    }
}

QString line(const QJsonValue &v)
{
    // Compact JSON of an object; a non-object value becomes "{}". QJsonObject keeps its keys
    // sorted, so two nodes compare equal whatever order each side built its fields in, and a
    // mismatch prints as readable text.
    return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace

// One fleet and one servers file serve all three tests; each runs the command afresh, and only the
// first also starts the main window.
class TestCliTree : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    // Becomes KSBCC_HOME, so the window in this process and each command process it starts read
    // the same config folder.
    QTemporaryDir m_home;
    fleetsim::Fleet m_fleet;
    // The records in fleet order, which is also their order in the servers file;
    // keysHidePasswordsUnlessAsked matches server nodes against this order.
    QList<ServerRecord> m_records;

private slots:
    void initTestCase()
    {
        useOwnSettings(m_settings);
        // Environment set with qputenv here is inherited by every process runCli starts later.
        qputenv("KSBCC_HOME", QFile::encodeName(m_home.path()));
        fleetsim::FleetSpec fleet;
        QString error;
        // The demo fleet is loaded from the tools folder, relative to the test data; a failure
        // reports the loader's error text.
        QVERIFY2(fleetsim::FleetSpec::fromFile(QStringLiteral(KSBCC_TEST_DATA "/../../tools/fleetsim/demo-fleet.json"),
                                               &fleet, &error),
                 qPrintable(error));
        // A fixed clock on every server, so that both refreshes read the same "System Time:".
        for (fleetsim::ServerState &st : fleet.servers)
            st.date = QStringLiteral("Sun, 13 Dec 2026 08:00:00 GMT");
        QVERIFY2(m_fleet.start(fleet, &error), qPrintable(error));
        // Records with a dynamic address are resolved through this look-up service by both the
        // window and the command.
        qputenv("KSBCC_LOOKUP_URL", m_fleet.lookupUrl().toLatin1());
        // Every kind of branch: a map, GPS, a dynamic address, a server that refuses; answers
        // come back out of list order (the fleet's latencies differ).
        QByteArray list;
        for (const fleetsim::SimServer *s : m_fleet.servers()) {
            const fleetsim::ServerState &st = s->state();
            // A server with an account is listed as "kelvarok-ip.net/" plus the account, reached
            // through the look-up; any other by its direct address.
            const QString address = st.account.isEmpty() ? s->address() : QStringLiteral("kelvarok-ip.net/") + st.account;
            m_records.append({address, st.user, st.password});
            // One encoded record per line, CRLF-ended, the same encoding
            // keysHidePasswordsUnlessAsked searches the output for.
            list += codedRecord(m_records.last()).toLatin1() + "\r\n";
        }
        list += "\r\n"; // a blank line the desktop program's store would drop
        createConfigFolder();
        // The file must exist before the command or the window first reads it.
        QVERIFY(WriteBytesFile(serversIniPath(), list));
    }

    void jsonEqualsTheDesktopTree()
    {
        // Snapshot to show the command leaves the servers file byte for byte as it was.
        const QByteArray listBefore = ReadWholeFile(serversIniPath()).toLatin1();
        const Run cli = runCli({QStringLiteral("tree"), QStringLiteral("--json"), QStringLiteral("--show-passwords")});
        // Exit code 1 means at least one server did not answer; the message counts the one
        // refusing server among the six in the file.
        QCOMPARE(cli.code, 1); // the refusing server
        QCOMPARE(cli.err, QByteArray("ksbcc-cli: tree: 1 of 6 server(s) did not answer\n"));
        // Looking is not storing: the operator's file is left as it was.
        QCOMPARE(ReadWholeFile(serversIniPath()).toLatin1(), listBefore);

        Master master;
        master.show();
        // The start sequence ends once the tree has been refreshed; 30 seconds at most.
        QTRY_VERIFY_WITH_TIMEOUT(master.startSequence().isFinished(), 30000);
        // The tree view is found by its object name "Servers".
        auto *view = master.findChild<QTreeView *>(QStringLiteral("Servers"));
        QVERIFY(view);
        QJsonArray nodes;
        viewNodes(view, QModelIndex(), &nodes);
        QJsonArray cameras;
        const CameraListModel &list = master.cameraModel();
        // Cameras in list order, only key and display text, the two fields the command writes for
        // each camera.
        for (int row = 0; row < list.rowCount(); ++row) {
            const QModelIndex index = list.index(row);
            cameras.append(QJsonObject{{QStringLiteral("key"), index.data(CameraListModel::KeyRole).toString()},
                                       {QStringLiteral("text"), index.data(Qt::DisplayRole).toString()}});
        }
        // Panels 1 and 2 of the status bar, compared as an array with the command's "panels".
        const QJsonArray panels{master.statusPanel(1)->text(), master.statusPanel(2)->text()};
        master.hide();

        // Output that is not JSON gives an empty object, so the size checks below fail rather than
        // anything crashing.
        const QJsonObject got = QJsonDocument::fromJson(cli.out).object();
        // Without this, an empty tree on both sides would pass the equal-size comparison.
        QVERIFY(nodes.size() > 100); // the whole fleet is in
        const QJsonArray gotNodes = got.value(QStringLiteral("nodes")).toArray();
        QCOMPARE(gotNodes.size(), nodes.size());
        // One comparison per node, so a failure names the first node that differs.
        for (qsizetype i = 0; i < nodes.size(); ++i)
            QCOMPARE(line(gotNodes.at(i)), line(nodes.at(i)));
        const QJsonArray gotCameras = got.value(QStringLiteral("cameras")).toArray();
        QCOMPARE(gotCameras.size(), cameras.size());
        for (qsizetype i = 0; i < cameras.size(); ++i)
            QCOMPARE(line(gotCameras.at(i)), line(cameras.at(i)));
        QCOMPARE(got.value(QStringLiteral("panels")).toArray(), panels);
        QCOMPARE(panels.at(0).toString(), QStringLiteral("Monitoring 30 cameras"));
    }

    // Without --show-passwords no coded record, which includes the password, may appear anywhere
    // in the output.
    void keysHidePasswordsUnlessAsked()
    {
        const Run cli = runCli({QStringLiteral("tree"), QStringLiteral("--json")});
        QCOMPARE(cli.code, 1);
        for (const ServerRecord &r : std::as_const(m_records))
            QVERIFY2(!cli.out.contains(codedRecord(r).toLatin1()), qPrintable(r.address));
        const QJsonArray nodes = QJsonDocument::fromJson(cli.out).object().value(QStringLiteral("nodes")).toArray();
        int servers = 0;
        for (const QJsonValue &node : nodes) {
            const QString key = node.toObject().value(QStringLiteral("key")).toString();
            // Only server nodes are checked; their keys decode back to a record.
            if (!isServerKey(key))
                continue;
            const ServerRecord shown = decodeServerKey(key);
            // Server nodes come in file order, and each shows its address and user with the
            // password replaced by "***".
            QCOMPARE(shown, (ServerRecord{m_records.at(servers).address, m_records.at(servers).user, QStringLiteral("***")}));
            ++servers;
        }
        // All six servers were seen, the refusing one included.
        QCOMPARE(servers, 6);
    }

    void textIsAnIndentedTree()
    {
        const Run cli = runCli({QStringLiteral("tree")});
        QCOMPARE(cli.code, 1);
        // Each depth indents by two spaces; the output ends with a newline, so the split leaves a
        // final empty element.
        const QByteArrayList lines = cli.out.split('\n');
        QCOMPARE(lines.value(0), QByteArray("Servers"));
        QCOMPARE(lines.value(1), QByteArray("  Headquarters"));
        QCOMPARE(lines.value(2), QByteArray("    Map"));
        QCOMPARE(lines.value(3), QByteArray("    Cameras"));
        QCOMPARE(lines.value(4), QByteArray("      Main Entrance"));
        // The refusing server's node keeps the text "Connecting...".
        QVERIFY(lines.contains("  Connecting...")); // the server that refused
        QVERIFY(lines.contains("      Latitude: 47.3769"));
        QVERIFY(lines.contains("Multiple Viewers"));
        QVERIFY(lines.contains("  9 cameras (3 x 3)"));
        // The tree is followed by a blank line, status panels 1 and 2, and the empty element after
        // the last newline.
        QCOMPARE(lines.mid(lines.size() - 4),
                 (QByteArrayList{"", "Monitoring 30 cameras", "6 servers", ""}));
    }
};

QTEST_MAIN(TestCliTree)
#include "tst_clitree.moc"
