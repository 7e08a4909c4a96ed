// The events panel's table over a journal, and what a burst of alarms tells the operator.
#include "events/AlarmDigest.h"
#include "events/EventListModel.h"
#include "events/MemoryEventStore.h"
#include "events/SqliteEventStore.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ksbcc;

namespace {

Event offline(int n)
{
    Event e;
    e.time = QDateTime(QDate(2026, 12, 13), QTime(8, 0), Qt::UTC).addSecs(n);
    e.server = QStringLiteral("Site %1").arg(n);
    e.address = QStringLiteral("10.0.%1.%2:1001").arg(n / 256).arg(n % 256);
    e.kind = EventKind::Server;
    e.from = value::online();
    e.to = value::offline();
    e.severity = Severity::Alarm;
    return e;
}

Event input(int n, const QString &to)
{
    Event e = offline(n);
    e.kind = EventKind::Input;
    e.subject = QStringLiteral("Door");
    e.from = to == value::on() ? value::off() : value::on();
    e.to = to;
    e.severity = to == value::on() ? Severity::Alarm : Severity::Information;
    return e;
}

} // namespace

class TestEventList : public QObject
{
    Q_OBJECT

private slots:
    // An acknowledgement, here or at another workstation, shows who gave it and when.
    void acknowledgementShowsWho()
    {
        QTemporaryDir dir;
        SqliteEventStore store(dir.filePath("events.sqlite"), SqliteEventStore::Mode::ReadWrite);
        QVERIFY(store.open());
        QList<Event> events{input(1, value::on())};
        QVERIFY(store.append(events));
        EventListModel model;
        model.setStore(&store);
        const QModelIndex value = model.index(0, EventListModel::ValueColumn);
        QCOMPARE(model.data(value).toString(), QStringLiteral("off \u2192 on"));
        const QDateTime at(QDate(2026, 12, 14), QTime(3, 4, 5), Qt::LocalTime);
        QVERIFY(store.acknowledgeAs({events.at(0).id}, QStringLiteral("bob@desk-3"), at.toUTC()));
        model.markAcknowledged({events.at(0).id});
        QCOMPARE(model.data(value).toString(),
                 QStringLiteral("off \u2192 on \u2014 acknowledged by bob@desk-3 at 2026-12-14 03:04:05"));
        QVERIFY(!model.data(value, EventListModel::OpenAlarmRole).toBool());
    }

    // A journal of 100,000 events: the table holds their ids and reads the rows it shows.
    void largeJournal()
    {
        QTemporaryDir dir;
        SqliteEventStore store(dir.filePath("events.sqlite"), SqliteEventStore::Mode::ReadWrite);
        QVERIFY(store.open());
        QList<Event> events;
        for (int n = 0; n < 100000; ++n)
            events << (n % 2 ? input(n, value::off()) : input(n, value::on()));
        QVERIFY(store.append(events));

        EventListModel model;
        QSignalSpy alarms(&model, &EventListModel::openAlarmsChanged);
        model.setStore(&store);
        QCOMPARE(model.rowCount(), 100000);
        QCOMPARE(alarms.constLast().at(0).toInt(), 50000);
        QCOMPARE(model.eventAt(0).server, QStringLiteral("Site 99999")); // newest first
        QCOMPARE(model.eventAt(99999).server, QStringLiteral("Site 0"));
        QCOMPARE(model.data(model.index(99999, EventListModel::EventColumn)).toString(),
                 QStringLiteral("Input switched on: Door"));
        QCOMPARE(model.data(model.index(99999, EventListModel::ValueColumn)).toString(),
                 QStringLiteral("off \u2192 on"));
        QVERIFY(model.data(model.index(99999, 0), EventListModel::OpenAlarmRole).toBool());
        QVERIFY(!model.data(model.index(99998, 0), EventListModel::OpenAlarmRole).toBool());

        // The filter is asked of the journal.
        EventFilter filter;
        filter.alarmsOnly = true;
        filter.server = QStringLiteral("Site 1234");
        model.setFilter(filter);
        // 1234, 12340, 12342, ... 12348 with an even number: the last five two seconds apart
        // are one burst.
        QCOMPARE(model.eventCount(), 6);
        QCOMPARE(model.eventAt(5).server, QStringLiteral("Site 1234"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.rowCount(model.index(0, 0)), 5);
        QCOMPARE(model.index(1, 0).data(EventListModel::CountRole).toInt(), 1);
        QCOMPARE(model.index(0, EventListModel::EventColumn).data().toString(), QStringLiteral("5 inputs switched on"));
    }

    void newEventsAndAcknowledgements()
    {
        MemoryEventStore store;
        QList<Event> first = {input(1, value::on()), input(2, value::off())};
        QVERIFY(store.append(first));
        EventListModel model;
        EventFilter filter;
        filter.kinds = {EventKind::Server};
        model.setStore(&store);
        model.setFilter(filter);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.openAlarms().size(), 1); // counted over the whole journal

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QList<Event> later = {offline(3), input(4, value::on()), offline(5)};
        QVERIFY(store.append(later));
        model.addStored(later);
        // Only those the filter shows, newest on top, in one insertion.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.eventAt(0).server, QStringLiteral("Site 5"));
        QCOMPARE(model.eventAt(1).server, QStringLiteral("Site 3"));
        QCOMPARE(model.openAlarms().size(), 4);

        model.markAcknowledged({model.idAt(0)});
        QVERIFY(model.eventAt(0).acknowledged);
        QVERIFY(!model.data(model.index(0, 0), EventListModel::OpenAlarmRole).toBool());
        QVERIFY(model.data(model.index(1, 0), EventListModel::OpenAlarmRole).toBool());
        QCOMPARE(model.openAlarms().size(), 3);
        model.markAcknowledged({});
        QCOMPARE(model.openAlarms().size(), 0);
    }

