// Files and folders only their owner may read, locks that a holder gone elsewhere does not keep
// forever, and the operator told who holds one or that a folder cannot keep files private.
#include "../ImmutableMark.h"
#include "servers/ServerList.h"
#include "servers/ServerRecord.h"
#include "servers/ServerTreeModel.h"
#include "session/SessionLock.h"
#include "support/AppState.h"
#include "support/Files.h"
#include "support/Paths.h"
#include "support/PrivateFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

using namespace ksbcc;

namespace {

const QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                 | QFile::WriteOther | QFile::ExeOther;

// A lock file as an instance on another machine leaves it, last touched `ageSeconds` ago.
void plantForeignLock(const QString &path, qint64 ageSeconds)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("4711\nksbcc\ndepot-2\nmachine-of-depot-2\nboot-of-depot-2\n");
    file.close();
    const timeval then{time_t(QDateTime::currentSecsSinceEpoch() - ageSeconds), 0};
    const timeval times[2] = {then, then};
    QCOMPARE(::utimes(QFile::encodeName(path).constData(), times), 0);
}


} // namespace

class tst_PrivateFiles : public QObject
{
    Q_OBJECT
private slots:
    void foldersAndLocksAreOwnerOnly();
    void editLockLeftElsewhereGoesStale_data();
    void editLockLeftElsewhereGoesStale();
    void sessionLockNamesItsHolderAndExpires();
    void serverListSaveNamesTheLockHolder();
    void folderThatCannotBePrivateIsReportedOnce();
};

void tst_PrivateFiles::foldersAndLocksAreOwnerOnly()
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("new/home"));
    qputenv("KSBCC_HOME", QFile::encodeName(home));
    createConfigFolder();
    qunsetenv("KSBCC_HOME");
    // Every folder the program made, the program folder's parents included, and none before them.
    for (const QString &folder : QStringList{dir.filePath(QStringLiteral("new")), home, home + QStringLiteral("/configuration")})
        QCOMPARE(QFile::permissions(folder) & kOthers, QFile::Permissions());

    const QString list = home + QStringLiteral("/configuration/servers.ini");
    {
        const FileEditLock lock(list);
        QVERIFY(lock.isLocked());
        QCOMPARE(QFile::permissions(list + QStringLiteral(".lock")) & kOthers, QFile::Permissions());
    }
    {
        SessionLock session(home + QStringLiteral("/lastsession.ini"));
        QVERIFY(!session.heldElsewhere());
        QCOMPARE(QFile::permissions(home + QStringLiteral("/lastsession.ini.lock")) & kOthers, QFile::Permissions());
    }
}

void tst_PrivateFiles::editLockLeftElsewhereGoesStale_data()
{
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<bool>("taken");
    QTest::newRow("an hour old") << qint64(3600) << true;
    QTest::newRow("just past the stale time") << qint64(kEditLockStaleMs / 1000 + 5) << true;
}

void tst_PrivateFiles::editLockLeftElsewhereGoesStale()
{
    QFETCH(qint64, ageSeconds);
    QFETCH(bool, taken);
    // An instance on another host crashed while it saved the list: its process cannot be looked
    // for from here, so only the lock's age tells that it is gone.
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("servers.ini"));
    plantForeignLock(list + QStringLiteral(".lock"), ageSeconds);
    const FileEditLock lock(list);
    QCOMPARE(lock.isLocked(), taken);
}

