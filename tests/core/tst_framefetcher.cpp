/*
 * Tests FrameFetcher against simulated servers. One Fleet with a slow server and one HttpClient
 * are shared by every test, and each test builds its own fetcher. The tests check that only one
 * request is in flight at a time and that pictures arrive already fitted to the target size,
 * decoded either in place or on a pool. They also check that failures emit pictureFailed and leave
 * the fetcher ready to retry, and that a new address, abort or deletion stops stale pictures.
 */
#include "Fleet.h"
#include "SimServer.h"
#include "protocol/HttpClient.h"
#include "video/FrameFetcher.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ksbcc;

class tst_FrameFetcher : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void oneRequestInFlight();
    void fittedToTheTarget_data();
    void fittedToTheTarget();
    void failures_data();
    void failures();
    void newAddressDropsOldPicture();
    void abortStops();

private:
    // Builds a live address from the server's address, a device number and a token appended to the
    // query.
    QString liveUrl(fleetsim::SimServer *server, int device, const QString &token = QStringLiteral("0320x0240050")) const;

    fleetsim::Fleet m_fleet;
    HttpClient m_http;
    // Set once in initTestCase and reused by every test except failures, which adds its own
    // servers.
    fleetsim::SimServer *m_slow = nullptr;
};

QString tst_FrameFetcher::liveUrl(fleetsim::SimServer *server, int device, const QString &token) const
{
    return QStringLiteral("http://%1/live/%2/op:pw?live-special%3").arg(server->address()).arg(device).arg(token);
}

void tst_FrameFetcher::initTestCase()
{
    fleetsim::ServerState s;
    s.name = QStringLiteral("slow");
    s.user = QStringLiteral("op");
    s.password = QStringLiteral("pw");
    s.cameras = {{1, QStringLiteral("One"), QString()}, {2, QStringLiteral("Two"), QString()}};
    // The 300 ms latency keeps a request in flight long enough for a test to call request(),
    // setAddress() or abort() before the reply lands.
    s.latencyMs = 300;
    m_slow = m_fleet.addServer(s);
    QVERIFY(m_slow);
}

void tst_FrameFetcher::oneRequestInFlight()
{
    FrameFetcher fetcher(&m_http);
    // With no address set, request() refuses.
    QVERIFY(!fetcher.request()); // no address yet
    fetcher.setAddress(liveUrl(m_slow, 1));
    fetcher.setTargetSize(QSize(160, 160));
    QSignalSpy ready(&fetcher, &FrameFetcher::pictureReady);
    // Clearing the fleet's log makes the count checked after the wait cover this test's requests
    // only.
    m_fleet.clearRequests();
    QVERIFY(fetcher.request());
    QVERIFY(fetcher.busy());
    // While busy, further request() calls return false and send nothing; the fleet logging exactly
    // one request proves it.
    QVERIFY(!fetcher.request());
    QVERIFY(!fetcher.request());
    QVERIFY(ready.wait(5000));
    QCOMPARE(m_fleet.requests().size(), 1);
    QVERIFY(!fetcher.busy());
    const QImage picture = ready.at(0).at(0).value<QImage>();
    // A 160x160 target yields 160x120: the picture is fitted inside the target with its
    // proportions kept, not stretched to fill it.
    QCOMPARE(picture.size(), QSize(160, 120));
    // The byte count passed with the signal is the one the fetcher keeps.
    QCOMPARE(fetcher.lastBytes(), ready.at(0).at(1).toLongLong());
    QVERIFY(fetcher.lastBytes() > 1000);
    QVERIFY(fetcher.request());
    QVERIFY(ready.wait(5000));
}

// Decoded straight to the size that fits the target, whatever the picture's own size; a camera's
// picture where it arrived, a large one on a worker thread.
void tst_FrameFetcher::fittedToTheTarget_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("inPlace");
    // The decoder shrinks a JPEG by a power of two; drawing does the rest.
    QTest::newRow("small for a cell") << QStringLiteral("0640x0480050") << QSize(132, 79) << QSize(160, 120) << true;
    QTest::newRow("large cell") << QStringLiteral("0640x0480050") << QSize(640, 640) << QSize(640, 480) << true;
    // Large pictures go to the pool, and the result fits the 100x100 target exactly.
    QTest::newRow("large picture, small cell") << QStringLiteral("1920x1080050") << QSize(100, 100) << QSize(100, 56)
                                               << false;
    QTest::newRow("large picture, cell an eighth") << QStringLiteral("1920x1080050") << QSize(200, 200)
                                                   << QSize(240, 135) << false;
}

