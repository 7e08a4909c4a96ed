/*
 * Turns event kinds and severities into the lower-case names used in JSON and the journal, and
 * back, by index into name tables kept in enum order.
 */
#include "events/EventKind.h"

namespace ksbcc {

namespace {
const char *const kKindNames[kEventKindCount] = {"server", "input",   "output", "engine", "power",   "camera",
                                                 "alert",  "name",    "version", "admin", "picture", "command"};
const char *const kSeverityNames[] = {"alarm", "information", "ignore"};
}

QString kindName(EventKind kind)
{
    return QString::fromLatin1(kKindNames[int(kind)]);
}

bool kindFromName(const QString &name, EventKind *kind)
{
    for (int i = 0; i < kEventKindCount; ++i) {
        // An unknown name returns false and leaves *kind as it was.
        if (name == QLatin1String(kKindNames[i])) {
            *kind = EventKind(i);
            return true;
        }
    }
    return false;
}

QString severityName(Severity severity)
{
    return QString::fromLatin1(kSeverityNames[int(severity)]);
}

bool severityFromName(const QString &name, Severity *severity)
{
    // 3 is the count of Severity values, Alarm 0 to Ignore 2.
    for (int i = 0; i < 3; ++i) {
        if (name == QLatin1String(kSeverityNames[i])) {
            *severity = Severity(i);
            return true;
        }
    }
    return false;
}

} // namespace ksbcc
