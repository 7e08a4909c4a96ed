// Alarms on a real desktop: a session bus of the test's own, a notification daemon from the
// distribution (dunst) on a private X server, and what it shows of a burst of alarms.
#include "../OwnSettings.h"
#include "events/ui/AlarmNotifier.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <unistd.h>

using namespace ksbcc;

namespace {

Event offline(int n)
{
    Event e;
    e.time = QDateTime::currentDateTimeUtc();
    e.server = QStringLiteral("Site %1").arg(n);
    e.address = QStringLiteral("10.0.0.%1:1001").arg(n % 250);
    e.kind = EventKind::Server;
    e.from = value::online();
    e.to = value::offline();
    e.severity = Severity::Alarm;
    return e;
}

// A session bus of its own: the address it prints.
QString startBus(QProcess &bus)
{
    // --print-address=1 writes the address to standard output, which is read below; --nofork keeps
    // the daemon as this child, so terminate() stops the bus itself. An empty string comes back if
    // start or first output takes over ten seconds.
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!bus.waitForStarted(10000) || !bus.waitForReadyRead(10000))
        return QString();
    return QString::fromUtf8(bus.readLine()).trimmed();
}

} // namespace

// One bus, X server and dunst are started once in initTestCase and shared by every test, then
// stopped in cleanupTestCase.
class TestAlarmNotifier : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;
    QProcess m_bus, m_display, m_daemon;
    QString m_address;
    QProcessEnvironment m_env;

    // Runs with m_env so it reaches the test's own bus and daemon; the output is trimmed so counts
    // compare as plain "1".
    QByteArray dunstctl(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(QStringLiteral("dunstctl"), args);
        p.waitForFinished(30000);
        return p.readAllStandardOutput().trimmed();
    }

private slots:
    void initTestCase()
    {
        useOwnSettings(m_settings);
        for (const char *tool : {"dbus-daemon", "Xvfb", "dunst", "dunstctl"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/install-packages)").arg(QLatin1String(tool))));
        }
        m_address = startBus(m_bus);
        QVERIFY2(!m_address.isEmpty(), m_bus.readAllStandardError().constData());
        // A display number nobody uses.
        int display = 100 + int(::getpid() % 800);
        // Xvfb's socket file marks a display in use; starting from 100 + pid % 800, step up until
        // a free one is found.
        while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
            ++display;
        m_display.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(display), "-nolisten", "tcp"});
        QVERIFY(m_display.waitForStarted(10000));
        // The socket appears only once Xvfb is ready, and dunst needs the display before it can
        // start.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)), 20000);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_env.insert(QStringLiteral("HOME"), m_settings.path()); // no configuration of the person running it
        // With configuration under the temporary directory, dunst runs on its defaults.
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_settings.filePath(QStringLiteral("config")));
        m_daemon.setProcessEnvironment(m_env);
        m_daemon.start(QStringLiteral("dunst"), QStringList());
        QVERIFY(m_daemon.waitForStarted(10000));
    }

    void cleanupTestCase()
    {
        // Daemon first, then display, then bus, since dunst depends on the other two.
        for (QProcess *p : {&m_daemon, &m_display, &m_bus}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(10000))
                    p->kill();
            }
        }
    }

    // 400 servers stop answering at once: the daemon shows one notification that counts them.
    void aBurstIsOneNotification()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("alarms"));
        QVERIFY(bus.isConnected());
        // dunst takes the Notifications name some time after it starts; notifying earlier would
        // not take the Service route.
        QTRY_VERIFY_WITH_TIMEOUT(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value(), 20000);

        QWidget window;
        AlarmNotifier notifier(&window, QStringLiteral("alarms"));
        // Eight batches of 50: n = 1, 51, …, 351 covers events 1 to 400.
        for (int n = 1; n <= 400; n += 50) {
            QList<Event> batch;
            for (int i = n; i < n + 50; ++i)
                batch << offline(i);
            notifier.notify(batch);
        }
        // Pushes out what is pending, so the one summary counts all 400.
        notifier.flush();
        QCOMPARE(notifier.lastRoute(), AlarmNotifier::Route::Service);
        QTRY_COMPARE_WITH_TIMEOUT(dunstctl({"count", "displayed"}), QByteArray("1"), 20000);
        // Zero waiting means nothing is queued behind the one shown.
        QCOMPARE(dunstctl({"count", "waiting"}), QByteArray("0"));
        // Closing moves the notification into history, where its summary and body can be read.
        dunstctl({"close-all"});
        // dunstctl reports history as an array inside "data"; its first element holds the
        // notifications, and each field is an object with its own "data".
        QTRY_COMPARE_WITH_TIMEOUT(dunstctl({"count", "history"}), QByteArray("1"), 20000);
        const QJsonArray history = QJsonDocument::fromJson(dunstctl({"history"})).object().value("data").toArray().at(0).toArray();
        QCOMPARE(history.size(), 1);
        const QJsonObject shown = history.at(0).toObject();
        QCOMPARE(shown.value("summary").toObject().value("data").toString(), QStringLiteral("400 servers stopped answering"));
        QVERIFY(shown.value("body").toObject().value("data").toString().startsWith(QStringLiteral("Site 1 (10.0.0.1:1001)")));
        // Nothing more follows the burst.
        notifier.flush();
        // A second flush with nothing new adds no notification.
        QCOMPARE(dunstctl({"count", "history"}), QByteArray("1"));
        bus.disconnectFromBus(QStringLiteral("alarms"));
    }

    // Without a notification service on the bus, the alarm does not go there.
    void noServiceNoNotification()
    {
        QProcess bare;
        // A second bus with no daemon, so nothing owns org.freedesktop.Notifications there.
        const QString address = startBus(bare);
        QVERIFY(!address.isEmpty());
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("bare"));
        QVERIFY(bus.isConnected());
        QWidget window;
        AlarmNotifier notifier(&window, QStringLiteral("bare"));
        notifier.notify({offline(1)});
        notifier.flush();
        QVERIFY(notifier.lastRoute() != AlarmNotifier::Route::Service);
        // The notice is still composed, in the singular for one server; only its route differs.
        QCOMPARE(notifier.lastNotice().summary, QStringLiteral("Server stopped answering"));
        bus.disconnectFromBus(QStringLiteral("bare"));
        bare.terminate();
        QVERIFY(bare.waitForFinished(10000));
    }
};

QTEST_MAIN(TestAlarmNotifier)
#include "tst_alarmnotifier.moc"
