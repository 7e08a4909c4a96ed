/*
 * Turns a status report into the facts a server's branch shows, compares two such snapshots, and
 * takes apart tab-separated list lines. factsOf copies the report's fields and keeps GPS
 * coordinates only when a GPS header came. It sorts the collected text's lines into cameras,
 * alerts, inputs and outputs by their prefix, and sameShown compares the results field by field.
 */
#include "events/ServerFacts.h"

namespace ksbcc {

bool ServerFacts::sameShown(const ServerFacts &o) const
{
    // The clock is left out, so two reports that differ only in time count as the same.
    return name == o.name && model == o.model && version == o.version && armed == o.armed && admin == o.admin
        && exitAllowed == o.exitAllowed && power == o.power && hasGps == o.hasGps && latitude == o.latitude
        && longitude == o.longitude && altitude == o.altitude && memory == o.memory
        && availableMemory == o.availableMemory && systemResources == o.systemResources
        && processor == o.processor && processorSpeed == o.processorSpeed && cameras == o.cameras
        && alerts == o.alerts && inputs == o.inputs && outputs == o.outputs;
}

ServerFacts factsOf(const StatusReport &p)
{
    ServerFacts f;
    f.name = p.systemName;
    f.model = p.model;
    f.version = p.version;
    f.armed = p.armed;
    f.admin = p.administrator;
    f.exitAllowed = p.exitAllowed;
    f.power = p.power;
    // The branch shows the GPS receiver by the same test.
    f.hasGps = p.allHeaders.contains(QLatin1String("GPS-Lat:"));
    if (f.hasGps) {
        f.latitude = p.latitude;
        f.longitude = p.longitude;
        f.altitude = p.altitude;
    }
    f.memory = p.memory;
    f.availableMemory = p.availableMemory;
    f.systemResources = p.systemResources;
    f.processor = p.processor;
    f.processorSpeed = p.processorSpeed;
    f.clock = p.date;
    const QStringList lines = p.collectedText.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        // Lines with any other prefix are dropped.
        if (line.startsWith(QLatin1String("CAM:")))
            f.cameras.append(line);
        else if (line.startsWith(QLatin1String("ALT:")))
            f.alerts.append(line);
        else if (line.startsWith(QLatin1String("HWI:")))
            f.inputs.append(line);
        else if (line.startsWith(QLatin1String("HWO:")))
            f.outputs.append(line);
    }
    return f;
}

QString lineField(const QString &line, int n)
{
    return line.section(u'\t', n, n);
}

bool lineIsOn(const QString &line)
{
    return lineField(line, 2) == QLatin1String("1");
}

QString lineIdentity(const QString &line)
{
    QStringList fields = line.split(u'\t');
    // Example: "HWI:1<TAB>Door<TAB>1" becomes "HWI:1<TAB>Door", so switching an input keeps its
    // identity; a line of two fields or fewer stays whole.
    if (fields.size() > 2)
        fields.removeAt(2);
    return fields.join(u'\t');
}

} // namespace ksbcc
