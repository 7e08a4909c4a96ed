// HTTPS end to end against the simulator: a certificate an authority signed, and a server's own
// (self-signed) one, first seen, accepted, then changed. Nothing reaches a server whose
// certificate is not trusted.
#include "../TestCertificates.h"
#include "Fleet.h"
#include "SimServer.h"

#include "admin/CommandCatalogue.h"
#include "protocol/CertificateProbe.h"
#include "protocol/HttpClient.h"
#include "protocol/KnownServers.h"
#include "protocol/ServerOrigin.h"
#include "protocol/ServerRequests.h"
#include "protocol/StatusQuery.h"
#include "protocol/UrlForms.h"
#include "servers/StreamHosts.h"
#include "support/Files.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ksbcc;

// Each test case gets a fresh fleetsim::Fleet from init(), which cleanup() deletes again. The
// KSBCC_HOME directory is set once for the whole run, but init() deletes the file at
// KnownServers::path() before every test.
class tst_Https : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void urlFormsKeepTheScheme_data();
    void urlFormsKeepTheScheme();
    void authoritySigned();
    void selfSignedFirstUseAcceptedChanged();

private:
    fleetsim::SimServer *addServer(const QString &certificate, const QString &key);
    // status is the report's status from StatusQuery. The tests expect 200 once the server is
    // reached, and 404 when it was refused, together with the NoAnswerReason kind that says why.
    struct Outcome {
        int status = 0;
        NoAnswerReason reason;
    };
    Outcome query(const QString &address);
    int requestsWithCredentials() const;

    TestCertificates m_certs;
    QTemporaryDir m_home;
    fleetsim::Fleet *m_fleet = nullptr;
};

void tst_Https::initTestCase()
{
    QVERIFY2(m_certs.isValid(), qPrintable(m_certs.error()));
    QVERIFY(m_home.isValid());
    // KSBCC_HOME points at the temporary directory before any test case runs, so every later test
    // sees the same home.
    qputenv("KSBCC_HOME", QFile::encodeName(m_home.path()));
}

void tst_Https::init()
{
    // Each test starts with no extra authority file and no pinned certificate. authoritySigned and
    // selfSignedFirstUseAcceptedChanged both set KSBCC_CA_FILE partway through, and without this
    // reset that trust would carry into the next test.
    qunsetenv("KSBCC_CA_FILE");
    DeleteFile(KnownServers::path());
    m_fleet = new fleetsim::Fleet;
}

void tst_Https::cleanup()
{
    delete m_fleet;
    // Unset here as well, so the authority trusted by one test is gone even before the next init()
    // runs.
    qunsetenv("KSBCC_CA_FILE");
}

fleetsim::SimServer *tst_Https::addServer(const QString &certificate, const QString &key)
{
    // Every server added here is named "vault", the name that requestsTo() and
    // requestsWithCredentials() filter on. The certificate and key files given by the caller make
    // its address reachable over https.
    fleetsim::ServerState s = fleetsim::answeringServer(QStringLiteral("vault"), QStringLiteral("Vault"), {QStringLiteral("Door")});
    s.tlsCertificateFile = certificate;
    s.tlsKeyFile = key;
    return m_fleet->addServer(s);
}

tst_Https::Outcome tst_Https::query(const QString &address)
{
    HttpClient client; // a client of its own: no connection kept from an earlier step
    StatusQuery q(client, address, QStringLiteral("admin"), QStringLiteral("pw"), 10000, ParseAll);
    QSignalSpy done(&q, &StatusQuery::finished);
    q.start();
    // finished may already have been emitted inside start(). Waiting only while the spy is empty
    // keeps such a query from sitting out the full 30 s for a signal that already came.
    if (done.isEmpty())
        done.wait(30000);
    return {q.report().status, q.reason()};
}

int tst_Https::requestsWithCredentials() const
{
    int n = 0;
    // A request counts as carrying credentials if it has an Authorization header or the admin/pw
    // pair in its login path. The tests use this count to prove that nothing left the client
    // toward a server it did not trust.
    for (const fleetsim::RecordedRequest &r : m_fleet->requestsTo(QStringLiteral("vault")))
        n += r.hasHeader("Authorization") || r.target.contains("/admin/pw/") ? 1 : 0;
    return n;
}

void tst_Https::urlFormsKeepTheScheme_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("secure form") << secureUrl(QStringLiteral("https://h:1443"), QStringLiteral("ksbviewer"))
                                 << "https://h:1443/secure/kws_sorbelin$ksbviewer";
    QTest::newRow("secure form, http") << secureUrl(QStringLiteral("h:1001"), QStringLiteral("ksbviewer"))
                                       << "http://h:1001/secure/kws_sorbelin$ksbviewer";
    QTest::newRow("login form") << loginUrl(QStringLiteral("https://h:1443"), QStringLiteral("u"), QStringLiteral("p"),
                                            QStringLiteral("reboot"))
                                << "https://h:1443/$openlogin/u/p/kws_sorbelin$reboot";
    QTest::newRow("command") << Commands::commandUrl({QStringLiteral("https://h"), QStringLiteral("u"), QStringLiteral("p")},
                                                     Commands::reboot())
                             << "https://h/$openlogin/u/p/kws_sorbelin$reboot";
    QTest::newRow("live camera") << liveCameraRequest(QStringLiteral("https://h:1443"), QStringLiteral("2"), QStringLiteral("u"),
                                                      QStringLiteral("p"), 0)
                                        .url
                                 << "https://h:1443/secure/kws_sorbelin$livecam=2";
    // The look-up says where a dynamic-address server is, never how: HTTPS stays HTTPS.
    QTest::newRow("resolved account") << resolveWith(QStringLiteral("https://kelvarok-ip.net/acct/$openlogin/u/p/x"),
                                                     QStringLiteral("http://10.0.0.5:1443/"))
                                      << "https://10.0.0.5:1443/$openlogin/u/p/x";
}