    // A cut link: 400 servers stop answering within seconds, arriving one at a time and then in
    // the journal's batches. The panel shows one row with the count; its rows open under it; an
    // event of another type, or one long after, is a row of its own.
    void burstIsOneRow()
    {
        MemoryEventStore store;
        EventListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);
        const auto arrive = [&](QList<Event> events) {
            QVERIFY(store.append(events));
            model.addStored(events);
        };
        arrive({input(0, value::on())});
        QList<Event> cut;
        for (int n = 1; n <= 400; ++n) {
            Event e = offline(n);
            e.time = offline(0).time.addMSecs(20 * n); // eight seconds in all
            cut << e;
        }
        for (int n = 0; n < 5; ++n)
            arrive({cut.at(n)});
        for (int n = 5; n < 400; n += 50)
            arrive(cut.mid(n, 50));
        Event later = offline(400);
        later.time = cut.constLast().time.addSecs(EventListModel::kGroupGapSecs + 1);
        Event back = offline(401);
        back.from = value::offline();
        back.to = value::online();
        back.severity = Severity::Information;
        back.time = later.time;
        arrive({later, back});

        const auto check = [&] {
            QCOMPARE(model.rowCount(), 4); // back, later, the burst, the input
            const QModelIndex burst = model.index(2, 0);
            QVERIFY(model.isGroup(burst));
            QCOMPARE(model.rowCount(burst), 400);
            QCOMPARE(burst.data(EventListModel::CountRole).toInt(), 400);
            QCOMPARE(model.index(2, EventListModel::EventColumn).data().toString(),
                     QStringLiteral("400 servers stopped answering"));
            QCOMPARE(model.index(2, EventListModel::ServerColumn).data().toString(),
                     QStringLiteral("Site 400, Site 399, Site 398, \u2026"));
            QCOMPARE(model.index(0, EventListModel::ServerColumn, burst).data().toString(), QStringLiteral("Site 400"));
            QCOMPARE(model.index(399, EventListModel::ServerColumn, burst).data().toString(), QStringLiteral("Site 1"));
            QCOMPARE(model.index(1, EventListModel::ServerColumn).data().toString(), QStringLiteral("Site 400"));
            QVERIFY(!model.isGroup(model.index(1, 0)));
            QCOMPARE(model.eventCount(), 403);
        };
        check();
        // A burst's row stands out while any of its alarms is open; acknowledging the row
        // acknowledges every one of them.
        const QModelIndex burst = model.index(2, 0);
        QVERIFY(burst.data(EventListModel::OpenAlarmRole).toBool());
        const QList<qint64> ids = model.idsAt(burst);
        QCOMPARE(ids.size(), 400);
        QVERIFY(store.acknowledge(ids));
        model.markAcknowledged(ids);
        QVERIFY(!burst.data(EventListModel::OpenAlarmRole).toBool());
        QVERIFY(!model.index(17, 0, burst).data(EventListModel::OpenAlarmRole).toBool());
        QCOMPARE(model.openAlarms().size(), 2); // the input and the later one

