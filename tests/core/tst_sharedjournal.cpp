// The journal a control room shares on a real PostgreSQL server of the test's own: the schema,
// each change stored once however many saw it, one recorder at a time, acknowledgements and new
// events told to the other workstation, and events kept through a lost database. Where
// PostgreSQL cannot run, the tests that need it are skipped with the reason.
#include "../OwnSettings.h"
#include "../PgServer.h"
#include "events/EventJournal.h"
#include "events/JournalLocation.h"
#include "events/PgEventStore.h"
#include "events/SqliteEventStore.h"
#include "support/Settings.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace ksbcc;

namespace {

Event change(const QString &subject, const QString &from, const QString &to)
{
    Event e;
    e.time = QDateTime::currentDateTimeUtc();
    e.server = QStringLiteral("Office");
    e.address = QStringLiteral("office.example:1001");
    e.kind = EventKind::Input;
    e.subject = subject;
    e.from = from;
    e.to = to;
    e.severity = to == u"on" ? Severity::Alarm : Severity::Information;
    e.uid = newEventUid();
    return e;
}

Event command(const QString &what)
{
    Event e = change(what, QString(), QStringLiteral("delivered"));
    e.kind = EventKind::Command;
    e.operatorName = QStringLiteral("anna@desk-1");
    return e;
}

QStringList texts(const QList<Event> &events)
{
    QStringList out;
    for (const Event &e : events)
        out << e.subject + u' ' + e.from + u'>' + e.to;
    return out;
}

JournalLocation location(const QString &url)
{
    JournalLocation where;
    QString error;
    if (!parseJournalLocation(url, &where, &error))
        qWarning() << error;
    return where;
}

} // namespace

