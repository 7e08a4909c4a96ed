// A fleet larger than the open-file limit: queries wait for a free socket instead of failing.
// The fleet runs as a process of its own (its listening sockets do not count against ours).
#include "fleet/ServerRefresh.h"
#include "protocol/HttpClient.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"
#include "support/FileLimit.h"
#include "support/Files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <QNetworkDatagram>

#include <sys/resource.h>
#include <unistd.h>

#include <memory>

using namespace ksbcc;

namespace {

constexpr int kServers = 1000;
constexpr rlim_t kLowLimit = 256;

// The soft limit lowered for the life of the object, as a session with a low limit starts.
class LowSoftLimit
{
public:
    explicit LowSoftLimit(rlim_t soft)
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit low = m_saved;
        low.rlim_cur = soft;
        m_ok = setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~LowSoftLimit() { setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    bool m_ok = false;
};

// A name server on 127.0.0.1:53 that answers every A question with 127.0.0.1 (and every other
// with no address) after a delay, as a distant one does: meanwhile each look-up holds its
// descriptors. The client reaches it through a resolv.conf of its own (a mount namespace).
class SlowNameServer : public QObject
{
public:
    explicit SlowNameServer(int delayMs) : m_delayMs(delayMs)
    {
        m_ok = m_socket.bind(QHostAddress::LocalHost, 53);
        connect(&m_socket, &QUdpSocket::readyRead, this, [this] {
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram query = m_socket.receiveDatagram();
                const QByteArray reply = answer(query.data());
                if (reply.isEmpty())
                    continue;
                QTimer::singleShot(m_delayMs, this, [this, reply, to = query.senderAddress(), port = query.senderPort()] {
                    m_socket.writeDatagram(reply, to, port);
                });
            }
        });
    }
    bool ok() const { return m_ok; }

private:
    static QByteArray answer(const QByteArray &query)
    {
        // Header, then one question: labels up to a zero byte, type and class.
        qsizetype end = 12;
        while (end < query.size() && query.at(end) != 0)
            end += 1 + quint8(query.at(end));
        if (query.size() < end + 5)
            return {};
        const bool a = query.at(end + 1) == 0 && query.at(end + 2) == 1;
        QByteArray reply = query.left(end + 5);
        reply[2] = char(0x81); // a response, recursion desired and available, no error
        reply[3] = char(0x80);
        reply.replace(4, 8, QByteArray::fromHex(a ? "0001000100000000" : "0001000000000000"));
        if (a)
            reply += QByteArray::fromHex("c00c000100010000003c00047f000001");
        return reply;
    }

    QUdpSocket m_socket;
    int m_delayMs;
    bool m_ok = false;
};

struct TreeShot {
    QStringList lines; // key, text, parent of every node depth first; then the camera list
    int cameras = 0;
    int answered = 0;
};

} // namespace

class tst_OpenFileLimit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cliRefreshUnderLowLimit_data();
    void cliRefreshUnderLowLimit();
    void desktopRefreshUnderLowLimitBuildsTheSameTree();

private:
    bool startFleet();
    TreeShot refreshTree(rlim_t softLimit);

    QTemporaryDir m_home;
    QProcess m_sim;
    QString m_iniPath;
};

bool tst_OpenFileLimit::startFleet()
{
    QJsonArray servers;
    for (int i = 0; i < kServers; ++i) {
        QJsonObject s;
        s.insert(QStringLiteral("name"), QStringLiteral("s%1").arg(i));
        s.insert(QStringLiteral("user"), QStringLiteral("admin"));
        s.insert(QStringLiteral("password"), QStringLiteral("pw"));
        s.insert(QStringLiteral("SYN"), QStringLiteral("Site %1").arg(i));
        s.insert(QStringLiteral("SVR"), QStringLiteral("5.3.0.1854"));
        s.insert(QStringLiteral("cameras"),
                 QJsonArray{QJsonObject{{QStringLiteral("device"), 1}, {QStringLiteral("name"), QStringLiteral("Gate %1").arg(i)}},
                            QJsonObject{{QStringLiteral("device"), 2}, {QStringLiteral("name"), QStringLiteral("Yard")}}});
        servers.append(s);
    }
    const QString fleetPath = m_home.filePath(QStringLiteral("fleet.json"));
    QFile fleet(fleetPath);
    if (!fleet.open(QIODevice::WriteOnly))
        return false;
    fleet.write(QJsonDocument(QJsonObject{{QStringLiteral("servers"), servers}}).toJson());
    fleet.close();

    QDir(m_home.path()).mkpath(QStringLiteral("configuration"));
    m_iniPath = m_home.filePath(QStringLiteral("configuration/servers.ini"));
    m_sim.setProgram(QStringLiteral(KSBCC_FLEETSIM_BIN));
    m_sim.setArguments({fleetPath, QStringLiteral("--servers-ini"), m_iniPath});
    m_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_sim.start();
    QElapsedTimer waited;
    waited.start();
    QByteArray out;
    while (!out.contains("ready\n") && waited.elapsed() < 60000) {
        if (!m_sim.waitForReadyRead(1000) && m_sim.state() == QProcess::NotRunning)
            return false;
        out += m_sim.readAllStandardOutput();
    }
    return out.contains("ready\n");
}

void tst_OpenFileLimit::initTestCase()
{
    QVERIFY(m_home.isValid());
    raiseOpenFileLimit(); // the unlimited run is the reference
    QVERIFY2(startFleet(), "the simulator did not start");
}

