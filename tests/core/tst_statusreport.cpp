// The status reply parser on its own: body lines, headers and parse modes.
#include "protocol/StatusReport.h"

#include <QTest>

using namespace ksbcc;

class TestStatusReport : public QObject
{
    Q_OBJECT

private slots:
    void bodyLines()
    {
        StatusReport r;
        const QString body = QStringLiteral(
            "ROZIDOZID v2\r\nSYN:Office\r\nSNM:Model X\r\nSVR:5.3.0.1854\r\nCPU:12%\r\nRAM:4 GB\r\n"
            "AME:1 GB\r\nCPN:Quad\r\nCPS:2.4 GHz\r\nUPS:1\r\nAES:1\r\nCST:1\r\nADM:1\r\nSYN:Office 2\r\n"
            "syn:lower\r\nCAM:1\tFront\thttp://x\r\n\r\nSYN:Other\r\nAES:0\r\n");
        parseStatusReply(r, 200, QString(), body, ParseAll);
        QVERIFY(r.markerPresent);
        QCOMPARE(r.systemName, QStringLiteral("Office 2")); // last wins, keys case-sensitive, stop at the empty line
        QCOMPARE(r.model, QStringLiteral("Model X"));
        QCOMPARE(r.version, QStringLiteral("5.3.0.1854"));
        QCOMPARE(r.systemResources, QStringLiteral("12%"));
        QCOMPARE(r.memory, QStringLiteral("4 GB"));
        QCOMPARE(r.availableMemory, QStringLiteral("1 GB"));
        QCOMPARE(r.processor, QStringLiteral("Quad"));
        QCOMPARE(r.processorSpeed, QStringLiteral("2.4 GHz"));
        QCOMPARE(r.power, qint16(1));
        QVERIFY(r.armed && r.exitAllowed && r.administrator);
        QVERIFY(r.collectedText.startsWith(QStringLiteral("ROZIDOZID v2\r\nSYN:Office\r\n")));
        QVERIFY(r.collectedText.endsWith(QStringLiteral("CAM:1\tFront\thttp://x\r\n\r\n")));
        QVERIFY(!r.collectedText.contains(QStringLiteral("Other")));
    }

    void markerLineAndFlags()
    {
        StatusReport r;
        parseStatusReply(r, 200, QString(),
                         QStringLiteral("ROZIDOZID\r\nSYN:Office\r\nAES:1\r\n\r\nSYN:Other"), ParseAll);
        QCOMPARE(r.systemName, QStringLiteral("Office"));
        QVERIFY(r.armed);
        QVERIFY(!r.exitAllowed);

        StatusReport noMarker;
        parseStatusReply(noMarker, 200, QString(), QStringLiteral("HELLO\r\nSYN:Still read"), ParseAll);
        QVERIFY(!noMarker.markerPresent);
        QCOMPARE(noMarker.systemName, QStringLiteral("Still read"));
        QCOMPARE(noMarker.collectedText, QStringLiteral("HELLO\r\nSYN:Still read\r\n"));

        StatusReport flags;
        parseStatusReply(flags, 200, QString(), QStringLiteral("ROZIDOZID\r\nAES:10\r\nADM:0\r\nCST:\r\n"), ParseAll);
        QVERIFY(flags.armed); // the first five characters decide
        QVERIFY(!flags.administrator);
        QVERIFY(!flags.exitAllowed);
    }

    void camerasMode()
    {
        StatusReport r;
        parseStatusReply(r, 200, QString(),
                         QStringLiteral("ROZIDOZID\r\nCAM:1\tA\thttp://a\r\nSYN:S\r\nCAM:2\tB\thttp://b\r\n"), ParseCameras);
        QCOMPARE(r.collectedText, QStringLiteral("1\tA\thttp://a\r\n2\tB\thttp://b\r\n"));
        QCOMPARE(r.systemName, QStringLiteral("S"));
    }

    void power_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("power");
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("half down to even") << "2.5" << 2;
        QTest::newRow("half up to even") << "3.5" << 4;
        QTest::newRow("negative half") << "-2.5" << -2;
        QTest::newRow("trailing text") << "12V" << 12;
        QTest::newRow("blanks first") << "  7" << 7;
        QTest::newRow("exponent") << "1e3" << 1000;
        QTest::newRow("largest") << "32767" << 32767;
        QTest::newRow("smallest") << "-32768" << -32768;
        QTest::newRow("too large keeps the last") << "32768" << 5;
        QTest::newRow("far too large") << "1e400" << 5;
    }

    void power()
    {
        QFETCH(QString, value);
        QFETCH(int, power);
        StatusReport r;
        parseStatusReply(r, 200, QString(), QStringLiteral("ROZIDOZID\r\nUPS:5\r\nUPS:") + value, ParseAll);
        QCOMPARE(int(r.power), power);
    }

    void headers()
    {
        const QString block = QStringLiteral("Content-Type: text/plain\r\nGPS-Lat: 47.5\r\nGPS-Lon: 8.25\r\n"
                                             "GPS-Alt: 410\r\nDate: Sat, 12 Dec 2026 15:00:00 GMT\r\n"
                                             "Server: Box/1\r\nrc_query: 2\r\n");
        StatusReport r;
        parseStatusReply(r, 200, block, QStringLiteral("ROZIDOZID\r\n"), ParseAll);
        QCOMPARE(r.latitude, QStringLiteral("47.5"));
        QCOMPARE(r.longitude, QStringLiteral("8.25"));
        QCOMPARE(r.altitude, QStringLiteral("410"));
        QCOMPARE(r.date, QStringLiteral("Sat, 12 Dec 2026 15:00:00 GMT"));
        QCOMPARE(r.serverHeader, QStringLiteral("Box/1"));
        QCOMPARE(r.directFileCommand, QStringLiteral("getdirectfile2="));
        QCOMPARE(r.allHeaders, block);

        StatusReport plain;
        parseStatusReply(plain, 200, QStringLiteral("RC_QUERY: 22\r\n"), QString(), ParseAll);
        QCOMPARE(plain.directFileCommand, QStringLiteral("getdirectfile="));
        QVERIFY(plain.latitude.isEmpty());
    }

    void notOkLeavesTheBodyAlone()
    {
        StatusReport r;
        r.lookedUp = true;
        r.host = QStringLiteral("10.0.0.5");
        parseStatusReply(r, 401, QStringLiteral("WWW-Authenticate: Basic\r\n"),
                         QStringLiteral("ROZIDOZID\r\nSYN:x\r\n"), ParseAll);
        QCOMPARE(r.status, 401);
        QVERIFY(r.systemName.isEmpty());
        QVERIFY(r.collectedText.isEmpty());
        QVERIFY(!r.markerPresent);
        QVERIFY(r.directFileCommand.isEmpty());
        QCOMPARE(r.allHeaders, QStringLiteral("WWW-Authenticate: Basic\r\n"));
        QVERIFY(r.lookedUp); // the look-up part belongs to the request
    }
};

QTEST_GUILESS_MAIN(TestStatusReport)
#include "tst_statusreport.moc"
