// Status report parser over a hostile body and header block: no crash, the collected text never
// exceeds what was sent, and the named headers come from the block.
#include "FuzzInput.h"
#include "protocol/StatusReport.h"
#include "protocol/UrlEscape.h"

using namespace ksbcc;
using namespace ksbcc::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte: where the input splits into header block and body.
    const size_t split = size > 1 ? data[0] % size : 0;
    const QString headers = textOf(data + 1, split > 0 ? split - 1 : 0);
    const QString body = textOf(data + (split > 0 ? split : 1), size - (split > 0 ? split : 1));

    for (int mode : {1, 3}) {
        StatusReport report;
        parseStatusReply(report, 200, headers, body, mode);
        require(report.status == 200);
        // Mode 3 adds at most CR LF per line walked, the line ending the walk included.
        require(report.collectedText.size() <= body.size() + 2 * (body.count(u'\n') + 2));
        require(report.latitude.size() <= headers.size());
    }
    StatusReport refused;
    parseStatusReply(refused, 401, headers, body, 3);
    require(refused.systemName.isEmpty() && refused.collectedText.isEmpty());

    // Whatever an operator or a server puts into an address, the escaped URL text is plain ASCII.
    const QByteArray escaped = escapeUrlText(body);
    for (char c : escaped)
        require(c > 32 && c < 127 && c != '#');
    return 0;
}