void tst_PrivateFiles::sessionLockNamesItsHolderAndExpires()
{
    QTemporaryDir dir;
    const QString session = dir.filePath(QStringLiteral("lastsession.ini"));
    const QString lockPath = session + QStringLiteral(".lock");

    // A living instance elsewhere renewed its claim a minute ago: it holds the session, and the
    // operator is told who that is.
    plantForeignLock(lockPath, 60);
    SessionLock lock(session);
    QVERIFY(lock.heldElsewhere());
    QVERIFY2(lock.holder().contains(QStringLiteral("4711")) && lock.holder().contains(QStringLiteral("depot-2")),
             qPrintable(lock.holder()));
    QVERIFY(sessionInUseText(lock.holder()).contains(QStringLiteral("depot-2")));
    QVERIFY(sessionInUseStatusText(lock.holder()).contains(QStringLiteral("depot-2")));

    // It crashed and renewed nothing since: at the next save the claim is this instance's.
    plantForeignLock(lockPath, kSessionLockStaleMs / 1000 + 60);
    QVERIFY(!lock.heldElsewhere());
    QVERIFY(lock.holder().isEmpty());
    QLockFile mine(lockPath);
    qint64 pid = 0;
    QString host;
    QString program;
    QVERIFY(mine.getLockInfo(&pid, &host, &program));
    QCOMPARE(pid, QCoreApplication::applicationPid());

    // The holder renews its claim, so that it never looks stale to the others while it lives.
    const timeval old{time_t(QDateTime::currentSecsSinceEpoch() - 3600), 0};
    const timeval times[2] = {old, old};
    QCOMPARE(::utimes(QFile::encodeName(lockPath).constData(), times), 0);
    lock.renew();
    QVERIFY(QFileInfo(lockPath).lastModified().toSecsSinceEpoch() > old.tv_sec + 60);
}

void tst_PrivateFiles::serverListSaveNamesTheLockHolder()
{
    // A living instance elsewhere holds the list's lock past the wait: the list is saved all the
    // same, and the operator learns who holds it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("servers.ini"));
    plantForeignLock(path + QStringLiteral(".lock"), 0);
    ServerTreeModel model;
    AppState state;
    LoadServers(model, path);
    model.addNode(kRootKey, serverKey({QStringLiteral("10.0.0.2:81"), QStringLiteral("admin"), QStringLiteral("pw")}),
                  QStringLiteral("Depot"));
    QVERIFY(storeAndReloadServers(model, path, state));
    QVERIFY(ReadWholeFile(path).contains(codedRecord({QStringLiteral("10.0.0.2:81"), QStringLiteral("admin"), QStringLiteral("pw")})));
    QVERIFY2(state.warnings().join(u'|').contains(QStringLiteral("process 4711 of ksbcc on host depot-2")),
             qPrintable(state.warnings().join(u'|')));
}

void tst_PrivateFiles::folderThatCannotBePrivateIsReportedOnce()
{
    // A file whose mode cannot be changed, as on a share mounted without permissions.
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.kws"));
    const QString second = dir.filePath(QStringLiteral("b.kws"));
    for (const QString &path : {first, second}) {
        QVERIFY(WriteBytesFile(path, "x"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    }
    if (!setImmutableMark(first, true) || !setImmutableMark(second, true))
        QSKIP("this file system or user cannot refuse a mode change");
    QSignalSpy reported(&PrivacyNotices::instance(), &PrivacyNotices::folderNotPrivate);
    const bool firstKept = makeOwnerOnly(first);
    const bool secondKept = makeOwnerOnly(second);
    setImmutableMark(first, false);
    setImmutableMark(second, false);
    QVERIFY(!firstKept);
    QVERIFY(!secondKept);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.at(0).at(0).toString(), QDir(dir.path()).absolutePath());
    QVERIFY(PrivacyNotices::instance().folders().contains(QDir(dir.path()).absolutePath()));
    QVERIFY(PrivacyNotices::text(dir.path()).contains(dir.path()));

    // A file whose mode can be changed is made private, and nothing more is reported.
    const QString third = dir.filePath(QStringLiteral("c.kws"));
    QVERIFY(WriteBytesFile(third, "x"));
    QVERIFY(makeOwnerOnly(third));
    QCOMPARE(QFile::permissions(third) & kOthers, QFile::Permissions());
    QCOMPARE(reported.size(), 1);
}

QTEST_GUILESS_MAIN(tst_PrivateFiles)
#include "tst_privatefiles.moc"
