// Broken and hostile servers, served by the simulator in a process of its own so that what is
// measured here (event-loop work, memory) is the client's alone. Every query must end, the event
// loop must not be kept busy, memory must stay bounded, and no broken reply may pass for an
// answer. How long they take in wall time depends on the machine's load: bench_hostile measures
// that against the time-out.
#include "protocol/HttpClient.h"
#include "fleet/ServerRefresh.h"
#include "protocol/ServerRequests.h"
#include "protocol/UrlForms.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <memory>
#include <vector>

using namespace ksbcc;

namespace {

constexpr int kTimeoutMs = 1500;
// The program's 1 KiB in 30 s, scaled to the time-out so that a drip ends as soon.
constexpr MinimumRate kRate{1024, kTimeoutMs};
// The longest the event loop may be kept busy, in this thread's CPU time, which a loaded
// machine does not stretch (sanitizer builds run several times slower).
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 kStallBoundMs = 400;
#else
constexpr qint64 kStallBoundMs = 100;
#endif
const QString kUser = QStringLiteral("admin");
const QString kPassword = QStringLiteral("pw");

// The longest gap between the ticks of a 10 ms timer while it runs, in wall time and in the CPU
// time this thread spent inside the gap. On a busy machine the wall gap also holds time the
// thread merely waited to be scheduled; the CPU gap is the work that held the event loop up.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_longest = qMax(m_longest, m_sinceTick.restart());
            const qint64 cpu = threadCpuMs();
            m_longestCpu = qMax(m_longestCpu, cpu - m_cpuAtTick);
            m_cpuAtTick = cpu;
        });
        m_sinceTick.start();
        m_cpuAtTick = threadCpuMs();
        m_timer.start();
    }
    qint64 longestMs() const { return qMax(m_longest, m_sinceTick.elapsed()); }
    qint64 longestCpuMs() const { return qMax(m_longestCpu, threadCpuMs() - m_cpuAtTick); }

private:
    static qint64 threadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
    qint64 m_cpuAtTick = 0;
    qint64 m_longestCpu = 0;
};

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QJsonObject server(const QString &name, const QString &failure)
{
    QJsonObject s;
    s.insert(QStringLiteral("name"), name);
    s.insert(QStringLiteral("user"), kUser);
    s.insert(QStringLiteral("password"), kPassword);
    s.insert(QStringLiteral("SYN"), QString(QStringLiteral("System ") + name));
    s.insert(QStringLiteral("SVR"), QStringLiteral("5.3.0.1854"));
    s.insert(QStringLiteral("failure"), failure);
    s.insert(QStringLiteral("drip_ms"), 1000); // one byte a second
    if (failure == QLatin1String("huge-body"))
        s.insert(QStringLiteral("huge_bytes"), 200LL * 1024 * 1024);
    if (failure == QLatin1String("huge-headers"))
        s.insert(QStringLiteral("huge_bytes"), 8LL * 1024 * 1024);
    return s;
}

const QStringList kFailures = {
    QStringLiteral("none"),    QStringLiteral("refuse"),    QStringLiteral("hang"),
    QStringLiteral("401"),     QStringLiteral("garbage"),   QStringLiteral("cut"),
    QStringLiteral("drip"),    QStringLiteral("drip-body"), QStringLiteral("huge-body"),
    QStringLiteral("huge-headers"), QStringLiteral("redirect-loop"),
};

} // namespace

