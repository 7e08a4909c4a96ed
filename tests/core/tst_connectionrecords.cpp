// Every server's latest query outcome: the first failure in a row sets "since", later ones
// only the reason; an answer clears both and keeps the round trip; the report model lists the
// tree's servers with it and copies as plain text.
#include "protocol/ConnectionRecords.h"
#include "servers/ConnectionReportModel.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"

#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

using namespace ksbcc;

namespace {

// Builds a NoAnswerReason of one kind; status is 0 for kinds without an HTTP code. A
// default-constructed NoAnswerReason, passed to note, counts as an answer.
NoAnswerReason reasonOf(NoAnswerReason::Kind kind, int status = 0)
{
    NoAnswerReason r;
    r.kind = kind;
    r.status = status;
    return r;
}

} // namespace

class TestConnectionRecords : public QObject
{
    Q_OBJECT

    QDateTime m_now;

private slots:
    // Fixes the clock at 14:02:10 so the "since" texts are predictable. Each test moves m_now
    // forward, and the setClock lambdas read it at every call.
    void init() { m_now = QDateTime(QDate(2026, 3, 4), QTime(14, 2, 10)); }

    // Trace: a refusal at 14:02:10 sets "since". The 401 note 90 s later keeps "since 14:02" and
    // replaces only the reason. An answer 60 s later clears both. A timeout 600 s after that, at
    // 14:14:40, starts a new "since 14:14".
    void sinceTheFirstFailureInARow()
    {
        ConnectionRecords records;
        records.setClock([this] { return m_now; });
        QSignalSpy changed(&records, &ConnectionRecords::changed);
        const QString key = QStringLiteral("SRVa");
        QCOMPARE(records.notAnswering(key), QString()); // never asked: nothing to say

        records.note(key, reasonOf(NoAnswerReason::Refused), 3);
        m_now = m_now.addSecs(90);
        records.note(key, reasonOf(NoAnswerReason::WrongCredentials, 401), 5);
        QCOMPARE(records.notAnswering(key), QStringLiteral("Not answering since 14:02: wrong user name or password (401)"));
        QCOMPARE(records.record(key).lastAttempt, m_now);
        // The 5 passed with a failure is not kept; roundTripMs stays -1 until something answers.
        QCOMPARE(records.record(key).roundTripMs, -1);

        m_now = m_now.addSecs(60);
        records.note(key, NoAnswerReason(), 42);
        QCOMPARE(records.notAnswering(key), QString());
        QCOMPARE(records.record(key).roundTripMs, 42);
        QCOMPARE(records.record(key).lastAnswer, m_now);

        // A new run of failures starts a new "since"; the last answer stays known.
        m_now = m_now.addSecs(600);
        records.note(key, reasonOf(NoAnswerReason::ReplyTimeout), 10000);
        QCOMPARE(records.notAnswering(key), QStringLiteral("Not answering since 14:14: time-out waiting for the reply"));
        QCOMPARE(records.record(key).roundTripMs, 42);
        // Four note calls give four changed signals, including the second failure, which left
        // "since" unchanged.
        QCOMPARE(changed.size(), 4);
    }

    void reportRowsSortAndCopy()
    {
        ServerTreeModel tree;
        ConnectionRecords records;
        records.setClock([this] { return m_now; });
        const ServerRecord a{QStringLiteral("10.0.0.1:1001"), QStringLiteral("admin"), QStringLiteral("pw")};
        const ServerRecord b{QStringLiteral("10.0.0.2:1001"), QStringLiteral("admin"), QStringLiteral("pw")};
        buildServerTree(tree, {codedRecord(a), codedRecord(b)});
        // The tab in the name comes out as "Harbour gate" in the copy, so the tab-separated
        // columns stay aligned.
        tree.setText(serverKey(a), QStringLiteral("Harbour\tgate"));
        records.note(serverKey(a), NoAnswerReason(), 120);
        records.note(serverKey(b), reasonOf(NoAnswerReason::Refused), 2);
        // After 75 s, a's answer reads "1 min ago". b never answered, so it reads "never" with an
        // empty round trip, and its name falls back to "Server".
        m_now = m_now.addSecs(75);

        ConnectionReportModel model(tree, records);
        QCOMPARE(model.rowCount(), 2);
        QSortFilterProxyModel sorted;
        sorted.setSourceModel(&model);
        // SortRole sorts round trips as numbers, so descending order puts 120 ms first and b's
        // empty cell last.
        sorted.setSortRole(ConnectionReportModel::SortRole);
        sorted.sort(ConnectionReportModel::RoundTripColumn, Qt::DescendingOrder);
        QCOMPARE(plainTextTable(sorted),
                 QStringLiteral("Server\tAddress\tState\tReason\tRound trip\tLast answer\tCameras not shown\n"
                                "Harbour gate\t10.0.0.1:1001\tAnswering\t\t120 ms\t1 min ago\t\n"
                                "Server\t10.0.0.2:1001\tNot answering since 14:02\t"
                                "connection refused: nothing answers at this address and port\t\tnever\t\n"));

        // A server added to the tree gets its row once the tree has settled.
        const ServerRecord c{QStringLiteral("10.0.0.3:1001"), QStringLiteral("admin"), QStringLiteral("pw")};
        tree.addNode(kRootKey, serverKey(c), QStringLiteral("Server"), QStringLiteral("server"));
        // QTRY_COMPARE is needed because the new row appears only after the tree settles, not
        // within addNode.
        QTRY_COMPARE(model.rowCount(), 3);
        // ConnectionRecords has no entry for c, hence "Not checked yet".
        QCOMPARE(model.index(2, ConnectionReportModel::StateColumn).data().toString(), QStringLiteral("Not checked yet"));
    }

    // Negative seconds from clock skew read as "0 s". The unit changes at 60 s and 3600 s, and
    // parts are dropped: 3599 s gives "59 min", not "60 min".
    void agoTexts_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << qint64(0) << "0 s ago";
        QTest::newRow("clock skew") << qint64(-5) << "0 s ago";
        QTest::newRow("59 s") << qint64(59) << "59 s ago";
        QTest::newRow("minutes") << qint64(3599) << "59 min ago";
        QTest::newRow("hours") << qint64(3600) << "1 h ago";
        QTest::newRow("days") << qint64(3 * 86400) << "3 days ago";
    }

    void agoTexts()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(agoText(seconds), text);
    }
};

QTEST_GUILESS_MAIN(TestConnectionRecords)
#include "tst_connectionrecords.moc"
