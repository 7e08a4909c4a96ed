// Why a server does not answer, where the operator looks: the node's tool tip, status panel 3
// after a click, and Help -> "Connection report..." (sortable, "Copy" as plain text), for each of
// the simulator's failure modes; the health poll keeps it current.
#include "../OwnSettings.h"
#include "Fleet.h"
#include "SimServer.h"
#include "app/ConnectionReport.h"
#include "app/MainToolbar.h"
#include "app/Master.h"
#include "fleet/ServerHealth.h"
#include "fleet/ServerRefresh.h"
#include "protocol/ConnectionRecords.h"
#include "servers/ConnectionReportModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/StartSequence.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

using namespace ksbcc;

namespace {

// A simulator failure mode by name, with the reason text the tooltip, status panel 3 and the
// report must show for it.
struct Case {
    const char *failure;
    const char *reason;
};

// The table drives the servers added in initTestCase, the rows of toolTipAndPanel and the checks
// in connectionReport; "account" and "spoofed" fail in the address look-up rather than in the
// server.
const Case kCases[] = {
    {"refuse", "connection refused: nothing answers at this address and port"},
    {"hang", "time-out waiting for the reply"},
    {"401", "wrong user name or password (401)"},
    {"garbage", "not a status report"},
    {"cut", "the server closed the connection before its reply was complete"},
    {"huge-body", "reply too large"},
    {"redirect-loop", "redirect loop"},
    {"account", "the dynamic-address service does not know this account"},
    {"spoofed", "the dynamic-address service answered \"127.0.0.1:18082/x\", which is not one host and port: "
                "nothing was sent there"},
};

} // namespace

