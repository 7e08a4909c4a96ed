/*
 * Builds version-2 viewer cells from grid cells and composes the stream address that a resolved
 * cell is opened at. The server address and credentials come from the node two levels above each
 * camera in the tree. A cell with an empty tag stays a default, empty cell, so every later cell
 * keeps its position.
 */
#include "session/ViewerExport.h"

#include "protocol/Encodings.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "video/CellTag.h"

namespace ksbcc {

QString deviceOfCameraKey(const QString &cameraKey)
{
    // Keys that do not start with "CAM" give "" and are never decoded.
    if (!cameraKey.startsWith(u"CAM"))
        return QString();
    // The rest of the key is decoded as text. Only the part before its first TAB is kept, and then
    // its first four characters are dropped.
    return CodesToText(cameraKey.mid(3)).section(u'\t', 0, 0).mid(4);
}

QList<ViewerCell> viewerCellsForExport(const ServerTreeModel &tree, const QList<ExportCell> &cells)
{
    QList<ViewerCell> out;
    out.reserve(cells.size());
    for (const ExportCell &cell : cells) {
        ViewerCell c;
        if (!cell.tag.isEmpty()) {
            // A bare key (a server's grid, a cell from a viewer file) carries the automatic format.
            const CellTag tag = parseCellTag(cell.tag);
            c.nodeKey = tag.cameraKey;
            c.tagQuality = tag.token;
            c.quality = c.tagQuality;
            c.device = deviceOfCameraKey(c.nodeKey);
            c.caption = cell.tooltip;
            // If the node is not in the tree, the cell keeps its tag, device and caption but gets
            // no address or credentials.
            if (tree.contains(c.nodeKey)) {
                // This is the camera node's parent's parent, and it is only used when it is a
                // server key.
                const QString serverNode = tree.parentKey(tree.parentKey(c.nodeKey));
                if (isServerKey(serverNode)) {
                    const ServerRecord s = decodeServerKey(serverNode);
                    c.address = s.address;
                    c.user = s.user;
                    c.password = s.password;
                }
            }
        }
        out.append(c);
    }
    return out;
}

QString viewerCellStreamAddress(const QString &streamBase, const ViewerCell &cell, const QString &token)
{
    return streamBase + u'/' + cell.user + u':' + cell.password + QStringLiteral("?live-special") + token;
}

} // namespace ksbcc
