#pragma once

#include <QIcon>
#include <QStringList>

namespace ksbcc {

// The icons behind the image keys of the tree, the tool bars and the camera list ("server",
// "camera", "alert", ...). A desktop theme icon is used where one fits; otherwise our own drawing,
// so that every key always has a picture.
QIcon imageIcon(const QString &key);
// Our own drawing for a key (an empty icon for an unknown key).
QIcon builtinImageIcon(const QString &key);
QStringList imageKeys();

} // namespace ksbcc
