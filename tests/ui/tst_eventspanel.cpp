// The events panel in the main window over the simulated fleet: a health check's changes show in
// the tree and the panel, alarms are counted, acknowledged with the keyboard and still open after
// a restart; Enter selects the event's node; the export writes CSV.
#include "../ManualClock.h"
#include "../OwnSettings.h"
#include "Fleet.h"
#include "SimServer.h"
#include "StateChanges.h"
#include "app/Extensions.h"
#include "app/Master.h"
#include "events/EventListModel.h"
#include "events/ui/EventsPanel.h"
#include "events/ui/SeverityDialog.h"
#include "fleet/ServerHealth.h"
#include "servers/ServerRecord.h"
#include "servers/ServerList.h"
#include "servers/ServerTreeModel.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/Settings.h"
#include "support/StartSequence.h"
#include "video/PictureLoss.h"
#include "video/ui/GridWindow.h"
#include "video/ui/VideoDesk.h"
#include "video/ui/VideoStreamControl.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QSignalSpy>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTest>

using namespace ksbcc;

// Each test starts its own window over the same fleet and data folder, so events and alarms from
// earlier tests stay in the panel; checks count rows from a "before" taken at the start.
class TestEventsPanel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_home;
    // XDG_DATA_HOME points here, so events written by one window are seen by the next, as the
    // restart in the first test needs.
    QTemporaryDir m_data;
    fleetsim::Fleet *m_fleet = nullptr;
    fleetsim::SimServer *m_gate = nullptr;
    fleetsim::SimServer *m_yard = nullptr;
    // The three piers stop and come back together for the burst test.
    QList<fleetsim::SimServer *> m_piers;

    static QString keyOf(const fleetsim::SimServer *s)
    {
        // Matches the key of a record in the servers file only while the server's user and
        // password are the "admin" and "pw" written there.
        return serverKey({s->address(), s->state().user, s->state().password});
    }

    // A main window that has finished its start: tree refreshed, journal open.
    std::unique_ptr<Master> start()
    {
        auto master = std::make_unique<Master>();
        master->show();
        // A start that does not finish within 30 seconds only warns; the checks that follow then
        // fail.
        if (!QTest::qWaitFor([&] { return master->startSequence().isFinished(); }, 30000))
            qWarning("the start did not finish");
        return master;
    }

    void checkNow(Master &master)
    {
        // The spy exists before pollNow, so the end of the round cannot be missed.
        QSignalSpy round(serverHealth(master), &ServerHealth::roundFinished);
        serverHealth(master)->pollNow();
        QVERIFY(round.wait(20000));
    }

    // The status-bar label that counts open alarms, hidden while none are open.
    QLabel *alarmsPanel(Master &master) { return master.findChild<QLabel *>(QStringLiteral("alarmsPanel")); }

