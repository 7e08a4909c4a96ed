#include "support/Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <memory>

Q_LOGGING_CATEGORY(lcHttp, "ksbcc.http", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRefresh, "ksbcc.refresh", QtWarningMsg)
Q_LOGGING_CATEGORY(lcVideo, "ksbcc.video", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "ksbcc.files", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCommands, "ksbcc.commands", QtWarningMsg)

namespace ksbcc {

namespace {

const QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

struct LogFile {
    QMutex mutex;
    QString path;
    QFile file;
    QtMessageHandler previous = nullptr;
};

LogFile &logFile()
{
    static LogFile log;
    return log;
}

QString rotated(const QString &path, int n)
{
    return path + u'.' + QString::number(n);
}

// Opens (or creates, owner-only) the log for appending; rotates first when it is full.
bool openLog(LogFile &log, qint64 coming)
{
    if (log.file.isOpen() && log.file.size() + coming <= kLogFileLimit)
        return true;
    log.file.close();
    if (QFileInfo(log.path).size() + coming > kLogFileLimit && QFileInfo::exists(log.path)) {
        QFile::remove(rotated(log.path, kLogFilesKept - 1));
        for (int n = kLogFilesKept - 2; n >= 1; --n)
            QFile::rename(rotated(log.path, n), rotated(log.path, n + 1));
        QFile::rename(log.path, rotated(log.path, 1));
    }
    QDir().mkpath(QFileInfo(log.path).path());
    log.file.setFileName(log.path);
    if (!log.file.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerOnly))
        return false;
    // A file left by an older version may be readable by others.
    log.file.setPermissions(kOwnerOnly);
    return true;
}

char levelLetter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return 'D';
    case QtInfoMsg: return 'I';
    case QtWarningMsg: return 'W';
    case QtCriticalMsg: return 'C';
    case QtFatalMsg: return 'F';
    }
    return '?';
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogFile &log = logFile();
    const QLatin1StringView category(context.category ? context.category : "default");
    const bool ours = category.startsWith(QLatin1StringView("ksbcc."));
    if (ours || type >= QtWarningMsg) {
        const QByteArray line = (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + QLatin1Char(levelLetter(type))
                                 + u' ' + category + QStringLiteral(": ") + message + u'\n')
                                    .toUtf8();
        QMutexLocker lock(&log.mutex);
        if (!log.path.isEmpty() && openLog(log, line.size())) {
            log.file.write(line);
            log.file.flush();
        }
    }
    // Our own messages are the file's; everything else still reaches the terminal as before.
    if (log.previous && !ours)
        log.previous(type, context, message);
}

} // namespace

bool isLogLevel(const QString &level)
{
    return level.isEmpty() || level == u"debug" || level == u"info" || level == u"warning";
}

bool applyLogLevel(const QString &level)
{
    if (!isLogLevel(level))
        return false;
    QString chosen = level;
    if (chosen.isEmpty()) {
        chosen = qEnvironmentVariable("KSBCC_LOG").trimmed().toLower();
        if (!isLogLevel(chosen)) {
            qWarning("KSBCC_LOG: not a log level (debug, info or warning); warnings only");
            return true;
        }
    }
    if (chosen.isEmpty())
        return true;
    const bool debug = chosen == u"debug";
    const bool info = debug || chosen == u"info";
    QLoggingCategory::setFilterRules(QStringLiteral("ksbcc.*.debug=%1\nksbcc.*.info=%2")
                                         .arg(debug ? QStringLiteral("true") : QStringLiteral("false"),
                                              info ? QStringLiteral("true") : QStringLiteral("false")));
    return true;
}

void startLogFile(const QString &folder)
{
    LogFile &log = logFile();
    {
        QMutexLocker lock(&log.mutex);
        log.file.close();
        log.path = QDir(folder).filePath(QStringLiteral("ksbcc.log"));
    }
    const QtMessageHandler before = qInstallMessageHandler(handler);
    if (before != handler)
        log.previous = before;
}

void stopLogFile()
{
    LogFile &log = logFile();
    qInstallMessageHandler(log.previous);
    QMutexLocker lock(&log.mutex);
    log.file.close();
    log.path.clear();
    log.previous = nullptr;
}

QString logFilePath()
{
    LogFile &log = logFile();
    QMutexLocker lock(&log.mutex);
    return log.path;
}

QString redactedUrl(const QString &url)
{
    const QString hidden = QStringLiteral("***");
    QString out = url;
    const qsizetype scheme = out.indexOf(QStringLiteral("://"));
    const qsizetype hostStart = scheme < 0 ? 0 : scheme + 3;
    qsizetype pathStart = out.indexOf(u'/', hostStart);
    if (pathStart < 0)
        pathStart = out.size();
    // user:password@host
    const qsizetype at = pathStart > hostStart ? out.lastIndexOf(u'@', pathStart - 1) : -1;
    if (at >= hostStart) {
        const qsizetype colon = out.indexOf(u':', hostStart);
        if (colon >= 0 && colon < at) {
            out.replace(colon + 1, at - colon - 1, hidden);
            pathStart = out.indexOf(u'/', hostStart);
            if (pathStart < 0)
                pathStart = out.size();
        }
    }
    const qsizetype login = out.indexOf(QStringLiteral("/$openlogin/"), pathStart, Qt::CaseInsensitive);
    if (login >= 0) {
        // A password may hold "/": everything from after the user name to the command goes.
        const qsizetype userEnd = out.indexOf(u'/', login + 12);
        if (userEnd < 0)
            return out.left(login + 12) + hidden;
        const qsizetype command = out.lastIndexOf(QStringLiteral("/kws_sorbelin$"), -1, Qt::CaseInsensitive);
        if (command <= userEnd)
            return out.left(userEnd + 1) + hidden;
        out.replace(userEnd + 1, command - userEnd - 1, hidden);
    } else {
        // Stream addresses carry "user:password" as their last path part.
        const qsizetype colon = out.indexOf(u':', pathStart);
        if (colon >= 0) {
            qsizetype end = out.size();
            for (const QString &suffix : {QStringLiteral("?live-special"), QStringLiteral("?reconnect")}) {
                const qsizetype s = out.lastIndexOf(suffix);
                if (s > colon)
                    end = qMin(end, s);
            }
            out.replace(colon + 1, end - colon - 1, hidden);
        }
    }
    // The new password of a password change.
    const qsizetype change = out.indexOf(QStringLiteral("$chgadmp="), 0, Qt::CaseInsensitive);
    if (change >= 0)
        out = out.left(change + 9) + hidden;
    return out;
}

} // namespace ksbcc
