// The event journal on real files: batches written off the caller's thread, filters, retention,
// acknowledgements kept over a restart, and a damaged, locked or read-only file that leaves the
// events in memory instead.
#include "../ImmutableMark.h"
#include "events/EventJournal.h"
#include "events/EventListModel.h"
#include "events/MemoryEventStore.h"
#include "events/SqliteEventStore.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace ksbcc;

namespace {

// Builds an Event dated minutesAgo minutes before now in UTC and derives its address from the
// lowercased server name, so "Office" gets "office.example:1001", which the "server by address"
// filter row matches.
Event makeEvent(EventKind kind, const QString &server, const QString &subject, const QString &from, const QString &to,
            Severity severity = Severity::Information, qint64 minutesAgo = 0)
{
    Event e;
    e.time = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    e.server = server;
    e.address = server.toLower() + QStringLiteral(".example:1001");
    e.kind = kind;
    e.subject = subject;
    e.from = from;
    e.to = to;
    e.severity = severity;
    return e;
}

QList<Event> sample()
{
    // The five events are 600, 30, 20, 10 and 0 minutes old, so newest-first results list them in
    // reverse. Three are alarms (Office server, Office Door, Depot power), which the alarm and
    // unacknowledged counts below rely on. "Till 50%" and "Shop_1" carry the % and _ that the
    // wild-card rows test.
    return {makeEvent(EventKind::Server, "Office", "", "online", "offline", Severity::Alarm, 600),
            makeEvent(EventKind::Input, "Office", "Door", "off", "on", Severity::Alarm, 30),
            makeEvent(EventKind::Output, "Depot", "Siren", "off", "on", Severity::Information, 20),
            makeEvent(EventKind::Power, "Depot", "", "mains", "battery", Severity::Alarm, 10),
            makeEvent(EventKind::Camera, "Shop_1", "Till 50%", "present", "absent", Severity::Information, 0)};
}

// Waits until the journal has handed back `n` more stored events.
bool waitStored(QSignalSpy &spy, int n)
{
    // Counts every event the spy has already recorded before waiting, so n is a running total over
    // the spy's life. After five stored events, waitStored(spy, 6) waits for just one more.
    int seen = 0;
    for (const QList<QVariant> &args : std::as_const(spy))
        seen += int(args.at(0).value<QList<Event>>().size());
    while (seen < n) {
        // Each wait gives the journal up to 60 seconds for its next stored signal; a timeout fails
        // the wait.
        if (!spy.wait(60000))
            return false;
        seen += int(spy.constLast().at(0).value<QList<Event>>().size());
    }
    return true;
}

QStringList subjects(const QList<Event> &events)
{
    // Joins server and subject, so a server event with an empty subject reads as "Office/".
    QStringList out;
    for (const Event &e : events)
        out << e.server + u'/' + e.subject;
    return out;
}

// Nothing may change the inode while this lives, also for root (who ignores permission bits).
class Immutable
{
public:
    // Sets the mark at once; m_ok records whether it took, and callers check ok() before relying
    // on it.
    explicit Immutable(const QString &path) : m_path(path) { m_ok = set(true); }
    ~Immutable()
    {
        // Clears the mark only if it was set, so a failed constructor leaves the inode as it was.
        if (m_ok)
            set(false);
    }
    bool ok() const { return m_ok; }

private:
    bool set(bool on) { return setImmutableMark(m_path, on); }
    QString m_path;
    bool m_ok = false;
};

} // namespace

