/*
 * Writes and reads window-set files: single-byte plain text with the grid kind, one tab-terminated
 * line of five measures, and one cell tag per line, CR LF after each. Reading keeps at most the
 * kind's cell count and stores the cell lines unchanged. The remaining helpers place set files in
 * the configuration folder and list them by name.
 */
#include "session/WindowSetFile.h"

#include "session/PlainTextLines.h"
#include "session/FormatHelpers.h"
#include "support/Codepage.h"
#include "support/Files.h"
#include "support/Paths.h"

#include <QDirIterator>

namespace ksbcc {

namespace {
const QString crlf = QStringLiteral("\r\n");
}

QString windowSetText(const WindowSetFile &set)
{
    const Placement &p = set.placement;
    QString text = set.kind + crlf;
    // Each measure, including the last, is followed by a TAB, so the line ends in a TAB before its
    // CR LF.
    for (qint32 v : {p.top, p.left, p.width, p.height, p.windowState})
        text += QString::number(v) + u'\t';
    text += crlf;
    for (const QString &cell : set.cells)
        text += cell + crlf;
    return text;
}

QByteArray encodeWindowSet(const WindowSetFile &set)
{
    return toSingleByte(windowSetText(set));
}

WindowSetFile parseWindowSet(const QByteArray &bytes, FormatError *error)
{
    FormatError local;
    FormatError &e = error ? *error : local;
    e = FormatError{};
    WindowSetFile set;

    // 2 + 36 covers the kind line, the measures line and at most 36 cells.
    const QStringList lines = plainTextLines(fromSingleByte(bytes), 2 + 36);
    const QString kind = lines.value(0);
    if (!isGridKindName(kind)) {
        e = {FormatStatus::BadHeader, QStringLiteral("not a window set (first line is not a grid kind)")};
        return set;
    }
    set.kind = kind;
    const QStringList m = lines.value(1).split(u'\t');
    // The trailing TAB produces a sixth, empty field that is ignored, because window sets have no
    // interval.
    set.placement = Placement{readInt32(m.value(0)), readInt32(m.value(1)), readInt32(m.value(2)),
                              readInt32(m.value(3)), readInt32(m.value(4))};
    const int count = cellCountOfKind(kind);
    for (qsizetype i = 2; i < lines.size() && set.cells.size() < count; ++i)
        set.cells.append(lines.at(i));
    return set;
}

WindowSetFile readWindowSetFile(const QString &path, FormatError *error)
{
    FormatError local;
    FormatError &e = error ? *error : local;
    const QByteArray bytes = readFormatFile(path, &e);
    // On a read failure, a default set is returned along with the read's error.
    if (!e.ok())
        return WindowSetFile{};
    return parseWindowSet(bytes, &e);
}

bool writeWindowSetFile(const QString &path, const WindowSetFile &set)
{
    // A window set names cameras by their keys, which carry the servers' passwords.
    return writeFormatFile(path, encodeWindowSet(set), true);
}

QString windowSetFolder()
{
    return ConfigFolder();
}

QString windowSetPath(const QString &name)
{
    // The name is appended directly to the folder string, so any separator must come from
    // windowSetFolder().
    return windowSetFolder() + name + QStringLiteral(".kws");
}

bool isUsableWindowSetName(const QString &name)
{
    return isPlainFileName(name);
}

QStringList listWindowSetNames(const QString &folder, int maxCount)
{
    QStringList names;
    // The search is not recursive. Hidden and system files are listed too, but folders are not.
    QDirIterator it(folder, {QStringLiteral("*.kws")}, QDir::Files | QDir::Hidden | QDir::System);
    // The loop stops at maxCount names, and any remaining files in file-system order are skipped.
    while (it.hasNext() && names.size() < maxCount) {
        it.next();
        QString name = it.fileName();
        name.remove(QChar(0));
        name = name.trimmed();
        // Every ".kws" is removed, so "a.kws.kws" gives "a".
        name.remove(QStringLiteral(".kws"));
        names.append(name);
    }
    return names;
}

} // namespace ksbcc
