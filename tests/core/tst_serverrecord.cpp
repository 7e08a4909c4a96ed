/*
 * Checks how a server record of address, user and password is coded as three decimal digits per
 * character with a field separator, prefixed with SRV to form a key, and decoded back, including
 * keys that follow a node prefix, short keys and surplus fields.
 */
#include "servers/ServerRecord.h"

#include <QtTest>

using namespace ksbcc;

// Registering the type lets addColumn and QFETCH carry records through the data rows.
Q_DECLARE_METATYPE(ksbcc::ServerRecord)

class tst_ServerRecord : public QObject
{
    Q_OBJECT
private slots:
    void keyOfRecord();
    void decode_data();
    void decode();
    void recordOf25Characters();
};

void tst_ServerRecord::keyOfRecord()
{
    // a gives 097, b gives 098, and 009 separates the fields, so the empty password adds nothing
    // after the last 009.
    QCOMPARE(serverKey({QStringLiteral("a"), QStringLiteral("b"), QString()}), QStringLiteral("SRV097009098009"));
    // Both separators stay even when user and password are empty.
    QCOMPARE(codedRecord({QStringLiteral("a"), QString(), QString()}), QStringLiteral("097009009"));
    QVERIFY(isServerKey(QStringLiteral("SRV065")));
    // SRV must open the key; a node prefix in front of it makes the check fail.
    QVERIFY(!isServerKey(QStringLiteral("GCASRV065")));
}

void tst_ServerRecord::decode_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<ServerRecord>("record");
    const ServerRecord full {QStringLiteral("host:81"), QStringLiteral("admin"), QStringLiteral("pw")};
    const QString fullKey = serverKey(full);
    QTest::newRow("server key") << fullKey << full;
    QTest::newRow("branch prefix dropped") << (QStringLiteral("GCA") + fullKey) << full;
    QTest::newRow("long prefix dropped") << (QStringLiteral("SET_REBOOT") + fullKey) << full;
    QTest::newRow("missing fields are empty")
        << QStringLiteral("SRV097009098") << ServerRecord {QStringLiteral("a"), QStringLiteral("b"), QString()};
    QTest::newRow("address only")
        << QStringLiteral("SRV097") << ServerRecord {QStringLiteral("a"), QString(), QString()};
    QTest::newRow("fields after the third ignored")
        << QStringLiteral("SRV097009098009099009100")
        << ServerRecord {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("empty key") << QStringLiteral("SRV") << ServerRecord {};
}

void tst_ServerRecord::decode()
{
    QFETCH(QString, key);
    QFETCH(ServerRecord, record);
    QCOMPARE(decodeServerKey(key), record);
}

void tst_ServerRecord::recordOf25Characters()
{
    const ServerRecord record {QStringLiteral("192.168.12.1:1001"), QStringLiteral("admin"), QStringLiteral("x")};
    // 17 address characters, 5 user characters, 1 password character and two separators make 25;
    // at three digits each that is 75.
    QCOMPARE(recordText(record).size(), 25);
    const QString coded = codedRecord(record);
    QCOMPARE(coded.size(), 75);
    QVERIFY(std::all_of(coded.begin(), coded.end(), [](QChar c) { return c.isDigit(); }));
    QCOMPARE(decodeCodedRecord(coded), record);
}

QTEST_GUILESS_MAIN(tst_ServerRecord)
#include "tst_serverrecord.moc"
