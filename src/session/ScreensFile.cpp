#include "session/ScreensFile.h"

#include "session/FormatRead.h"
#include "session/SessionFile.h"
#include "session/WindowSetFile.h"
#include "support/Files.h"
#include "support/Paths.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace ksbcc {

namespace {

const QString kindKey = QStringLiteral("kind");
const QString frameIntervalKey = QStringLiteral("frameInterval");

// QSettings reads and writes the INI text; it works on a private file so that its cache of
// files by name never hands back an older text.
QString scratchPath(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("screens.ini"));
}

} // namespace

QByteArray encodeScreensFile(const ScreensFile &file)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return QByteArray();
    {
        QSettings ini(scratchPath(dir), QSettings::IniFormat);
        for (auto it = file.cbegin(); it != file.cend(); ++it) {
            ini.beginGroup(QString::number(it.key()));
            ini.setValue(kindKey, it->kind);
            if (it->frameInterval > 0)
                ini.setValue(frameIntervalKey, it->frameInterval);
            ini.endGroup();
        }
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return QByteArray();
    }
    QFile written(scratchPath(dir));
    if (!written.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = written.readAll();
    // A write cut short (a full disk) can go unnoticed by QSettings: only a text that reads
    // back the same is used.
    return parseScreensFile(bytes) == file ? bytes : QByteArray();
}

ScreensFile parseScreensFile(const QByteArray &bytes)
{
    ScreensFile file;
    QTemporaryDir dir;
    if (bytes.size() > kMaxScreensFileBytes || !dir.isValid())
        return file;
    {
        QFile scratch(scratchPath(dir));
        if (!scratch.open(QIODevice::WriteOnly) || scratch.write(bytes) != bytes.size())
            return file;
    }
    QSettings ini(scratchPath(dir), QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return file;
    const QStringList groups = ini.childGroups();
    for (const QString &group : groups) {
        bool ok = false;
        const int index = group.toInt(&ok);
        if (!ok || index < 0 || index > kMaxSessionWindows)
            continue;
        ini.beginGroup(group);
        WindowScreen w;
        w.kind = ini.value(kindKey).toString();
        const int interval = ini.value(frameIntervalKey).toString().toInt(&ok);
        w.frameInterval = ok ? interval : 0;
        ini.endGroup();
        file.insert(index, w);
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
