/*
 * Resolves a map key through the caller's tree lookup, trying both state endings before the
 * unchanged key.
 */
#include "map/MapChoice.h"

namespace ksbcc {

QString chosenMapNode(const QString &key, const std::function<bool(const QString &)> &treeHas)
{
    if (key.isEmpty())
        return {};
    // Short keys have no ending to swap: for "INP1049", "INP1048" is tried first, then "INP1049".
    if (key.size() > 3) {
        const QString base = key.chopped(3);
        for (const QString &candidate : {QString(base + u"048"), QString(base + u"049")}) {
            if (treeHas(candidate))
                return candidate;
        }
    }
    return treeHas(key) ? key : QString();
}

} // namespace ksbcc
