#pragma once

#include <QString>

namespace ksbcc {

struct HttpResponse;

// Why the server editor's connection test failed, in the operator's words: the line under
// "Test failed". `response` is what the status request came back with.
QString connectionTestFailure(const HttpResponse &response, bool lookupFailed);

} // namespace ksbcc
