/*
 * Builds the node list that one status report adds below its server node, and keeps one shared
 * copy of each repeated node text. buildServerBranch first adds fixed groups (cameras, alerts,
 * settings, inputs, outputs, users, software, message). Some of these groups are left out,
 * depending on the report's version, flags and headers. It then adds one node per recognised line
 * of the report's collected text under the matching group. Each node names its parent by index
 * into the same list, and its parent key is read from that earlier node. Because of this, a parent
 * is always added before its children.
 */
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
    // The set holds at most 65536 strings. After that, new texts are returned as they came and are
    // not kept.
    constexpr qsizetype kMaxTexts = 1 << 16;
    // An empty text is returned without being stored.
    if (text.isEmpty())
        return text;
    const auto it = m_texts.constFind(text);
    if (it != m_texts.constEnd())
        return *it;
    // The 65536-string limit keeps the set's size bounded, so texts beyond it are not shared.
    if (m_texts.size() < kMaxTexts)
        m_texts.insert(text);
    return text;
}

QString clockText(const QString &date)
{
    return tr("System Time:") + u' ' + date;
}

ServerBranch buildServerBranch(const QString &k, const StatusReport &p, SharedTexts *texts)
{
    ServerBranch b;
    b.serverText = p.systemName;
    // Reserves room for the fixed nodes plus about one node per line of the collected text.
    b.nodes.reserve(28 + p.collectedText.count(u'\n'));
    const QString blank = QStringLiteral(" ");
    // Parent keys and pictures are one string each, shared by the nodes that name them. Returns
    // the node's index, by which the nodes below it name it.
    auto add = [&b, &k, texts](int parent, const QString &key, const QString &text, const QString &image) {
        // A negative parent means the node hangs right below the server node, whose key is k.
        const QString &parentKey = parent < 0 ? k : b.nodes.at(parent).key;
        // The node text goes through texts when it is given. Every node starts collapsed and keeps
        // its parent's index.
        b.nodes.append({parentKey, key, texts ? (*texts)(text) : text, image, false, parent});
        return int(b.nodes.size()) - 1;
    };
    constexpr int top = -1; // right below the server node

    // The Map node is added only when numberAtStart of the version's last four characters reaches
    // kFirstMapVersion.
    if (numberAtStart(p.version.right(4)) >= kFirstMapVersion)
        add(top, QStringLiteral("MAP") + k, tr("Map"), QStringLiteral("map"));
    const int cameras = add(top, QStringLiteral("GCA") + k, tr("Cameras"), QStringLiteral("camera"));
    b.nodes[cameras].expanded = true; // the cameras show as soon as the branch is opened
    const int alerts = add(top, QStringLiteral("ALR") + k, tr("Alerts"), QStringLiteral("alert"));
    add(alerts, QStringLiteral("ALE") + k,
        tr("Status:") + blank + (p.armed ? tr("Armed") : tr("Disarmed")), QStringLiteral("alert"));
    const int set = add(top, QStringLiteral("SET") + k, tr("Settings"), QStringLiteral("settings"));
    add(set, QStringLiteral("SET_CLOCK") + k, clockText(p.date), QStringLiteral("clock"));
    add(set, QStringLiteral("SET_REBOOT") + k, tr("Reboot"), QStringLiteral("button"));
    add(set, QStringLiteral("SET_POWEROFF") + k, tr("Power Off"), QStringLiteral("button"));
    // The Exit Application button is added only when the report allows exiting.
    if (p.exitAllowed)
        add(set, QStringLiteral("SET_EXIT") + k, tr("Exit Application"), QStringLiteral("button"));
    const int inputs = add(top, QStringLiteral("HWI") + k, tr("Inputs"), QStringLiteral("input"));
    const int outputs = add(top, QStringLiteral("HWO") + k, tr("Outputs"), QStringLiteral("output"));
    // The GPS group and its three lines appear only when the header text contains "GPS-Lat:".
    if (p.allHeaders.contains(QLatin1String("GPS-Lat:"))) {
        const int gps = add(top, QStringLiteral("GPS") + k, tr("GPS Receiver"), QStringLiteral("internet"));
        add(gps, QStringLiteral("GPS_LAT") + k, tr("Latitude:") + blank + p.latitude, QStringLiteral("internet"));
        add(gps, QStringLiteral("GPS_LON") + k, tr("Longitude:") + blank + p.longitude, QStringLiteral("internet"));
        add(gps, QStringLiteral("GPS_ALT") + k, tr("Altitude:") + blank + p.altitude, QStringLiteral("internet"));
    }
    // The dynamic-address group is added only when an address look-up filled the report. Its title
    // is kDynamicDomain in upper case with the suffix added, translated as one string.
    if (p.lookedUp) {
        const int net = add(top, QStringLiteral("NET") + k, Translate(QString::fromLatin1(kDynamicDomain).toUpper() + QStringLiteral(" (Dynamic IP)")), QStringLiteral("internet"));
        add(net, QStringLiteral("NET_IP") + k, tr("IP:") + blank + p.host, QStringLiteral("internet"));
        add(net, QStringLiteral("NET_PORT") + k, tr("Port:") + blank + p.port, QStringLiteral("internet"));
    }
    const int users = add(top, QStringLiteral("USERS") + k, tr("Users"), QStringLiteral("users"));
    add(users, QStringLiteral("ADM") + k,
        tr("Administrator permissions:") + blank + (p.administrator ? tr("Yes") : tr("No")), QStringLiteral("users"));
    // The password-change node is offered only to an administrator.
    if (p.administrator)
        add(users, QStringLiteral("ADP") + k, tr("Change Administrator password"), QStringLiteral("users"));
    const int soft = add(top, QStringLiteral("SOFT") + k, tr("Software & Hardware"), QStringLiteral("license"));
    add(soft, QStringLiteral("SOFT_NAME") + k, tr("Model:") + blank + p.model, QStringLiteral("info"));
    add(soft, QStringLiteral("SOFT_VERSION") + k, tr("Version:") + blank + p.version, QStringLiteral("info"));
    add(soft, QStringLiteral("HARD_RAM") + k, tr("Memory (RAM):") + blank + p.memory, QStringLiteral("info"));
    add(soft, QStringLiteral("HARD_AME") + k, tr("Available Memory (RAM):") + blank + p.availableMemory, QStringLiteral("info"));
    add(soft, QStringLiteral("HARD_CPU") + k, tr("System Resources:") + blank + p.systemResources, QStringLiteral("info"));
    add(soft, QStringLiteral("HARD_CPN") + k, tr("Processor:") + blank + p.processor, QStringLiteral("info"));
    add(soft, QStringLiteral("HARD_CPS") + k, tr("Processor Speed:") + blank + p.processorSpeed, QStringLiteral("info"));
    // Only a power value of 1 reads as AC; any other value shows the battery text.
    add(soft, QStringLiteral("HARD_UPS") + k, tr("Power:") + blank + (p.power == 1 ? tr("AC") : tr("Batery/UPS")), QStringLiteral("plug"));
    add(soft, QStringLiteral("SOFT_STL") + k, tr("Start-Up Log"), QStringLiteral("boot"));
    add(top, QStringLiteral("MSG") + k, tr("Send Message"), QStringLiteral("msg"));

    // This array is indexed by a bool: a third field equal to "1" picks "On", and anything else,
    // including a missing field, picks "Off".
    const QString onOff[2] = {tr("Off"), tr("On")};
    const QStringList lines = p.collectedText.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        // When a line has fewer tab-separated fields, value() yields empty strings, so the node
        // still gets added, with an empty text.
        const QStringList f = line.split(u'\t');
        if (line.startsWith(QLatin1String("CAM:"))) {
            ++b.cameraCount;
            // The key encodes the whole line, so two identical CAM lines in one report give the
            // same key. For example, "CAM:\tGate" yields the text "Gate" and the camera item "Gate
            // [ <system name> ]".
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
