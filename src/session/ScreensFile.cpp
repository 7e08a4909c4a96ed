/*
 * Converts the companion data to a small INI text and back, one group per window index, and reads,
 * writes and queries it. The encoder writes the screen keys only for detached windows. The parser
 * drops a whole text that is not clean UTF-8, and otherwise keeps only in-range groups and known
 * keys. The lookup helpers check the group's kind, so a companion left from an older main file is
 * not applied to another window.
 */
#include "session/ScreensFile.h"

#include "session/FormatRead.h"
#include "session/SessionFile.h"
#include "session/WindowSetFile.h"
#include "support/Files.h"
#include "support/Paths.h"

#include <QStringDecoder>


namespace ksbcc {

namespace {

const QByteArray kindKey = "kind";
const QByteArray frameIntervalKey = "frameInterval";
const QByteArray detachedKey = "detached";
const QByteArray windowSetKey = "windowSet";
const QByteArray fullScreenKey = "fullScreen";
const QByteArray geometryKey = "geometry";
const QByteArray maximizedKey = "maximized";
const QByteArray screenKey = "screen";
const QByteArray screenIndexKey = "screenIndex";

QByteArray yes(bool on)
{
    return on ? "true" : "false";
}

QByteArray rectText(const QRect &r)
{
    return QByteArray::number(r.x()) + ',' + QByteArray::number(r.y()) + ',' + QByteArray::number(r.width()) + ','
        + QByteArray::number(r.height());
}

// "x,y,width,height"; anything else, or measures no screen has, is no rectangle.
QRect rectFromText(const QByteArray &text)
{
    const QList<QByteArray> parts = text.split(',');
    if (parts.size() != 4)
        return QRect();
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).trimmed().toInt(&ok);
        // Parts are trimmed, so "10, 20, 800, 600" gives QRect(10, 20, 800, 600).
        if (!ok || qAbs(v[i]) > kMaxStoredPixels)
            return QRect();
    }
    // A zero or negative size gives an empty QRect, which the rest of the code reads as no stored
    // geometry.
    if (v[2] <= 0 || v[3] <= 0)
        return QRect();
    return QRect(v[0], v[1], v[2], v[3]);
}


} // namespace

// Written and read by hand: two keys a group do not need QSettings and its scratch files.
QByteArray encodeScreensFile(const ScreensFile &file)
{
    QByteArray text;
    for (auto it = file.cbegin(); it != file.cend(); ++it) {
        // A window that stayed inside, with no interval and no set, gives only its group line and
        // its kind line.
        text += '[' + QByteArray::number(it.key()) + "]\n";
        // Keys in name order, as files written so far have them.
        if (it->detached)
            text += detachedKey + "=true\n";
        // Zero means not stored, so the key is left out and reads back as 0.
        if (it->frameInterval > 0)
            text += frameIntervalKey + '=' + QByteArray::number(it->frameInterval) + '\n';
        if (it->detached) {
            text += fullScreenKey + '=' + yes(it->fullScreen) + '\n';
            if (!it->geometry.isEmpty())
                text += geometryKey + '=' + rectText(it->geometry) + '\n';
        }
        text += kindKey + '=' + it->kind.toUtf8() + '\n';
        if (it->detached) {
            text += maximizedKey + '=' + yes(it->maximized) + '\n';
            // A name with a line break in it would end the group early.
            const QString name = QString(it->screenName).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
            if (!name.isEmpty())
                text += screenKey + '=' + name.toUtf8() + '\n';
            if (it->screenIndex >= 0)
                text += screenIndexKey + '=' + QByteArray::number(it->screenIndex) + '\n';
        }
        const QString set = QString(it->windowSet).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        if (!set.isEmpty())
            text += windowSetKey + '=' + set.toUtf8() + '\n';
    }
    return text;
}

ScreensFile parseScreensFile(const QByteArray &bytes)
{
    ScreensFile file;
    if (bytes.size() > kMaxScreensFileBytes)
        return file;
    // Binary bytes mean a damaged file (a crash of another writer, a disk fault): none of it is
    // used, rather than a window put on some monitor by half a line.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoded text is not used; decoding only sets the decoder's error flag when the bytes are
    // not valid UTF-8.
    [[maybe_unused]] const QString text = utf8.decode(bytes);
    if (bytes.contains('\0') || utf8.hasError())
        return file;
    WindowScreen *current = nullptr;
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray &raw : lines) {
        // Trimming drops the CR of CR LF endings and the blanks around brackets, keys and values.
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            bool ok = false;
            const int index = line.mid(1, line.size() - 2).trimmed().toInt(&ok);
            // A repeated group header returns to the same entry, so its later keys override
            // earlier ones. A group with no number, or outside 0 to kMaxSessionWindows, leaves
            // current null, and its keys are skipped up to the next valid header.
            current = ok && index >= 0 && index <= kMaxSessionWindows ? &file[index] : nullptr;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!current || eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        // Only the first '=' splits the line, so a value may itself contain '='.
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == kindKey) {
            current->kind = QString::fromUtf8(value);
        } else if (key == frameIntervalKey) {
            bool ok = false;
            const int interval = value.toInt(&ok);
            // A value that is no number resets the interval to 0, which means not stored.
            current->frameInterval = ok ? interval : 0;
        } else if (key == detachedKey) {
            current->detached = value == "true";
        } else if (key == fullScreenKey) {
            current->fullScreen = value == "true";
        } else if (key == maximizedKey) {
            current->maximized = value == "true";
        } else if (key == geometryKey) {
            current->geometry = rectFromText(value);
        } else if (key == windowSetKey) {
            current->windowSet = QString::fromUtf8(value);
        } else if (key == screenKey) {
            current->screenName = QString::fromUtf8(value);
        } else if (key == screenIndexKey) {
            bool ok = false;
            const int index = value.toInt(&ok);
            // Outside 0 to 999 the index becomes -1, the same as none stored.
            current->screenIndex = ok && index >= 0 && index < 1000 ? index : -1;
        }
    }
    return file;
}

ScreensFile readScreensFile(const QString &path)
{
    FormatError error;
    const QByteArray bytes = readFormatFile(path, &error);
    // Any error from the shared format reader gives an empty map rather than a partial one.
    return error.ok() ? parseScreensFile(bytes) : ScreensFile();
}

bool writeScreensFile(const QString &path, const ScreensFile &file, bool ownerOnly)
{
    if (file.isEmpty())
        return DeleteFile(path); // nothing to keep beside the main file
    const QByteArray bytes = encodeScreensFile(file);
    if (bytes.isEmpty())
        return false;
    return writeFormatFile(path, bytes, ownerOnly);
}

int storedFrameInterval(const ScreensFile &file, int index, const QString &kind)
{
    const auto it = file.constFind(index);
    if (it == file.cend() || it->kind != kind)
        return 0;
    const int ms = it->frameInterval;
    // Intervals outside 40 to 60000 ms also give 0; for example, a stored 30 ms reads as none.
    return ms >= kMinStoredFrameInterval && ms <= kMaxStoredFrameInterval ? ms : 0;
}

const WindowScreen *storedDetachedPlace(const ScreensFile &file, int index, const QString &kind)
{
    const auto it = file.constFind(index);
    // The pointer points into the caller's map and stays valid only while that map is left
    // unchanged.
    if (it == file.cend() || it->kind != kind || !it->detached)
        return nullptr;
    return &*it;
}

QString sessionScreensPath()
{
    return AppFolder() + QStringLiteral("lastsession.screens.ini");
}

QString windowSetScreensPath(const QString &name)
{
    return windowSetPath(name) + QStringLiteral(".screens");
}

} // namespace ksbcc
