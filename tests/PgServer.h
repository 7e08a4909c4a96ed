/*
 * Starts and owns a throwaway PostgreSQL cluster for tests. start() finds the server programs,
 * hands the temporary folder to an unprivileged account when running as root, runs initdb with a
 * password file, picks a port and runs pg_ctl. It then writes a libpq password file and exports
 * PGPASSFILE, so later client connections log in without naming the password. createDatabase() and
 * url() give tests a database to point at, stopServer() and startServer() let a test crash and
 * revive the server on the same port, and the destructor stops it. Failures come back as false,
 * with the reason kept for why().
 */
#pragma once

// A real PostgreSQL server of the test's own: initdb into a temporary folder as an unprivileged
// user (the "postgres" account, or nobody, when the tests run as root), listening on a free
// loopback port, stopped and removed at the end. Logins take a password (scram-sha-256), which
// the clients find in a password file named by PGPASSFILE, as libpq does.

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

class PgServer
{
public:
    static constexpr const char *kUser = "ksbcc";
    static constexpr const char *kPassword = "secret pass";

    PgServer() = default;
    ~PgServer() { stop(); }
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    // False with why() when PostgreSQL cannot run here.
    bool start()
    {
        // The binaries are looked up on every start. An empty result means that no versioned
        // folder and no initdb on PATH was found.
        m_bin = binaries();
        if (m_bin.isEmpty())
            return failed(QStringLiteral("no PostgreSQL server installed (Debian: postgresql)"));
        if (!m_dir.isValid())
            return failed(QStringLiteral("no temporary folder"));
        // PostgreSQL refuses to run as root. Under root, every tool later goes through runuser
        // with m_account, and the folder must belong to that account first. Otherwise m_account
        // stays empty and the tools run directly.
        if (geteuid() == 0) {
            const passwd *account = getpwnam("postgres");
            if (!account)
                account = getpwnam("nobody");
            if (!account)
                return failed(QStringLiteral("running as root, and no unprivileged account to run PostgreSQL"));
            m_account = QString::fromLocal8Bit(account->pw_name);
            if (chown(QFile::encodeName(m_dir.path()).constData(), account->pw_uid, account->pw_gid) != 0)
                return failed(QStringLiteral("cannot hand the folder to ") + m_account);
        }
        // initdb reads the superuser password from a file. The file is written into the server's
        // folder, handed to the account under root, and removed once initdb is done.
        QFile pw(m_dir.filePath(QStringLiteral("pw")));
        if (!pw.open(QIODevice::WriteOnly) || pw.write(kPassword) < 0)
            return failed(QStringLiteral("cannot write the password file"));
        pw.close();
        if (!m_account.isEmpty())
            QProcess::execute(QStringLiteral("chown"), {m_account, pw.fileName()});
        // -U sets the superuser name that every client connection uses. Unix-socket logins are
        // trusted, while TCP logins need the password. --no-sync skips flushing to disk to save
        // time.
        if (!run(QStringLiteral("initdb"), {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QString::fromLatin1(kUser),
                                            QStringLiteral("--pwfile=") + pw.fileName(), QStringLiteral("--auth-local=trust"),
                                            QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("-E"),
                                            QStringLiteral("UTF8"), QStringLiteral("--no-sync")}))
            return false;
        QFile::remove(pw.fileName());
        // The port is chosen once and kept, so a restart through startServer() listens where
        // clients and the password file already point.
        m_port = freePort();
        if (!startServer())
            return false;
        // The clients' password file, as libpq reads it.
        m_passFile = m_clientDir.filePath(QStringLiteral("pgpass"));
        QFile pass(m_passFile);
        if (!pass.open(QIODevice::WriteOnly))
            return failed(QStringLiteral("cannot write the clients' password file"));
        pass.write(QStringLiteral("127.0.0.1:%1:*:%2:%3\n").arg(m_port).arg(QString::fromLatin1(kUser), QString::fromLatin1(kPassword)).toUtf8());
        pass.close();
        // libpq ignores a password file that group or others can read, hence the owner-only
        // permissions.
        pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Set in the test process's own environment, so every later libpq connection finds the
        // password, createDatabase's included.
        qputenv("PGPASSFILE", QFile::encodeName(m_passFile));
        return true;
    }

