#include "session/ScreensFile.h"

#include "session/FormatRead.h"
#include "session/SessionFile.h"
#include "session/WindowSetFile.h"
#include "support/Files.h"
#include "support/Paths.h"


namespace ksbcc {

namespace {

const QByteArray kindKey = "kind";
const QByteArray frameIntervalKey = "frameInterval";

} // namespace

// Written and read by hand: two keys a group do not need QSettings and its scratch files.
QByteArray encodeScreensFile(const ScreensFile &file)
{
    QByteArray text;
    for (auto it = file.cbegin(); it != file.cend(); ++it) {
        text += '[' + QByteArray::number(it.key()) + "]\n";
        // Keys in name order, as files written so far have them.
        if (it->frameInterval > 0)
            text += frameIntervalKey + '=' + QByteArray::number(it->frameInterval) + '\n';
        text += kindKey + '=' + it->kind.toUtf8() + '\n';
    }
    return text;
}

ScreensFile parseScreensFile(const QByteArray &bytes)
{
    ScreensFile file;
    if (bytes.size() > kMaxScreensFileBytes)
        return file;
    WindowScreen *current = nullptr;
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            bool ok = false;
            const int index = line.mid(1, line.size() - 2).trimmed().toInt(&ok);
            current = ok && index >= 0 && index <= kMaxSessionWindows ? &file[index] : nullptr;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!current || eq < 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == kindKey) {
            current->kind = QString::fromUtf8(value);
        } else if (key == frameIntervalKey) {
            bool ok = false;
            const int interval = value.toInt(&ok);
            current->frameInterval = ok ? interval : 0;
        }
    }
    return file;
}

ScreensFile readScreensFile(const QString &path)
{
    FormatError error;
    const QByteArray bytes = readFormatFile(path, &error);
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
    return ms >= kMinStoredFrameInterval && ms <= kMaxStoredFrameInterval ? ms : 0;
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
