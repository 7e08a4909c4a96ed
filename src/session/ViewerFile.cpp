/*
 * Reads and writes viewer files in two forms. Version 2 is a "KSBCC*V2:" mark, a four-digit
 * revision and a base64 body of CR LF lines: kind, measures, title, then one tab-separated line
 * per cell. The old form is plain text carrying only kind, measures and cell tags. parseViewerFile
 * picks the reader from the first eight bytes, and both readers stop at the kind's cell count. The
 * rules that turn stored values into what a window opens with (quality token, frame interval,
 * caption) also live here.
 */
#include "session/ViewerFile.h"

#include "protocol/Encodings.h"
#include "session/PlainTextLines.h"
#include "session/SessionFile.h"
#include "session/ViewerTrust.h"
#include "session/FormatHelpers.h"
#include "video/CellTag.h"
#include "video/QualityToken.h"
#include "support/Codepage.h"

#include <algorithm>

namespace ksbcc {

namespace {

const QString crlf = QStringLiteral("\r\n");

QString cellLine(const ViewerCell &c)
{
    // An empty cell is written as an empty line, so later cells keep their positions.
    if (c.isEmpty())
        return QString();
    const QChar tab = u'\t';
    return c.address + tab + c.user + tab + c.password + tab + c.device + tab + c.quality + tab
           + c.caption + tab + c.nodeKey + tab + c.tagQuality;
}

ViewerCell cellFromLine(const QString &line)
{
    ViewerCell c;
    // An empty or overlong line gives an all-empty cell that still takes its slot.
    if (line.isEmpty() || line.size() > kMaxViewerCellLine)
        return c;
    // Missing trailing fields come back empty from value(), so a line with fewer than eight fields
    // still parses.
    const QStringList f = line.split(u'\t');
    c.address = f.value(0);
    c.user = f.value(1);
    c.password = f.value(2);
    c.device = f.value(3);
    c.quality = f.value(4);
    c.caption = f.value(5);
    c.nodeKey = f.value(6);
    c.tagQuality = f.value(7);
    return c;
}

// The first maxLines lines of a body, found one by one: a file of nothing but line breaks must
// not become millions of empty lines (that took a gigabyte). A text with no line break is one line.
QStringList firstBodyLines(const QByteArray &body, qsizetype maxLines)
{
    QStringList lines;
    qsizetype start = 0;
    // A trailing CR LF yields one final empty line: "A\r\nB\r\n" gives "A", "B" and "".
    while (lines.size() < maxLines) {
        const qsizetype end = body.indexOf("\r\n", start);
        lines.append(fromSingleByte(body.mid(start, end < 0 ? -1 : end - start)));
        if (end < 0)
            break;
        start = end + 2;
    }
    return lines;
}

ViewerFile parseVersion2(const QByteArray &bytes, FormatError &e)
{
    ViewerFile file;
    file.version = 2;
    // Bytes 0 to 8 are "KSBCC*V2:", bytes 9 to 12 are the revision digits, and the base64 body
    // starts at byte 13.
    file.revision = readInt32(fromSingleByte(bytes.mid(9, 4)));
    // Kind, measures, title and at most 36 cells.
    const QStringList lines = firstBodyLines(Base64DecodeBytes(QByteArrayView(bytes).sliced(qMin<qsizetype>(13, bytes.size()))), 3 + 36);
    // firstBodyLines always appends at least one line, so first() always has a line to return.
    if (!isGridKindName(lines.first())) {
        e = {FormatStatus::BadHeader, QStringLiteral("viewer file names no grid kind")};
        return file;
    }
    file.kind = lines.first();
    const QStringList m = lines.value(1).split(u'\t');
    // The line holds six tab-separated measures: top, left, width, height, window state, then
    // interval.
    file.placement = Placement{readInt32(m.value(0)), readInt32(m.value(1)), readInt32(m.value(2)),
                               readInt32(m.value(3)), readInt32(m.value(4))};
    file.interval = readInt32(m.value(5));
    file.title = lines.value(2).left(kMaxViewerTitle);
    const int count = cellCountOfKind(file.kind);
    // Cell lines start after the kind, measures and title lines. Lines past the kind's count are
    // ignored.
    for (qsizetype i = 3; i < lines.size() && file.cells.size() < count; ++i)
        file.cells.append(cellFromLine(lines.at(i)));
    return file;
}

ViewerFile parseVersion1(const QString &text, FormatError &e)
{
    ViewerFile file;
    file.version = 1;
    // 2 + 36 covers the kind line, the measures line and at most 36 cells.
    const QStringList lines = plainTextLines(text, 2 + 36);
    if (!isGridKindName(lines.value(0))) {
        e = {FormatStatus::BadHeader, QStringLiteral("not a viewer file (neither KSBCC*V2 nor a grid kind)")};
        return file;
    }
    file.kind = lines.value(0);
    const QStringList m = lines.value(1).split(u'\t');
    // The old form has no window state, so field 4 is the interval.
    file.placement = Placement{readInt32(m.value(0)), readInt32(m.value(1)), readInt32(m.value(2)),
                               readInt32(m.value(3)), 0};
    file.interval = readInt32(m.value(4));
    const int count = cellCountOfKind(file.kind);
    for (qsizetype i = 2; i < lines.size() && file.cells.size() < count; ++i) {
        ViewerCell c;
        // As in version 2, an overlong line takes its slot as an empty cell.
        if (lines.at(i).size() > kMaxViewerCellLine) {
            file.cells.append(c);
            continue;
        }
        const CellTag tag = parseCellTag(lines.at(i));
        c.nodeKey = tag.cameraKey;
        c.tagQuality = tag.token;
        // The old form has no separate quality, so the tag's token fills both quality and
        // tagQuality.
        c.quality = c.tagQuality;
        file.cells.append(c);
    }
    return file;
}

} // namespace

bool ViewerCell::isEmpty() const
{
    // A cell counts as empty only when all eight fields are empty.
    return address.isEmpty() && user.isEmpty() && password.isEmpty() && device.isEmpty()
           && quality.isEmpty() && caption.isEmpty() && nodeKey.isEmpty() && tagQuality.isEmpty();
}

QString viewerBodyText(const ViewerFile &file)
{
    const Placement &p = file.placement;
    QString body = file.kind + crlf;
    // Version 2 writes the window state before the interval, six fields in all.
    body += QString::number(p.top) + u'\t' + QString::number(p.left) + u'\t' + QString::number(p.width)
            + u'\t' + QString::number(p.height) + u'\t' + QString::number(p.windowState) + u'\t'
            + QString::number(file.interval) + crlf;
    body += file.title + crlf;
    for (const ViewerCell &c : file.cells)
        body += cellLine(c) + crlf;
    return body;
}

QByteArray encodeViewerFile(const ViewerFile &file)
{
    // Revision 146 gives "KSBCC*V2:0146" followed by the base64 of the body, all as single-byte
    // text.
    return toSingleByte(viewerHeaderMark() + revisionText(file.revision) + Base64Encode(viewerBodyText(file)));
}

QByteArray encodeOldViewerFile(const ViewerFile &file)
{
    const Placement &p = file.placement;
    QString text = file.kind + crlf;
    // There is no window state and no title here, matching what parseVersion1 reads.
    text += QString::number(p.top) + u'\t' + QString::number(p.left) + u'\t' + QString::number(p.width)
            + u'\t' + QString::number(p.height) + u'\t' + QString::number(file.interval) + crlf;
    for (const ViewerCell &c : file.cells)
        text += (c.nodeKey.isEmpty() ? QString() : c.nodeKey + u'\t' + c.tagQuality) + crlf;
    return toSingleByte(text);
}

ViewerFile parseViewerFile(const QByteArray &bytes, FormatError *error)
{
    FormatError local;
    FormatError &e = error ? *error : local;
    // The error is cleared first, so a reused FormatError reports only this parse.
    e = FormatError{};
    // The eight bytes without the colon decide the form. Anything else goes to the old reader,
    // which fails with BadHeader unless its first line is a grid kind.
    if (bytes.startsWith("KSBCC*V2"))
        return parseVersion2(bytes, e);
    return parseVersion1(fromSingleByte(bytes), e);
}

ViewerFile readViewerFile(const QString &path, FormatError *error)
{
    FormatError local;
    FormatError &e = error ? *error : local;
    const QByteArray bytes = readFormatFile(path, &e);
    // On a read failure, a default ViewerFile is returned and the read's error is left in place.
    if (!e.ok())
        return ViewerFile{};
    return parseViewerFile(bytes, &e);
}

bool writeViewerFile(const QString &path, const ViewerFile &file)
{
    const QByteArray bytes = encodeViewerFile(file);
    if (!writeFormatFile(path, bytes, true))
        return false;
    // Written here: it opens again without the question a file from elsewhere gets.
    rememberViewerFile(bytes);
    // This returns true once the file is written, whatever rememberViewerFile returned. A failed
    // remember only means the file is asked about on its next open.
    return true;
}

QString viewerCellQuality(const QString &storedToken, int revision, const QString &globalQuality)
{
    // Revision 101 with any stored token gives "%AUTOFORMAT%". Revision 102 with an empty token
    // gives globalQuality.
    if (revision < 102)
        return autoFormatToken();
    if (storedToken.isEmpty() || storedToken.size() > kMaxQualityTokenLength)
        return globalQuality;
    return storedToken;
}

int viewerFrameInterval(int storedMs)
{
    // A value of 0 or less keeps the window's own interval. Otherwise 20 becomes 40, 100000
    // becomes 60000, and 500 stays 500.
    if (storedMs <= 0)
        return 0;
    return std::clamp(storedMs, 40, 60000);
}

QString viewerPathFromCommandLine(const QString &commandLine)
{
    QString path = commandLine;
    path.remove(u'"');
    return path;
}

QString oldViewerCaption(const QString &path)
{
    // Both separators are searched for. lastIndexOf gives -1 when neither is present, so cut + 1
    // is 0 and the whole path is kept.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QString caption = path.mid(cut + 1).toUpper();
    // Removal runs after toUpper, so ".ksbcc" in any case is removed wherever it appears:
    // "a.ksbcc.ksbcc" gives "A".
    caption.remove(QStringLiteral(".KSBCC"));
    return caption;
}

} // namespace ksbcc
