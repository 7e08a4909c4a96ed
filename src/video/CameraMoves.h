#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace ksbcc {

// Where the cameras of an edited server went. A camera node key carries the stream address its
// server reports, so an edit that moves the server gives its cameras new keys; the same device
// number is the same camera. Old key -> key now, for the devices found in both lists (also when
// the key stayed: the credentials come from the server's node). Keys that are no camera keys
// are left out.
QHash<QString, QString> cameraMoves(const QStringList &oldKeys, const QStringList &newKeys);

} // namespace ksbcc
