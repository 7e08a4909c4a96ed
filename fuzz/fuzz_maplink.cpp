// Map description linking and item parsing: no crash, bounded items, every linked item names a
// node of this server.
#include "FuzzInput.h"
#include "map/MapDescription.h"
#include "map/MapLinker.h"

using namespace ksbcc;
using namespace ksbcc::fuzz;

// Both fleet nodes are linked against the same description, so a link that lands on the wrong
// server shows up as a forbidden key.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The two server keys differ only in their last character, so a link matched loosely could
    // reach the other server's nodes.
    static const QString server = QStringLiteral("SRV049050055");
    static const QString other = QStringLiteral("SRV049050056");
    // Each server has a root node, a Cameras group and one camera, and only the first server's
    // camera belongs to the server being linked.
    static const QList<MapTreeNode> nodes = {
        {server, QStringLiteral("root"), QString(), QStringLiteral("Office")},
        {QStringLiteral("GCA") + server, server, QStringLiteral("root"), QStringLiteral("Cameras")},
        {QStringLiteral("CAM067065077058049"), QStringLiteral("GCA") + server, server, QStringLiteral("Door")},
        {QStringLiteral("GCA") + other, other, QStringLiteral("root"), QStringLiteral("Cameras")},
        {QStringLiteral("CAM067065077058050"), QStringLiteral("GCA") + other, other, QStringLiteral("Yard")},
    };
    const QString description = textOf(data, size);
    const QString linked = linkMapDescription(description, server, nodes);
    const QList<MapItem> items = parseMapDescription(linked);
    require(items.size() <= MaxMapItems);
    for (const MapItem &item : items)
        require(!item.linked() || item.nodeKey != QStringLiteral("CAM067065077058050"));
    // The raw description also goes to the parser, so input the linker never rewrote is parsed;
    // only a crash counts here.
    parseMapDescription(description);
    return 0;
}