void tst_Https::urlFormsKeepTheScheme()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(url, expected);
}

void tst_Https::authoritySigned()
{
    fleetsim::SimServer *server = addServer(m_certs.signedCertificate(), m_certs.signedKey());
    QVERIFY(server);
    const QString address = QStringLiteral("https://") + server->address();

    // The test authority is no system authority: the server is not trusted, and gets nothing.
    Outcome o = query(address);
    // Without KSBCC_CA_FILE the test authority is unknown, so the query ends with
    // UntrustedCertificate and the server records no request at all.
    QCOMPARE(o.reason.kind, NoAnswerReason::UntrustedCertificate);
    QCOMPARE(m_fleet->requestsTo(QStringLiteral("vault")).size(), 0);

    // Naming the test authority's file makes the same certificate trusted, and a single query then
    // reaches the server with credentials exactly once.
    qputenv("KSBCC_CA_FILE", QFile::encodeName(m_certs.authority()));
    o = query(address);
    QCOMPARE(o.status, 200);
    QCOMPARE(requestsWithCredentials(), 1);

    // Commands go over HTTPS as well, and the cameras' pictures come from the server's own origin.
    HttpClient client;
    HttpRequest command;
    command.url = loginUrl(address, QStringLiteral("admin"), QStringLiteral("pw"), QStringLiteral("arm"));
    QCOMPARE(client.getAndWait(command).status, 200);
    QCOMPARE(requestsWithCredentials(), 2);
    const QString base = server->streamBase(server->state().cameras.at(0));
    QVERIFY(base.startsWith(QStringLiteral("https://")));
    // An empty reason from foreignStreamReason means the stream base counts as belonging to the
    // server's own origin.
    QCOMPARE(foreignStreamReason(base, originOf(address), false), QString());
}

void tst_Https::selfSignedFirstUseAcceptedChanged()
{
    fleetsim::SimServer *server = addServer(m_certs.selfSigned(), m_certs.selfSignedKey());
    QVERIFY(server);
    const QString address = QStringLiteral("https://") + server->address();

    // First use: refused, with its own reason; the certificate is shown without a request.
    Outcome o = query(address);
    // A refused self-signed server yields status 404 together with the reason
    // UntrustedCertificate.
    QCOMPARE(o.status, 404);
    QCOMPARE(o.reason.kind, NoAnswerReason::UntrustedCertificate);
    // The probe reads the certificate's fingerprint, self-signed flag and key pin, and the request
    // count of 0 checked below shows that it sent nothing to the server.
    const ProbeResult probe = probeAddressCertificate(address);
    QVERIFY2(probe.certificate, qPrintable(probe.error));
    QCOMPARE(probe.certificate->fingerprint, m_certs.fingerprint(m_certs.selfSigned()));
    QVERIFY(probe.certificate->selfSigned);
    QCOMPARE(m_fleet->requestsTo(QStringLiteral("vault")).size(), 0);

    // Accepted: pinned in known_servers, and the server is reached.
    QVERIFY(KnownServers::trust({KnownServers::hostPortKey(QStringLiteral("127.0.0.1"), server->port()),
                                 probe.certificate->fingerprint, probe.certificate->keyPin}));
    QVERIFY(ReadWholeFile(KnownServers::path()).contains(probe.certificate->fingerprint));
    o = query(address);
    QCOMPARE(o.status, 200);
    QCOMPARE(requestsWithCredentials(), 1);

    // The server shows another certificate: refused, never silently accepted.
    QVERIFY(server->changeCertificate(m_certs.otherSelfSigned(), m_certs.otherSelfSignedKey()));
    // The new certificate no longer matches the pin, so the reason turns from UntrustedCertificate
    // to CertificateChanged, and the credential count stays at 1.
    o = query(address);
    QCOMPARE(o.status, 404);
    QCOMPARE(o.reason.kind, NoAnswerReason::CertificateChanged);
    QVERIFY(o.reason.text().startsWith(QStringLiteral("the server's certificate changed")));
    QCOMPARE(o.reason.code(), QStringLiteral("certificate-changed"));
    QCOMPARE(requestsWithCredentials(), 1);
    // A certificate an authority vouches for does not stand in for the accepted one either.
    qputenv("KSBCC_CA_FILE", QFile::encodeName(m_certs.authority()));
    // Trusting the authority does not override a pin. A certificate it signed, shown by a
    // host:port that has a pin, still yields CertificateChanged, and the server still gets no
    // credentials.
    QVERIFY(server->changeCertificate(m_certs.signedCertificate(), m_certs.signedKey()));
    QCOMPARE(query(address).reason.kind, NoAnswerReason::CertificateChanged);
    QCOMPARE(requestsWithCredentials(), 1);
}

QTEST_GUILESS_MAIN(tst_Https)
#include "tst_https.moc"
