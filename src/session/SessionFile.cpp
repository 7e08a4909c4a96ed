/*
 * Writes and reads the session text: a header with the revision, then one line per window with
 * fields split by the field mark. The text is coded to digits for storage and decoded before
 * parsing. Each line starts with the kind and five measures; viewer and map lines add a key, and
 * grid lines add their cells.
 */
#include "session/SessionFile.h"

#include "protocol/Encodings.h"
#include "session/FormatHelpers.h"
#include "video/QualityToken.h"
#include "support/Paths.h"

namespace ksbcc {

namespace {

const QString crlf = QStringLiteral("\r\n");

void appendMeasures(QString &line, const Placement &p)
{
    const QChar fm = sessionFieldMark();
    line += QString::number(p.top) + fm + QString::number(p.left) + fm + QString::number(p.width)
            + fm + QString::number(p.height) + fm + QString::number(p.windowState);
}

Placement measuresFrom(const QStringList &fields)
{
    // Missing fields read as empty text and so as 0, which means a short line still gives a
    // placement.
    auto field = [&fields](int i) { return i < fields.size() ? fields.at(i) : QString(); };
    Placement p;
    p.top = readInt32(field(1));
    p.left = readInt32(field(2));
    p.width = readInt32(field(3));
    p.height = readInt32(field(4));
    p.windowState = readInt32(field(5));
    return p;
}

} // namespace

QString sessionText(const SessionFile &session)
{
    const QChar fm = sessionFieldMark();
    QString text = sessionHeaderMark() + revisionText(session.revision) + crlf;
    for (const SessionWindow &w : session.windows) {
        QString line = w.kind + fm;
        appendMeasures(line, w.placement);
        // The master line has no field mark after its last measure; viewer and map lines end in
        // their key.
        if (w.kind == u"Master") {
            // WindowState ends the line.
        } else if (w.kind == u"Viewer" || w.kind == u"WinMap") {
            line += fm + w.nodeKey;
        } else if (isGridKindName(w.kind)) {
            // Each cell, empty or not, is followed by the field mark, so a grid line always ends
            // in one; the parser relies on this.
            line += fm;
            for (const QString &cell : w.cells)
                line += cell + fm;
        } else {
            continue; // no other kind has a stored form
        }
        text += line + crlf;
    }
    return text;
}

QByteArray encodeSessionFile(const SessionFile &session)
{
    return TextToCodes(sessionText(session)).toLatin1();
}

SessionFile parseSessionText(const QString &text, FormatError *error)
{
    FormatError local;
    // Without an error from the caller, the status goes to a local, so later code can always write
    // through e. It is reset first, so a reused error reports only this parse.
    FormatError &e = error ? *error : local;
    e = FormatError{};
    SessionFile session;

    const QStringList lines = text.split(crlf);
    // Splitting always yields at least one element, so first() exists even for empty text.
    const QString &header = lines.first();
    if (!header.startsWith(sessionHeaderMark())) {
        e = {FormatStatus::BadHeader, QStringLiteral("not a session file (no KSBCC#V2: header)")};
        return session;
    }
    // The four characters after the nine-character header mark, read as a number.
    session.revision = readInt32(header.mid(9, 4));

    // The element after the last CR LF is never read: a last line without CR LF does not count.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(sessionFieldMark());
        const QString &kind = fields.first();
        const bool known = kind == u"Master" || kind == u"Viewer" || kind == u"WinMap" || isGridKindName(kind);
        // Lines past kMaxSessionWindows are counted like unknown kinds and are not stored.
        if (!known || session.windows.size() >= kMaxSessionWindows) {
            ++session.skippedLines;
            continue;
        }
        SessionWindow w;
        w.kind = kind;
        w.placement = measuresFrom(fields);
        if (kind == u"Viewer" || kind == u"WinMap") {
            w.nodeKey = fields.value(6);
        } else if (isGridKindName(kind)) {
            // Cell fields run from field 6 up to the empty text after the final field mark.
            const qsizetype end = std::min<qsizetype>(fields.size() - 1, 6 + cellCountOfKind(kind));
            for (qsizetype f = 6; f < end; ++f)
                w.cells.append(fields.at(f));
        }
        session.windows.append(w);
    }
    return session;
}

SessionFile parseSessionFile(const QByteArray &bytes, FormatError *error)
{
    return parseSessionText(CodesToText(QString::fromLatin1(bytes)), error);
}

SessionFile readSessionFile(const QString &path, FormatError *error)
{
    FormatError local;
    FormatError &e = error ? *error : local;
    // A read failure stops here, with an empty session and the reader's error.
    const QByteArray bytes = readFormatFile(path, &e);
    if (!e.ok())
        return SessionFile{};
    return parseSessionFile(bytes, &e);
}

bool writeSessionFile(const QString &path, const SessionFile &session)
{
    return writeFormatFile(path, encodeSessionFile(session), true);
}

QString sessionCellQuality(const QString &storedToken, int revision)
{
    if (revision < 100 || storedToken.isEmpty() || storedToken.size() > kMaxQualityTokenLength)
        return autoFormatToken();
    return storedToken;
}

QString sessionFilePath()
{
    return AppFolder() + QStringLiteral("lastsession.ini");
}

} // namespace ksbcc
