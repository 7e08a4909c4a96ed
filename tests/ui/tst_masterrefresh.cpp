// The refresh behind the main window: the start step, the counter panels, F5 and the button.
#include "../OwnSettings.h"
#include "Fleet.h"
#include "SimServer.h"
#include "app/Master.h"
#include "fleet/ServerRefresh.h"
#include "servers/CameraListModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/StartSequence.h"

#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace ksbcc;

// Starts the main window against a simulated fleet with one server that refuses connections and
// one slow one, and checks the start step, the status panels and F5 restarting a refresh.
class TestMasterRefresh : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;

private slots:
    void initTestCase()
    {
        // Points the settings at a temporary folder kept for the whole run.
        useOwnSettings(m_settings);
    }

    void startRefreshesAndF5StartsOver()
    {
        QTemporaryDir home;
        // A fresh temporary home, set before createConfigFolder and serversIniPath are called
        // below.
        qputenv("KSBCC_HOME", QFile::encodeName(home.path()));
        fleetsim::Fleet fleet;
        qputenv("KSBCC_LOOKUP_URL", fleet.lookupUrl().toLatin1());
        fleetsim::ServerState dead;
        dead.name = QStringLiteral("dead");
        // The refused server never answers, so its node keeps its "Connecting..." text.
        dead.failure = fleetsim::Failure::Refuse;
        fleetsim::ServerState live;
        live.name = QStringLiteral("live");
        live.user = QStringLiteral("admin");
        live.password = QStringLiteral("pw");
        live.systemName = QStringLiteral("Harbour");
        // 200 ms per reply keeps a refresh running long enough for the F5 presses below to land
        // mid-refresh.
        live.latencyMs = 200;
        live.cameras = {{1, QStringLiteral("Quay"), QString()}, {2, QStringLiteral("Gate"), QString()}};
        const fleetsim::SimServer *d = fleet.addServer(dead);
        const fleetsim::SimServer *l = fleet.addServer(live);
        // The credentials of the refused server play no part, since it takes no connection.
        const ServerRecord deadRecord{d->address(), QStringLiteral("a"), QStringLiteral("b")};
        const ServerRecord liveRecord{l->address(), QStringLiteral("admin"), QStringLiteral("pw")};
        createConfigFolder();
        // Writes the servers file with one coded record per line, each line ended by CRLF.
        QVERIFY(WriteWholeFile(serversIniPath(), codedRecord(deadRecord) + QStringLiteral("\r\n")
                                                     + codedRecord(liveRecord) + QStringLiteral("\r\n")));

        Master master;
        // The wait cursor is up while the refresh reports progress (a poll could miss the short
        // run on a loaded machine).
        bool waitCursorWhileRunning = false;
        // Connected before show, so the progress of the first refresh is caught.
        connect(serverRefresh(master), &ServerRefresh::progress, &master,
                [&] { waitCursorWhileRunning = waitCursorWhileRunning || master.cursor().shape() == Qt::WaitCursor; });
        master.show();
        // The start sequence gets up to 30 s to finish.
        QTRY_VERIFY_WITH_TIMEOUT(master.startSequence().isFinished(), 30000);
        QVERIFY(waitCursorWhileRunning);
        QCOMPARE(master.cursor().shape(), Qt::ArrowCursor);
        const ServerTreeModel &tree = master.serverModel();
        QCOMPARE(tree.text(serverKey(deadRecord)), QStringLiteral("Connecting..."));
        QCOMPARE(tree.text(serverKey(liveRecord)), QStringLiteral("Harbour"));
        QCOMPARE(master.cameraModel().count(), 2);
        QCOMPARE(master.statusPanel(1)->text(), QStringLiteral("Monitoring 2 cameras"));
        QCOMPARE(master.statusPanel(2)->text(), QStringLiteral("2 servers"));
        // One request to the live server during the start.
        QCOMPARE(fleet.requestsTo(QStringLiteral("live")).size(), 1);

        // F5 while a refresh runs: it starts over, and the tree ends the same.
        QTest::keyClick(&master, Qt::Key_F5);
        // Waiting for the progress text makes sure the refresh started by the first F5 is still
        // running when the second F5 arrives.
        QTRY_COMPARE(master.statusPanel(1)->text(), QStringLiteral("Connecting... 1/2"));
        QTest::keyClick(&master, Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(master.statusPanel(1)->text(), QStringLiteral("Monitoring 2 cameras"), 5000);
        // Three requests: one from the start and one from each F5, so the first restart had
        // already sent its request before it was started over.
        QCOMPARE(fleet.requestsTo(QStringLiteral("live")).size(), 3);
        QCOMPARE(tree.text(serverKey(liveRecord)), QStringLiteral("Harbour"));
        // The "GCA"-prefixed key is the live server's camera branch; it ends with the two cameras.
        QCOMPARE(tree.childCount(QStringLiteral("GCA") + serverKey(liveRecord)), 2);
        QCOMPARE(master.cameraModel().count(), 2);
        master.hide();
    }
};

QTEST_MAIN(TestMasterRefresh)
#include "tst_masterrefresh.moc"
