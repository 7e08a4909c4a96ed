// Session file reader: no crash, bounded windows, and writing what was read is stable.
#include "FuzzInput.h"
#include "session/SessionFile.h"

using namespace ksbcc;
using namespace ksbcc::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FormatError error;
    // Both the stored digits and the decoded text reach the parser.
    const SessionFile fromDigits = parseSessionFile(bytesOf(data, size), &error);
    require(fromDigits.windows.size() <= kMaxSessionWindows);
    FormatError textError;
    const SessionFile read = parseSessionText(textOf(data, size), &textError);
    require(read.windows.size() <= kMaxSessionWindows);
    if (!textError.ok())
        return 0;

    FormatError again;
    const SessionFile once = parseSessionFile(encodeSessionFile(read), &again);
    require(again.ok());
    const SessionFile twice = parseSessionFile(encodeSessionFile(once), &again);
    require(again.ok() && twice.windows == once.windows);
    return 0;
}
