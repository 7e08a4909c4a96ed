// What changes between two status reports of a server, and how an event names it.
#include "events/Event.h"
#include "events/EventSeverities.h"
#include "events/FactChanges.h"
#include "events/ServerFacts.h"

#include "../OwnSettings.h"

#include <QJsonDocument>
#include <QTest>

using namespace ksbcc;

namespace {

// A report of the lines given (separated by "|"), with a clock of its own.
ServerFacts facts(const QString &lines, const QString &date = QStringLiteral("Sun, 13 Dec 2026 10:00:00 GMT"),
                  const QString &headers = QString())
{
    StatusReport r;
    // QString(lines) makes a copy because replace() changes its string and lines is a const
    // reference. Each "|" becomes a CRLF, and a blank line closes the body, so "SYN:A|UPS:1"
    // becomes the leading line, "SYN:A", "UPS:1" and an empty line.
    QString body = QStringLiteral("ROZIDOZID\r\n") + QString(lines).replace(u'|', QStringLiteral("\r\n"))
        + QStringLiteral("\r\n\r\n");
    // The date goes into a Date header that carries the report's clock. Any extra headers follow
    // its CRLF, so each one must end with its own CRLF, as the GPS header in clockAloneIsNoChange
    // does. The status is 200, as for a normal answer.
    parseStatusReply(r, 200, QStringLiteral("Date: ") + date + QStringLiteral("\r\n") + headers, body, ParseAll);
    return factsOf(r);
}

// Renders each change as "kind subject from > to". Kinds without a subject, such as name or
// engine, therefore show two spaces after the kind, and the expected strings below repeat that.
QStringList described(const QList<FactChange> &changes)
{
    QStringList out;
    for (const FactChange &c : changes)
        out << kindName(c.kind) + u' ' + c.subject + u' ' + c.from + QStringLiteral(" > ") + c.to;
    return out;
}

} // namespace

class TestFactChanges : public QObject
{
    Q_OBJECT

private slots:
    // Each row builds two reports from one base by string edits, together with the exact, ordered
    // list of changes that compareFacts must return for them.
    void changes_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("expected");

