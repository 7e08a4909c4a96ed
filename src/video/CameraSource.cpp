/*
 * Turns a camera's node key into a source read from the server tree, then builds its stream
 * addresses and captions from it. cameraSourceFromTree takes the camera line from the key, the
 * server record from the parent key and the server text from the grandparent node. The other
 * functions only join fields of that source.
 */
#include "video/CameraSource.h"

#include "protocol/Encodings.h"
#include "protocol/UrlForms.h"
#include "servers/ServerTreeModel.h"

namespace ksbcc {

std::optional<CameraSource> cameraSourceFromTree(const ServerTreeModel &tree, const QString &cameraKey)
{
    const std::optional<CameraLine> line = cameraLineFromKey(cameraKey);
    // A key that parses as a camera but is not in the tree still gives nullopt.
    if (!line || !tree.contains(cameraKey))
        return std::nullopt;
    const QString group = tree.parentKey(cameraKey);
    CameraSource source;
    source.key = cameraKey;
    source.camera = *line;
    source.server = decodeServerKey(group);
    // Without a parent key, no grandparent lookup is made and serverText stays empty.
    if (!group.isEmpty())
        source.serverText = tree.text(tree.parentKey(group));
    return source;
}

QString streamAddress(const CameraLine &camera, const ServerRecord &server, const QString &token)
{
    return camera.streamBase + QLatin1Char('/') + server.user + QLatin1Char(':') + server.password
           + QLatin1String("?live-special") + token;
}

QString withStreamToken(const QString &address, const QString &token)
{
    // The credentials stand before the suffix, so the last one found is the real one.
    const QLatin1String suffix("?live-special");
    const qsizetype at = address.lastIndexOf(suffix);
    // For "b/u:p?live-special" + "A" with token "B", left keeps everything up to the end of the
    // suffix, giving "b/u:p?live-special" + "B".
    return at < 0 ? address : address.left(at + suffix.size()) + token;
}

QString cellCaption(const QString &cameraName, const QString &serverText)
{
    return cameraName + QLatin1String(" [") + serverText + QLatin1Char(']');
}

QString viewerCaption(const CameraSource &source)
{
    return source.camera.name + QLatin1String(" (") + source.serverText + QLatin1Char(')');
}

QString viewerCameraAddress(const CameraSource &source)
{
    // Same start as streamAddress, but without the "?live-special" suffix or a token.
    return source.camera.streamBase + QLatin1Char('/') + source.server.user + QLatin1Char(':')
           + source.server.password;
}

QString viewerPictureAddress(const CameraSource &source)
{
    return loginUrl(source.server.address, source.server.user, source.server.password,
                    QLatin1String("img?Device=") + source.camera.device);
}

} // namespace ksbcc
