#include "servers/ConnectionTest.h"

namespace ksbcc {

QString connectionTestFailure(const NoAnswerReason &reason)
{
    // The same words as the tree's tool tip, as a sentence of its own.
    QString text = reason.text();
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace ksbcc
