// The background health poll against the simulated fleet: a server that stops answering is
// marked offline with its branch greyed, and back when it answers again, without the tree being
// rebuilt; the failure modes that count as "not answering"; the interval setting.
#include "../OwnSettings.h"
#include "RefreshFixture.h"

#include "Fleet.h"
#include "SimServer.h"
#include "protocol/HttpClient.h"
#include "fleet/ServerHealth.h"
#include "fleet/ServerRefresh.h"
#include "protocol/UrlForms.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/AppState.h"
#include "support/Settings.h"

#include <QSettings>
#include <QTcpSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ksbcc;

namespace {

// The machine goes away: nothing listens any more and the open connections drop, as when
// it is switched off (a bare stop() would leave kept-alive connections answering).
void goDown(fleetsim::SimServer *s)
{
    s->stop();
    const QList<QTcpSocket *> sockets = s->findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets)
        socket->abort();
}

} // namespace

class TestServerHealth : public RefreshFixture
{
    Q_OBJECT

    ServerHealth *m_health = nullptr;
    QTemporaryDir m_settings;

    // The tree as a refresh leaves it for these servers.
    void refreshWith(const QList<fleetsim::SimServer *> &servers)
    {
        listServers(servers);
        QSignalSpy done(m_refresh, &ServerRefresh::finished);
        m_refresh->RefreshServers();
        if (done.isEmpty())
            QVERIFY(done.wait(15000));
    }

    void pollAndWait()
    {
        QSignalSpy round(m_health, &ServerHealth::roundFinished);
        m_health->pollNow();
        QVERIFY(m_health->isPolling());
        QVERIFY(round.wait(15000));
        QVERIFY(!m_health->isPolling());
    }

    // Every node below key, depth first, with its text: the tree's shape and content.
    QStringList dump(const QString &key) const
    {
        // The clock line shows the time of the last answer, so two answers a second apart differ.
        QStringList out;
        const QStringList children = m_tree->childKeys(key);
        for (const QString &child : children) {
            const QString text = child.startsWith(u"SET_CLOCK") ? QStringLiteral("(clock)") : m_tree->text(child);
            out << child + u'|' + text + u'|' + (m_tree->expanded(child) ? u'+' : u'-') << dump(child);
        }
        return out;
    }

    QStringList branchOf(const QString &key) const
    {
        QStringList out{key};
        const QStringList children = m_tree->childKeys(key);
        for (const QString &child : children)
            out << branchOf(child);
        return out;
    }

private slots:
    void initTestCase()
    {
        useOwnSettings(m_settings);
    }

    void init()
    {
        setUpRefresh();
        m_tree->setIconProvider([](const QString &imageKey) { return QVariant(imageKey); });
        m_health = new ServerHealth(*m_tree, *m_client);
        m_health->setTimeoutMs(1500);
        m_health->setIntervalMs(3600 * 1000); // enabled; rounds are started by hand
        m_health->follow(*m_refresh);
    }

    void cleanup()
    {
        delete m_health;
        tearDownRefresh();
    }