private slots:
    void initTestCase()
    {
        useOwnSettings(m_settings);
        qputenv("KSBCC_HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        // An hour between rounds, so rounds run only when checkNow asks for one.
        writeSetting(QStringLiteral("HealthPollSeconds"), QStringLiteral("3600")); // checks by hand
        m_fleet = new fleetsim::Fleet;
        qputenv("KSBCC_LOOKUP_URL", m_fleet->lookupUrl().toLatin1());
        fleetsim::ServerState gate = fleetsim::answeringServer(QStringLiteral("gate"), QStringLiteral("Gate"), {QStringLiteral("Lane")});
        // Input 1 named "Loop", starting in state "0".
        gate.inputs = {{QStringLiteral("1"), QStringLiteral("Loop"), QStringLiteral("0")}};
        m_gate = m_fleet->addServer(gate);
        m_yard = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("yard"), QStringLiteral("Yard"), {}));
        QString servers = codedRecord({m_gate->address(), "admin", "pw"}) + QStringLiteral("\r\n")
            + codedRecord({m_yard->address(), "admin", "pw"}) + QStringLiteral("\r\n");
        for (int n = 1; n <= 3; ++n) {
            const QString name = QStringLiteral("Pier %1").arg(n);
            // Each pier's identifier is its name in lower case, e.g. "pier 1".
            m_piers << m_fleet->addServer(fleetsim::answeringServer(name.toLower(), name, {}));
            servers += codedRecord({m_piers.constLast()->address(), "admin", "pw"}) + QStringLiteral("\r\n");
        }
        createConfigFolder();
        QVERIFY(WriteWholeFile(serversIniPath(), servers));
    }

    // The windows are owned by each test's unique_ptr; only the fleet is left to delete.
    void cleanupTestCase() { delete m_fleet; }

    void changesShowAndAlarmsWaitForTheOperator()
    {
        std::unique_ptr<Master> master = start();
        EventsPanel *panel = eventsPanel(*master);
        QVERIFY(panel);
        QVERIFY(panel->isVisible()); // the dock shows by default
        QTreeView *view = panel->view();
        // The first reports are the baseline and make no events.
        QCOMPARE(view->model()->rowCount(), 0); // the first reports are the baseline
        QVERIFY(!alarmsPanel(*master)->isVisible());

        QVERIFY(fleetsim::applyChange(*m_gate, QStringLiteral("input 1 on")));
        QVERIFY(fleetsim::applyChange(*m_yard, QStringLiteral("server down")));
        checkNow(*master);
        // One round carries both changes; both rows appear within 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 2, 20000);
        // The tree shows it in place.
        const ServerTreeModel &tree = master->serverModel();
        // The input node is the first child of the gate's "HWI" node.
        const QString input = tree.childKeys(QStringLiteral("HWI") + keyOf(m_gate)).value(0);
        QCOMPARE(tree.text(input), QStringLiteral("Loop [On]"));
        QTRY_VERIFY(alarmsPanel(*master)->isVisible());
        QCOMPARE(alarmsPanel(*master)->text(), QStringLiteral("2 alarms"));
        const QAbstractItemModel *model = view->model();
        QStringList events;
        // The two rows are read in whatever order the model holds them.
        for (int row = 0; row < 2; ++row)
            events << model->index(row, EventListModel::ServerColumn).data().toString() + u'|'
                    + model->index(row, EventListModel::EventColumn).data().toString();
        QVERIFY(events.contains(QStringLiteral("Gate|Input switched on: Loop")));
        QVERIFY(events.contains(QStringLiteral("Yard|Server stopped answering")));

        // Enter on the input's row selects the input in the tree.
        const int inputRow = events.indexOf(QStringLiteral("Gate|Input switched on: Loop"));
        view->setFocus();
        // Return on a plain event's row selects that event's node in the tree.
        view->setCurrentIndex(model->index(inputRow, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(tree.selectedKey(), input);

        // Space acknowledges the selected alarm; the other one stays open over a restart.
        QTest::keyClick(view, Qt::Key_Space);
        // Acknowledging one of two alarms leaves "1 alarm", singular.
        QTRY_COMPARE(alarmsPanel(*master)->text(), QStringLiteral("1 alarm"));
        QVERIFY(!model->index(inputRow, 0).data(EventListModel::OpenAlarmRole).toBool());

        QTemporaryDir out;
        QString error;
        QVERIFY2(panel->exportCsv(out.filePath("events.csv"), &error), qPrintable(error));
        QStringList csv = ReadWholeFile(out.filePath("events.csv")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // A header plus one line per event; ",pw" would mean a password was written.
        QCOMPARE(csv.size(), 3);
        QVERIFY(csv.at(0).startsWith(QStringLiteral("time,server,address,kind")));
        QVERIFY(!csv.join(u'\n').contains(QStringLiteral(",pw")));

        master->close();
        // Destroying the window before the next start; the new one reloads both events and the
        // alarm still open.
        master.reset();
        master = start();
        QTRY_COMPARE(eventsPanel(*master)->view()->model()->rowCount(), 2);
        QCOMPARE(alarmsPanel(*master)->text(), QStringLiteral("1 alarm"));
        // Ctrl+Space acknowledges every alarm.
        QTreeView *again = eventsPanel(*master)->view();
        again->setFocus();
        // Ctrl+Space acknowledges every open alarm, which hides the alarms label.
        QTest::keyClick(again, Qt::Key_Space, Qt::ControlModifier);
        QTRY_VERIFY(!alarmsPanel(*master)->isVisible());
        // The yard answers again by the next test's start.
        QVERIFY(fleetsim::applyChange(*m_yard, QStringLiteral("server up")));
    }

    // Three servers stop answering in one round: one row "3 servers stopped answering" that opens
    // to the three; Space on it acknowledges all three.
    void burstIsOneRowAcknowledgedAtOnce()
    {
        std::unique_ptr<Master> master = start();
        QTreeView *view = eventsPanel(*master)->view();
        const QAbstractItemModel *model = view->model();
        // Rows from earlier tests remain, so only the increase is counted.
        const int before = model->rowCount();
        for (fleetsim::SimServer *pier : std::as_const(m_piers))
            QVERIFY(fleetsim::applyChange(*pier, QStringLiteral("server down")));
        checkNow(*master);
        // Three servers stopping in one round add one row, not three.
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), before + 1, 20000);
        // The newest row comes first.
        const QModelIndex burst = model->index(0, 0);
        QCOMPARE(model->rowCount(burst), 3);
        QCOMPARE(model->index(0, EventListModel::EventColumn).data().toString(), QStringLiteral("3 servers stopped answering"));
        QStringList piers;
        for (int row = 0; row < 3; ++row)
            piers << model->index(row, EventListModel::ServerColumn, burst).data().toString();
        // Sorted, since the order of the burst's children is not checked.
        std::sort(piers.begin(), piers.end());
        QCOMPARE(piers, (QStringList{"Pier 1", "Pier 2", "Pier 3"}));
        QTRY_COMPARE(alarmsPanel(*master)->text(), QStringLiteral("3 alarms"));

        // Enter opens the burst; Space on its row acknowledges its three alarms.
        view->setFocus();
        view->setCurrentIndex(burst);
        // Return on a burst opens it instead of selecting a node.
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(view->isExpanded(burst));
        QTest::keyClick(view, Qt::Key_Space);
        // Space on the burst acknowledges all three alarms, so the label hides.
        QTRY_VERIFY(!alarmsPanel(*master)->isVisible());
        QVERIFY(!burst.data(EventListModel::OpenAlarmRole).toBool());
        // The piers answer again, and one more round passes before the window closes.
        for (fleetsim::SimServer *pier : std::as_const(m_piers))
            QVERIFY(fleetsim::applyChange(*pier, QStringLiteral("server up")));
        checkNow(*master);
        master->close();
    }

    // The severities dialog, reached from the panel, writes the settings and the next events
    // take them: an input switched on is ignored, a server that stops answering is information.
    void severitiesTakeEffectAtOnce()
    {
        std::unique_ptr<Master> master = start();
        QTreeView *view = eventsPanel(*master)->view();
        const QAbstractItemModel *model = view->model();
        const int before = model->rowCount();
        bool answered = false;
        // The dialog is modal and click() waits in it, so the queued lambda sets both severities
        // and accepts once it is the active modal widget.
        QTimer::singleShot(0, this, [&answered] {
            QTRY_VERIFY(qobject_cast<SeverityDialog *>(QApplication::activeModalWidget()));
            auto *dialog = static_cast<SeverityDialog *>(QApplication::activeModalWidget());
            // Each combo is named "severity_" plus the event kind; its index is the Severity
            // value.
            dialog->findChild<QComboBox *>(QStringLiteral("severity_input-on"))->setCurrentIndex(int(Severity::Ignore));
            dialog->findChild<QComboBox *>(QStringLiteral("severity_server-offline"))->setCurrentIndex(int(Severity::Information));
            dialog->accept();
            answered = true;
        });
        eventsPanel(*master)->findChild<QToolButton *>(QStringLiteral("severitiesButton"))->click();
        // True only if the dialog was shown and accepted while click() ran.
        QVERIFY(answered);
        // Settings hold the severity as a lower-case word.
        QCOMPARE(readSetting(QStringLiteral("Severity_input-on")), QStringLiteral("ignore"));
        QCOMPARE(readSetting(QStringLiteral("Severity_server-offline")), QStringLiteral("information"));

        QVERIFY(fleetsim::applyChange(*m_gate, QStringLiteral("input 1 off")));
        checkNow(*master);
        // "Input switched off" keeps its severity and adds one row.
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), before + 1, 20000);
        QVERIFY(fleetsim::applyChange(*m_gate, QStringLiteral("input 1 on")));
        // In one round: an input switched on, now ignored, and the yard stopping, now information.
        QVERIFY(fleetsim::applyChange(*m_yard, QStringLiteral("server down")));
        checkNow(*master);
        // A later event marks the end of the round's: the input switched on is not among them.
        QVERIFY(fleetsim::applyChange(*m_gate, QStringLiteral("input 1 off")));
        checkNow(*master);
        // The round-three row ends the wait; if the ignored event had been recorded, row 1 would
        // be that event rather than the yard.
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), before + 3, 20000);
        QCOMPARE(model->index(0, EventListModel::EventColumn).data().toString(), QStringLiteral("Input switched off: Loop"));
        QCOMPARE(model->index(1, EventListModel::EventColumn).data().toString(), QStringLiteral("Server stopped answering"));
        // An information event opens no alarm, so the label stays hidden.
        QVERIFY(!model->index(1, 0).data(EventListModel::OpenAlarmRole).toBool());
        QVERIFY(!alarmsPanel(*master)->isVisible());

        // Later tests get the default severities again.
        removeSetting(QStringLiteral("Severity_input-on"));
        removeSetting(QStringLiteral("Severity_server-offline"));
        QVERIFY(fleetsim::applyChange(*m_yard, QStringLiteral("server up")));
        checkNow(*master);
        master->close();
    }

    // A camera in an open window whose pictures stop (the server took it off its list) is an
    // alarm in the panel, its return an information; the server is named, never its password.
    void lostPictureIsAnEvent()
    {
        // PictureLoss waits out lostAfterMs and backAfterMs on this clock, which the test moves
        // forward by hand.
        ManualClock clock;
        std::unique_ptr<Master> master = start();
        const QAbstractItemModel *model = eventsPanel(*master)->view()->model();
        const int before = model->rowCount();
        // The gate's first camera, "Lane", is the first child of its "GCA" node.
        const QString camera = master->serverModel().childKeys(QStringLiteral("GCA") + keyOf(m_gate)).value(0);
        QVERIFY(!camera.isEmpty());
        GridWindow *window = videoDesk(*master)->SeeCameras({camera});
        QVERIFY(window);
        window->setInterval(25);
        VideoStreamControl *cell = window->cell(0);
        // At least one picture must arrive first, so the later stop counts as lost.
        QTRY_VERIFY_WITH_TIMEOUT(cell->picturesReceived() >= 1, 20000);

        QVERIFY(fleetsim::applyChange(*m_gate, QStringLiteral("camera 1 removed")));
        // Loss is reported only after both enough turns without a picture and lostAfterMs on the
        // clock.
        QTRY_VERIFY_WITH_TIMEOUT(cell->turnsWithoutPicture() >= PictureLoss::lostAfterTries, 20000);
        clock.advance(PictureLoss::lostAfterMs);
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), before + 1, 20000);
        QCOMPARE(model->index(0, EventListModel::ServerColumn).data().toString(), QStringLiteral("Gate"));
        QCOMPARE(model->index(0, EventListModel::EventColumn).data().toString(), QStringLiteral("Camera lost its picture: Lane"));
        QVERIFY(model->index(0, 0).data(EventListModel::OpenAlarmRole).toBool());

        QVERIFY(fleetsim::applyChange(*m_gate, QStringLiteral("camera 1 back")));
        // Counted first, so the wait below needs a picture received after the camera came back.
        const int received = cell->picturesReceived();
        QTRY_VERIFY_WITH_TIMEOUT(cell->picturesReceived() > received, 20000);
        clock.advance(PictureLoss::backAfterMs);
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), before + 2, 20000);
        QCOMPARE(model->index(0, EventListModel::EventColumn).data().toString(), QStringLiteral("Camera picture back: Lane"));
        // The value column shows the change from "no signal" to "picture".
        QCOMPARE(model->index(0, EventListModel::ValueColumn).data().toString(), QStringLiteral("no signal \u2192 picture"));
        QVERIFY(!model->index(0, 0).data(EventListModel::OpenAlarmRole).toBool());
        master->close();
    }
};

QTEST_MAIN(TestEventsPanel)
#include "tst_eventspanel.moc"
