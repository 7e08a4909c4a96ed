#pragma once

#include "session/ViewerFile.h"

#include <QList>
#include <QString>

namespace ksbcc {

class ServerTreeModel;

// What a grid cell gives to an export: its tag (camera node key + TAB + token, "" when empty)
// and its tooltip, which holds the caption it was given.
struct ExportCell
{
    QString tag;
    QString tooltip;
};

// The cells of a version-2 viewer file, taken from the tree: the server's address and
// credentials from the camera node's grandparent (the server node), the device number from the
// camera key. A camera whose node is no longer in the tree keeps its tag, device and caption
// but no server fields.
QList<ViewerCell> viewerCellsForExport(const ServerTreeModel &tree, const QList<ExportCell> &cells);

// Field 0 of the camera line a camera node key carries, without its "CAM:" ("" for other keys).
QString deviceOfCameraKey(const QString &cameraKey);

// Stream address of a version-2 cell: base + "/" + user + ":" + password + "?live-special" +
// token. An empty base (the server did not answer) gives an address beginning with "/".
QString viewerCellStreamAddress(const QString &streamBase, const ViewerCell &cell, const QString &token);

} // namespace ksbcc