    // The main path: a server reboots, drops off, is marked with its branch greyed; the tree keeps
    // every node, flag and the selection; it comes back and is marked online again.
    void rebootingServerGoesOfflineAndComesBack()
    {
        fleetsim::SimServer *harbour = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("harbour"), QStringLiteral("Harbour"),
                                                                {QStringLiteral("Quay"), QStringLiteral("Gate")}));
        fleetsim::SimServer *depot = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("depot"), QStringLiteral("Depot"),
                                                              {QStringLiteral("Dock")}));
        harbour->state().extra[QStringLiteral("dropOffMs")] = QStringLiteral("2500");
        refreshWith({harbour, depot});
        const QString key = keyOf(harbour);
        QCOMPARE(m_health->onlineCount(), 2);
        QCOMPARE(m_health->panelText(), QStringLiteral("2 of 2 servers online"));

        // The operator's view of the tree: a camera selected, one branch folded.
        const QStringList harbourBranch = branchOf(key);
        const QString camera = harbourBranch.last();
        m_tree->setSelectedKey(camera);
        m_tree->setExpanded(branchOf(keyOf(depot)).at(1), false);
        const QStringList before = dump(QString());

        pollAndWait();
        QVERIFY(!m_tree->offline(key));

        // The reboot command, as sent to the server.
        HttpRequest reboot;
        reboot.url = secureUrl(harbour->address(), QStringLiteral("reboot"));
        reboot.headers = secureHeaders(QStringLiteral("admin"), QStringLiteral("pw"));
        reboot.timeoutMs = 2000;
        QCOMPARE(m_client->getAndWait(reboot).status, 200);

        QSignalSpy changed(m_health, &ServerHealth::serverStateChanged);
        QSignalSpy removed(m_tree, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(m_tree, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(m_tree, &QAbstractItemModel::modelReset);
        QTRY_VERIFY_WITH_TIMEOUT((pollAndWait(), m_tree->offline(key)), 20000);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0), QVariantList({key, false}));
        QCOMPARE(m_health->onlineCount(), 1);
        QCOMPARE(m_health->panelText(), QStringLiteral("1 of 2 servers online"));

        // Marked, greyed, and nothing else moved.
        const QModelIndex serverIdx = m_tree->indexForKey(key);
        QCOMPARE(serverIdx.data(Qt::DecorationRole).toString(), QStringLiteral("offline"));
        QCOMPARE(m_tree->imageKey(key), QStringLiteral("server"));
        for (const QString &k : harbourBranch) {
            QVERIFY2(m_tree->indexForKey(k).data(ServerTreeModel::OfflineRole).toBool(), qPrintable(k));
            QVERIFY(m_tree->indexForKey(k).data(Qt::ForegroundRole).isValid());
        }
        QVERIFY(m_tree->indexForKey(camera).data(Qt::DecorationRole).toString() != QLatin1String("offline"));
        for (const QString &k : branchOf(keyOf(depot)))
            QVERIFY(!m_tree->indexForKey(k).data(ServerTreeModel::OfflineRole).toBool());
        QCOMPARE(dump(QString()), before);
        QCOMPARE(m_tree->selectedKey(), camera);
        QCOMPARE(removed.size() + inserted.size() + reset.size(), 0);

        // Back after its reboot.
        QTRY_VERIFY_WITH_TIMEOUT((pollAndWait(), !m_tree->offline(key)), 8000);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1), QVariantList({key, true}));
        QCOMPARE(serverIdx.data(Qt::DecorationRole).toString(), QStringLiteral("server"));
        QVERIFY(!m_tree->indexForKey(camera).data(Qt::ForegroundRole).isValid());
        QCOMPARE(m_health->panelText(), QStringLiteral("2 of 2 servers online"));
        QCOMPARE(dump(QString()), before);
        QCOMPARE(removed.size() + inserted.size() + reset.size(), 0);
    }

    // A server that was off during the refresh and answers a later check gets its whole branch,
    // the one a refresh would have built, and its cameras take their place in the list between
    // those of the servers around it.
    void serverBackAfterTheRefreshGetsItsBranch()
    {
        auto server = [this](const char *name, QStringList cameras) {
            return m_fleet->addServer(fleetsim::answeringServer(QString::fromLatin1(name).toLower(),
                                                                QString::fromLatin1(name), cameras));
        };
        fleetsim::SimServer *harbour = server("Harbour", {QStringLiteral("Quay"), QStringLiteral("Gate")});
        fleetsim::SimServer *yard = server("Yard", {QStringLiteral("Crane")});
        fleetsim::SimServer *depot = server("Depot", {QStringLiteral("Dock")});
        const QString key = keyOf(yard);
        const quint16 port = yard->port();
        goDown(yard);
        refreshWith({harbour, yard, depot});
        QVERIFY(m_tree->offline(key));
        QVERIFY(m_tree->childKeys(key).isEmpty());
        auto listed = [this] {
            QStringList out;
            for (const QString &camera : m_cameras->keys())
                out << m_cameras->text(camera).section(u' ', 0, 0);
            return out;
        };
        QCOMPARE(listed(), (QStringList{"Quay", "Gate", "Dock"}));

        QVERIFY(yard->start(port));
        QSignalSpy panels(m_refresh, &ServerRefresh::panelsChanged);
        pollAndWait();
        QVERIFY(!m_tree->offline(key));
        QTRY_VERIFY_WITH_TIMEOUT(!m_tree->childKeys(key).isEmpty(), 5000);
        QCOMPARE(listed(), (QStringList{"Quay", "Gate", "Crane", "Dock"}));
        QVERIFY(!panels.isEmpty());
        QCOMPARE(panels.last().at(0).toString(), QStringLiteral("Monitoring 4 cameras"));
        const QStringList late = dump(QString());

        // Another check asks for nothing more; a refresh builds the same tree.
        QSignalSpy inserted(m_tree, &QAbstractItemModel::rowsInserted);
        pollAndWait();
        QCOMPARE(inserted.size(), 0);
        refreshWith({harbour, yard, depot});
        QCOMPARE(dump(QString()), late);
    }

    void answeringServerWithoutItsBranchIsAskedAtEveryCheck_data()
    {
        QTest::addColumn<bool>("checksOffAtRefresh");
        QTest::addColumn<int>("failedBranchQueries");
        // Never marked offline, so a check that finds it answering changes nothing.
        QTest::newRow("checks were off during the refresh") << true << 0;
        QTest::newRow("its branch query fails") << false << 1;
        QTest::newRow("fails twice") << false << 2;
    }

    // A server that answers a check but has no branch yet is asked for it at every check until
    // the branch is in. While it has none because its branch query failed, it counts as offline.
    void answeringServerWithoutItsBranchIsAskedAtEveryCheck()
    {
        QFETCH(bool, checksOffAtRefresh);
        QFETCH(int, failedBranchQueries);
        fleetsim::SimServer *harbour = m_fleet->addServer(
            fleetsim::answeringServer(QStringLiteral("harbour"), QStringLiteral("Harbour"), {QStringLiteral("Quay")}));
        fleetsim::SimServer *yard = m_fleet->addServer(
            fleetsim::answeringServer(QStringLiteral("yard"), QStringLiteral("Yard"), {QStringLiteral("Crane")}));
        const QString key = keyOf(yard);
        const quint16 port = yard->port();
        goDown(yard);
        if (checksOffAtRefresh)
            m_health->setIntervalMs(0);
        refreshWith({harbour, yard});
        QVERIFY(m_tree->childKeys(key).isEmpty());
        QCOMPARE(m_tree->text(key), QStringLiteral("Connecting..."));
        QCOMPARE(m_tree->offline(key), !checksOffAtRefresh);

        // Back, but every second status query it gets fails (the branch query after each check),
        // failedBranchQueries times.
        const fleetsim::CommandHandler status = *m_fleet->registry().findCommand("ksbviewer");
        int yardQueries = 0;
        m_fleet->registry().addCommand("ksbviewer", [&yardQueries, failedBranchQueries, status](fleetsim::CommandContext &c) {
            if (c.state.name == QLatin1String("yard") && ++yardQueries % 2 == 0 && yardQueries <= 2 * failedBranchQueries)
                return fleetsim::SimReply::text(503, "busy");
            return status(c);
        });
        QVERIFY(yard->start(port));
        m_health->setIntervalMs(3600 * 1000);
        QSignalSpy branchQueries(m_refresh, &ServerRefresh::serverFinished);
        for (int i = 1; i <= failedBranchQueries; ++i) {
            pollAndWait();
            QTRY_COMPARE_WITH_TIMEOUT(branchQueries.size(), i, 5000);
            QCOMPARE(branchQueries.last().at(0).toString(), key);
            QCOMPARE(branchQueries.last().at(1).toBool(), false);
            QVERIFY(m_tree->childKeys(key).isEmpty());
            QVERIFY(m_tree->offline(key));
            QCOMPARE(m_health->panelText(), QStringLiteral("1 of 2 servers online"));
        }
        pollAndWait();
        QTRY_VERIFY_WITH_TIMEOUT(!m_tree->childKeys(key).isEmpty(), 5000);
        QCOMPARE(branchQueries.size(), failedBranchQueries + 1);
        QCOMPARE(m_tree->text(key), QStringLiteral("Yard"));
        QVERIFY(!m_tree->offline(key));
        QCOMPARE(m_health->panelText(), QStringLiteral("2 of 2 servers online"));

        // Once it is in, checks ask for nothing more.
        pollAndWait();
        QCOMPARE(yardQueries, 2 * failedBranchQueries + 3);
    }

    void failureModes_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("online");
        QTest::newRow("answers") << QStringLiteral("none") << true;
        QTest::newRow("refuses") << QStringLiteral("refuse") << false;
        QTest::newRow("hangs") << QStringLiteral("hang") << false;
        QTest::newRow("rejects the login") << QStringLiteral("401") << false;
        QTest::newRow("garbage") << QStringLiteral("garbage") << false;
    }

    void failureModes()
    {
        QFETCH(QString, failure);
        QFETCH(bool, online);
        fleetsim::Failure mode = fleetsim::Failure::None;
        QVERIFY(fleetsim::failureFromName(failure, &mode));
        fleetsim::SimServer *s = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("s"), QStringLiteral("Site"), {QStringLiteral("Cam")}));
        refreshWith({s});
        QVERIFY(!m_tree->offline(keyOf(s)));
        s->state().failure = mode;
        if (mode == fleetsim::Failure::Refuse)
            goDown(s);
        pollAndWait();
        QCOMPARE(m_tree->offline(keyOf(s)), !online);
        QCOMPARE(m_health->onlineCount(), online ? 1 : 0);
    }

    // A server that does not answer the refresh is marked at once; the timer's rounds find it
    // again when it is back, and switching the poll off clears every mark.
    void timerRoundsAndSwitchingOff()
    {
        fleetsim::SimServer *s = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("s"), QStringLiteral("Site"), {QStringLiteral("Cam")}));
        fleetsim::SimServer *t = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("t"), QStringLiteral("Town"), {}));
        const quint16 port = s->port();
        goDown(s);
        refreshWith({s, t});
        QVERIFY(m_tree->offline(keyOf(s)));
        QVERIFY(!m_tree->offline(keyOf(t)));

        QVERIFY(s->start(port));
        m_health->setIntervalMs(150);
        QTRY_VERIFY_WITH_TIMEOUT(!m_tree->offline(keyOf(s)), 5000);

        goDown(t);
        QTRY_VERIFY_WITH_TIMEOUT(m_tree->offline(keyOf(t)), 5000);
        QSignalSpy counts(m_health, &ServerHealth::countsChanged);
        m_health->setIntervalMs(0);
        QVERIFY(!m_health->isEnabled());
        QVERIFY(!m_tree->offline(keyOf(t)));
        QVERIFY(!counts.isEmpty());
        // A request already written when the poll stopped may still reach the simulator.
        QTest::qWait(200);
        const int requests = int(m_fleet->requestsTo(QStringLiteral("s")).size());
        QTest::qWait(500);
        QCOMPARE(m_fleet->requestsTo(QStringLiteral("s")).size(), requests);
        // Off means off: answers learned elsewhere mark nothing either.
        m_health->noteAnswer(keyOf(t), false);
        QVERIFY(!m_tree->offline(keyOf(t)));
    }

    // At start nothing is known: only servers that have answered count as online, and the panel
    // says the count is still being made until the first refresh has ended.
    void countsOnlyAnswers()
    {
        QCOMPARE(m_health->panelText(), QStringLiteral("Checking servers..."));
        fleetsim::SimServer *quick = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("quick"), QStringLiteral("Quick"), {}));
        fleetsim::ServerState late = fleetsim::answeringServer(QStringLiteral("late"), QStringLiteral("Late"), {});
        late.failure = fleetsim::Failure::Hang;
        fleetsim::SimServer *silent = m_fleet->addServer(late);
        listServers({quick, silent});
        m_refresh->setTimeoutMs(120000); // the silent server is ended by hand below
        QSignalSpy finished(m_refresh, &ServerRefresh::serverFinished);
        QSignalSpy done(m_refresh, &ServerRefresh::finished);
        m_refresh->RefreshServers();
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 15000);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toString(), keyOf(quick));
        QVERIFY(m_refresh->isRunning());
        QCOMPARE(m_health->onlineCount(), 1);
        QCOMPARE(m_health->panelText(), QStringLiteral("1 of 2 servers online, checking..."));

        goDown(silent);
        QVERIFY(done.wait(15000));
        QCOMPARE(m_health->onlineCount(), 1);
        QCOMPARE(m_health->panelText(), QStringLiteral("1 of 2 servers online"));
    }

    // Answers that end together change the counts once.
    void answersTogetherCountOnce()
    {
        fleetsim::SimServer *a = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("a"), QStringLiteral("A"), {}));
        fleetsim::SimServer *b = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("b"), QStringLiteral("B"), {}));
        fleetsim::SimServer *c = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("c"), QStringLiteral("C"), {}));
        refreshWith({a, b, c});
        QSignalSpy counts(m_health, &ServerHealth::countsChanged);
        QSignalSpy changed(m_health, &ServerHealth::serverStateChanged);
        for (fleetsim::SimServer *s : {a, b, c})
            m_health->noteAnswer(keyOf(s), false);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(m_health->panelText(), QStringLiteral("0 of 3 servers online"));
        QTRY_COMPARE(counts.size(), 1);
        QTest::qWait(50);
        QCOMPARE(counts.size(), 1);
    }

    // The count follows answers one by one and is taken again when a server node goes.
    void countFollowsAnswersAndRemovals()
    {
        fleetsim::SimServer *a = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("a"), QStringLiteral("A"), {}));
        fleetsim::SimServer *b = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("b"), QStringLiteral("B"), {}));
        fleetsim::SimServer *c = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("c"), QStringLiteral("C"), {}));
        refreshWith({a, b, c});
        QCOMPARE(m_health->onlineCount(), 3);
        m_health->noteAnswer(keyOf(b), false);
        m_health->noteAnswer(keyOf(b), false);
        QCOMPARE(m_health->onlineCount(), 2);
        QVERIFY(m_tree->removeNode(keyOf(a)));
        QCOMPARE(m_health->onlineCount(), 1);
        m_health->noteAnswer(keyOf(a), true); // no longer in the tree
        m_health->noteAnswer(keyOf(b), true);
        QCOMPARE(m_health->onlineCount(), 2);
        QCOMPARE(m_health->panelText(), QStringLiteral("2 of 2 servers online"));
    }

    // A refresh rebuilds the tree: the round in flight is dropped and no round starts meanwhile.
    void heldWhileRefreshing()
    {
        fleetsim::ServerState slow = fleetsim::answeringServer(QStringLiteral("slow"), QStringLiteral("Slow"), {});
        fleetsim::SimServer *s = m_fleet->addServer(slow);
        refreshWith({s});
        s->state().failure = fleetsim::Failure::Hang;
        QSignalSpy round(m_health, &ServerHealth::roundFinished);
        m_health->pollNow();
        QVERIFY(m_health->isPolling());
        m_health->setHeld(true);
        QVERIFY(!m_health->isPolling());
        m_health->pollNow();
        QVERIFY(!m_health->isPolling());
        QTest::qWait(200);
        QVERIFY(round.isEmpty());
        QVERIFY(!m_tree->offline(keyOf(s)));
        m_health->setHeld(false);
        pollAndWait();
        QVERIFY(m_tree->offline(keyOf(s)));
    }

    // A link cut in the middle of a round: the server asked before the cut answered, the one
    // asked after it waits for its time-out. The next tick, due before that time-out, asks the
    // first one again, so the cut is found for it too instead of a whole interval later.
    void nextTickAsksTheServersOfASplitRoundAgain()
    {
        fleetsim::SimServer *early = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("early"), QStringLiteral("Early"), {}));
        fleetsim::SimServer *late = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("late"), QStringLiteral("Late"), {}));
        refreshWith({early, late});
        late->state().failure = fleetsim::Failure::Hang;
        QSignalSpy round(m_health, &ServerHealth::roundFinished);
        m_health->pollNow();
        QTRY_COMPARE(m_health->inFlightCount(), 1); // the early one answered
        QVERIFY(!m_tree->offline(keyOf(early)));
        early->state().failure = fleetsim::Failure::Hang;
        m_health->pollNow(); // the interval's next tick
        QCOMPARE(m_health->inFlightCount(), 2);
        QCOMPARE(m_fleet->requestsTo(QStringLiteral("late")).size(), 2); // the refresh's and one check
        QVERIFY(round.wait(15000));
        QCOMPARE(round.size(), 1);
        QVERIFY(m_tree->offline(keyOf(late)));
        QVERIFY(m_tree->offline(keyOf(early)));
    }

    void batchSize_data()
    {
        QTest::addColumn<int>("servers");
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("batch");
        const int least = ServerHealth::kMinBatch;
        QTest::newRow("small fleet at once") << 10 << 60000 << least;
        QTest::newRow("5000 at a minute: the least batch") << 5000 << 60000 << least;
        QTest::newRow("20000 within half a minute") << 20000 << 60000 << 67;
        QTest::newRow("short interval") << 5000 << 1000 << 1000;
        QTest::newRow("no interval: at once") << 5000 << 0 << 5000;
    }

    void batchSize()
    {
        QFETCH(int, servers);
        QFETCH(int, intervalMs);
        QFETCH(int, batch);
        QCOMPARE(ServerHealth::batchSize(servers, intervalMs), batch);
    }

    // A large fleet is asked a batch at a time, every server once per round.
    void roundIsSpreadOverTheInterval()
    {
        QList<fleetsim::SimServer *> servers;
        for (int i = 0; i < 3 * ServerHealth::kMinBatch; ++i)
            servers << m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("f%1").arg(i), QStringLiteral("F%1").arg(i), {}));
        refreshWith(servers);
        m_health->setIntervalMs(60 * 1000);
        QSignalSpy round(m_health, &ServerHealth::roundFinished);
        m_health->pollNow();
        QCOMPARE(m_health->inFlightCount(), ServerHealth::kMinBatch);
        QCOMPARE(m_health->waitingCount(), 2 * ServerHealth::kMinBatch);
        QVERIFY(round.wait(30000));
        QCOMPARE(round.size(), 1);
        QCOMPARE(m_health->waitingCount(), 0);
        QCOMPARE(m_health->onlineCount(), int(servers.size()));
        for (const fleetsim::SimServer *s : std::as_const(servers))
            QCOMPARE(m_fleet->requestsTo(s->state().name).size(), 2); // the refresh's and the round's
    }

    // A refresh drops what is left of a round and is itself the check: nothing of the round
    // goes out while it runs or after it.
    void refreshDropsTheRestOfTheRound()
    {
        QList<fleetsim::SimServer *> servers;
        for (int i = 0; i < 3 * ServerHealth::kMinBatch; ++i)
            servers << m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("f%1").arg(i), QStringLiteral("F%1").arg(i), {}));
        refreshWith(servers);
        m_health->setIntervalMs(60 * 1000);
        m_health->pollNow();
        QCOMPARE(m_health->waitingCount(), 2 * ServerHealth::kMinBatch);
        QSignalSpy done(m_refresh, &ServerRefresh::finished);
        m_refresh->RefreshServers();
        QVERIFY(!m_health->isPolling());
        QVERIFY(done.wait(15000));
        QTest::qWait(3 * ServerHealth::kTickMs);
        QVERIFY(!m_health->isPolling());
        for (int i = ServerHealth::kMinBatch; i < servers.size(); ++i)
            QCOMPARE(m_fleet->requestsTo(servers.at(i)->state().name).size(), 2); // both refreshes only
    }

    void intervalSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("seconds");
        QTest::newRow("missing") << QString() << 60;
        QTest::newRow("off") << QStringLiteral("0") << 0;
        QTest::newRow("thirty") << QStringLiteral("30") << 30;
        QTest::newRow("blanks") << QStringLiteral(" 15 ") << 15;
        QTest::newRow("not a number") << QStringLiteral("soon") << 60;
        QTest::newRow("negative") << QStringLiteral("-5") << 60;
    }

    void intervalSetting()
    {
        QFETCH(QString, stored);
        QFETCH(int, seconds);
        QVERIFY(writeSetting(QStringLiteral("HealthPollSeconds"), stored));
        QCOMPARE(ServerHealth::intervalSecondsFromSettings(), seconds);
    }
};

QTEST_GUILESS_MAIN(TestServerHealth)
#include "tst_serverhealth.moc"
