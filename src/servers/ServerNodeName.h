#pragma once

#include <QString>

namespace ksbcc {

class ServerTreeModel;

// What to call a server node when speaking to the operator: the name its server reported, or
// its address while it has none (it has not answered: "Connecting...", or the text it was
// given before its first answer, or an empty name).
QString serverNodeName(const ServerTreeModel &model, const QString &key);

} // namespace ksbcc