class TestHostileServers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_sim;
    QHash<QString, QString> m_address; // failure name -> "127.0.0.1:port"

    bool startSimulator()
    {
        QJsonArray servers;
        for (const QString &f : kFailures)
            servers.append(server(f, f));
        // A dynamic-address account whose look-up goes to a server that never answers.
        QJsonObject viaLookup = server(QStringLiteral("account"), QStringLiteral("none"));
        viaLookup.insert(QStringLiteral("account"), QStringLiteral("hostile"));
        servers.append(viaLookup);
        const QString fleetPath = m_dir.filePath(QStringLiteral("fleet.json"));
        QFile fleet(fleetPath);
        if (!fleet.open(QIODevice::WriteOnly))
            return false;
        QJsonObject root;
        root.insert(QStringLiteral("servers"), servers);
        fleet.write(QJsonDocument(root).toJson());
        fleet.close();

        m_sim.setProgram(QStringLiteral(KSBCC_FLEETSIM_BIN));
        m_sim.setArguments({fleetPath});
        m_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_sim.start();
        QElapsedTimer waited;
        waited.start();
        QByteArray out;
        while (!out.contains("ready\n") && waited.elapsed() < 20000) {
            if (!m_sim.waitForReadyRead(1000) && m_sim.state() == QProcess::NotRunning)
                return false;
            out += m_sim.readAllStandardOutput();
        }
        for (const QByteArray &line : out.split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() >= 3 && f.at(0) == "server")
                m_address.insert(QString::fromLatin1(f.at(1)), QString::fromLatin1(f.at(2)));
        }
        return m_address.size() == kFailures.size() + 1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(startSimulator(), "the simulator did not start");
        // Look-ups go to the server that accepts and never answers.
        qputenv("KSBCC_LOOKUP_URL", QByteArray("http://") + m_address.value(QStringLiteral("hang")).toLatin1() + "/lookup");
    }

    void cleanupTestCase()
    {
        m_sim.terminate();
        if (!m_sim.waitForFinished(5000))
            m_sim.kill();
    }

    void statusQueryEnds_data()
    {
        QTest::addColumn<QString>("failure");
        for (const QString &f : kFailures)
            QTest::newRow(qPrintable(f)) << f;
    }

    // One status query per broken server: it ends, the event loop is not kept busy, memory stays
    // bounded, and only the healthy server answers 200.
    void statusQueryEnds()
    {
        QFETCH(QString, failure);
        HttpClient client;
        client.setMinimumRate(kRate);
        const qint64 rssBefore = residentKiB();
        StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        const StatusReport report = QueryServer(client, m_address.value(failure), kUser, kPassword, kTimeoutMs, ParseAll);
        const qint64 took = clock.elapsed();
        const qint64 grewKiB = residentKiB() - rssBefore;
        qInfo("%s: %lld ms, longest stall %lld ms (busy %lld ms), memory grew %lld KiB", qPrintable(failure),
              took, probe.longestMs(), probe.longestCpuMs(), grewKiB);

        QVERIFY2(probe.longestCpuMs() < kStallBoundMs, qPrintable(QStringLiteral("busy %1 ms").arg(probe.longestCpuMs())));
        QVERIFY2(grewKiB < 64 * 1024, qPrintable(QStringLiteral("grew %1 KiB").arg(grewKiB)));
        if (failure == QLatin1String("none")) {
            QCOMPARE(report.status, 200);
            QCOMPARE(report.systemName, QStringLiteral("System none"));
        } else {
            QVERIFY2(report.status != 200, qPrintable(QStringLiteral("status %1").arg(report.status)));
            QVERIFY(report.systemName.isEmpty());
        }
    }

    // 8 MB of headers with a 32 MB bound: the reply ends at the header block's own bound, and
    // queries to a healthy server running beside it are answered all the while.
    void hugeHeaderBlockHoldsNobodyUp()
    {
        HttpClient client;
        HttpRequest huge;
        huge.url = secureUrl(m_address.value(QStringLiteral("huge-headers")), QStringLiteral("ksbviewer"));
        huge.headers = secureHeaders(kUser, kPassword);
        huge.timeoutMs = kTimeoutMs;
        huge.maxBytes = kPictureReplyLimit;
        HttpRequest healthy = huge;
        healthy.url = secureUrl(m_address.value(QStringLiteral("none")), QStringLiteral("ksbviewer"));
        StallProbe probe;
        std::unique_ptr<HttpReply> big(client.get(huge));
        std::vector<std::unique_ptr<HttpReply>> others;
        for (int i = 0; i < 5; ++i)
            others.emplace_back(client.get(healthy));
        QTRY_VERIFY_WITH_TIMEOUT(big->isFinished(), 4 * kTimeoutMs);
        for (const auto &r : others) {
            QTRY_VERIFY_WITH_TIMEOUT(r->isFinished(), 4 * kTimeoutMs);
            QVERIFY(r->response().isOk());
        }
        QCOMPARE(big->response().error, QNetworkReply::UnknownContentError);
        QVERIFY(big->response().headerBlock.size() < 1024 * 1024);
        QVERIFY2(probe.longestCpuMs() < kStallBoundMs, qPrintable(QStringLiteral("busy %1 ms").arg(probe.longestCpuMs())));
    }

    // The whole hostile fleet in one refresh, next to a server reached through a look-up that never
    // answers: the refresh ends, the healthy server gets its branch, every other node stays at
    // "Connecting...". The 8 MB header block is in it: it ends at its bound without holding the
    // others up.
    void refreshOfHostileFleet()
    {
        QStringList fields;
        QHash<QString, QString> keyOf;
        for (const QString &f : kFailures) {
            const ServerRecord record{m_address.value(f), kUser, kPassword};
            fields << codedRecord(record);
            keyOf.insert(f, serverKey(record));
        }
        const ServerRecord viaLookup{QStringLiteral("kelvarok-ip.net/hostile"), kUser, kPassword};
        fields << codedRecord(viaLookup);
        keyOf.insert(QStringLiteral("account"), serverKey(viaLookup));

        ServerTreeModel tree;
        CameraListModel cameras;
        AppState state;
        HttpClient client;
        client.setMinimumRate(kRate);
        buildServerTree(tree, fields);
        ServerRefresh refresh(tree, cameras, state, client);
        refresh.setServersIniPath(m_dir.filePath(QStringLiteral("servers.ini")));
        refresh.setTimeoutMs(kTimeoutMs);

        QSignalSpy done(&refresh, &ServerRefresh::finished);
        StallProbe probe;
        QElapsedTimer clock;
        clock.start();
        refresh.RefreshServers();
        // The look-up has no time-out of its own: the layer's 30 s without data bound it.
        QVERIFY(done.wait(45000));
        qInfo("refresh took %lld ms, longest stall %lld ms (busy %lld ms)", clock.elapsed(), probe.longestMs(),
              probe.longestCpuMs());
        QVERIFY2(probe.longestCpuMs() < kStallBoundMs, qPrintable(QStringLiteral("busy %1 ms").arg(probe.longestCpuMs())));

        for (auto it = keyOf.cbegin(); it != keyOf.cend(); ++it) {
            QVERIFY2(tree.contains(it.value()), qPrintable(it.key()));
            if (it.key() == QLatin1String("none")) {
                QCOMPARE(tree.text(it.value()), QStringLiteral("System none"));
                QVERIFY(tree.childCount(it.value()) > 0);
            } else {
                QCOMPARE(tree.text(it.value()), QStringLiteral("Connecting..."));
                QCOMPARE(tree.childCount(it.value()), 0);
            }
        }
        QCOMPARE(refresh.answered(), int(keyOf.size()));
    }
};

QTEST_GUILESS_MAIN(TestHostileServers)
#include "tst_hostileservers.moc"