    // Stops the server as a crash would (its data stays) and starts it again on the same port.
    bool stopServer() { return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")}); }
    bool startServer()
    {
        // -w waits up to 120 seconds (-t) for the server to accept connections. -k puts the Unix
        // socket in the temporary folder, listen_addresses keeps TCP on loopback, and fsync=off
        // trades durability for speed. The server log goes to the file that log() reads.
        return run(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
                    QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("-o"),
                    QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(m_port).arg(m_dir.path()),
                    QStringLiteral("start")});
    }

    void stop()
    {
        // Stops only when start() reached a port and the pid file shows a server. m_port is then
        // zeroed, so a second call, e.g. from the destructor after an explicit stop(), does
        // nothing.
        if (m_port && QFile::exists(dataDir() + QStringLiteral("/postmaster.pid")))
            stopServer();
        m_port = 0;
    }

    // A new, empty database; its URL for --journal.
    QString createDatabase(const QString &name)
    {
        // A named connection leaves the default connection untouched. The inner block ends every
        // QSqlDatabase copy before removeDatabase, which Qt needs in order to drop the connection
        // without a warning.
        const QString connection = QStringLiteral("pgserver-admin");
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(m_port);
            db.setUserName(QString::fromLatin1(kUser));
            db.setDatabaseName(QStringLiteral("postgres"));
            if (db.open()) {
                QSqlQuery q(db);
                ok = q.exec(QStringLiteral("CREATE DATABASE ") + name);
                if (!ok)
                    m_why = q.lastError().text();
            } else {
                m_why = db.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(connection);
        // An empty string signals failure, with the reason in why().
        return ok ? url(name) : QString();
    }

    QString url(const QString &database) const
    {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(QString::fromLatin1(kUser)).arg(m_port).arg(database);
    }
    int port() const { return m_port; }
    QString why() const { return m_why; }
    QString log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    static QString binaries()
    {
        QDir lib(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // Version folders are sorted by number, highest first, so 16 is tried before 9 even though
        // 9 sorts after 16 by name. The first folder holding initdb wins; otherwise initdb is
        // looked up on PATH.
        std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
        for (const QString &v : versions) {
            const QString bin = lib.filePath(v + QStringLiteral("/bin"));
            if (QFile::exists(bin + QStringLiteral("/initdb")))
                return bin;
        }
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
        return onPath.isEmpty() ? QString() : QFileInfo(onPath).absolutePath();
    }

    static int freePort()
    {
        // Listening on port 0 makes the system pick a free loopback port. The probe closes when it
        // goes out of scope, which leaves the port for the server.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    bool run(const QString &tool, const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(m_dir.path());
        const QString program = m_bin + u'/' + tool;
        // Under root, each tool runs as m_account through runuser -u. Output and errors are
        // merged, so a failure can report both.
        if (m_account.isEmpty())
            p.start(program, args);
        else
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), m_account, QStringLiteral("--"), program} + args);
        // A tool that runs longer than three minutes, crashes or exits non-zero counts as failed.
        // The message carries its output and the server log.
        if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            p.kill();
            return failed(tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll()).trimmed() + u' ' + log());
        }
        return true;
    }

    bool failed(const QString &why)
    {
        m_why = why;
        return false;
    }

    // Holds the cluster data, the server log, the socket and initdb's password file.
    QTemporaryDir m_dir;
    // Holds the client password file, kept apart from m_dir, which may belong to the server
    // account.
    QTemporaryDir m_clientDir;
    QString m_bin;
    // Empty unless running as root; then it names the account every tool runs under.
    QString m_account;
    QString m_passFile;
    QString m_why;
    // Zero until start() picks a port, and zero again after stop().
    int m_port = 0;
};