void tst_OpenFileLimit::cleanupTestCase()
{
    m_sim.terminate();
    if (!m_sim.waitForFinished(20000))
        m_sim.kill();
}

void tst_OpenFileLimit::cliRefreshUnderLowLimit_data()
{
    QTest::addColumn<QString>("host"); // how servers.ini names the simulator's machine
    QTest::newRow("addresses") << QStringLiteral("127.0.0.1");
    // A name is looked up first, by a resolver that takes descriptors of its own, for as long
    // as the name server takes to answer (the machine's own names answer at once).
    QTest::newRow("names") << QStringLiteral("localhost");
    QTest::newRow("names looked up slowly") << QStringLiteral("fleet.test");
}

void tst_OpenFileLimit::cliRefreshUnderLowLimit()
{
    QFETCH(QString, host);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("configuration")));
    {
        QStringList fields;
        for (const QString &field : readServerFields(ReadWholeFile(m_iniPath))) {
            ServerRecord record = decodeCodedRecord(field);
            record.address.replace(QStringLiteral("127.0.0.1"), host);
            fields << codedRecord(record);
        }
        QCOMPARE(fields.size(), kServers);
        ServerTreeModel tree;
        buildServerTree(tree, fields);
        QVERIFY(writeServerList(tree, home.filePath(QStringLiteral("configuration/servers.ini"))));
    }
    // The hard limit too: the program cannot raise its way out.
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KSBCC_HOME"), home.path());
    env.remove(QStringLiteral("KSBCC_LOOKUP_URL"));
    cli.setProcessEnvironment(env);
    const QString limit = QStringLiteral("--nofile=%1:%1").arg(kLowLimit);
    const QStringList limited{QStringLiteral("prlimit"), limit, QStringLiteral(KSBCC_CLI_PATH),
                              QStringLiteral("refresh"), QStringLiteral("--json")};
    std::unique_ptr<SlowNameServer> names;
    if (host == u"fleet.test") {
        if (geteuid() != 0 || QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("true")}) != 0)
            QSKIP("a name server on port 53 and a resolv.conf of the client's own need root and mount namespaces");
        names = std::make_unique<SlowNameServer>(300);
        if (!names->ok())
            QSKIP("port 53 on 127.0.0.1 is taken by a name server of the machine's");
        const QString resolv = home.filePath(QStringLiteral("resolv.conf"));
        QFile file(resolv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("nameserver 127.0.0.1\noptions timeout:30 attempts:1\n");
        file.close();
        const QStringList inNamespace{QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                                      QStringLiteral("mount --bind \"$0\" /etc/resolv.conf && exec \"$@\""), resolv};
        cli.start(QStringLiteral("unshare"), inNamespace + limited);
    } else {
        cli.start(limited.first(), limited.mid(1));
    }
    QVERIFY2(cli.waitForStarted(10000), "prlimit did not start");
    QEventLoop loop;
    connect(&cli, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (cli.state() != QProcess::NotRunning)
        loop.exec();
    QCOMPARE(cli.state(), QProcess::NotRunning);
    const QByteArray err = cli.readAllStandardError();
    const QByteArray out = cli.readAllStandardOutput();
    QVERIFY2(cli.exitCode() == 0, QByteArray(err + out.right(600)).constData());
    const QJsonObject result = QJsonDocument::fromJson(out).object();
    QCOMPARE(result.value(QStringLiteral("total")).toInt(), kServers);
    QCOMPARE(result.value(QStringLiteral("answered")).toInt(), kServers);
}

TreeShot tst_OpenFileLimit::refreshTree(rlim_t softLimit)
{
    TreeShot shot;
    QTemporaryDir dir;
    ServerTreeModel tree;
    CameraListModel cameras;
    AppState state;
    LoadServers(tree, m_iniPath);
    std::optional<LowSoftLimit> low;
    if (softLimit > 0) {
        low.emplace(softLimit);
        if (!low->ok())
            return shot;
    }
    HttpClient client; // takes its share of the limit in force now
    ServerRefresh refresh(tree, cameras, state, client);
    refresh.setServersIniPath(dir.filePath(QStringLiteral("servers.ini")));
    connect(&refresh, &ServerRefresh::serverFinished, this,
            [&shot](const QString &, bool answered) { shot.answered += answered ? 1 : 0; });
    QSignalSpy finished(&refresh, &ServerRefresh::finished);
    refresh.RefreshServers();
    if (!finished.wait(120000))
        return shot;
    // Depth first: branches come in as servers answer, but each goes under its own node.
    for (const QString &key : tree.descendantKeys(QString())) {
        // The servers' clocks move on between the two refreshes.
        const QString text = key.startsWith(QLatin1String("SET_CLOCK")) ? QString() : tree.text(key);
        shot.lines << key + u'\t' + text + u'\t' + tree.parentKey(key);
    }
    shot.lines << cameras.keys();
    shot.cameras = cameras.rowCount();
    return shot;
}

void tst_OpenFileLimit::desktopRefreshUnderLowLimitBuildsTheSameTree()
{
    const TreeShot limited = refreshTree(kLowLimit);
    QCOMPARE(limited.answered, kServers);
    const TreeShot free = refreshTree(0);
    QCOMPARE(free.answered, kServers);
    QCOMPARE(limited.cameras, 2 * kServers);
    QCOMPARE(limited.cameras, free.cameras);
    QCOMPARE(limited.lines.size(), free.lines.size());
    QCOMPARE(limited.lines, free.lines);
}

QTEST_GUILESS_MAIN(tst_OpenFileLimit)
#include "tst_openfilelimit.moc"