// One window and one fleet serve all tests: nine failing servers plus one that answers, refreshed
// once at the start and then re-checked by the health poll.
class TestConnectionReasons : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    QTemporaryDir m_home;
    // Fleet and window are created in initTestCase and deleted in cleanupTestCase, the window
    // first.
    fleetsim::Fleet *m_fleet = nullptr;
    Master *m_master = nullptr;
    // A failure name absent from this hash gives a default record, and so a key that matches no
    // node.
    QHash<QString, ServerRecord> m_servers; // by failure mode; "none" answers

    ServerTreeModel &tree() const { return m_master->serverModel(); }
    QTreeView *view() const { return m_master->serversView(); }
    QString keyOf(const QString &failure) const { return serverKey(m_servers.value(failure)); }

    // The tool tip the operator gets by resting the mouse on the node.
    QString toolTipAt(const QString &key)
    {
        // Scrolling first puts the node's rectangle on screen; the help event at its centre is
        // what a resting mouse would send to the viewport.
        const QModelIndex idx = tree().indexForKey(key);
        view()->scrollTo(idx);
        const QPoint pos = view()->visualRect(idx).center();
        QHelpEvent event(QEvent::ToolTip, pos, view()->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(view()->viewport(), &event);
        // No tooltip shown gives an empty string; hiding it afterwards keeps one call from reading
        // the previous call's text.
        const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return text;
    }

    // Returns null when the report does not appear, after QTRY_VERIFY has already recorded the
    // failure.
    ConnectionReport *openReport()
    {
        // Help -> "Connection report...", through the drop-down as the operator opens it.
        KeyedToolbar *bar = m_master->mainToolbar();
        QMenu *menu = bar->menu(QStringLiteral("help"));
        // The button's drop-down may run its own event loop, so the click on the item is queued
        // before the button is pressed and runs once the menu is up.
        QTimer::singleShot(0, menu, [menu] {
            QTRY_VERIFY(menu->isVisible());
            for (QAction *a : menu->actions()) {
                if (a->text() == u"Connection report...")
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            }
        });
        QToolButton *button = bar->toolButton(QStringLiteral("help"));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ConnectionReport *report = nullptr;
        // QTRY_VERIFY returns from its enclosing function without a value, so it sits in a lambda
        // called at once, leaving openReport free to return the report.
        [&] { QTRY_VERIFY((report = m_master->findChild<ConnectionReport *>()) && report->isVisible()); }();
        return report;
    }

private slots:
    void initTestCase()
    {
        useOwnSettings(m_settings);
        qputenv("KSBCC_HOME", QFile::encodeName(m_home.path()));
        m_fleet = new fleetsim::Fleet;
        // The look-up URL is set before the window exists, since the window resolves dynamic
        // addresses during its start.
        qputenv("KSBCC_LOOKUP_URL", m_fleet->lookupUrl().toLatin1());
        QStringList lines;
        const auto add = [&](const QString &failure) {
            // Every server answers as "Answering one" with one camera, "Gate"; only its failure
            // mode differs.
            fleetsim::ServerState st = fleetsim::answeringServer(failure, QStringLiteral("Answering one"), {QStringLiteral("Gate")});
            // Two MiB, large enough for the "huge-body" mode.
            st.hugeBytes = 2 * 1024 * 1024;
            // These two servers themselves answer; their failure comes from the look-up, so there
            // is no simulator mode to set.
            const bool account = failure == u"account" || failure == u"spoofed";
            if (!account)
                QVERIFY(fleetsim::failureFromName(failure, &st.failure));
            const fleetsim::SimServer *s = m_fleet->addServer(st);
            // A look-up answer with a path: where would the credentials go?
            m_fleet->setLookupAnswer(QStringLiteral("spoofed"), 200, QStringLiteral("127.0.0.1:18082/x\r\n"));
            // "account" looks up the unknown account "nobody", "spoofed" looks up "spoofed"; every
            // other server is listed by its direct address.
            const ServerRecord record{account ? QStringLiteral("kelvarok-ip.net/") + (failure == u"account" ? QStringLiteral("nobody") : failure)
                                              : s->address(),
                                      QStringLiteral("admin"), QStringLiteral("pw")};
            m_servers.insert(failure, record);
            lines << codedRecord(record);
        };
        add(QStringLiteral("none"));
        for (const Case &c : kCases)
            add(QString::fromLatin1(c.failure));
        createConfigFolder();
        // Every server uses user "admin" and password "pw", one CRLF-ended line each.
        QVERIFY(WriteWholeFile(serversIniPath(), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));

        m_master = new Master;
        auto *refresh = serverRefresh(*m_master);
        QVERIFY(refresh);
        // 600 ms lets the "hang" server time out quickly, before the start sequence finishes.
        refresh->setTimeoutMs(600);
        m_master->show();
        QTRY_VERIFY_WITH_TIMEOUT(m_master->startSequence().isFinished(), 30000);
        // The answering server has its name once the refresh has reached it.
        QTRY_COMPARE(tree().text(keyOf(QStringLiteral("none"))), QStringLiteral("Answering one"));
    }

    void cleanupTestCase()
    {
        delete m_master;
        delete m_fleet;
    }

    // One data row per failure mode, named by the mode.
    void toolTipAndPanel_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        for (const Case &c : kCases)
            QTest::newRow(c.failure) << QString::fromLatin1(c.failure) << QString::fromLatin1(c.reason);
    }

    void toolTipAndPanel()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        const QString key = keyOf(failure);
        // The records are a child object found by the name "connectionRecords"; the server must
        // have been asked and never answered.
        const ConnectionRecord record =
            m_master->findChild<ConnectionRecords *>(QStringLiteral("connectionRecords"))->record(key);
        QVERIFY(record.asked && !record.answered);
        // The expected time comes from the record's own failingSince, formatted "HH:mm", so the
        // test does not depend on when it runs.
        const QString since = QStringLiteral("Not answering since ") + record.failingSince.toString(QStringLiteral("HH:mm"))
            + QStringLiteral(": ") + reason;
        // The node text stays as it always was.
        QCOMPARE(tree().text(key), QStringLiteral("Connecting..."));
        // Tooltip: the address, a newline, then "Not answering since HH:mm: " and the reason.
        QCOMPARE(toolTipAt(key), m_servers.value(failure).address + u'\n' + since);

        const QModelIndex idx = tree().indexForKey(key);
        // A click selects the node; panel 3 shows its text, an em dash, then the same reason.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(idx).center());
        QCOMPARE(m_master->statusPanel(3)->text(), QStringLiteral("Connecting... \u2014 ") + since);
    }

    // An answering server gets its address alone as tooltip and its node text alone in panel 3.
    void answeringServerHasNoReason()
    {
        const QString key = keyOf(QStringLiteral("none"));
        QCOMPARE(toolTipAt(key), m_servers.value(QStringLiteral("none")).address);
        const QModelIndex idx = tree().indexForKey(key);
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(idx).center());
        QCOMPARE(m_master->statusPanel(3)->text(), QStringLiteral("Answering one"));
    }

    void connectionReport()
    {
        ConnectionReport *report = openReport();
        QVERIFY(report);
        QTableView *table = report->table();
        const QAbstractItemModel *model = table->model();
        // One row per failure mode plus the answering server.
        QCOMPARE(model->rowCount(), int(std::size(kCases)) + 1);
        // Every server with its reason, found by address.
        QHash<QString, int> rowOf;
        // Rows are found by address, since their order is not fixed.
        for (int r = 0; r < model->rowCount(); ++r)
            rowOf.insert(model->index(r, ConnectionReportModel::AddressColumn).data().toString(), r);
        for (const Case &c : kCases) {
            const int row = rowOf.value(m_servers.value(QString::fromLatin1(c.failure)).address, -1);
            QVERIFY2(row >= 0, c.failure);
            QCOMPARE(model->index(row, ConnectionReportModel::ReasonColumn).data().toString(), QString::fromLatin1(c.reason));
            QVERIFY(model->index(row, ConnectionReportModel::StateColumn).data().toString().startsWith(u"Not answering since "));
            // None of the failing servers has ever answered, so "never".
            QCOMPARE(model->index(row, ConnectionReportModel::LastAnswerColumn).data().toString(), QStringLiteral("never"));
        }
        const int good = rowOf.value(m_servers.value(QStringLiteral("none")).address);
        QCOMPARE(model->index(good, ConnectionReportModel::StateColumn).data().toString(), QStringLiteral("Answering"));
        // Only the answering server is checked for a round trip, which ends in " ms".
        QVERIFY(model->index(good, ConnectionReportModel::RoundTripColumn).data().toString().endsWith(u" ms"));
        QCOMPARE(model->index(good, ConnectionReportModel::ServerColumn).data().toString(), QStringLiteral("Answering one"));

        // Sorted by state, the answering server comes last one way and first the other.
        QHeaderView *header = table->horizontalHeader();
        // Five pixels into the State column's header; each click toggles the sort order.
        const int x = header->sectionViewportPosition(ConnectionReportModel::StateColumn) + 5;
        const auto firstState = [&] { return model->index(0, ConnectionReportModel::StateColumn).data().toString(); };
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        const QString first = firstState();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        // Only one row reads "Answering", the rest begin "Not answering since", so reversing the
        // order must change the first row and bring "Answering" to the top in one of the two
        // orders.
        QVERIFY(first != firstState());
        QVERIFY(first == u"Answering" || firstState() == u"Answering");

        // "Copy": the table as shown, one line per server, columns apart by TAB.
        QApplication::clipboard()->clear();
        QTest::mouseClick(report->findChild<QPushButton *>(QStringLiteral("copyButton")), Qt::LeftButton);
        const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
        // SkipEmptyParts drops the trailing newline: one header line plus one line per row.
        QCOMPARE(lines.size(), model->rowCount() + 1);
        QCOMPARE(lines.first(), QStringLiteral("Server\tAddress\tState\tReason\tRound trip\tLast answer\tCameras not shown"));
        for (int r = 0; r < model->rowCount(); ++r)
            QCOMPARE(lines.at(r + 1).section(u'\t', 1, 1), model->index(r, ConnectionReportModel::AddressColumn).data().toString());
        QVERIFY(QApplication::clipboard()->text().contains(
            m_servers.value(QStringLiteral("401")).address + QStringLiteral("\tNot answering since ")));
        report->close();
        // Waits until the window no longer has a ConnectionReport child.
        QTRY_VERIFY(!m_master->findChild<ConnectionReport *>());
    }

    void healthPollKeepsItCurrent()
    {
        // The server that hung answers now, but no longer takes the password; a check says so.
        auto *health = serverHealth(*m_master);
        QVERIFY(health);
        health->setTimeoutMs(600);
        // An hour between rounds, so only pollNow starts one.
        health->setIntervalMs(3600 * 1000);
        const QString key = keyOf(QStringLiteral("hang"));
        fleetsim::SimServer *s = m_fleet->server(QStringLiteral("hang"));
        // The server that hung now answers, but the stored password "pw" no longer matches, so the
        // poll must replace the time-out reason with the 401 reason.
        s->state().failure = fleetsim::Failure::None;
        s->state().password = QStringLiteral("changed");
        // The spy exists before pollNow, so the round's end cannot be missed; wait returns true
        // only if it ends within 20 seconds.
        QSignalSpy round(health, &ServerHealth::roundFinished);
        health->pollNow();
        QVERIFY(round.wait(20000));
        QVERIFY(toolTipAt(key).endsWith(u": wrong user name or password (401)"));

        // With the password back the server answers again, and its tooltip drops the reason.
        s->state().password = QStringLiteral("pw");
        health->pollNow();
        QVERIFY(round.wait(20000));
        QCOMPARE(toolTipAt(key), m_servers.value(QStringLiteral("hang")).address);
        health->setIntervalMs(0);
    }
};

QTEST_MAIN(TestConnectionReasons)
#include "tst_connectionreasons.moc"