class TestSharedJournal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_running = m_server.start();
        if (!m_running)
            qWarning().noquote() << "PostgreSQL cannot run here:" << m_server.why();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QByteArray function = QTest::currentTestFunction();
        if (function == "locations" || function == "choice")
            return;
        if (!m_running)
            QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot run here: ") + m_server.why()));
        m_url = m_server.createDatabase(QStringLiteral("journal_%1").arg(++m_databases));
        QVERIFY2(!m_url.isEmpty(), qPrintable(m_server.why()));
    }

    void locations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shown"); // text() when ok, a part of the reason when not
        QTest::newRow("default") << "" << true << "sqlite";
        QTest::newRow("sqlite") << " SQLite " << true << "sqlite";
        QTest::newRow("postgresql") << "postgresql://ops@db.site:5433/journal?sslmode=require" << true
                                    << "postgresql://ops@db.site:5433/journal?sslmode=require";
        QTest::newRow("default port, service") << "postgres://db.site/journal?service=control" << true
                                               << "postgresql://db.site:5432/journal?service=control";
        QTest::newRow("password") << "postgresql://ops:hunter2@db.site/journal" << false << ".pgpass";
        QTest::newRow("password option") << "postgresql://ops@db.site/journal?password=hunter2" << false << "password";
        QTest::newRow("no database") << "postgresql://ops@db.site" << false << "needs a host and a database";
        QTest::newRow("other scheme") << "mysql://ops@db.site/journal" << false << "not a journal";
    }

    void locations()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, shown);
        JournalLocation where;
        QString error;
        QCOMPARE(parseJournalLocation(text, &where, &error), ok);
        if (ok) {
            QCOMPARE(where.text(), shown);
        } else {
            QVERIFY2(error.contains(shown), qPrintable(error));
            QVERIFY2(!error.contains(u"hunter2"), qPrintable(error));
            QVERIFY(!where.shared);
        }
    }

    // The command line's --journal, then $KSBCC_JOURNAL, then the setting, then sqlite.
    void choice()
    {
        QTemporaryDir settings;
        useOwnSettings(settings);
        qunsetenv("KSBCC_JOURNAL");
        QCOMPARE(journalText(QString()), QStringLiteral("sqlite"));
        QVERIFY(writeSetting(QStringLiteral("Journal"), QStringLiteral("postgresql://setting/j")));
        QCOMPARE(journalText(QString()), QStringLiteral("postgresql://setting/j"));
        qputenv("KSBCC_JOURNAL", "postgresql://environment/j");
        QCOMPARE(journalText(QString()), QStringLiteral("postgresql://environment/j"));
        QCOMPARE(journalText(QStringLiteral("sqlite")), QStringLiteral("sqlite"));
        qunsetenv("KSBCC_JOURNAL");
    }

    // The program makes the schema; a database of a newer one is refused and left as it is.
    void schemaMadeAndNewerRefused()
    {
        {
            PgEventStore store(location(m_url), PgEventStore::Mode::Write);
            QVERIFY2(store.open(), qPrintable(store.lastError()));
            QList<Event> events{command("reboot")};
            QVERIFY(store.append(events));
        }
        setSchemaVersion(PgEventStore::kSchemaVersion + 1);
        for (const auto mode : {PgEventStore::Mode::Write, PgEventStore::Mode::Read}) {
            PgEventStore store(location(m_url), mode);
            bool newer = false;
            QVERIFY(!store.open(&newer));
            QVERIFY(newer);
            QVERIFY2(store.lastError().contains(u"newer version"), qPrintable(store.lastError()));
        }
        QCOMPARE(schemaVersion(), PgEventStore::kSchemaVersion + 1);
        // A workstation asked to use it keeps its own journal instead, and says why.
        EventJournal journal(m_dir->filePath("events.sqlite"));
        journal.setShared(location(m_url));
        QVERIFY(journal.open(0));
        QVERIFY(!journal.isShared());
        QVERIFY2(journal.warning().contains(u"newer version"), qPrintable(journal.warning()));
    }

    // Two workstations that saw the same change write it once; an event already there (its id)
    // is not written again; a command is always written.
    void eachChangeStoredOnce()
    {
        PgEventStore first(location(m_url), PgEventStore::Mode::Write);
        PgEventStore second(location(m_url), PgEventStore::Mode::Write);
        QVERIFY2(first.open() && second.open(), qPrintable(first.lastError() + second.lastError()));
        QList<Event> a{change("Door", "off", "on"), command("reboot")};
        QList<Event> b{change("Door", "off", "on"), change("Gate", "off", "on")};
        QList<Event> again = a;
        QVERIFY(first.append(a));
        QVERIFY(second.append(b));
        QVERIFY(second.append(again));
        QCOMPARE(texts(a), (QStringList{"Door off>on", "reboot >delivered"}));
        QCOMPARE(texts(b), QStringList{"Gate off>on"});
        QVERIFY(again.isEmpty());
        // The door goes off again: seen by both, written once, in its order.
        QList<Event> offA{change("Door", "on", "off")};
        QList<Event> offB{change("Door", "on", "off")};
        QVERIFY(second.append(offB));
        QVERIFY(first.append(offA));
        QCOMPARE(offB.size(), 1);
        QVERIFY(offA.isEmpty());
        QList<Event> all = first.find({});
        std::reverse(all.begin(), all.end());
        QCOMPARE(texts(all), (QStringList{"Door off>on", "reboot >delivered", "Gate off>on", "Door on>off"}));
        QCOMPARE(all.at(1).operatorName, QStringLiteral("anna@desk-1"));
    }

    // The first to ask records; the others take over once its session ends.
    void oneRecorderAtATime()
    {
        auto first = std::make_unique<PgEventStore>(location(m_url), PgEventStore::Mode::Write);
        PgEventStore second(location(m_url), PgEventStore::Mode::Write);
        QVERIFY(first->open() && second.open());
        QVERIFY(first->tryLead());
        QVERIFY(!second.tryLead());
        QVERIFY(first->tryLead()); // still its own
        first.reset();
        QTRY_VERIFY(second.tryLead());
    }

    // An alarm stored by one workstation reaches the other's panel, and its acknowledgement
    // (who and when) comes back, both as the database tells: no polling.
    void acknowledgementsAndNewEventsReachTheOther()
    {
        EventJournal one(m_dir->filePath("one.sqlite"));
        EventJournal two(m_dir->filePath("two.sqlite"));
        for (EventJournal *j : {&one, &two}) {
            j->setShared(location(m_url));
            QVERIFY(j->open(0));
            QVERIFY(j->isShared());
        }
        QSignalSpy storedAtTwo(&two, &EventJournal::stored);
        Event alarm = command("arm alert engine");
        alarm.severity = Severity::Alarm;
        one.record({alarm});
        QVERIFY(storedAtTwo.wait(20000));
        const QList<Event> arrived = storedAtTwo.at(0).at(0).value<QList<Event>>();
        QCOMPARE(texts(arrived), QStringList{"arm alert engine >delivered"});
        const qint64 id = arrived.at(0).id;

        QSignalSpy acknowledgedAtOne(&one, &EventJournal::acknowledged);
        two.acknowledge({id});
        // The first signal is the own one, at two; one hears of it through the database.
        QVERIFY(acknowledgedAtOne.wait(20000));
        QCOMPARE(acknowledgedAtOne.at(0).at(0).value<QList<qint64>>(), QList<qint64>{id});
        const QList<Event> seen = one.reader().byIds({id});
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen.at(0).acknowledged);
        QCOMPARE(seen.at(0).acknowledgedBy, localOperator());
        QVERIFY(seen.at(0).acknowledgedAt.isValid());
    }

    // The database goes away: events are kept in the local journal marked unsent, the journal says
    // it is offline, and once the database is back they arrive in their order, once.
    void lostDatabaseKeepsEvents()
    {
        const QString local = m_dir->filePath("local.sqlite");
        EventJournal journal(local);
        journal.setShared(location(m_url));
        QVERIFY(journal.open(0));
        QTRY_VERIFY(journal.online());
        QSignalSpy first(&journal, &EventJournal::stored);
        journal.record({command("first")});
        QVERIFY(first.wait(20000));

        QVERIFY2(m_server.stopServer(), qPrintable(m_server.why()));
        for (const char *what : {"second", "third", "fourth"}) {
            journal.record({command(QString::fromLatin1(what))});
            journal.flush();
        }
        journal.tick();
        QTRY_VERIFY(!journal.online());
        {
            SqliteEventStore kept(local, SqliteEventStore::Mode::ReadWrite);
            QVERIFY(kept.open());
            QCOMPARE(texts(kept.unsent(100)), (QStringList{"second >delivered", "third >delivered", "fourth >delivered"}));
        }

        QSignalSpy stored(&journal, &EventJournal::stored);
        QVERIFY2(m_server.startServer(), qPrintable(m_server.why()));
        journal.tick();
        QTRY_VERIFY_WITH_TIMEOUT(journal.online(), 30000);
        // The panel's side reads again once the database is back: the kept events arrive.
        const auto arrived = [&stored] {
            QList<Event> all;
            for (const QList<QVariant> &args : std::as_const(stored))
                all += args.at(0).value<QList<Event>>();
            return texts(all);
        };
        QTRY_COMPARE_WITH_TIMEOUT(arrived(), (QStringList{"second >delivered", "third >delivered", "fourth >delivered"}), 30000);
        journal.tick(); // once more: nothing is sent twice
        journal.flush();
        PgEventStore check(location(m_url), PgEventStore::Mode::Read);
        QVERIFY(check.open());
        QList<Event> all = check.find({});
        std::reverse(all.begin(), all.end());
        QCOMPARE(texts(all), (QStringList{"first >delivered", "second >delivered", "third >delivered", "fourth >delivered"}));
        SqliteEventStore kept(local, SqliteEventStore::Mode::ReadWrite);
        QVERIFY(kept.open());
        QVERIFY(kept.unsent(100).isEmpty());
    }

private:
    void setSchemaVersion(int version)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "schema");
            const JournalLocation where = location(m_url);
            db.setHostName(where.host);
            db.setPort(where.port);
            db.setUserName(where.user);
            db.setDatabaseName(where.database);
            QVERIFY(db.open());
            QSqlQuery q(db);
            if (version >= 0)
                QVERIFY(q.exec(QStringLiteral("UPDATE ksbcc_schema SET version = %1").arg(version)));
            QVERIFY(q.exec("SELECT version FROM ksbcc_schema") && q.next());
            m_version = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase("schema");
    }
    int schemaVersion()
    {
        setSchemaVersion(-1);
        return m_version;
    }

    PgServer m_server;
    bool m_running = false;
    int m_databases = 0;
    int m_version = 0;
    QString m_url;
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestSharedJournal)
#include "tst_sharedjournal.moc"
