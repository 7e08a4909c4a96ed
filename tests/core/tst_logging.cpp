// The support log: credentials never reach it (request targets redacted; a whole refresh,
// health check, commands and picture requests at debug level leave no trace of the test
// passwords in any form), the audit line of every command, levels, and rotation at 1 MiB with
// three owner-only files.
#include "RefreshFixture.h"

#include "Fleet.h"
#include "SimServer.h"
#include "admin/CommandCatalogue.h"
#include "admin/CommandDelivery.h"
#include "fleet/ServerHealth.h"
#include "fleet/ServerRefresh.h"
#include "protocol/Encodings.h"
#include "protocol/UrlForms.h"
#include "servers/ServerRecord.h"
#include "support/Files.h"
#include "support/Logging.h"
#include "video/FrameFetcher.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace ksbcc;

// Each test gets a fresh refresh fixture and a support log started in m_logDir. m_logDir lives as
// long as the test object, so files left by one test are removed in init before the next test
// starts logging. wholeLog reads back every ksbcc.log* file, so a check holds whichever rotated
// file a line landed in.
class TestLogging : public RefreshFixture
{
    Q_OBJECT

    QTemporaryDir m_logDir;

    // Joins every ksbcc.log* file in the log folder, in the order entryList lists them, reading at
    // most 64 MiB of each. Every caller calls stopLogFile before reading.
    QByteArray wholeLog() const
    {
        QByteArray all;
        for (const QString &name : QDir(m_logDir.path()).entryList({QStringLiteral("ksbcc.log*")}, QDir::Files))
            all += ReadBytesFile(m_logDir.filePath(name), nullptr, 64 * 1024 * 1024);
        return all;
    }

private slots:
    void init()
    {
        // The fixture comes first. Logging starts only after the folder is emptied, so each test
        // sees only its own lines and starts from no ksbcc.log at all.
        setUpRefresh();
        // Links too, also one whose target is gone.
        for (const QString &name : QDir(m_logDir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden))
            QFile::remove(m_logDir.filePath(name));
        startLogFile(m_logDir.path());
    }
    void cleanup()
    {
        // The level goes back to warning, the level warningsOnlyByDefault checks first, so a debug
        // level set by one test does not carry into the next.
        stopLogFile();
        applyLogLevel(QStringLiteral("warning"));
        tearDownRefresh();
    }

