// Viewer-file reader, both forms: no crash, at most the kind's cells, stable re-writing.
#include "FuzzInput.h"
#include "session/FormatHelpers.h"
#include "session/ViewerFile.h"

using namespace ksbcc;
using namespace ksbcc::fuzz;

// Empty cells at the end open nothing; a reader may keep or drop them.
static ViewerFile withoutTrailingEmptyCells(ViewerFile file)
{
    while (!file.cells.isEmpty() && file.cells.last().isEmpty())
        file.cells.removeLast();
    return file;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FormatError error;
    const ViewerFile read = parseViewerFile(bytesOf(data, size), &error);
    if (!error.ok())
        return 0;
    require(isGridKindName(read.kind));
    require(read.cells.size() <= cellCountOfKind(read.kind));

    // The program writes version 2 whatever it read.
    ViewerFile asWritten = read;
    asWritten.version = 2;
    FormatError again;
    const ViewerFile once = parseViewerFile(encodeViewerFile(asWritten), &again);
    require(again.ok());
    const ViewerFile twice = parseViewerFile(encodeViewerFile(once), &again);
    require(again.ok() && withoutTrailingEmptyCells(twice) == withoutTrailingEmptyCells(once));
    return 0;
}