        // Read again from the journal: the same rows.
        model.reload();
        check();
    }

    // Bursts that form inside one batch of the journal, or across batches: the rows are the same
    // as when the whole journal is read again. Each letter an event a second after the last:
    // o a server stopped answering, i an input switched on; "|" ends a batch. The rows: a digit
    // for a burst's size, "-" for a single event, newest first.
    void burstsAsTheyCome_data()
    {
        QTest::addColumn<QString>("batches");
        QTest::addColumn<QString>("rows");
        QTest::newRow("one batch") << "oooooooooo" << "10";
        QTest::newRow("two singles") << "oo" << "--";
        QTest::newRow("an input first") << "iooo" << "3-";
        QTest::newRow("broken by an input") << "ooioo|o" << "3---";
        QTest::newRow("a single, then two") << "o|oo" << "3";
        QTest::newRow("one at a time") << "o|o|o|o|i|i|i" << "34";
        QTest::newRow("two bursts in a batch") << "oooiii" << "33";
    }

    void burstsAsTheyCome()
    {
        QFETCH(QString, batches);
        QFETCH(QString, rows);
        MemoryEventStore store;
        EventListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);
        int n = 0;
        const QStringList parts = batches.split(u'|');
        for (const QString &part : parts) {
            QList<Event> events;
            for (const QChar c : part) {
                ++n;
                events << (c == u'o' ? offline(n) : input(n, value::on()));
            }
            QVERIFY(store.append(events));
            model.addStored(events);
        }
        const auto shape = [&model] {
            QString out;
            for (int row = 0; row < model.rowCount(); ++row) {
                const int count = model.index(row, 0).data(EventListModel::CountRole).toInt();
                out += count > 1 ? QString::number(count) : QStringLiteral("-");
                if (model.rowCount(model.index(row, 0)) != (count > 1 ? count : 0))
                    out += u'!'; // its rows do not match its count
            }
            return out;
        };
        QCOMPARE(shape(), rows);
        model.reload();
        QCOMPARE(shape(), rows);
    }

    // A list that runs for weeks keeps the time and type of its newest events only, and a burst
    // still forms at the top after tens of thousands of events came one batch at a time.
    void longRunKeepsFewStamps()
    {
        MemoryEventStore store;
        EventListModel model;
        model.setStore(&store);
        const int singles = 3 * EventListModel::kGroupedRecent + 7;
        int n = 0;
        while (n < singles) {
            QList<Event> events;
            for (int k = 0; k < 50 && n < singles; ++k, ++n)
                events << (n % 2 ? offline(n) : input(n, value::on())); // alternating: no burst
            QVERIFY(store.append(events));
            model.addStored(events);
            QVERIFY(model.stampedCount() <= 2 * EventListModel::kGroupedRecent);
        }
        QList<Event> burst{offline(n + 1), offline(n + 2), offline(n + 3)};
        QVERIFY(store.append(burst));
        model.addStored(burst);
        QCOMPARE(model.rowCount(), singles + 1);
        QCOMPARE(model.index(0, 0).data(EventListModel::CountRole).toInt(), 3);
        QCOMPARE(model.index(1, 0).data(EventListModel::CountRole).toInt(), 1);
        QCOMPARE(model.eventCount(), singles + 3);
        QVERIFY(model.stampedCount() <= 2 * EventListModel::kGroupedRecent);
    }

    void csvFieldsNameNoCredentials()
    {
        Event e = offline(7);
        e.detail = QStringLiteral("Connection refused");
        const QStringList fields = EventListModel::csvFields(e);
        QCOMPARE(fields.size(), EventListModel::csvHeader().size());
        QCOMPARE(fields.mid(1, 4), (QStringList{"Site 7", "10.0.0.7:1001", "server", "Server stopped answering"}));
        QCOMPARE(fields.mid(6, 5), (QStringList{"online", "offline", "Connection refused", "alarm", "no"}));
    }

    void digest_data()
    {
        QTest::addColumn<QList<Event>>("alarms");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");

        QList<Event> cut;
        for (int n = 1; n <= 400; ++n)
            cut << offline(n);
        QTest::newRow("one") << QList<Event>{input(9, value::on())} << "Input switched on"
                             << "Site 9: Door (10.0.0.9:1001)";
        QTest::newRow("a cut link") << cut << "400 servers stopped answering"
                                    << "Site 1 (10.0.0.1:1001)\nSite 2 (10.0.0.2:1001)\nSite 3 (10.0.0.3:1001)\n"
                                       "Site 4 (10.0.0.4:1001)\nSite 5 (10.0.0.5:1001)\nand 395 more";
        QTest::newRow("mixed") << QList<Event>{offline(1), input(2, value::on())} << "2 alarms"
                               << "Server stopped answering - Site 1 (10.0.0.1:1001)\n"
                                  "Input switched on - Site 2: Door (10.0.0.2:1001)";
    }

    void digest()
    {
        QFETCH(QList<Event>, alarms);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        const AlarmNotice notice = digestAlarms(alarms);
        QCOMPARE(notice.summary, summary);
        QCOMPARE(notice.body, body);
    }
};

QTEST_GUILESS_MAIN(TestEventList)
#include "tst_eventlist.moc"
