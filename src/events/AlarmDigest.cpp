/*
 * Builds the text for alarms that came together. The summary is one of three: a single alarm's
 * title, a counted title when all share one type, or a plain count. The body names the first few
 * alarms. burstTitle gives the counted title for a burst of one type.
 */
#include "events/AlarmDigest.h"

#include "support/Translate.h"

namespace ksbcc {

namespace {
// At most this many alarms get a body line; the rest are only counted.
constexpr int kNamed = 5;

QString line(const Event &e)
{
    QString text = e.server;
    if (!e.subject.isEmpty())
        text += QStringLiteral(": ") + e.subject;
    // Reads "server: subject (address)"; the subject part is left out when it is empty.
    return text + QStringLiteral(" (") + e.address + u')';
}

// "N servers stopped answering", "N inputs switched on", ...: one type, counted.
QString countedTitle(EventType type, qsizetype n)
{
    const QString count = QString::number(n);
    switch (type) {
    case EventType::ServerOffline:
        return Translate(QStringLiteral("%1 servers stopped answering")).arg(count);
    case EventType::InputOn:
        return Translate(QStringLiteral("%1 inputs switched on")).arg(count);
    case EventType::PowerBattery:
        return Translate(QStringLiteral("%1 servers on battery")).arg(count);
    case EventType::PictureLost:
        return Translate(QStringLiteral("%1 cameras lost their picture")).arg(count);
    default:
        // Types without a wording of their own get the generic counted form with their title.
        return Translate(QStringLiteral("%1 alarms: %2")).arg(count, eventTypeTitle(type));
    }
}
}

QString burstTitle(EventType type, qsizetype count)
{
    switch (type) {
    case EventType::ServerOffline:
    case EventType::InputOn:
    case EventType::PowerBattery:
    case EventType::PictureLost:
        return countedTitle(type, count);
    default:
        // Types outside the four alarm wordings say "events" rather than "alarms".
        return Translate(QStringLiteral("%1 events: %2")).arg(QString::number(count), eventTypeTitle(type));
    }
}

AlarmNotice digestAlarms(const QList<Event> &alarms)
{
    AlarmNotice notice;
    if (alarms.isEmpty())
        return notice;
    // The first alarm's type; oneType stays true only if every alarm has this type.
    const EventType type = eventTypeOf(alarms.constFirst());
    bool oneType = true;
    for (const Event &e : alarms)
        oneType = oneType && eventTypeOf(e) == type;
    // One alarm gives its type's title, three ServerOffline alarms give "3 servers stopped
    // answering", and three of mixed types give "3 alarms".
    if (alarms.size() == 1)
        notice.summary = eventTypeTitle(type);
    else if (oneType)
        notice.summary = countedTitle(type, alarms.size());
    else
        notice.summary = Translate(QStringLiteral("%1 alarms")).arg(alarms.size());
    QStringList lines;
    for (qsizetype i = 0; i < alarms.size() && i < kNamed; ++i)
        lines << (oneType ? line(alarms.at(i)) : eventTypeTitle(eventTypeOf(alarms.at(i))) + QStringLiteral(" - ") + line(alarms.at(i)));
    if (alarms.size() > kNamed)
        lines << Translate(QStringLiteral("and %1 more")).arg(alarms.size() - kNamed);
    notice.body = lines.join(u'\n');
    return notice;
}

} // namespace ksbcc