    // Each row pairs a request target with what redactedUrl must return. A login path hides its
    // password segment, even one holding slashes, up to the kws_sorbelin$ mark in any letter case.
    // A new password after chgadmp= is hidden too. A stream path hides everything after the stream
    // number. User info before the host is dropped. Targets with no secret pass unchanged.
    void redaction_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("logged");
        QTest::newRow("login in path") << "http://10.0.0.1:1001/$openlogin/admin/s3cret/kws_sorbelin$reboot"
                                       << "http://10.0.0.1:1001/$openlogin/admin/***/kws_sorbelin$reboot";
        QTest::newRow("password with a slash") << "http://h:1/$openlogin/admin/a/b/c/kws_sorbelin$arm"
                                               << "http://h:1/$openlogin/admin/***/kws_sorbelin$arm";
        QTest::newRow("other case") << "http://h:1/$OpenLogin/admin/pw/KWS_SORBELIN$arm"
                                    << "http://h:1/$OpenLogin/admin/***/KWS_SORBELIN$arm";
        // With no command mark after it, everything after the user name is hidden.
        QTest::newRow("no command after it") << "http://h:1/$openlogin/admin/pw" << "http://h:1/$openlogin/admin/***";
        QTest::newRow("new password") << "http://h:1/$openlogin/admin/old/kws_sorbelin$chgadmp=n3w"
                                      << "http://h:1/$openlogin/admin/***/kws_sorbelin$chgadmp=***";
        // The new password itself contains the command's mark, and the expected result still hides
        // all of it rather than stopping at the second mark.
        QTest::newRow("new password holding the command's mark")
            << "http://h:1/$openlogin/admin/old/kws_sorbelin$chgadmp=a/kws_sorbelin$b"
            << "http://h:1/$openlogin/admin/***/kws_sorbelin$chgadmp=***";
        // The query after the credentials goes as well: only the path up to the stream number
        // stays.
        QTest::newRow("stream") << "http://h:1/live/1/admin:s3cret?live-special0320x0200040"
                                << "http://h:1/live/1/***";
        QTest::newRow("viewer stream") << "http://h:1/live/2/admin:s3c:ret" << "http://h:1/live/2/***";
        QTest::newRow("reconnect") << "http://h:1/live/2/admin:pw?reconnect" << "http://h:1/live/2/***";
        // Stream bases come from the server: a ":" or a "?reconnect" of its own hides nothing less.
        QTest::newRow("stream base with a colon and a suffix")
            << "http://127.0.0.1:18082/a:?reconnect/admin:S3cretOp?live-special%AUTOFORMAT%"
            << "http://127.0.0.1:18082/***";
        // The password itself holds "?reconnect". The expected result hides the whole tail, so
        // cutting at the first "?reconnect" would not satisfy this row.
        QTest::newRow("password holding the suffix") << "http://h:1/live/3/admin:x?reconnecty/z?reconnect"
                                                     << "http://h:1/live/3/***";
        QTest::newRow("user info") << "http://admin:s3cret@h:1/x" << "http://h:1/x";
        // The first slash falls inside the password, so the row expects both the authority and the
        // path to be masked.
        QTest::newRow("user info with a slash") << "http://admin:s3/cr@et@h:1/x" << "http://***/***";
        // The secure form has no login segment, yet a new password after chgadmp= is still hidden.
        QTest::newRow("secure form with a new password") << "http://h:1/secure/kws_sorbelin$chgadmp=n3w"
                                                         << "http://h:1/secure/kws_sorbelin$chgadmp=***";
        QTest::newRow("secure form stays") << "http://h:1/secure/kws_sorbelin$ksbviewer"
                                           << "http://h:1/secure/kws_sorbelin$ksbviewer";
        QTest::newRow("look-up stays") << "http://127.0.0.1:9/lookup?op=ksbviewer&account=a"
                                       << "http://127.0.0.1:9/lookup?op=ksbviewer&account=a";
    }

    void redaction()
    {
        QFETCH(QString, url);
        QFETCH(QString, logged);
        QCOMPARE(redactedUrl(url), logged);
    }

    // What stands where the log should be: a link to a file of someone else's choosing, or a
    // file of another user's. Either is left as it was, and nothing is logged.
    void leavesForeignFilesAlone_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("symbolic link") << true;
        QTest::newRow("another user's file") << false;
    }

    // Puts known content with a known mode at the log path, starts the log, emits a warning, then
    // checks that the content, the mode and the link are all unchanged.
    void leavesForeignFilesAlone()
    {
        QFETCH(bool, link);
        // init has already started logging into m_logDir. Stopping first makes the startLogFile
        // below the one that meets the foreign file.
        stopLogFile();
        QTemporaryDir elsewhere;
        // For a link, the content sits in another folder and ksbcc.log becomes a link to it.
        // Otherwise ksbcc.log itself holds the content.
        const QString target = link ? elsewhere.filePath(QStringLiteral("chosen")) : m_logDir.filePath(QStringLiteral("ksbcc.log"));
        QVERIFY(WriteBytesFile(target, "before\n"));
        // Group and others may read, so any change a log writer made to the mode would show in the
        // comparison below.
        const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(target, open));
        if (link) {
            QVERIFY(QFile::link(target, m_logDir.filePath(QStringLiteral("ksbcc.log"))));
        } else if (::chown(QFile::encodeName(target).constData(), 65534, 65534) != 0) {
            // Giving a file to another owner needs root; without it this row is skipped, not
            // failed.
            QSKIP("handing a file to another user needs root");
        }
        startLogFile(m_logDir.path());
        qWarning("a warning that must go nowhere");
        stopLogFile();
        QCOMPARE(ReadBytesFile(target), QByteArray("before\n"));
        // The User flags depend on whether the test process owns the file, so they are masked out
        // before comparing with the mode set above.
        QCOMPARE(QFile::permissions(target) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), open);
        // The link itself must still be there, not replaced by a regular file.
        QCOMPARE(QFileInfo(m_logDir.filePath(QStringLiteral("ksbcc.log"))).isSymLink(), link);
        QVERIFY(QFile::remove(m_logDir.filePath(QStringLiteral("ksbcc.log"))));
    }

    // Runs a debug-level session. It refreshes three simulated servers plus one look-up entry,
    // runs a health round, sends four commands and makes one failed picture request. It then
    // searches the whole log for each password in four encodings.
    void noPasswordInAWholeRun()
    {
        QVERIFY(applyLogLevel(QStringLiteral("debug")));
        const QString user = QStringLiteral("operator");
        // The second password holds slashes. The fourth is used only as the new password sent with
        // chgadmp.
        const QStringList passwords = {QStringLiteral("Pw-Alpha-731"), QStringLiteral("Pw/Beta/482"),
                                       QStringLiteral("Pw-Gamma-119"), QStringLiteral("Pw-New-555")};
        QList<fleetsim::SimServer *> servers;
        for (int i = 0; i < 3; ++i) {
            fleetsim::ServerState st = fleetsim::answeringServer(QStringLiteral("s%1").arg(i), QStringLiteral("S%1").arg(i),
                                                                 {QStringLiteral("Gate")});
            st.user = user;
            st.password = passwords[i];
            st.account = QStringLiteral("acct%1").arg(i);
            servers << m_fleet->addServer(st);
        }
        // One listed with a password it does not take: a 401 in the log, and still no password.
        QList<ServerRecord> records;
        for (fleetsim::SimServer *s : servers)
            records << recordOf(s);
        // The third server is listed with a password it does not take, so both the refresh and the
        // health round meet a 401.
        records[2].password = QStringLiteral("Pw-Wrong-404");
        // An entry by look-up address that reuses the second server's account and password.
        records << ServerRecord{QStringLiteral("kelvarok-ip.net/acct1"), user, passwords[1]};
        listRecords(records);

        QSignalSpy done(m_refresh, &ServerRefresh::finished);
        m_refresh->RefreshServers();
        QVERIFY(done.wait(20000));
        ServerHealth health(*m_tree, *m_client);
        // A one-hour interval keeps timed rounds out of the test; pollNow starts the only round
        // that is waited on.
        health.setIntervalMs(3600 * 1000);
        QSignalSpy round(&health, &ServerHealth::roundFinished);
        health.pollNow();
        QVERIFY(round.wait(20000));

        const ServerRecord first = recordOf(servers[0]);
        CommandDelivery sent = sendCommand(*m_client, Commands::commandUrl(first, QStringLiteral("arm")));
        QVERIFY(sent.delivered);
        // The change-password command carries passwords[3] in its target; the log must show it
        // only as chgadmp=***.
        sendCommand(*m_client, Commands::commandUrl(recordOf(servers[1]), Commands::changePassword(passwords[3])));
        sendCommand(*m_client, loginUrl(QStringLiteral("kelvarok-ip.net/acct1"), user, passwords[1], QStringLiteral("disarm")));
        // The audit check below expects this command to be logged as not delivered.
        sendCommand(*m_client, Commands::commandUrl(ServerRecord{QStringLiteral("127.0.0.1:1"), user, passwords[0]}, QStringLiteral("reboot")));

        FrameFetcher fetcher(m_client);
        QSignalSpy failed(&fetcher, &FrameFetcher::pictureFailed);
        // The credentials sit in the stream form user:password, and the test waits for
        // pictureFailed, not for a picture.
        fetcher.setAddress(QStringLiteral("http://%1/nothing/1/%2:%3?live-special%4")
                               .arg(servers[0]->address(), user, passwords[0], QStringLiteral("%AUTOFORMAT%")));
        QVERIFY(fetcher.request());
        QVERIFY(failed.wait(20000));

        stopLogFile();
        const QByteArray log = wholeLog();
        // Each category must have written something, or the search for passwords below would prove
        // nothing.
        QVERIFY(log.contains("ksbcc.http"));
        QVERIFY(log.contains("ksbcc.refresh"));
        QVERIFY(log.contains("ksbcc.video"));
        // The audit trail: which server, which command, delivered or not.
        QVERIFY2(log.contains(QStringLiteral("ksbcc.commands: command arm to %1 delivered, HTTP 200").arg(first.address).toUtf8()),
                 log.constData());
        QVERIFY(log.contains("ksbcc.commands: command reboot to 127.0.0.1:1 not delivered:"));
        // The change-password command is audited with its argument masked.
        QVERIFY(log.contains("command chgadmp=*** to"));
        QVERIFY(log.contains("did not answer: wrong user name or password (401)"));

        QStringList secrets = passwords;
        secrets << QStringLiteral("Pw-Wrong-404");
        for (const QString &password : std::as_const(secrets)) {
            // As typed, as the server list codes it, as Basic authentication sends it, and escaped.
            const QList<QByteArray> forms = {
                password.toUtf8(),
                TextToCodes(password).toLatin1(),
                (user + u':' + password).toUtf8().toBase64(),
                QUrl::toPercentEncoding(password),
            };
            for (const QByteArray &form : forms)
                QVERIFY2(!log.contains(form), form.constData());
        }
    }

    void warningsOnlyByDefault()
    {
        QVERIFY(applyLogLevel(QStringLiteral("warning")));
        QVERIFY(!lcHttp().isDebugEnabled());
        QVERIFY(!lcCommands().isInfoEnabled());
        QVERIFY(lcFiles().isWarningEnabled());
        fleetsim::SimServer *s = m_fleet->addServer(fleetsim::answeringServer(QStringLiteral("a"), QStringLiteral("A"), {}));
        QVERIFY(sendCommand(*m_client, Commands::commandUrl(recordOf(s), QStringLiteral("arm"))).delivered);
        // A file that cannot be written is worth a warning.
        QVERIFY(!WriteWholeFile(m_logDir.filePath(QStringLiteral("missing/folder/file.txt")), QStringLiteral("x")));
        stopLogFile();
        const QByteArray log = wholeLog();
        QVERIFY(!log.contains("ksbcc.http"));
        QVERIFY(!log.contains("ksbcc.commands"));
        QVERIFY(log.contains(" W ksbcc.files: cannot write"));

        QVERIFY(applyLogLevel(QStringLiteral("info")));
        QVERIFY(lcCommands().isInfoEnabled());
        QVERIFY(!lcCommands().isDebugEnabled());
        QVERIFY(!applyLogLevel(QStringLiteral("loud")));
        QVERIFY(lcCommands().isInfoEnabled());
    }

    // Writes 4000 debug lines of about a thousand characters each, roughly four times
    // kLogFileLimit. The test then expects exactly three files, each at most the limit and
    // owner-only.
    void rotatesAtOneMebibyte()
    {
        QVERIFY(applyLogLevel(QStringLiteral("debug")));
        const QString line(1000, u'x');
        for (int i = 0; i < 4000; ++i) // about 4 MiB: rotated three times
            qCDebug(lcFiles).noquote() << i << line;
        stopLogFile();
        const QStringList names = QDir(m_logDir.path()).entryList({QStringLiteral("ksbcc.log*")}, QDir::Files, QDir::Name);
        QCOMPARE(names, (QStringList{"ksbcc.log", "ksbcc.log.1", "ksbcc.log.2"}));
        for (const QString &name : names) {
            const QFileInfo info(m_logDir.filePath(name));
            QVERIFY(info.size() <= kLogFileLimit);
            // Every file except the current one must be more than half full, which fails if
            // rotation happens much earlier than the limit.
            QVERIFY(info.size() > kLogFileLimit / 2 || name == u"ksbcc.log");
            // The User flags are masked out, as for the foreign file.
            QCOMPARE(info.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                     QFile::ReadOwner | QFile::WriteOwner);
        }
        // The newest lines are in the current file, the ones before in .1.
        QVERIFY(ReadBytesFile(m_logDir.filePath(QStringLiteral("ksbcc.log"))).contains("3999 xxx"));
        QVERIFY(!ReadBytesFile(m_logDir.filePath(QStringLiteral("ksbcc.log.2"))).contains(": 0 xxx"));
    }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
