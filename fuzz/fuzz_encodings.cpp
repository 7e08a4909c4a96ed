// Text encodings: no crash, bounded output, and the round trips that must hold.
#include "FuzzInput.h"
#include "protocol/Encodings.h"

using namespace ksbcc;
using namespace ksbcc::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = textOf(data, size);

    const QString decoded = CodesToText(text);
    require(decoded.size() <= (text.size() + 2) / 3);
    require(CodesToText(TextToCodes(text)) == text);

    const QString fromBase64 = Base64Decode(text);
    require(fromBase64.size() <= text.size() / 4 * 3);
    require(Base64Decode(Base64Encode(text)) == text);

    require(UrlDecode(text).size() <= text.size());
    return 0;
}
