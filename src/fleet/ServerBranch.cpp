#include "fleet/ServerBranch.h"

#include "protocol/DynamicAddress.h"
#include "protocol/Encodings.h"
#include "support/Translate.h"

#include <QStringList>

namespace ksbcc {

namespace {
constexpr int kFirstMapVersion = 1854;

QString tr(const char *text)
{
    return Translate(QString::fromLatin1(text));
}
}

bool isListLineKey(const QString &key)
{
    return key.startsWith(QLatin1String("CAM")) || key.startsWith(QLatin1String("ALT"))
        || key.startsWith(QLatin1String("INP")) || key.startsWith(QLatin1String("OUT"));
}

ServerBranch buildServerBranch(const QString &k, const StatusReport &p)
{
    ServerBranch b;
    b.serverText = p.systemName;
    const QString blank = QStringLiteral(" ");
    auto add = [&b](const QString &parent, const QString &key, const QString &text, const char *image) {
        b.nodes.append({parent, key, text, QString::fromLatin1(image)});
    };

    if (numberAtStart(p.version.right(4)) >= kFirstMapVersion)
        add(k, QStringLiteral("MAP") + k, tr("Map"), "map");
    add(k, QStringLiteral("GCA") + k, tr("Cameras"), "camera");
    add(k, QStringLiteral("ALR") + k, tr("Alerts"), "alert");
    add(QStringLiteral("ALR") + k, QStringLiteral("ALE") + k,
        tr("Status:") + blank + (p.armed ? tr("Armed") : tr("Disarmed")), "alert");
    const QString set = QStringLiteral("SET") + k;
    add(k, set, tr("Settings"), "settings");
    add(set, QStringLiteral("SET_CLOCK") + k, tr("System Time:") + blank + p.date, "clock");
    add(set, QStringLiteral("SET_REBOOT") + k, tr("Reboot"), "button");
    add(set, QStringLiteral("SET_POWEROFF") + k, tr("Power Off"), "button");
    if (p.exitAllowed)
        add(set, QStringLiteral("SET_EXIT") + k, tr("Exit Application"), "button");
    add(k, QStringLiteral("HWI") + k, tr("Inputs"), "input");
    add(k, QStringLiteral("HWO") + k, tr("Outputs"), "output");
    if (p.allHeaders.contains(QLatin1String("GPS-Lat:"))) {
        const QString gps = QStringLiteral("GPS") + k;
        add(k, gps, tr("GPS Receiver"), "internet");
        add(gps, QStringLiteral("GPS_LAT") + k, tr("Latitude:") + blank + p.latitude, "internet");
        add(gps, QStringLiteral("GPS_LON") + k, tr("Longitude:") + blank + p.longitude, "internet");
        add(gps, QStringLiteral("GPS_ALT") + k, tr("Altitude:") + blank + p.altitude, "internet");
    }
    if (p.lookedUp) {
        const QString net = QStringLiteral("NET") + k;
        add(k, net, Translate(QString::fromLatin1(kDynamicDomain).toUpper() + QStringLiteral(" (Dynamic IP)")), "internet");
        add(net, QStringLiteral("NET_IP") + k, tr("IP:") + blank + p.host, "internet");
        add(net, QStringLiteral("NET_PORT") + k, tr("Port:") + blank + p.port, "internet");
    }
    const QString users = QStringLiteral("USERS") + k;
    add(k, users, tr("Users"), "users");
    add(users, QStringLiteral("ADM") + k,
        tr("Administrator permissions:") + blank + (p.administrator ? tr("Yes") : tr("No")), "users");
    if (p.administrator)
        add(users, QStringLiteral("ADP") + k, tr("Change Administrator password"), "users");
    const QString soft = QStringLiteral("SOFT") + k;
    add(k, soft, tr("Software & Hardware"), "license");
    add(soft, QStringLiteral("SOFT_NAME") + k, tr("Model:") + blank + p.model, "info");
    add(soft, QStringLiteral("SOFT_VERSION") + k, tr("Version:") + blank + p.version, "info");
    add(soft, QStringLiteral("HARD_RAM") + k, tr("Memory (RAM):") + blank + p.memory, "info");
    add(soft, QStringLiteral("HARD_AME") + k, tr("Available Memory (RAM):") + blank + p.availableMemory, "info");
    add(soft, QStringLiteral("HARD_CPU") + k, tr("System Resources:") + blank + p.systemResources, "info");
    add(soft, QStringLiteral("HARD_CPN") + k, tr("Processor:") + blank + p.processor, "info");
    add(soft, QStringLiteral("HARD_CPS") + k, tr("Processor Speed:") + blank + p.processorSpeed, "info");
    add(soft, QStringLiteral("HARD_UPS") + k, tr("Power:") + blank + (p.power == 1 ? tr("AC") : tr("Batery/UPS")), "plug");
    add(soft, QStringLiteral("SOFT_STL") + k, tr("Start-Up Log"), "boot");
    add(k, QStringLiteral("MSG") + k, tr("Send Message"), "msg");

    const QString onOff[2] = {tr("Off"), tr("On")};
    const QStringList lines = p.collectedText.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        const QStringList f = line.split(u'\t');
        if (line.startsWith(QLatin1String("CAM:"))) {
            ++b.cameraCount;
            const QString key = QStringLiteral("CAM") + TextToCodes(line);
            add(QStringLiteral("GCA") + k, key, f.value(1), "camera");
            b.cameras.append({key, f.value(1) + QStringLiteral("  [ ") + p.systemName + QStringLiteral(" ]")});
        } else if (line.startsWith(QLatin1String("ALT:"))) {
            add(QStringLiteral("ALR") + k, QStringLiteral("ALT") + TextToCodes(line), f.value(1), "alert");
        } else if (line.startsWith(QLatin1String("HWI:"))) {
            add(QStringLiteral("HWI") + k, QStringLiteral("INP") + TextToCodes(line),
                f.value(1) + QStringLiteral(" [") + onOff[f.value(2) == QLatin1String("1")] + u']', "input");
        } else if (line.startsWith(QLatin1String("HWO:"))) {
            add(QStringLiteral("HWO") + k, QStringLiteral("OUT") + TextToCodes(line),
                f.value(1) + QStringLiteral(" [") + onOff[f.value(2) == QLatin1String("1")] + u']', "output");
        }
    }
    return b;
}

} // namespace ksbcc