void tst_FrameFetcher::fittedToTheTarget()
{
    QFETCH(QString, token);
    QFETCH(QSize, target);
    QFETCH(QSize, shown);
    QFETCH(bool, inPlace);
    FrameFetcher fetcher(&m_http);
    fetcher.setAddress(liveUrl(m_slow, 1, token));
    fetcher.setTargetSize(target);
    QSignalSpy ready(&fetcher, &FrameFetcher::pictureReady);
    // These counters are static and shared by all fetchers, so only the change across this one
    // request is compared.
    const qint64 inPlaceBefore = FrameFetcher::decodedInPlace();
    const qint64 onPoolBefore = FrameFetcher::decodedOnPool();
    QVERIFY(fetcher.request());
    QVERIFY(ready.wait(10000));
    QCOMPARE(FrameFetcher::decodedInPlace() - inPlaceBefore, inPlace ? 1 : 0);
    QCOMPARE(FrameFetcher::decodedOnPool() - onPoolBefore, inPlace ? 0 : 1);
    const QImage picture = ready.takeFirst().at(0).value<QImage>();
    QCOMPARE(picture.size(), shown);
    QVERIFY(!fetcher.busy());
    // The fetcher keeps no copy: a wall of cells would hold each cell's picture twice.
    QVERIFY(picture.isDetached());
}

void tst_FrameFetcher::failures_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("path");
    // Both the wrong password and the page that is not a picture come from a server with no
    // failure mode set.
    QTest::newRow("wrong password") << int(fleetsim::Failure::None) << "/live/1/op:nope?live-special%AUTOFORMAT%";
    QTest::newRow("not a picture") << int(fleetsim::Failure::None) << "/$openlogin/op/pw/kws_sorbelin$ksbviewer";
    QTest::newRow("garbage") << int(fleetsim::Failure::Garbage) << "/live/1/op:pw?live-special%AUTOFORMAT%";
    QTest::newRow("cut off") << int(fleetsim::Failure::Cut) << "/live/1/op:pw?live-special%AUTOFORMAT%";
    QTest::newRow("past the bound") << int(fleetsim::Failure::HugeBody) << "/live/1/op:pw?live-special%AUTOFORMAT%";
}

void tst_FrameFetcher::failures()
{
    QFETCH(int, failure);
    QFETCH(QString, path);
    fleetsim::ServerState s;
    // Each row adds a new server, so the failure number keeps the names distinct.
    s.name = QStringLiteral("bad") + QString::number(failure);
    s.user = QStringLiteral("op");
    s.password = QStringLiteral("pw");
    s.cameras = {{1, QStringLiteral("One"), QString()}};
    s.failure = fleetsim::Failure(failure);
    // The body for HugeBody is 40 MiB.
    s.hugeBytes = 40 * 1024 * 1024;
    fleetsim::SimServer *server = m_fleet.addServer(s);

    FrameFetcher fetcher(&m_http);
    fetcher.setAddress(QStringLiteral("http://") + server->address() + path);
    QSignalSpy failed(&fetcher, &FrameFetcher::pictureFailed);
    QSignalSpy ready(&fetcher, &FrameFetcher::pictureReady);
    QVERIFY(fetcher.request());
    QTRY_VERIFY_WITH_TIMEOUT(failed.size() == 1, 20000);
    QCOMPARE(ready.size(), 0);
    // A failed reply leaves lastBytes at zero.
    QCOMPARE(fetcher.lastBytes(), 0);
    QVERIFY(!fetcher.busy());
    QVERIFY(fetcher.request()); // the next tick may try again
    // Cancels the retry so it does not outlive the test.
    fetcher.abort();
}

void tst_FrameFetcher::newAddressDropsOldPicture()
{
    FrameFetcher fetcher(&m_http);
    fetcher.setAddress(liveUrl(m_slow, 1, QStringLiteral("0640x0480050")));
    QSignalSpy ready(&fetcher, &FrameFetcher::pictureReady);
    QVERIFY(fetcher.request());
    // Changing the address while a request is in flight ends it without a picture, and busy()
    // clears.
    fetcher.setAddress(liveUrl(m_slow, 2, QStringLiteral("0160x0120050")));
    QTRY_VERIFY(!fetcher.busy());
    QVERIFY(fetcher.request());
    QVERIFY(ready.wait(5000));
    // Waiting longer than the 300 ms latency gives any late reply from the first address time to
    // show up as a second signal.
    QTest::qWait(400);
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0).at(0).value<QImage>().size(), QSize(160, 120));
}

void tst_FrameFetcher::abortStops()
{
    auto *fetcher = new FrameFetcher(&m_http);
    fetcher->setAddress(liveUrl(m_slow, 1));
    QSignalSpy ready(fetcher, &FrameFetcher::pictureReady);
    QSignalSpy failed(fetcher, &FrameFetcher::pictureFailed);
    QVERIFY(fetcher->request());
    fetcher->abort();
    QVERIFY(!fetcher->busy());
    // abort() also clears the address, so request() refuses until a new one is set.
    QVERIFY(fetcher->address().isEmpty());
    QVERIFY(!fetcher->request());
    // This is longer than the latency, so any reply to the aborted request would have arrived by
    // now.
    QTest::qWait(500);
    QCOMPARE(ready.size() + failed.size(), 0);
    // Destroyed with a request in flight: nothing fires later.
    fetcher->setAddress(liveUrl(m_slow, 1));
    QVERIFY(fetcher->request());
    delete fetcher;
    // Gives a stray reply time to reach the deleted fetcher.
    QTest::qWait(400);
}

QTEST_GUILESS_MAIN(tst_FrameFetcher)
#include "tst_framefetcher.moc"
