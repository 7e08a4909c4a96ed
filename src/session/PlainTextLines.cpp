/*
 * Splits a text into lines and reduces each line to its first field, stopping once maxLines are
 * collected; used for the plain-text stored formats.
 */
#include "session/PlainTextLines.h"

namespace ksbcc {

namespace {

QString fieldOf(QStringView line)
{
    qsizetype i = 0;
    // Only spaces are skipped; a leading TAB stays part of the field.
    while (i < line.size() && line.at(i) == u' ')
        ++i;
    line = line.mid(i);
    if (line.startsWith(u'"')) {
        const qsizetype close = line.indexOf(u'"', 1);
        // A quote without its closing partner runs the field to the end of the line: `  "a,b",c`
        // gives a,b.
        return (close < 0 ? line.mid(1) : line.mid(1, close - 1)).toString();
    }
    const qsizetype comma = line.indexOf(u',');
    return (comma < 0 ? line : line.left(comma)).toString();
}

} // namespace

QStringList plainTextLines(const QString &text, qsizetype maxLines)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n && lines.size() < maxLines) {
        qsizetype end = start;
        while (end < n && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        lines.append(fieldOf(QStringView(text).mid(start, end - start)));
        // A CR directly followed by LF counts as one break, so CR LF gives no empty line in
        // between; "a\n\nb" still gives "a", "" and "b".
        if (end < n && text.at(end) == u'\r' && end + 1 < n && text.at(end + 1) == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

} // namespace ksbcc
