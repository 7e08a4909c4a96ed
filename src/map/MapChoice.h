#pragma once

#include <QString>

#include <functional>

namespace ksbcc {

// The tree node a key chosen on the map stands for. Input and output keys end in the code of
// their state ("048" off, "049" on), which may have changed since the map was loaded, so both
// variants are tried before the key itself. Empty when the tree has none of them.
QString chosenMapNode(const QString &key, const std::function<bool(const QString &)> &treeHas);

} // namespace ksbcc
