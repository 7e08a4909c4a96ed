// The fleet's picture addresses, checked with Qt's plain network classes and no client code.
#include "Fleet.h"
#include "SimServer.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace fleetsim;

// One server, made once in initTestCase, is shared by all tests, so no test may change its state.
class tst_FleetPictures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void livePicture_data();
    void livePicture();
    void pictureMoves();
    void pictureColoursAndQuality();
    void stillPicture();

private:
    // status stays 0 when no HTTP answer arrived, and contentType is empty without that header.
    struct Got
    {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
    };
    Got get(const QString &url);
    QString base(int device) const;

    Fleet m_fleet;
    SimServer *m_server = nullptr;
};

// The 7 s wait outlasts the 5 s transfer timeout, so a stuck picture ends as a timeout error
// inside the reply.
tst_FleetPictures::Got tst_FleetPictures::get(const QString &url)
{
    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
    request.setTransferTimeout(5000);
    QNetworkReply *reply = nam.get(request);
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(7000);
    Got got;
    got.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    got.body = reply->readAll();
    got.contentType = reply->rawHeader("Content-Type");
    delete reply;
    return got;
}

// Builds the live address of a camera number on the shared server's port. The login and the token
// are appended by each caller.
QString tst_FleetPictures::base(int device) const
{
    return QStringLiteral("http://127.0.0.1:%1/live/%2").arg(m_server->port()).arg(device);
}

void tst_FleetPictures::initTestCase()
{
    ServerState s;
    s.name = QStringLiteral("yard");
    s.user = QStringLiteral("op");
    // The password holds a space, so every address below must carry it as "%20".
    s.password = QStringLiteral("p w");
    s.systemName = QStringLiteral("Yard");
    // The cameras are numbers 3 and 4, and other numbers such as 8 or 9 must answer 404.
    s.cameras = {{3, QStringLiteral("Gate"), QString()}, {4, QStringLiteral("Dock"), QString()}};
    m_server = m_fleet.addServer(s);
    QVERIFY(m_server);
}

void tst_FleetPictures::livePicture_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("status");
    QTest::addColumn<QSize>("size");
    // After "live-special" come four digits of width, "x", four digits of height and three digits
    // of quality: "0320x0200040" asks for 320 by 200 at quality 40.
    QTest::newRow("token") << "/op:p%20w?live-special0320x0200040" << 200 << QSize(320, 200);
    QTest::newRow("large") << "/op:p%20w?live-special0640x0480090" << 200 << QSize(640, 480);
    // With the placeholder left in, percent signs encoded, the picture falls back to 320 by 240.
    QTest::newRow("automatic") << "/op:p%20w?live-special%25AUTOFORMAT%25" << 200 << QSize(320, 240);
    // An oversized request is not refused but capped at 1920 by 1080.
    QTest::newRow("huge request is capped") << "/op:p%20w?live-special9999x9999050" << 200 << QSize(1920, 1080);
    QTest::newRow("wrong password") << "/op:nope?live-special0320x0200040" << 401 << QSize();
    // Without a login in the path the address is not found (404), rather than refused as
    // unauthorized.
    QTest::newRow("no credentials") << "?live-special0320x0200040" << 404 << QSize();
    QTest::newRow("broken token") << "/op:p%20w?live-specialwide" << 400 << QSize();
}

void tst_FleetPictures::livePicture()
{
    QFETCH(QString, suffix);
    QFETCH(int, status);
    QFETCH(QSize, size);
    const Got got = get(base(3) + suffix);
    QCOMPARE(got.status, status);
    // Only rows answered with 200 carry a picture to inspect.
    if (status != 200)
        return;
    QCOMPARE(got.contentType, QByteArray("image/jpeg"));
    QBuffer buffer(const_cast<QByteArray *>(&got.body));
    QImageReader reader(&buffer, "jpg");
    // size() reads only the JPEG header, and the read() below must then decode the whole image.
    QCOMPARE(reader.size(), size);
    QVERIFY(!reader.read().isNull());
}

void tst_FleetPictures::pictureMoves()
{
    const QString url = base(4) + QStringLiteral("/op:p%20w?live-special0160x0120060");
    // The two pictures, taken 120 ms apart, must differ, so the picture changes over time.
    const QByteArray first = get(url).body;
    QTest::qWait(120);
    const QByteArray second = get(url).body;
    QVERIFY(!first.isEmpty());
    QVERIFY(first != second);
    // Camera 9 does not exist on this server.
    QCOMPARE(get(base(9) + QStringLiteral("/op:p%20w?live-special0160x0120060")).status, 404);
}

void tst_FleetPictures::pictureColoursAndQuality()
{
    // The clock line is yellow on the black band at the top: red well above blue, never the
    // other way round (the encoder reading the pixels' bytes in the wrong order swaps them).
    const QImage picture = QImage::fromData(get(base(3) + QStringLiteral("/op:p%20w?live-special0320x0240090")).body,
                                            "jpg")
                               .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.size(), QSize(320, 240));
    // Over the top 80 rows, the loops count pixels whose red exceeds their blue by more than 80,
    // and the reverse.
    int yellow = 0;
    int blue = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            yellow += qRed(pixel) > qBlue(pixel) + 80;
            blue += qBlue(pixel) > qRed(pixel) + 80;
        }
    }
    // At least 100 reddish pixels are needed, and more than ten times the bluish ones: 900 against
    // 50 passes, 900 against 100 fails.
    QVERIFY2(yellow > 100 && yellow > 10 * blue, qPrintable(QStringLiteral("%1 %2").arg(yellow).arg(blue)));
    // The token's quality reaches the encoder.
    const QByteArray low = get(base(3) + QStringLiteral("/op:p%20w?live-special0320x0240010")).body;
    const QByteArray high = get(base(3) + QStringLiteral("/op:p%20w?live-special0320x0240095")).body;
    // The size and the scene are the same and only the quality differs, 95 against 10, so the
    // higher one must take more than twice the bytes.
    QVERIFY2(high.size() > 2 * low.size(), qPrintable(QStringLiteral("%1 %2").arg(high.size()).arg(low.size())));
}

void tst_FleetPictures::stillPicture()
{
    // The login is in the path, and the camera number goes into the Device query value appended
    // below.
    const QString login = QStringLiteral("http://127.0.0.1:%1/$openlogin/op/p%20w/kws_sorbelin$img?Device=").arg(m_server->port());
    Got got = get(login + QStringLiteral("3"));
    QCOMPARE(got.status, 200);
    QVERIFY(!QImage::fromData(got.body, "jpg").isNull());
    // Camera 8 is unknown, and a wrong password gives 401 even for a camera that exists.
    QCOMPARE(get(login + QStringLiteral("8")).status, 404);
    const QString wrong = QStringLiteral("http://127.0.0.1:%1/$openlogin/op/bad/kws_sorbelin$img?Device=3").arg(m_server->port());
    QCOMPARE(get(wrong).status, 401);
}

QTEST_GUILESS_MAIN(tst_FleetPictures)
#include "tst_fleetpictures.moc"
