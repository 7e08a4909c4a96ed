/*
 * Turns a server's status reply into a StatusReport. parseStatusReply stores the status and header
 * block, and for status 200 it reads the named headers through headerValue and walks the body line
 * by line up to the first empty one. Body lines are matched by four-character prefixes: text
 * values go into fields through a table of member pointers, and "UPS:" values go through
 * parsePower, which rounds the number numberAtStart reads. Flags are only ever set to true, so
 * they keep the report's false defaults when their line is missing.
 */
#include "protocol/StatusReport.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace ksbcc {

// Scans the CR LF separated lines for the first one whose text before the first colon, trimmed,
// equals `name` ignoring case. Lines without a colon, or starting with one, are skipped. Example:
// "Server: x\r\ngps-lat: 1.5" with "GPS-Lat" gives "1.5".
QString headerValue(const QString &headerBlock, const QString &name)
{
    qsizetype start = 0;
    while (start < headerBlock.size()) {
        qsizetype end = headerBlock.indexOf(QStringLiteral("\r\n"), start);
        if (end < 0)
            end = headerBlock.size();
        const QStringView line = QStringView(headerBlock).mid(start, end - start);
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed().toString();
        // Skips the CR LF. After the last line, end is the block's size, so start passes it and
        // the loop stops.
        start = end + 2;
    }
    return QString();
}

// The number at the start of `text` (blanks, sign, digits, fraction, exponent), or 0.
double numberAtStart(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    const qsizetype begin = i;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    qsizetype digits = 0;
    // Only ASCII digits count: other Unicode digits pass isDigit but would not convert below.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == u'.') {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    // A lone sign or point, or text not starting with a number, gives 0.
    if (digits == 0)
        return 0.0;
    qsizetype end = i;
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == u'+' || text.at(j) == u'-'))
            ++j;
        const qsizetype expStart = j;
        while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128)
            ++j;
        // The exponent is taken only when it has at least one digit: "7e" and "7e+" give 7, and
        // "1.5e3kW" gives 1500.
        if (j > expStart)
            end = j;
    }
    bool ok = false;
    const double value = QStringView(text).mid(begin, end - begin).toDouble(&ok);
    // When the conversion fails, infinity comes back, and parsePower rejects it as out of range.
    return ok ? value : std::numeric_limits<double>::infinity();
}

bool parsePower(const QString &text, qint16 *power)
{
    // Example: 2.5 gives 2 and 3.5 gives 4. 40000 is beyond qint16, so the call returns false and
    // leaves *power untouched.
    const double rounded = std::nearbyint(numberAtStart(text)); // default mode: half to even
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<qint16>::min()
        || rounded > std::numeric_limits<qint16>::max()) {
        return false;
    }
    *power = static_cast<qint16>(rounded);
    return true;
}

void parseStatusReply(StatusReport &report, int status, const QString &headerBlock,
                      const QString &body, int mode)
{
    report.status = status;
    report.allHeaders = headerBlock;
    // Other statuses keep only status and headers; every other field stays as the caller left it.
    if (status != 200)
        return;

    report.latitude = headerValue(headerBlock, QStringLiteral("GPS-Lat"));
    report.longitude = headerValue(headerBlock, QStringLiteral("GPS-Lon"));
    report.altitude = headerValue(headerBlock, QStringLiteral("GPS-Alt"));
    report.serverHeader = headerValue(headerBlock, QStringLiteral("Server"));
    report.date = headerValue(headerBlock, QStringLiteral("Date"));
    report.directFileCommand = headerValue(headerBlock, QStringLiteral("RC_QUERY")) == QLatin1String("2")
        ? QStringLiteral("getdirectfile2=")
        : QStringLiteral("getdirectfile=");

    report.markerPresent = body.startsWith(QLatin1String("ROZIDOZID"));

    struct TextKey {
        QLatin1String key;
        QString StatusReport::*field;
    };
    static const TextKey textKeys[] = {
        {QLatin1String("SNM:"), &StatusReport::model},
        {QLatin1String("SVR:"), &StatusReport::version},
        {QLatin1String("SYN:"), &StatusReport::systemName},
        {QLatin1String("CPU:"), &StatusReport::systemResources},
        {QLatin1String("RAM:"), &StatusReport::memory},
        {QLatin1String("AME:"), &StatusReport::availableMemory},
        {QLatin1String("CPN:"), &StatusReport::processor},
        {QLatin1String("CPS:"), &StatusReport::processorSpeed},
    };

    QString collected;
    const QStringList lines = body.split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        // In ParseAll the line is collected before the empty-line test, so the empty line that
        // ends the loop is kept too, as a trailing CR LF.
        if (mode == ParseAll)
            collected += line + QStringLiteral("\r\n");
        if (line.isEmpty())
            break;
        if (mode == ParseCameras && line.startsWith(QLatin1String("CAM:")))
            collected += line.mid(4) + QStringLiteral("\r\n");
        // Every table key is tried, so a key that appears twice keeps its last line's value.
        for (const TextKey &k : textKeys) {
            if (line.startsWith(k.key))
                report.*(k.field) = line.mid(4);
        }
        // A "UPS:" value that is not a number in range leaves power as it was.
        if (line.startsWith(QLatin1String("UPS:")))
            parsePower(line.mid(4), &report.power);
        else if (line.startsWith(QLatin1String("AES:1")))
            report.armed = true;
        else if (line.startsWith(QLatin1String("CST:1")))
            report.exitAllowed = true;
        else if (line.startsWith(QLatin1String("ADM:1")))
            report.administrator = true;
    }
    report.collectedText = collected;
}

} // namespace ksbcc
