/*
 * Reads a reply's body as single-byte text, and one header's value from its header block.
 */
#include "protocol/HttpTypes.h"

#include "support/Codepage.h"

namespace ksbcc {

QString HttpResponse::text() const
{
    return fromSingleByte(body);
}

QString HttpResponse::header(const QString &name) const
{
    const QStringList lines = headerBlock.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        const qsizetype colon = line.indexOf(u':');
        // The first line with a matching name wins, and its value comes back trimmed.
        if (colon > 0 && line.left(colon).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}

} // namespace ksbcc
