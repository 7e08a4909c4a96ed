#pragma once

#include "servers/CameraLine.h"
#include "servers/ServerRecord.h"

#include <QString>
#include <optional>

namespace ksbcc {

class ServerTreeModel;

// Everything a camera's node says about where its pictures come from.
struct CameraSource
{
    QString key;
    CameraLine camera;
    ServerRecord server; // from the parent ("Cameras" group) key
    QString serverText;  // the server node's text as shown in the tree
};

// Reads a camera from its node, its parent and its grandparent; nullopt when the key is not a
// camera key or the node is not in the tree.
std::optional<CameraSource> cameraSourceFromTree(const ServerTreeModel &tree, const QString &cameraKey);

// Stream base + "/" + user + ":" + password + "?live-special" + token. Credentials go in as
// they are; the HTTP layer escapes what cannot stand in a URL.
QString streamAddress(const CameraLine &camera, const ServerRecord &server, const QString &token);
// The same stream address asking for another picture format: what follows the last
// "?live-special" is replaced. An address without it comes back unchanged.
QString withStreamToken(const QString &address, const QString &token);
// Camera name + " [" + server text + "]": the caption and tooltip of a grid cell.
QString cellCaption(const QString &cameraName, const QString &serverText);

// The single viewer: caption camera name + " (" + server text + ")", camera address without
// the live suffix, and the login-in-path picture address (not yet resolved).
QString viewerCaption(const CameraSource &source);
QString viewerCameraAddress(const CameraSource &source);
QString viewerPictureAddress(const CameraSource &source);

} // namespace ksbcc
