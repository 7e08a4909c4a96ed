#include "support/Logging.h"

#include "support/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcHttp, "ksbcc.http", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRefresh, "ksbcc.refresh", QtWarningMsg)
Q_LOGGING_CATEGORY(lcVideo, "ksbcc.video", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "ksbcc.files", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCommands, "ksbcc.commands", QtWarningMsg)

namespace ksbcc {

namespace {

struct LogFile {
    QMutex mutex;
    QString path;
    QFile file;
    QtMessageHandler previous = nullptr;
    bool refused = false; // said once on standard error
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

// Opens the file itself, never what a symbolic link planted in its place points to, and only
// when it is a plain file of this user's own: another user's instance must not be made to
// append to, or change the mode of, a file of someone else's choosing.
bool openOwnFile(QFile &file, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
        ::close(fd);
        return false;
    }
    // A file left by an older version may be readable by others.
    if ((st.st_mode & 0777) != (S_IRUSR | S_IWUSR))
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// Opens (or creates, owner-only) the log for appending; rotates first when it is full.
bool openLog(LogFile &log, qint64 coming)
{
    if (log.file.isOpen() && log.file.size() + coming <= kLogFileLimit)
        return true;
    if (log.refused)
        return false;
    log.file.close();
    if (QFileInfo(log.path).size() + coming > kLogFileLimit && QFileInfo::exists(log.path)) {
        QFile::remove(rotated(log.path, kLogFilesKept - 1));
        for (int n = kLogFilesKept - 2; n >= 1; --n)
            QFile::rename(rotated(log.path, n), rotated(log.path, n + 1));
        QFile::rename(log.path, rotated(log.path, 1));
    }
    QDir().mkpath(QFileInfo(log.path).path());
    if (openOwnFile(log.file, log.path))
        return true;
    if (!log.refused) {
        log.refused = true;
        const QByteArray why = "ksbcc: " + QFile::encodeName(log.path)
                               + ": not a file of this user's own (or not writable); nothing is logged there\n";
        std::fwrite(why.constData(), 1, size_t(why.size()), stderr);
    }
    return false;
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

const QString kHidden = QStringLiteral("***");

// Up to the first "$chgadmp=" of a command; the new password after it is left out.
QString withoutNewPassword(const QString &text)
{
    const QLatin1StringView change("$chgadmp=");
    const qsizetype at = text.indexOf(change, 0, Qt::CaseInsensitive);
    return at < 0 ? text : text.left(at + change.size()) + kHidden;
}

// Scheme, host and port; user information is left out. Anything that is not a plain host[:port]
// (a password holding "/" cuts an authority short) is left out as a whole.
QString originPart(const QString &scheme, const QString &authority)
{
    const QString hostPort = authority.mid(authority.lastIndexOf(u'@') + 1);
    static const QRegularExpression plain(QStringLiteral("^([A-Za-z0-9._~-]*|\\[[0-9A-Fa-f:.]*\\])(:[0-9]*)?$"));
    const QString shown = plain.match(hostPort).hasMatch() ? hostPort : kHidden;
    return scheme.isEmpty() ? shown : scheme + QStringLiteral("://") + shown;
}

// The path and query. Credentials travel in two places there: between "$openlogin/USER/" and
// the command, and as "USER:PASSWORD" after a stream base (which itself comes from the server
// and may hold anything). So a login-in-path target keeps its user name and command, and any
// other keeps only the folders before its first ":" or "@".
QString targetPart(const QString &target)
{
    const QLatin1StringView login("/$openlogin/");
    if (target.startsWith(login, Qt::CaseInsensitive)) {
        const qsizetype userEnd = target.indexOf(u'/', login.size());
        if (userEnd < 0)
            return target.left(login.size()) + kHidden;
        // The new password goes first: it may hold anything, "/kws_sorbelin$" too.
        const QString rest = withoutNewPassword(target.mid(userEnd));
        const qsizetype command = rest.lastIndexOf(QLatin1StringView("/kws_sorbelin$"), -1, Qt::CaseInsensitive);
        return target.left(userEnd + 1) + kHidden + (command > 0 ? rest.mid(command) : QString());
    }
    const QString shown = withoutNewPassword(target);
    qsizetype cut = 0;
    while (cut < shown.size() && shown[cut] != u':' && shown[cut] != u'@')
        ++cut;
    if (cut == shown.size())
        return shown;
    return shown.left(shown.lastIndexOf(u'/', cut) + 1) + kHidden;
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
    // Outside the log's lock: a folder that cannot be private is reported through the log.
    makePrivateFolder(folder);
    {
        QMutexLocker lock(&log.mutex);
        log.file.close();
        log.path = QDir(folder).filePath(QStringLiteral("ksbcc.log"));
        log.refused = false;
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
    const qsizetype schemeEnd = url.indexOf(QStringLiteral("://"));
    const qsizetype authorityStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype pathStart = authorityStart;
    while (pathStart < url.size() && url[pathStart] != u'/' && url[pathStart] != u'?' && url[pathStart] != u'#')
        ++pathStart;
    return originPart(url.left(schemeEnd < 0 ? 0 : schemeEnd), url.mid(authorityStart, pathStart - authorityStart))
           + targetPart(url.mid(pathStart));
}

} // namespace ksbcc
