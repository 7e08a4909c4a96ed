#pragma once

#include "protocol/NoAnswerReason.h"

#include <QString>

namespace ksbcc {

// Why the server editor's connection test failed, in the operator's words: the line under
// "Test failed".
QString connectionTestFailure(const NoAnswerReason &reason);

} // namespace ksbcc