// Every test slot works in a fresh temporary directory, so no file is carried from one test or
// data row to the next.
class TestEventJournal : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row; replacing m_dir deletes the previous
    // directory with its files.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void writesInBatchesAndReadsBack()
    {
        // The "data" folder does not exist yet in the fresh directory, so open has to succeed on a
        // path whose folder is missing.
        const QString path = m_dir->filePath("data/events.sqlite");
        {
            EventJournal journal(path);
            QVERIFY(journal.open());
            QVERIFY(!journal.inMemory());
            QSignalSpy stored(&journal, &EventJournal::stored);
            const QList<Event> events = sample();
            // Two record calls are made back to back without returning to the event loop; the
            // single stored emission checked below shows they were written as one batch.
            journal.record(events.mid(0, 2));
            journal.record(events.mid(2));
            QVERIFY(waitStored(stored, 5));
            // Both calls went out in one batch; the ids follow the order of recording.
            QCOMPARE(stored.size(), 1);
            const QList<Event> back = stored.at(0).at(0).value<QList<Event>>();
            QCOMPARE(subjects(back), subjects(events));
            for (int i = 1; i < back.size(); ++i)
                QVERIFY(back.at(i).id > back.at(i - 1).id);
            // An empty filter matches every event.
            QCOMPARE(journal.reader().count({}), 5);
        }
        // Checked after the journal is destroyed: the file keeps no read or write bits for group
        // or others.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                             | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        {
            // A separate named connection reads the file's schema version and journal mode
            // straight from SQLite.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("PRAGMA user_version") && q.next());
            QCOMPARE(q.value(0).toInt(), SqliteEventStore::kSchemaVersion);
            QVERIFY(q.exec("PRAGMA journal_mode") && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        }
        // The connection is removed only after the block has destroyed db and q, so it is no
        // longer in use.
        QSqlDatabase::removeDatabase("check");
    }

    void filters_data()
    {
        QTest::addColumn<int>("since");        // minutes back, -1: none
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("alarms");
        QTest::addColumn<QStringList>("expected"); // newest first

        // Every expected list is newest first: Shop_1 at 0 minutes down to the Office server event
        // at 600.
        QTest::newRow("all") << -1 << "" << "" << QStringList() << false
                             << QStringList{"Shop_1/Till 50%", "Depot/", "Depot/Siren", "Office/Door", "Office/"};
        // A 25-minute window keeps the events 20, 10 and 0 minutes old.
        QTest::newRow("since") << 25 << "" << "" << QStringList() << false
                               << QStringList{"Shop_1/Till 50%", "Depot/", "Depot/Siren"};
        QTest::newRow("server by name, any case") << -1 << "depot" << "" << QStringList() << false
                                                   << QStringList{"Depot/", "Depot/Siren"};
        QTest::newRow("server by address") << -1 << "office.example" << "" << QStringList() << false
                                           << QStringList{"Office/Door", "Office/"};
        QTest::newRow("kinds") << -1 << "" << "" << QStringList{"input", "power"} << false
                               << QStringList{"Depot/", "Office/Door"};
        QTest::newRow("alarms") << -1 << "" << "" << QStringList() << true
                                << QStringList{"Depot/", "Office/Door", "Office/"};
        QTest::newRow("text in a value") << -1 << "" << "battery" << QStringList() << false << QStringList{"Depot/"};
        // "50%" and "p_1" must match as literal text; no other sample value contains them.
        QTest::newRow("wild cards are plain text") << -1 << "" << "50%" << QStringList() << false
                                                   << QStringList{"Shop_1/Till 50%"};
        QTest::newRow("underscore is plain text") << -1 << "p_1" << "" << QStringList() << false
                                                  << QStringList{"Shop_1/Till 50%"};
        QTest::newRow("together") << -1 << "office" << "" << QStringList{"input"} << true << QStringList{"Office/Door"};
    }

    // The database and the memory stand-in answer every filter alike.
    void filters()
    {
        QFETCH(int, since);
        QFETCH(QString, server);
        QFETCH(QString, text);
        QFETCH(QStringList, kinds);
        QFETCH(bool, alarms);
        QFETCH(QStringList, expected);
        EventFilter filter;
        // A since of -1 leaves filter.since unset.
        if (since >= 0)
            filter.since = QDateTime::currentDateTimeUtc().addSecs(-60 * since);
        filter.server = server;
        filter.text = text;
        for (const QString &name : kinds) {
            EventKind kind;
            // Converts lower-case names such as "input" to kinds; an unknown name fails the row.
            QVERIFY(kindFromName(name, &kind));
            filter.kinds << kind;
        }
        filter.alarmsOnly = alarms;

        SqliteEventStore file(m_dir->filePath("events.sqlite"), SqliteEventStore::Mode::ReadWrite);
        QVERIFY2(file.open(), qPrintable(file.lastError()));
        MemoryEventStore memory;
        // The same sample goes into the file store and the memory store, and both must give the
        // same find, count, ids/byIds round trip and one-row limit.
        for (EventStore *store : {static_cast<EventStore *>(&file), static_cast<EventStore *>(&memory)}) {
            QList<Event> events = sample();
            QVERIFY(store->append(events));
            QCOMPARE(subjects(store->find(filter)), expected);
            QCOMPARE(store->count(filter), expected.size());
            const QList<qint64> ids = store->ids(filter);
            QCOMPARE(subjects(store->byIds(ids)), expected);
            // With a limit of 1, find returns only the newest match.
            QCOMPARE(subjects(store->find(filter, 1)), expected.mid(0, 1));
        }
    }

    void acknowledgementsAndAlarmsOutliveARestart()
    {
        const QString path = m_dir->filePath("events.sqlite");
        qint64 door = 0;
        {
            EventJournal journal(path);
            QVERIFY(journal.open());
            QSignalSpy stored(&journal, &EventJournal::stored);
            journal.record(sample());
            QVERIFY(waitStored(stored, 5));
            // Finds the id the journal gave the Door event in the one stored batch.
            for (const Event &e : stored.at(0).at(0).value<QList<Event>>()) {
                if (e.subject == u"Door")
                    door = e.id;
            }
            journal.acknowledge({door});
            // Flushing before the journal goes out of scope gets the acknowledgement to the file
            // before the restart.
            journal.flush();
        }
        EventJournal again(path);
        QVERIFY(again.open());
        EventFilter open;
        open.alarmsOnly = true;
        open.unacknowledgedOnly = true;
        // After the restart only the Door alarm is acknowledged, so the Depot power and Office
        // server alarms stay open.
        QCOMPARE(subjects(again.reader().find(open)), (QStringList{"Depot/", "Office/"}));
        again.acknowledgeAll();
        // The acknowledge-all is flushed before the file is counted again.
        again.flush();
        QCOMPARE(again.reader().count(open), 0);
    }

    void retentionRemovesOldEvents()
    {
        const QString path = m_dir->filePath("events.sqlite");
        {
            SqliteEventStore store(path, SqliteEventStore::Mode::ReadWrite);
            QVERIFY(store.open());
            // One event is 91 days old and the other 89; opening the journal with 90 drops only
            // the older one.
            QList<Event> events = {makeEvent(EventKind::Input, "Old", "Door", "off", "on", Severity::Alarm, 91 * 24 * 60),
                                   makeEvent(EventKind::Input, "New", "Door", "off", "on", Severity::Alarm, 89 * 24 * 60)};
            QVERIFY(store.append(events));
        }
        EventJournal journal(path);
        QVERIFY(journal.open(90));
        QCOMPARE(subjects(journal.reader().find({})), QStringList{"New/Door"});
    }

    void newerSchemaIsLeftAlone()
    {
        const QString path = m_dir->filePath("events.sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // A table makes the file a real database; user_version is then set one above what the
            // store knows.
            QVERIFY(q.exec("CREATE TABLE future (x INTEGER)"));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(SqliteEventStore::kSchemaVersion + 1)));
        }
        QSqlDatabase::removeDatabase("newer");
        EventJournal journal(path);
        // The journal refuses the newer file, falls back to memory and says why in its warning.
        QVERIFY(!journal.open());
        QVERIFY(journal.inMemory());
        QVERIFY2(journal.warning().contains("newer version"), qPrintable(journal.warning()));
    }

    // A journal of the first version: read as it is, then brought up to date with its events
    // kept; commands carry their operator and every event its own id from then on.
    void firstVersionIsMigrated()
    {
        const QString path = m_dir->filePath("events.sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "first");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // The first-version table has no operator or uid column.
            QVERIFY(q.exec("CREATE TABLE events (id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL,"
                           " server TEXT NOT NULL, address TEXT NOT NULL, kind TEXT NOT NULL, subject TEXT NOT NULL,"
                           " from_value TEXT NOT NULL, to_value TEXT NOT NULL, detail TEXT NOT NULL,"
                           " severity INTEGER NOT NULL, acknowledged INTEGER NOT NULL DEFAULT 0)"));
            // Time is stored as milliseconds since the epoch, and the row is already acknowledged.
            QVERIFY(q.exec("INSERT INTO events (time, server, address, kind, subject, from_value, to_value, detail,"
                           " severity, acknowledged) VALUES (1765000000000, 'Office', 'office:1001', 'input', 'Door',"
                           " 'off', 'on', '', 0, 1)"));
            QVERIFY(q.exec("PRAGMA user_version = 1"));
        }
        QSqlDatabase::removeDatabase("first");
        {
            // A read-only store reads the first-version file as it is, without bringing it up to
            // date.
            SqliteEventStore reader(path, SqliteEventStore::Mode::ReadOnly);
            QVERIFY2(reader.open(), qPrintable(reader.lastError()));
            const QList<Event> old = reader.find({});
            QCOMPARE(subjects(old), QStringList{"Office/Door"});
            QVERIFY(old.at(0).acknowledged);
            QVERIFY(old.at(0).operatorName.isEmpty());
        }
        Event command = makeEvent(EventKind::Command, "Office", "reboot", "", "delivered");
        command.operatorName = QStringLiteral("anna@desk-2");
        {
            EventJournal journal(path);
            // Opening the journal brings the file up to date; with 0, the fixed-date event
            // survives, as the checks below show.
            QVERIFY(journal.open(0));
            QSignalSpy stored(&journal, &EventJournal::stored);
            journal.record({command});
            QVERIFY(waitStored(stored, 1));
        }
        SqliteEventStore reader(path, SqliteEventStore::Mode::ReadOnly);
        QVERIFY(reader.open());
        const QList<Event> all = reader.find({});
        // The command is dated now, so it comes before the migrated Door event.
        QCOMPARE(subjects(all), (QStringList{"Office/reboot", "Office/Door"}));
        QCOMPARE(all.at(0).operatorName, QStringLiteral("anna@desk-2"));
        // The new command gets a 36-character uid.
        QCOMPARE(all.at(0).uid.size(), 36);
        // The migrated event keeps its exact millisecond time and its acknowledgement.
        QCOMPARE(all.at(1).time, QDateTime::fromMSecsSinceEpoch(1765000000000, Qt::UTC));
        QVERIFY(all.at(1).acknowledged);
    }

    // Whatever makes the file unusable, the events are kept in memory and the file is not touched.
    void unusableJournal_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::newRow("damaged") << "damaged";
        QTest::newRow("locked by another program") << "locked";
        QTest::newRow("read-only") << "read-only";
    }

    void unusableJournal()
    {
        QFETCH(QString, trouble);
        const QString folder = m_dir->filePath("data");
        const QString path = folder + "/events.sqlite";
        // The folder is created first so that the read-only case can mark it as well as the file.
        QVERIFY(QDir().mkpath(folder));
        if (trouble == u"damaged") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A file of 4096 bytes that starts with SQLite's header text and holds only filler
            // after it.
            file.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x5a'));
        } else {
            // The locked and read-only cases start from a working journal holding one
            // "Before/Door" event.
            SqliteEventStore store(path, SqliteEventStore::Mode::ReadWrite);
            QVERIFY(store.open());
            QList<Event> first = {makeEvent(EventKind::Input, "Before", "Door", "off", "on")};
            QVERIFY(store.append(first));
        }
        // Returns the file's bytes, or a marker when it cannot be read, for the comparison at the
        // end.
        const auto bytes = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        };
        const QByteArray before = bytes();

        QSqlDatabase other;
        std::unique_ptr<Immutable> fileLock, folderLock;
        if (trouble == u"locked") {
            other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery q(other);
            // Another connection holds an exclusive transaction with an uncommitted insert, so the
            // journal cannot write. Its row is never seen, because it is rolled back below.
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
            QVERIFY(q.exec("INSERT INTO events (time, server, address, kind, subject, from_value, to_value, detail,"
                           " severity) VALUES (0, 'x', 'x', 'input', 'x', 'off', 'on', '', 1)"));
        } else if (trouble == u"read-only") {
            fileLock = std::make_unique<Immutable>(path);
            // Both file and folder are marked, so SQLite can neither write the file nor create
            // files beside it.
            folderLock = std::make_unique<Immutable>(folder);
            if (!fileLock->ok() || !folderLock->ok())
                QSKIP("this file system cannot make a file read-only");
        }

        {
            EventJournal journal(path);
            QSignalSpy warned(&journal, &EventJournal::warningRaised);
            QSignalSpy stored(&journal, &EventJournal::stored);
            // The result is not checked, because a locked file may open and only refuse the first
            // write.
            journal.open();
            journal.record({makeEvent(EventKind::Power, "Depot", "", "mains", "battery", Severity::Alarm)});
            // A locked file may open and refuse only the first write, after its wait.
            QVERIFY(!warned.isEmpty() || warned.wait(60000));
            QVERIFY(journal.inMemory());
            QVERIFY(!journal.warning().isEmpty());
            QVERIFY(waitStored(stored, 1));
            // A file that opened and then refused the write is still read for what it had.
            const QStringList kept = trouble == u"locked" ? QStringList{"Depot/", "Before/Door"} : QStringList{"Depot/"};
            QCOMPARE(subjects(journal.reader().find({})), kept);
            // The newest event is the Depot power alarm recorded above, with its value intact.
            QCOMPARE(journal.reader().find({}).at(0).to, QStringLiteral("battery"));
            // Later events go to memory too, and can be acknowledged there.
            journal.record({makeEvent(EventKind::Input, "Office", "Door", "off", "on", Severity::Alarm)});
            QVERIFY(waitStored(stored, 2));
            journal.acknowledgeAll();
            EventFilter open;
            open.unacknowledgedOnly = true;
            // The kept events plus the Office Door event; acknowledgeAll left none of them open.
            QCOMPARE(journal.reader().count({}), int(kept.size()) + 1);
            QCOMPARE(journal.reader().count(open), 0);
        }
        if (trouble == u"locked") {
            // Released after the journal is gone; the rollback throws away the other connection's
            // insert.
            QSqlQuery(other).exec("ROLLBACK");
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("other");
        }
        // The marks are cleared so the file can be read and the temporary directory deleted later.
        fileLock.reset();
        folderLock.reset();
        // In the locked case another connection wrote to the file in its own transaction, so only
        // the other cases are compared byte for byte.
        if (trouble != u"locked")
            QCOMPARE(bytes(), before);
    }

    // The journal worked, then a write fails (another program holds the file's write lock): what
    // it had stays readable under the events kept in memory since, and both can be acknowledged.
    void failureMidRunKeepsWhatWasRead()
    {
        const QString path = m_dir->filePath("midrun.sqlite");
        EventJournal journal(path);
        QSignalSpy warned(&journal, &EventJournal::warningRaised);
        QSignalSpy stored(&journal, &EventJournal::stored);
        QVERIFY(journal.open());
        journal.record(sample());
        // Flushing makes sure the five events are in the file before the lock is taken.
        journal.flush();
        QVERIFY(waitStored(stored, 5));
        QVERIFY(!journal.inMemory());

        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "midrun");
        other.setDatabaseName(path);
        QVERIFY(other.open());
        {
            QSqlQuery q(other);
            // The exclusive transaction belongs to the connection and stays open after q is gone,
            // until the ROLLBACK at the end.
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
        }
        journal.record({makeEvent(EventKind::Input, "Yard", "Gate", "off", "on", Severity::Alarm)});
        // This write is refused, so the journal warns and moves to memory, yet it still reports
        // the event as stored.
        QVERIFY(!warned.isEmpty() || warned.wait(60000));
        QVERIFY(waitStored(stored, 6));
        QVERIFY(journal.inMemory());
        journal.record({makeEvent(EventKind::Output, "Yard", "Horn", "off", "on")});
        QVERIFY(waitStored(stored, 7));

        EventStore &reader = journal.reader();
        // The events kept in memory come first, above those read from the file, all newest first.
        QCOMPARE(subjects(reader.find({})),
                 (QStringList{"Yard/Horn", "Yard/Gate", "Shop_1/Till 50%", "Depot/", "Depot/Siren", "Office/Door", "Office/"}));
        const QList<qint64> ids = reader.ids({});
        // Ids are distinct across both parts, so an id names one event whether it lives in the
        // file or in memory.
        QCOMPARE(QSet<qint64>(ids.cbegin(), ids.cend()).size(), 7);
        // byIds returns events in the order asked: ids.at(6) is the oldest file event and
        // ids.at(0) the newest one in memory.
        QCOMPARE(subjects(reader.byIds({ids.at(6), ids.at(0)})), (QStringList{"Office/", "Yard/Horn"}));
        EventFilter open;
        open.alarmsOnly = true;
        open.unacknowledgedOnly = true;
        // The open alarms are the Office server, Office Door, Depot power and Yard Gate events.
        QCOMPARE(reader.count(open), 4);

        // The panel's table reads the same, and follows acknowledgements of both parts.
        EventListModel model;
        model.setStore(&reader);
        QCOMPARE(model.eventCount(), 7);
        QCOMPARE(model.openAlarms().size(), 4);
        const qint64 office = ids.at(6);
        // Acknowledges one event from the file (the Office server) and one from memory (the Yard
        // Gate).
        journal.acknowledge({office, ids.at(1)});
        QCOMPARE(subjects(reader.find(open)), (QStringList{"Depot/", "Office/Door"}));
        QVERIFY(reader.byIds({office}).at(0).acknowledged);
        journal.acknowledgeAll();
        QCOMPARE(reader.count(open), 0);
        // Acknowledging removes no events; all seven are still counted.
        QCOMPARE(reader.count({}), 7);

        QSqlQuery(other).exec("ROLLBACK");
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("midrun");
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestEventJournal)
#include "tst_eventjournal.moc"
