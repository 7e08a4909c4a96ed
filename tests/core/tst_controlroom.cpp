// A control room against a real PostgreSQL server and the simulated fleet: two workstations as
// two processes (ksbcc-cli watch --record, the headless recorder, takes part in the same
// election as the desktop), each change recorded once, the recorder killed and a change made
// in the gap recorded once by the other, the database stopped and started again with the
// events made meanwhile arriving in order, once. Skipped, with the reason, where PostgreSQL
// cannot run.
#include "../PgServer.h"
#include "Fleet.h"
#include "SimServer.h"
#include "events/JournalLocation.h"
#include "events/PgEventStore.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace ksbcc;

namespace {

// One workstation: ksbcc-cli watch --record with a data folder (and local journal) of its own.
class Recorder
{
public:
    Recorder(const QProcessEnvironment &env, const QString &dataFolder, const QString &url)
    {
        QProcessEnvironment own = env;
        own.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder);
        m_process.setProcessEnvironment(own);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            m_out += m_process.readAllStandardOutput();
        });
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] {
            m_err += m_process.readAllStandardError();
        });
        m_process.start(QStringLiteral(KSBCC_CLI_PATH), {"watch", "--record", "--journal", url, "--interval", "0.3",
                                                         "--timeout", "3000"});
    }
    ~Recorder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(20000))
                m_process.kill();
        }
    }
    bool started() { return m_process.waitForStarted(10000); }
    // Its lines on standard output with this text.
    int lines(const QString &text) const { return int(QString::fromUtf8(m_out).count(text)); }
    bool records() const { return lastState().contains(u"recording"); }
    bool standsBy() const { return lastState().contains(u"standing by"); }
    void kill() { ::kill(pid_t(m_process.processId()), SIGKILL); m_process.waitForFinished(10000); }
    QString err() const { return QString::fromUtf8(m_err); }

private:
    QString lastState() const
    {
        const QStringList lines = QString::fromUtf8(m_err).split(u'\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.constLast();
    }
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
};

} // namespace

