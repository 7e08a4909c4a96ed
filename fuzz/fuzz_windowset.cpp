// Window-set reader: no crash, at most the kind's cells, and writing what was read is stable.
#include "FuzzInput.h"
#include "session/FormatHelpers.h"
#include "session/WindowSetFile.h"

using namespace ksbcc;
using namespace ksbcc::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FormatError error;
    const WindowSetFile read = parseWindowSet(bytesOf(data, size), &error);
    if (!error.ok())
        return 0;
    require(isGridKindName(read.kind));
    require(read.cells.size() <= cellCountOfKind(read.kind));

    FormatError again;
    const WindowSetFile once = parseWindowSet(encodeWindowSet(read), &again);
    require(again.ok());
    const WindowSetFile twice = parseWindowSet(encodeWindowSet(once), &again);
    require(again.ok() && twice == once);
    return 0;
}