        // The base holds one line of each kind the rows edit. Camera lines are tab-separated
        // number, name and stream; input and output lines are number, name and state.
        const QString base = QStringLiteral("SYN:Office|SVR:5.3.0.1854|UPS:1|CAM:1\tFront\thttp://a|"
                                            "HWI:1\tDoor\t0|HWO:1\tSiren\t0");
        // Identical reports must give an empty list, not a list of unchanged items.
        QTest::newRow("same report") << base << base << QStringList();
        QTest::newRow("input on") << base << QString(base).replace("Door\t0", "Door\t1")
                                  << QStringList{"input Door off > on"};
        QTest::newRow("output on") << base << QString(base).replace("Siren\t0", "Siren\t1")
                                   << QStringList{"output Siren off > on"};
        // Both off, yet the node's key moves with its line.
        QTest::newRow("input state other than 1 is off")
            << base << QString(base).replace("Door\t0", "Door\t2") << QStringList{"input Door off > off"};
        // The base has no engine line, and appending one reads as disarmed to armed, so a missing
        // line counts as disarmed.
        QTest::newRow("engine armed") << base << base + "|AES:1" << QStringList{"engine  disarmed > armed"};
        QTest::newRow("on battery") << base << QString(base).replace("UPS:1", "UPS:0")
                                    << QStringList{"power  mains > battery"};
        // Going from 0 to 2 gives no change, so every value other than 1 counts as battery here.
        QTest::newRow("one battery value to another") << QString(base).replace("UPS:1", "UPS:0")
                                                      << QString(base).replace("UPS:1", "UPS:2") << QStringList();
        // Admin works like the engine: a missing line reads as "no" and a line with 1 reads as
        // "yes".
        QTest::newRow("admin given") << base << base + "|ADM:1" << QStringList{"admin  no > yes"};
        QTest::newRow("name") << base << QString(base).replace("SYN:Office", "SYN:Office 2")
                              << QStringList{"name  Office > Office 2"};
        QTest::newRow("version") << base << QString(base).replace("1854", "1900")
                                 << QStringList{"version  5.3.0.1854 > 5.3.0.1900"};
        // The trailing "|" is removed with the line, so the remaining lines stay well formed. The
        // camera is named by its name, not its number.
        QTest::newRow("camera removed") << base << QString(base).remove("CAM:1\tFront\thttp://a|")
                                        << QStringList{"camera Front present > absent"};
        QTest::newRow("camera added") << base << base + "|CAM:2\tBack\thttp://b"
                                      << QStringList{"camera Back absent > present"};
        // Changing only the stream yields a removal followed by an addition of the same camera, so
        // the stream is part of what identifies a camera rather than a state that changes.
        QTest::newRow("camera's stream moved") << base << QString(base).replace("http://a", "http://c")
                                               << QStringList{"camera Front present > absent",
                                                              "camera Front absent > present"};
        // An alert line has no state field, so an alert only moves between absent and present.
        QTest::newRow("alert added") << base << base + "|ALT:7\tFire" << QStringList{"alert Fire absent > present"};
        // An input that appears already on goes straight from absent to on, without passing
        // through off.
        QTest::newRow("input added on") << base << base + "|HWI:2\tWindow\t1"
                                        << QStringList{"input Window absent > on"};
        // A removed output goes from its last state, here off, to absent.
        QTest::newRow("output removed") << base << QString(base).remove("|HWO:1\tSiren\t0")
                                        << QStringList{"output Siren off > absent"};
        // Both inputs are named Door. Only number 2 changes, and a single change is reported, so
        // inputs are matched by number.
        QTest::newRow("inputs of one name told apart by number")
            << base + "|HWI:2\tDoor\t0" << base + "|HWI:2\tDoor\t1" << QStringList{"input Door off > on"};
        // The report before holds two identical input lines. The report after turns the first on
        // and keeps the second, so identical lines are paired in the order they appear and only
        // one change results.
        QTest::newRow("twin lines pair in order")
            << base + "|HWI:1\tDoor\t0" << QString(base).replace("Door\t0", "Door\t1") + "|HWI:1\tDoor\t0"
            << QStringList{"input Door off > on"};
        // The edits touch name, output and input, and the engine line is appended last, yet the
        // expected order is name, engine, input, output. compareFacts therefore sets the order
        // itself, not the order of lines or edits.
        QTest::newRow("several at once, in a fixed order")
            << base << QString(base).replace("SYN:Office", "SYN:HQ").replace("Siren\t0", "Siren\t1").replace("Door\t0", "Door\t1") + "|AES:1"
            << QStringList{"name  Office > HQ", "engine  disarmed > armed", "input Door off > on",
                           "output Siren off > on"};
        // A CPU line changes what is shown, as clockAloneIsNoChange checks, but it must not
        // produce a change.
        QTest::newRow("hardware figures are no event") << base << base + "|CPU:99%" << QStringList();
    }

    void changes()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, expected);
        // Both reports go through facts() with the same default clock, so only the line edits
        // differ.
        const QList<FactChange> changes = compareFacts(facts(before), facts(after));
        // Comparing the rendered strings checks kind, subject, both values and the order in one
        // step.
        QCOMPARE(described(changes), expected);
        for (const FactChange &c : changes) {
            // A list item carries its lines, the keys of its node before and after.
            if (c.kind == EventKind::Input || c.kind == EventKind::Camera || c.kind == EventKind::Output) {
                // Both directions hold: oldLine is empty exactly when from is absent, and newLine
                // exactly when to is absent. In "camera added", for example, oldLine is empty and
                // from is absent, while newLine holds the new camera line.
                QCOMPARE(c.oldLine.isEmpty(), c.from == value::absent());
                QCOMPARE(c.newLine.isEmpty(), c.to == value::absent());
            }
        }
    }

    void clockAloneIsNoChange()
    {
        const QString lines = QStringLiteral("SYN:Office|HWI:1\tDoor\t0");
        // Same lines, clocks one minute apart.
        const ServerFacts a = facts(lines, QStringLiteral("Sun, 13 Dec 2026 10:00:00 GMT"));
        const ServerFacts b = facts(lines, QStringLiteral("Sun, 13 Dec 2026 10:01:00 GMT"));
        // This guards the test: if the two dates parsed to equal clocks, the checks below would
        // pass without proving anything.
        QVERIFY(a.clock != b.clock);
        // sameShown leaves the clock out of the comparison.
        QVERIFY(a.sameShown(b));
        QVERIFY(compareFacts(a, b).isEmpty());
        // What the branch shows without an event still counts as shown.
        QVERIFY(!a.sameShown(facts(lines + "|CPU:3%")));
        // The date is empty here, which only affects the clock that sameShown ignores, so the
        // difference comes from the extra GPS header alone.
        QVERIFY(!a.sameShown(facts(lines, QString(), QStringLiteral("GPS-Lat: 47.1\r\n"))));
    }

    // Each row gives a kind name, a from and to pair, and the event type and default severity that
    // pair must map to.
    void types_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("severity");

        // The same kind maps to different types by direction: losing the server raises an alarm,
        // and getting it back is information.
        QTest::newRow("server stops") << "server" << "online" << "offline" << "server-offline" << "alarm";
        QTest::newRow("server back") << "server" << "offline" << "online" << "server-online" << "information";
        QTest::newRow("input on") << "input" << "off" << "on" << "input-on" << "alarm";
        // An input that appears already on is "input-added" at information level, not "input-on"
        // with its alarm.
        QTest::newRow("input added on") << "input" << "absent" << "on" << "input-added" << "information";
        QTest::newRow("input off") << "input" << "on" << "off" << "input-off" << "information";
        QTest::newRow("output on") << "output" << "off" << "on" << "output-on" << "information";
        QTest::newRow("battery") << "power" << "mains" << "battery" << "power-battery" << "alarm";
        QTest::newRow("mains") << "power" << "battery" << "mains" << "power-mains" << "information";
        QTest::newRow("armed") << "engine" << "disarmed" << "armed" << "engine-armed" << "information";
        QTest::newRow("camera gone") << "camera" << "present" << "absent" << "camera-removed" << "information";
        QTest::newRow("picture lost") << "picture" << "picture" << "no signal" << "picture-lost" << "alarm";
        QTest::newRow("picture back") << "picture" << "no signal" << "picture" << "picture-back" << "information";
        // A command has an empty from value and still maps to a type.
        QTest::newRow("command") << "command" << "" << "not delivered" << "command" << "information";
    }

    void types()
    {
        QFETCH(QString, kind);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, type);
        QFETCH(QString, severity);
        EventKind k;
        // The name must parse, and kindName must return it unchanged, which checks both directions
        // of the name table.
        QVERIFY(kindFromName(kind, &k));
        QCOMPARE(kindName(k), kind);
        // The type depends on both values, not only on the kind and the new value.
        const EventType t = eventTypeOf(k, from, to);
        QCOMPARE(eventTypeName(t), type);
        // This is the default severity for the type, before any setting changes it.
        QCOMPARE(severityName(defaultSeverity(t)), severity);
    }

    void jsonKeys()
    {
        Event e;
        // The time is in UTC, so converting the ISO text read back at the end to UTC compares
        // equal.
        e.time = QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5), Qt::UTC);
        e.server = QStringLiteral("Office");
        e.address = QStringLiteral("10.0.0.5:1001");
        e.kind = EventKind::Server;
        e.from = value::online();
        e.to = value::offline();
        e.detail = QStringLiteral("No connection");
        QJsonObject o = eventToJson(e);
        // QJsonObject::keys() returns the keys sorted, so this list is alphabetical. A server
        // event carries "state" and, because detail is set, "detail".
        QCOMPARE(o.keys(), (QStringList{"address", "detail", "from", "kind", "server", "state", "subject", "time", "to"}));
        // For a server event, "state" holds the new value, here offline.
        QCOMPARE(o.value("state").toString(), QStringLiteral("offline"));
        QCOMPARE(QDateTime::fromString(o.value("time").toString(), Qt::ISODate).toUTC(), e.time);

        // Only a server's own state has "state"; nothing names the server's credentials.
        e.kind = EventKind::Input;
        e.subject = QStringLiteral("Door");
        e.from = value::off();
        e.to = value::on();
        // With the detail empty, the "detail" key is left out, as the key list below shows.
        e.detail.clear();
        o = eventToJson(e);
        // An input event has no "state" key, and no key names the server's login.
        QCOMPARE(o.keys(), (QStringList{"address", "from", "kind", "server", "subject", "time", "to"}));
    }

    void severitiesKeptInSettings()
    {
        QTemporaryDir folder;
        // The temporary folder is handed to useOwnSettings before any settings are read.
        // QTemporaryDir removes the folder when the test ends.
        useOwnSettings(folder);
        EventSeverities s = EventSeverities::fromSettings();
        // Before anything is stored, InputOn has its default, alarm, as in types_data.
        QCOMPARE(s.of(EventType::InputOn), Severity::Alarm);
        s.set(EventType::InputOn, Severity::Ignore);
        s.set(EventType::OutputOn, Severity::Alarm);
        // store() must report success, or the read below would only show defaults.
        QVERIFY(s.store());
        // A fresh object is read from settings, so its values come from what store() wrote, not
        // from s.
        const EventSeverities back = EventSeverities::fromSettings();
        QCOMPARE(back.of(EventType::InputOn), Severity::Ignore);
        QCOMPARE(back.of(EventType::OutputOn), Severity::Alarm);
        // A type that was never set keeps its default.
        QCOMPARE(back.of(EventType::ServerOffline), Severity::Alarm);
        Event e;
        e.kind = EventKind::Output;
        e.from = value::off();
        e.to = value::on();
        // stamp() derives the type from kind, from and to: output off to on is OutputOn, now
        // stored as alarm rather than its default, information.
        back.stamp(e);
        QCOMPARE(e.severity, Severity::Alarm);
    }
};

QTEST_GUILESS_MAIN(TestFactChanges)
#include "tst_factchanges.moc"