class TestControlRoom : public QObject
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
        if (!m_running)
            QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot run here: ") + m_server.why()));
        m_url = m_server.createDatabase(QStringLiteral("room_%1").arg(++m_databases));
        QVERIFY2(!m_url.isEmpty(), qPrintable(m_server.why()));
        m_home = std::make_unique<QTemporaryDir>();
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("KSBCC_HOME"), m_home->path());
        m_env.remove(QStringLiteral("KSBCC_JOURNAL"));

        m_fleet = std::make_unique<fleetsim::Fleet>();
        fleetsim::ServerState st = fleetsim::answeringServer(QStringLiteral("gate"), QStringLiteral("Gate"), {});
        st.inputs = {{QStringLiteral("1"), QStringLiteral("Loop"), QStringLiteral("0")},
                     {QStringLiteral("2"), QStringLiteral("Door"), QStringLiteral("0")}};
        m_gate = m_fleet->addServer(st);
        QProcess add;
        add.setProcessEnvironment(m_env);
        add.start(QStringLiteral(KSBCC_CLI_PATH), {"servers", "add", m_gate->address(), "admin", "pw"});
        QVERIFY(add.waitForFinished(30000) && add.exitCode() == 0);
    }

    void cleanup()
    {
        m_fleet.reset();
    }

    void eachChangeOnceAndTakeOverAfterAKill()
    {
        auto one = std::make_unique<Recorder>(m_env, m_home->filePath("one"), m_url);
        QVERIFY(one->started());
        QTRY_VERIFY_WITH_TIMEOUT(one->records(), 30000);
        auto two = std::make_unique<Recorder>(m_env, m_home->filePath("two"), m_url);
        QVERIFY(two->started());
        QTRY_VERIFY_WITH_TIMEOUT(two->standsBy(), 30000);
        // Both have their baseline before anything changes.
        QTRY_VERIFY_WITH_TIMEOUT(one->lines("\tonline") == 1 && two->lines("\tonline") == 1, 30000);

        m_gate->state().inputs[0].state = QStringLiteral("1");
        // Both saw it; the database has it once.
        QTRY_VERIFY_WITH_TIMEOUT(one->lines("\tLoop\toff\ton") == 1 && two->lines("\tLoop\toff\ton") == 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(journal().size(), 1, 30000);

        // The recorder dies; the change right after it goes to the other, once.
        one->kill();
        m_gate->state().inputs[1].state = QStringLiteral("1");
        QTRY_VERIFY_WITH_TIMEOUT(two->records(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(journal().size(), 2, 30000);
        // A few rounds more change nothing.
        const int requests = int(m_fleet->requestsTo(QStringLiteral("gate")).size());
        QTRY_VERIFY_WITH_TIMEOUT(m_fleet->requestsTo(QStringLiteral("gate")).size() >= requests + 3, 30000);
        QCOMPARE(journal(), (QStringList{"Loop off>on", "Door off>on"}));
    }

    void databaseBackWithEventsInOrder()
    {
        Recorder one(m_env, m_home->filePath("one"), m_url);
        QVERIFY(one.started());
        QTRY_VERIFY_WITH_TIMEOUT(one.records(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(one.lines("\tonline"), 1, 30000);

        QVERIFY2(m_server.stopServer(), qPrintable(m_server.why()));
        m_gate->state().inputs[0].state = QStringLiteral("1");
        QTRY_COMPARE_WITH_TIMEOUT(one.lines("\tLoop\toff\ton"), 1, 30000);
        m_gate->state().inputs[0].state = QStringLiteral("0");
        QTRY_COMPARE_WITH_TIMEOUT(one.lines("\tLoop\ton\toff"), 1, 30000);
        m_gate->state().inputs[1].state = QStringLiteral("1");
        QTRY_COMPARE_WITH_TIMEOUT(one.lines("\tDoor\toff\ton"), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(one.err().contains(u"offline"), 30000);

        QVERIFY2(m_server.startServer(), qPrintable(m_server.why()));
        QTRY_COMPARE_WITH_TIMEOUT(journal().size(), 3, 60000);
        const int requests = int(m_fleet->requestsTo(QStringLiteral("gate")).size());
        QTRY_VERIFY_WITH_TIMEOUT(m_fleet->requestsTo(QStringLiteral("gate")).size() >= requests + 3, 30000);
        QCOMPARE(journal(), (QStringList{"Loop off>on", "Loop on>off", "Door off>on"}));
    }

    // The database keeps what the servers last were: a change made while no workstation ran is
    // found at the next recorder's first check, and recorded once.
    void changeWhileNobodyRan()
    {
        {
            Recorder one(m_env, m_home->filePath("one"), m_url);
            QVERIFY(one.started());
            QTRY_VERIFY_WITH_TIMEOUT(one.records(), 30000);
            QTRY_COMPARE_WITH_TIMEOUT(one.lines("\tonline"), 1, 30000);
            QTRY_COMPARE_WITH_TIMEOUT(knownStates(QStringLiteral("input")), 2, 30000);
        }
        m_gate->state().inputs[0].state = QStringLiteral("1");
        Recorder again(m_env, m_home->filePath("again"), m_url);
        QVERIFY(again.started());
        QTRY_COMPARE_WITH_TIMEOUT(journal(), QStringList{"Loop off>on"}, 30000);
        QCOMPARE(again.lines("\tLoop\t"), 0); // for this process it is the baseline
        const int requests = int(m_fleet->requestsTo(QStringLiteral("gate")).size());
        QTRY_VERIFY_WITH_TIMEOUT(m_fleet->requestsTo(QStringLiteral("gate")).size() >= requests + 3, 30000);
        QCOMPARE(journal(), QStringList{"Loop off>on"});
    }

private:
    // How many states of things of this kind the shared journal knows.
    int knownStates(const QString &kind)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "states");
        JournalLocation where;
        QString error;
        parseJournalLocation(m_url, &where, &error);
        db.setHostName(where.host);
        db.setPort(where.port);
        db.setUserName(where.user);
        db.setDatabaseName(where.database);
        int n = -1;
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare("SELECT COUNT(*) FROM ksbcc_state WHERE kind = ?");
            q.addBindValue(kind);
            if (q.exec() && q.next())
                n = q.value(0).toInt();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("states");
        return n;
    }

    // The inputs' events in the shared journal, oldest first ("" entries when it cannot be read).
    QStringList journal()
    {
        JournalLocation where;
        QString error;
        parseJournalLocation(m_url, &where, &error);
        PgEventStore store(where, PgEventStore::Mode::Read);
        if (!store.open())
            return {};
        EventFilter inputs;
        inputs.kinds = {EventKind::Input};
        QList<Event> events = store.find(inputs);
        std::reverse(events.begin(), events.end());
        QStringList out;
        for (const Event &e : events)
            out << e.subject + u' ' + e.from + u'>' + e.to;
        return out;
    }

    PgServer m_server;
    bool m_running = false;
    int m_databases = 0;
    QString m_url;
    std::unique_ptr<QTemporaryDir> m_home;
    QProcessEnvironment m_env;
    std::unique_ptr<fleetsim::Fleet> m_fleet;
    fleetsim::SimServer *m_gate = nullptr;
};

QTEST_GUILESS_MAIN(TestControlRoom)
#include "tst_controlroom.moc"
