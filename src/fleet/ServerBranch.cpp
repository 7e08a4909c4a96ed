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

QString SharedTexts::operator()(const QString &text)
{
    constexpr qsizetype kMaxTexts = 1 << 16;
    if (text.isEmpty())
        return text;
    const auto it = m_texts.constFind(text);
    if (it != m_texts.constEnd())
        return *it;
    if (m_texts.size() < kMaxTexts)
        m_texts.insert(text);
    return text;
}

ServerBranch buildServerBranch(const QString &k, const StatusReport &p, SharedTexts *texts)
{
    ServerBranch b;
    b.serverText = p.systemName;
    b.nodes.reserve(28 + p.collectedText.count(u'\n'));
    const QString blank = QStringLiteral(" ");
    // Parent keys and pictures are one string each, shared by the nodes that name them.
    auto add = [&b, texts](const QString &parent, const QString &key, const QString &text, const QString &image) {
        b.nodes.append({parent, key, texts ? (*texts)(text) : text, image});
    };

    if (numberAtStart(p.version.right(4)) >= kFirstMapVersion)
        add(k, QStringLiteral("MAP") + k, tr("Map"), QStringLiteral("map"));
    const QString cameras = QStringLiteral("GCA") + k;
    add(k, cameras, tr("Cameras"), QStringLiteral("camera"));
    const QString alerts = QStringLiteral("ALR") + k;
    add(k, alerts, tr("Alerts"), QStringLiteral("alert"));
    add(alerts, QStringLiteral("ALE") + k,
        tr("Status:") + blank + (p.armed ? tr("Armed") : tr("Disarmed")), QStringLiteral("alert"));
    const QString set = QStringLiteral("SET") + k;
    add(k, set, tr("Settings"), QStringLiteral("settings"));
    add(set, QStringLiteral("SET_CLOCK") + k, tr("System Time:") + blank + p.date, QStringLiteral("clock"));
    add(set, QStringLiteral("SET_REBOOT") + k, tr("Reboot"), QStringLiteral("button"));
    add(set, QStringLiteral("SET_POWEROFF") + k, tr("Power Off"), QStringLiteral("button"));
    if (p.exitAllowed)
        add(set, QStringLiteral("SET_EXIT") + k, tr("Exit Application"), QStringLiteral("button"));
    const QString inputs = QStringLiteral("HWI") + k;
    add(k, inputs, tr("Inputs"), QStringLiteral("input"));
    const QString outputs = QStringLiteral("HWO") + k;
    add(k, outputs, tr("Outputs"), QStringLiteral("output"));
    if (p.allHeaders.contains(QLatin1String("GPS-Lat:"))) {
        const QString gps = QStringLiteral("GPS") + k;
        add(k, gps, tr("GPS Receiver"), QStringLiteral("internet"));
        add(gps, QStringLiteral("GPS_LAT") + k, tr("Latitude:") + blank + p.latitude, QStringLiteral("internet"));
        add(gps, QStringLiteral("GPS_LON") + k, tr("Longitude:") + blank + p.longitude, QStringLiteral("internet"));
        add(gps, QStringLiteral("GPS_ALT") + k, tr("Altitude:") + blank + p.altitude, QStringLiteral("internet"));
    }
    if (p.lookedUp) {
        const QString net = QStringLiteral("NET") + k;
        add(k, net, Translate(QString::fromLatin1(kDynamicDomain).toUpper() + QStringLiteral(" (Dynamic IP)")), QStringLiteral("internet"));
        add(net, QStringLiteral("NET_IP") + k, tr("IP:") + blank + p.host, QStringLiteral("internet"));
        add(net, QStringLiteral("NET_PORT") + k, tr("Port:") + blank + p.port, QStringLiteral("internet"));
    }
    const QString users = QStringLiteral("USERS") + k;
    add(k, users, tr("Users"), QStringLiteral("users"));
    add(users, QStringLiteral("ADM") + k,
        tr("Administrator permissions:") + blank + (p.administrator ? tr("Yes") : tr("No")), QStringLiteral("users"));
    if (p.administrator)
        add(users, QStringLiteral("ADP") + k, tr("Change Administrator password"), QStringLiteral("users"));
    const QString soft = QStringLiteral("SOFT") + k;
    add(k, soft, tr("Software & Hardware"), QStringLiteral("license"));
    add(soft, QStringLiteral("SOFT_NAME") + k, tr("Model:") + blank + p.model, QStringLiteral("info"));
    add(soft, QStringLiteral("SOFT_VERSION") + k, tr("Version:") + blank + p.version, QStringLiteral("info"));
    add(soft, QStringLiteral("HARD_RAM") + k, tr("Memory (RAM):") + blank + p.memory, QStringLiteral("info"));
    add(soft, QStringLiteral("HARD_AME") + k, tr("Available Memory (RAM):") + blank + p.availableMemory, QStringLiteral("info"));
    add(soft, QStringLiteral("HARD_CPU") + k, tr("System Resources:") + blank + p.systemResources, QStringLiteral("info"));
    add(soft, QStringLiteral("HARD_CPN") + k, tr("Processor:") + blank + p.processor, QStringLiteral("info"));
    add(soft, QStringLiteral("HARD_CPS") + k, tr("Processor Speed:") + blank + p.processorSpeed, QStringLiteral("info"));
    add(soft, QStringLiteral("HARD_UPS") + k, tr("Power:") + blank + (p.power == 1 ? tr("AC") : tr("Batery/UPS")), QStringLiteral("plug"));
    add(soft, QStringLiteral("SOFT_STL") + k, tr("Start-Up Log"), QStringLiteral("boot"));
    add(k, QStringLiteral("MSG") + k, tr("Send Message"), QStringLiteral("msg"));

    const QString onOff[2] = {tr("Off"), tr("On")};
    const QStringList lines = p.collectedText.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        const QStringList f = line.split(u'\t');
        if (line.startsWith(QLatin1String("CAM:"))) {
            ++b.cameraCount;
            const QString key = QStringLiteral("CAM") + TextToCodes(line);
            add(cameras, key, f.value(1), QStringLiteral("camera"));
            b.cameras.append({key, f.value(1) + QStringLiteral("  [ ") + p.systemName + QStringLiteral(" ]")});
        } else if (line.startsWith(QLatin1String("ALT:"))) {
            add(alerts, QStringLiteral("ALT") + TextToCodes(line), f.value(1), QStringLiteral("alert"));
        } else if (line.startsWith(QLatin1String("HWI:"))) {
            add(inputs, QStringLiteral("INP") + TextToCodes(line),
                f.value(1) + QStringLiteral(" [") + onOff[f.value(2) == QLatin1String("1")] + u']', QStringLiteral("input"));
        } else if (line.startsWith(QLatin1String("HWO:"))) {
            add(outputs, QStringLiteral("OUT") + TextToCodes(line),
                f.value(1) + QStringLiteral(" [") + onOff[f.value(2) == QLatin1String("1")] + u']', QStringLiteral("output"));
        }
    }
    return b;
}

} // namespace ksbcc
