#pragma once

#include <QString>

namespace ksbcc {

// Domain of the dynamic-address service as it stands in stored addresses.
inline const QString kDynamicAddressDomain = QStringLiteral("kelvarok-ip.net");

// As the editor stores an address: lower case, every "http://" removed, "www." before the
// dynamic-address domain removed.
QString normaliseServerAddress(const QString &typed);

} // namespace ksbcc
