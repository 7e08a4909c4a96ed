/*
 * Implements the trust subcommand, plus certificateFailure, the message other commands give when a
 * request stops on a server's certificate. runTrust resolves the address, looking up a
 * dynamic-address account first, and probes the server's certificate. It prints the certificate as
 * text or JSON and keeps it through KnownServers::trust only after the fingerprint given with
 * --fingerprint matches or the operator answers yes at a terminal. certificateFailure probes the
 * address again to show the fingerprint the server presents now, and a changed certificate and an
 * untrusted one get different exit codes.
 */
#include "TrustCommand.h"

#include "protocol/CertificateProbe.h"
#include "protocol/DynamicAddress.h"
#include "protocol/KnownServers.h"
#include "protocol/ServerOrigin.h"
#include "protocol/ServerRequests.h"

#include <QJsonObject>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

namespace ksbcc::cli {

namespace {

QString describe(const QString &hostPort, const CertificateInfo &c)
{
    // One field per line; the expiry date is written in ISO 8601 form.
    return QStringLiteral("server: %1\nsubject: %2\nissuer: %3\nself-signed: %4\nvalid until: %5\nSHA-256: %6\n")
        .arg(hostPort, c.subject, c.issuer, c.selfSigned ? QStringLiteral("yes") : QStringLiteral("no"),
             c.validUntil.toString(Qt::ISODate), c.fingerprint);
}

bool askAtTerminal(const QString &question)
{
    // The question goes to standard error, so standard output holds only the certificate
    // description; it is flushed explicitly before the blocking read.
    std::fputs(question.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    QTextStream in(stdin);
    // Only y or yes counts as consent, in any case and with surrounding spaces ignored. An empty
    // line or end of input is a no, matching the [y/N] default.
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

} // namespace

int certificateFailure(CliContext &io, const QString &command, const QString &hostPort, TlsFailure failure)
{
    const ProbeResult probe = probeAddressCertificate(hostPort);
    // When the probe gets no certificate, its error text takes the fingerprint's place in the
    // message.
    const QString shown = probe.certificate ? probe.certificate->fingerprint : probe.error;
    // Only TlsFailure::Changed gives ExitCertificateChanged; every other failure value is reported
    // as not trusted.
    if (failure == TlsFailure::Changed) {
        io.fail(QStringLiteral("%1: %2: the server's certificate changed: it is not the one accepted for this server "
                               "(it shows SHA-256 %3); nothing was sent")
                    .arg(command, hostPort, shown));
        return ExitCertificateChanged;
    }
    // %2 and %3 each appear twice, so the message ends with a ready trust command line for this
    // host and fingerprint.
    io.fail(QStringLiteral("%1: %2: the server's certificate is not trusted (SHA-256 %3); if that is the server's "
                           "fingerprint: ksbcc-cli trust %2 --fingerprint %3")
                .arg(command, hostPort, shown));
    return ExitUntrustedCertificate;
}

int runTrust(CliContext &io, const QStringList &args)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows the certificate of an HTTPS server (no request is sent, no credentials) and keeps it in\n"
                       "known_servers beside servers.ini, so that the server is reached with that certificate only\n"
                       "(a self-signed one, which no authority vouches for). With --fingerprint the certificate is kept\n"
                       "when its SHA-256 fingerprint is that one; without, the question is asked at a terminal.\n"
                       "Exit code 0 when kept, 5 when the server shows another fingerprint, 2 otherwise."));
    parser.addPositionalArgument(QStringLiteral("ADDRESS"),
                                 QStringLiteral("https://host:port or host:port (port 443 when none), or a dynamic-address account."));
    parser.addOption(QCommandLineOption(QStringLiteral("fingerprint"),
                                        QStringLiteral("The SHA-256 fingerprint the server must show (hex, ':' optional)."),
                                        QStringLiteral("SHA256")));
    QStringList sub = args;
    sub[0] = QStringLiteral("trust");
    if (auto stop = parseSubcommand(io, parser, sub, 1, 1))
        return *stop;
    QString address = parser.positionalArguments().at(0);
    if (isDynamicAccount(address)) {
        // An empty result from the lookup stops the command; otherwise the looked-up host:port
        // replaces the account from here on.
        const QString looked = lookedUpHostPort(LookupDynamicAddress(address, 0));
        if (looked.isEmpty())
            return io.fail(QStringLiteral("trust: the dynamic address of %1 could not be looked up").arg(address));
        address = looked;
    }
    const ServerOrigin origin = originOf(QStringLiteral("https://") + withoutScheme(address));
    if (!origin.isValid())
        return io.fail(QStringLiteral("trust: not an address: ") + address);
    // This host:port string serves both in the messages and as the key of the known_servers entry.
    const QString hostPort = KnownServers::hostPortKey(origin.host, origin.port);
    QString wanted;
    if (parser.isSet(QStringLiteral("fingerprint"))) {
        wanted = normalisedFingerprint(parser.value(QStringLiteral("fingerprint")));
        // An empty result from normalisedFingerprint means the value was not accepted, and the
        // command is refused before any connection is made.
        if (wanted.isEmpty())
            return io.fail(QStringLiteral("trust: --fingerprint needs a SHA-256 fingerprint (64 hex digits)"));
    }

    // The probe runs before the comparison, so the certificate is printed even when the given
    // fingerprint turns out not to match.
    const ProbeResult probe = probeCertificate(origin.host, origin.port);
    if (!probe.certificate)
        return io.fail(QStringLiteral("trust: %1: %2").arg(hostPort, probe.error));
    const CertificateInfo &c = *probe.certificate;
    if (wantsJson(parser))
        io.writeJson(QJsonObject{{QStringLiteral("server"), hostPort}, {QStringLiteral("subject"), c.subject},
                                 {QStringLiteral("issuer"), c.issuer}, {QStringLiteral("selfSigned"), c.selfSigned},
                                 {QStringLiteral("validUntil"), c.validUntil.toString(Qt::ISODate)},
                                 {QStringLiteral("sha256"), c.fingerprint}});
    else
        io.write(describe(hostPort, c).toUtf8());

    if (!wanted.isEmpty()) {
        // A mismatch keeps nothing and exits with ExitCertificateChanged, the code the help text
        // gives as 5.
        if (wanted != c.fingerprint) {
            io.fail(QStringLiteral("trust: %1 shows another certificate than %2: not kept").arg(hostPort, wanted));
            return ExitCertificateChanged;
        }
    } else if (!::isatty(STDIN_FILENO)) {
        return io.fail(QStringLiteral("trust: not at a terminal: compare the fingerprint and give it with --fingerprint"));
    } else if (!askAtTerminal(QStringLiteral("Trust this certificate for %1? [y/N] ").arg(hostPort))) {
        return io.fail(QStringLiteral("trust: not kept"));
    }
    // The fingerprint is kept together with the key pin under the host:port key.
    if (!KnownServers::trust({hostPort, c.fingerprint, c.keyPin}))
        return io.fail(QStringLiteral("trust: could not write ") + KnownServers::path());
    // The confirmation goes to standard error, which leaves standard output with the certificate
    // only, JSON included.
    io.writeError(QStringLiteral("ksbcc-cli: trust: %1 kept in %2").arg(hostPort, KnownServers::path()));
    return ExitOk;
}

} // namespace ksbcc::cli
