// Whether a remote command reached its server, judged from what really happened on the wire.
#include "Fleet.h"
#include "SimServer.h"
#include "admin/CommandCatalogue.h"
#include "admin/CommandDelivery.h"
#include "protocol/HttpClient.h"
#include "servers/ServerRecord.h"

#include <QTest>

using namespace ksbcc;
using fleetsim::Failure;

// Q_DECLARE_METATYPE lets the simulator's Failure travel through QTest::addColumn and QFETCH, so
// that each data row can pick how the simulated server misbehaves.
Q_DECLARE_METATYPE(fleetsim::Failure)

class tst_CommandDelivery : public QObject
{
    Q_OBJECT

    fleetsim::Fleet *m_fleet = nullptr;

    // Builds one simulated server named "office", the name that requestsTo filters by. Its user
    // and password match the ServerRecord the tests build, and its account office1 is what the
    // dynamic address resolves to. Its single output numbered 2 is the one switchOutput targets.
    static fleetsim::ServerState office(Failure failure = Failure::None)
    {
        fleetsim::ServerState s;
        s.name = QStringLiteral("office");
        s.user = QStringLiteral("admin");
        // The space in the password is there so the tests can check two forms: percent-encoded as
        // %20 in the request target on the wire, and left as a plain space in
        // CommandDelivery::url.
        s.password = QStringLiteral("pa ss");
        s.account = QStringLiteral("office1");
        s.systemName = QStringLiteral("Office");
        s.failure = failure;
        s.outputs = {{QStringLiteral("2"), QStringLiteral("Siren"), QStringLiteral("0")}};
        return s;
    }

private slots:
    // Runs before each test function. KSBCC_LOOKUP_URL points at the fresh fleet's lookup service,
    // and dynamicAddressIsLookedUpFirst counts one request reaching it.
    void init()
    {
        m_fleet = new fleetsim::Fleet;
        qputenv("KSBCC_LOOKUP_URL", m_fleet->lookupUrl().toLatin1());
    }
    // The fleet is deleted after every row, so each test's requestsTo counts start from zero.
    void cleanup() { delete m_fleet; }

    // The rows split on whether the request reached the server. Cut and Garbage happen after it
    // was sent, so they count as delivered with an empty reason. Refuse, Unauthorized and Hang are
    // not delivered, and each one carries the text shown to the operator.
    void judgedByWhatHappened_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<QString>("reason");
        QTest::newRow("answered") << Failure::None << true << QString();
        // The request went out; the server then dropped the line or talked nonsense.
        QTest::newRow("cut off") << Failure::Cut << true << QString();
        QTest::newRow("garbage") << Failure::Garbage << true << QString();
        QTest::newRow("refused") << Failure::Refuse << false
                                 << QStringLiteral("Could not reach the server: Connection refused");
        QTest::newRow("credentials refused") << Failure::Unauthorized << false
                                             << QStringLiteral("The server refused the request: HTTP 401");
        QTest::newRow("silent") << Failure::Hang << false
                                << QStringLiteral("The server did not answer; the command may have been carried out: timed out");
    }

    void judgedByWhatHappened()
    {
        QFETCH(Failure, failure);
        QFETCH(bool, delivered);
        QFETCH(QString, reason);
        fleetsim::SimServer *s = m_fleet->addServer(office(failure));
        const ServerRecord record{s->address(), QStringLiteral("admin"), QStringLiteral("pa ss")};
        HttpClient client;
        CommandOptions options;
        // Only the Hang row waits this long; 400 ms keeps that row short.
        options.timeoutMs = 400; // the silent server
        const CommandDelivery sent =
            sendCommand(client, Commands::commandUrl(record, Commands::switchOutput(QStringLiteral("2"), QStringLiteral("1"))),
                        options);
        QCOMPARE(sent.delivered, delivered);
        QCOMPARE(sent.reason, reason);
        // A refused connection carries no request, so it has nothing to count. Every other row
        // must show exactly one request, which means sendCommand sends no second copy after a cut,
        // garbled, unauthorized or silent reply.
        if (failure != Failure::Refuse) {
            // Exactly once, also when the reply could not be read at all.
            QCOMPARE(m_fleet->requestsTo(QStringLiteral("office")).size(), 1);
            // User and password follow /$openlogin/ as path segments, with the space encoded as
            // %20. switchOutput("2", "1") becomes output=2+1.
            QCOMPARE(m_fleet->requestsTo(QStringLiteral("office")).at(0).target,
                     QByteArray("/$openlogin/admin/pa%20ss/kws_sorbelin$output=2+1"));
        }
    }

    // The simulator's extra setting dropOffMs is 300 here. Even so, the reboot counts as delivered
    // with an empty reason under the default CommandOptions.
    void rebootingServerCountsAsDelivered()
    {
        fleetsim::ServerState state = office();
        state.extra[QStringLiteral("dropOffMs")] = QStringLiteral("300");
        fleetsim::SimServer *s = m_fleet->addServer(state);
        HttpClient client;
        const CommandDelivery sent =
            sendCommand(client, Commands::commandUrl({s->address(), QStringLiteral("admin"), QStringLiteral("pa ss")},
                                                     Commands::reboot()));
        QVERIFY(sent.delivered);
        QVERIFY(sent.reason.isEmpty());
        // lastPowerCommand in the simulator's state shows that the server carried out the reboot,
        // not merely that the request left.
        QCOMPARE(s->state().extra.value(QStringLiteral("lastPowerCommand")), QStringLiteral("reboot"));
    }

    // The address is in host/account form. The account office1 matches office(), so sendCommand
    // first asks the lookup service and then sends to the address it returned.
    void dynamicAddressIsLookedUpFirst()
    {
        fleetsim::SimServer *s = m_fleet->addServer(office());
        HttpClient client;
        const ServerRecord record{QStringLiteral("kelvarok-ip.net/office1"), QStringLiteral("admin"), QStringLiteral("pa ss")};
        const CommandDelivery sent = sendCommand(client, Commands::commandUrl(record, Commands::startLog()));
        QVERIFY(sent.delivered);
        // url holds the resolved address with the password unencoded, not the host/account form
        // that was stored.
        QCOMPARE(sent.url, QLatin1String("http://") + s->address() + QLatin1String("/$openlogin/admin/pa ss/kws_sorbelin$startlog.txt"));
        QVERIFY(sent.response.text().contains(QStringLiteral("start-up")));
        QCOMPARE(m_fleet->requestsTo(QStringLiteral("lookup")).size(), 1);

        // An account nobody answers for: nothing goes anywhere, and the operator learns why.
        const ServerRecord unknown{QStringLiteral("kelvarok-ip.net/nobody"), QStringLiteral("admin"), QStringLiteral("x")};
        const CommandDelivery lost = sendCommand(client, Commands::commandUrl(unknown, Commands::reboot()));
        QVERIFY(!lost.delivered);
        QVERIFY(lost.url.isEmpty());
        QCOMPARE(lost.reason, QStringLiteral("Could not reach the server: its dynamic address could not be looked up"));
        // Office still counts one request, so the failed look-up sent nothing onward.
        QCOMPARE(m_fleet->requestsTo(QStringLiteral("office")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_CommandDelivery)
#include "tst_commanddelivery.moc"
