#pragma once

#include <QString>

#include <optional>

namespace ksbcc {

// The fields of a camera line ("CAM:" TAB device TAB name TAB stream base ...).
struct CameraLine
{
    QString device;
    QString name;
    QString streamBase;
};

// Decodes a camera node key ("CAM" + codes of the whole line); nullopt for other keys.
std::optional<CameraLine> cameraLineFromKey(const QString &key);

} // namespace ksbcc
