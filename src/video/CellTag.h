#pragma once

#include <QString>

namespace ksbcc {

// What a grid cell holds: the camera node key and the quality token, joined by TAB.
struct CellTag
{
    QString cameraKey;
    QString token;

    bool isEmpty() const { return cameraKey.isEmpty(); }
};

QString cellTagText(const QString &cameraKey, const QString &token);

// A bare key (no TAB) is read as that key with the automatic format; an empty text is an
// empty cell.
CellTag parseCellTag(const QString &tag);

} // namespace ksbcc
