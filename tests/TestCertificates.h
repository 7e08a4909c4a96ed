#pragma once

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// Certificates made for one test run with the openssl program: an authority and a server
// certificate for 127.0.0.1 it signed, and two self-signed ones for 127.0.0.1 (the second
// stands for a changed certificate). Keys are P-256, quick to make.
class TestCertificates
{
public:
    // make() runs only when the folder exists. When m_ok is false, the accessors still return
    // paths, but the files may not exist.
    TestCertificates() { m_ok = m_dir.isValid() && make(); }

    bool isValid() const { return m_ok; }
    QString error() const { return m_error; }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    QString authority() const { return file(QStringLiteral("ca.pem")); }
    QString signedCertificate() const { return file(QStringLiteral("signed.pem")); }
    QString signedKey() const { return file(QStringLiteral("signed.key")); }
    QString selfSigned() const { return file(QStringLiteral("self.pem")); }
    QString selfSignedKey() const { return file(QStringLiteral("self.key")); }
    QString otherSelfSigned() const { return file(QStringLiteral("other.pem")); }
    QString otherSelfSignedKey() const { return file(QStringLiteral("other.key")); }

    // "AB:CD:..." as openssl prints it.
    QString fingerprint(const QString &certificate)
    {
        QString out;
        if (!run({QStringLiteral("x509"), QStringLiteral("-in"), certificate, QStringLiteral("-noout"),
                  QStringLiteral("-fingerprint"), QStringLiteral("-sha256")},
                 &out))
            return QString();
        // openssl prints a label, '=' and then the hex pairs, so only the part after the first '='
        // is kept. A failed run gives an empty string, with the reason in error().
        return out.section(u'=', 1).trimmed();
    }

private:
    // Runs inside the folder, so relative file names resolve there, and waits with no time limit.
    // On failure it keeps the command line and standard error in m_error.
    bool run(const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_error = QStringLiteral("openssl ") + args.join(u' ') + QStringLiteral(": ")
                + QString::fromLocal8Bit(p.readAllStandardError());
            return false;
        }
        if (out)
            *out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return true;
    }

    // Makes an EC key on prime256v1 with no passphrase (-nodes) and a certificate valid for two
    // days, written as name.key and name.pem. When extra is given, it is passed to -addext.
    bool selfSignedPair(const QString &name, const QString &commonName, const QString &extra = QString())
    {
        QStringList args{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                         QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                         name + QStringLiteral(".pem"), QStringLiteral("-days"), QStringLiteral("2"),
                         QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName};
        if (!extra.isEmpty())
            args << QStringLiteral("-addext") << extra;
        return run(args);
    }

    bool make()
    {
        QFile ext(file(QStringLiteral("server.ext")));
        if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n") < 0)
            return false;
        ext.close();
        // The steps run in order and stop at the first failure. The authority must exist before it
        // signs the request, and -CAcreateserial makes the serial file that the first signing
        // needs. The two self-signed pairs share a common name and address but have separate keys,
        // so their fingerprints differ.
        return selfSignedPair(QStringLiteral("ca"), QStringLiteral("Test Authority"))
            && run({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                    QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                    QStringLiteral("-keyout"), QStringLiteral("signed.key"), QStringLiteral("-out"),
                    QStringLiteral("signed.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")})
            && run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("signed.csr"),
                    QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-extfile"), QStringLiteral("server.ext"), QStringLiteral("-out"),
                    QStringLiteral("signed.pem")})
            && selfSignedPair(QStringLiteral("self"), QStringLiteral("recorder"), QStringLiteral("subjectAltName=IP:127.0.0.1"))
            && selfSignedPair(QStringLiteral("other"), QStringLiteral("recorder"), QStringLiteral("subjectAltName=IP:127.0.0.1"));
    }

    QTemporaryDir m_dir;
    QString m_error;
    bool m_ok = false;
};
