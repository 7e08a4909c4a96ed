/*
 * Decides whether a camera's stream address may get its server's credentials, and words the
 * refusal when not. refusedCameras walks a server's "GCA" group and asks streamRefusal per camera;
 * streamRefusal finds the server key inside the camera's parent key, then passes the camera's
 * stream base, the origin from serverOrigin and the record's otherStreamHosts flag to
 * foreignStreamReason. Its checks run in a fixed order, so the first one that fails gives the
 * reason.
 */
#include "servers/StreamHosts.h"

#include "protocol/DynamicAddress.h"
#include "servers/CameraLine.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "support/Translate.h"

namespace ksbcc {

namespace {

// The last word of a node text such as "IP: 10.0.0.5" (the label is translated).
QString lastWord(const QString &text)
{
    // A text with no space comes back whole.
    return text.section(u' ', -1);
}

} // namespace

QString foreignStreamReason(const QString &streamBase, const ServerOrigin &own, bool otherHostsAllowed)
{
    if (streamBase.trimmed().isEmpty())
        return Translate(QStringLiteral("the server names no stream address for this camera"));
    const ServerOrigin stream = originOf(streamBase);
    if (!stream.isValid())
        return Translate(QStringLiteral("the camera's stream address is not an http or https address"));
    if (!own.isValid())
        return Translate(QStringLiteral("the server's own address is not known yet"));
    // Checked before the host comparison, so even a server that allows other hosts never sends its
    // credentials from HTTPS down to plain HTTP.
    if (own.https && !stream.https)
        return Translate(QStringLiteral("the camera's stream address is plain HTTP, the server is reached over HTTPS: its credentials are not sent there"));
    if (stream == own || otherHostsAllowed)
        return QString();
    return Translate(QStringLiteral("the camera's stream address names another host (%1) than the server (%2): its credentials are not sent there unless the server editor allows other hosts"))
        .arg(stream.text(), own.text());
}

ServerOrigin serverOrigin(const ServerTreeModel &tree, const QString &serverKey)
{
    const ServerRecord record = decodeServerKey(serverKey);
    if (!isDynamicAccount(record.address))
        return originOf(record.address);
    // The branch's "IP:" and "Port:" nodes hold what the latest look-up gave.
    const QString ip = tree.text(QStringLiteral("NET_IP") + serverKey);
    const QString port = tree.text(QStringLiteral("NET_PORT") + serverKey);
    // No "IP:" text yet (no look-up answered, or no such node) gives an invalid origin, which
    // foreignStreamReason turns into "not known yet".
    if (ip.isEmpty())
        return {};
    return originOf(schemeOf(record.address) + lastWord(ip) + u':' + lastWord(port));
}

QString streamRefusal(const ServerTreeModel &tree, const QString &cameraKey)
{
    const std::optional<CameraLine> camera = cameraLineFromKey(cameraKey);
    if (!camera || !tree.contains(cameraKey))
        return QString();
    const QString group = tree.parentKey(cameraKey);
    // The server key is the tail of the group key from "SRV" on: for a group "GCA" + serverKey,
    // mid(at) gives serverKey back. A parent without "SRV" is no camera group.
    const qsizetype at = group.indexOf(QLatin1String("SRV"));
    if (at < 0)
        return QString();
    const QString serverKey = group.mid(at);
    return foreignStreamReason(camera->streamBase, serverOrigin(tree, serverKey),
                               decodeServerKey(serverKey).otherStreamHosts);
}

QStringList refusedCameras(const ServerTreeModel &tree, const QString &serverKey)
{
    QStringList refused;
    const QStringList cameras = tree.childKeys(QStringLiteral("GCA") + serverKey);
    for (const QString &key : cameras) {
        const QString reason = streamRefusal(tree, key);
        if (!reason.isEmpty())
            refused << tree.text(key) + QStringLiteral(": ") + reason;
    }
    return refused;
}

} // namespace ksbcc
