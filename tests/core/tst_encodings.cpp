/*
 * Checks the protocol's text encodings on single-byte text: three decimal digits per character
 * (TextToCodes and CodesToText), Base64 in both directions and URL decoding. The expected results
 * cover how malformed input is read and show that U+20AC maps to byte 128 throughout. Round-trip
 * tests run over all 256 byte values, built through the same single-byte conversion the code under
 * test uses.
 */
#include "protocol/Encodings.h"
#include "support/Codepage.h"

#include <QtTest>

using namespace ksbcc;

namespace {

// Builds a string of the given character codes. This lets expectations contain control characters,
// byte 0 or high bytes that a literal would hide.
QString bytesText(std::initializer_list<int> codes)
{
    QString s;
    for (int c : codes)
        s += QChar(char16_t(c));
    return s;
}

// Returns every byte value from 0 to 255 in order.
QByteArray allByteValues()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b += char(i);
    return b;
}

// Converts the 256 bytes through fromSingleByte, so the round trips compare against the codepage's
// own mapping.
QString allBytes()
{
    return fromSingleByte(allByteValues());
}

} // namespace

class tst_Encodings : public QObject
{
    Q_OBJECT
private slots:
    void textToCodes_data();
    void textToCodes();
    void codesToText_data();
    void codesToText();
    void codesRoundTrip();

    void base64Encode_data();
    void base64Encode();
    void base64Decode_data();
    void base64Decode();
    void base64RoundTripsEveryByte();
    void base64LongTextIsOneLine();

    void urlDecode_data();
    void urlDecode();
};

void tst_Encodings::textToCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("codes");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("a TAB b") << QStringLiteral("a\tb") << QStringLiteral("097009098");
    // A tab is written as 009. Every character takes exactly three digits, even below 100.
    QTest::newRow("three digits always") << QStringLiteral("\x09" "A") << QStringLiteral("009065");
    QTest::newRow("latin-1 high") << QStringLiteral("\u00e9\u00ff") << QStringLiteral("233255");
    QTest::newRow("euro is 128") << QStringLiteral("\u20ac") << QStringLiteral("128");
    QTest::newRow("unrepresentable becomes ?") << QStringLiteral("\u4e2d") << QStringLiteral("063");
    // The emoji occupies two UTF-16 units but yields a single 063, between x (120) and y (121).
    QTest::newRow("surrogate pair is one ?") << QStringLiteral("x\U0001F600y") << QStringLiteral("120063121");
}

void tst_Encodings::textToCodes()
{
    QFETCH(QString, text);
    QFETCH(QString, codes);
    QCOMPARE(TextToCodes(text), codes);
}

void tst_Encodings::codesToText_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("AB") << QStringLiteral("065066") << QStringLiteral("AB");
    // The last group "66" has only two digits and is still read as 66.
    QTest::newRow("short last group") << QStringLiteral("06566") << bytesText({65, 66});
    // Values above 255 yield no character, and reading goes on with the next group: "256065" gives
    // only A.
    QTest::newRow("above 255 adds nothing") << QStringLiteral("999") << QString();
    QTest::newRow("256 then A") << QStringLiteral("256065") << QStringLiteral("A");
    QTest::newRow("leading blanks skipped") << QStringLiteral(" 65") << QStringLiteral("A");
    QTest::newRow("stops at non-digit") << QStringLiteral("6x5") << bytesText({6});
    // A group without a leading digit counts as 0. "abc" gives byte 0, then "065" gives A.
    QTest::newRow("no digit gives 0") << QStringLiteral("abc065") << bytesText({0, 65});
    QTest::newRow("single digit") << QStringLiteral("0650") << bytesText({65, 0});
    QTest::newRow("128 is the euro") << QStringLiteral("128") << QStringLiteral("\u20ac");
}

void tst_Encodings::codesToText()
{
    QFETCH(QString, codes);
    QFETCH(QString, text);
    QCOMPARE(CodesToText(codes), text);
}

void tst_Encodings::codesRoundTrip()
{
    const QString text = allBytes();
    const QString codes = TextToCodes(text);
    // 256 characters times 3 digits each gives 768.
    QCOMPARE(codes.size(), 256 * 3);
    QCOMPARE(CodesToText(codes), text);
}

void tst_Encodings::base64Encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    // RFC 4648, section 10.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("f") << QStringLiteral("f") << QStringLiteral("Zg==");
    QTest::newRow("fo") << QStringLiteral("fo") << QStringLiteral("Zm8=");
    QTest::newRow("foo") << QStringLiteral("foo") << QStringLiteral("Zm9v");
    QTest::newRow("foob") << QStringLiteral("foob") << QStringLiteral("Zm9vYg==");
    QTest::newRow("fooba") << QStringLiteral("fooba") << QStringLiteral("Zm9vYmE=");
    QTest::newRow("foobar") << QStringLiteral("foobar") << QStringLiteral("Zm9vYmFy");
    // Basic credentials and single-byte characters.
    QTest::newRow("credentials") << QStringLiteral("admin:secret") << QStringLiteral("YWUkaM59x0YpbvG0");
    // 0xff 0xfe 0x00 splits into the 6-bit values 63, 63, 56 and 0, which are '/', '/', '4' and
    // 'A'.
    QTest::newRow("high bytes") << bytesText({0xff, 0xfe, 0x00}) << QStringLiteral("//4A");
    // The euro is first mapped to byte 0x80. Its bits 100000 and 00 plus padding give 'g' and 'A',
    // followed by two '=' signs.
    QTest::newRow("euro as 0x80") << QStringLiteral("\u20ac") << QStringLiteral("gA==");
}

void tst_Encodings::base64Encode()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(Base64Encode(text), encoded);
}

void tst_Encodings::base64Decode_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("f") << QStringLiteral("Zg==") << QStringLiteral("f");
    QTest::newRow("fo") << QStringLiteral("Zm8=") << QStringLiteral("fo");
    QTest::newRow("foo") << QStringLiteral("Zm9v") << QStringLiteral("foo");
    QTest::newRow("foob") << QStringLiteral("Zm9vYg==") << QStringLiteral("foob");
    QTest::newRow("fooba") << QStringLiteral("Zm9vYmE=") << QStringLiteral("fooba");
    QTest::newRow("foobar") << QStringLiteral("Zm9vYmFy") << QStringLiteral("foobar");
    // One character after a full group cannot form a byte and is dropped.
    QTest::newRow("1 trailing dropped") << QStringLiteral("Zm9vY") << QStringLiteral("foo");
    QTest::newRow("3 trailing dropped") << QStringLiteral("Zm9vYmF") << QStringLiteral("foo");
    QTest::newRow("too short for a group") << QStringLiteral("Zm9") << QString();
    // Padding does not end the input: "Zg==" gives f, and the next group "Zm8=" gives fo.
    QTest::newRow("padded group inside") << QStringLiteral("Zg==Zm8=") << QStringLiteral("ffo");
    // Characters outside the alphabet take their own code: "!" is 33.
    QTest::newRow("invalid char in group") << QStringLiteral("Z!==") << QStringLiteral("f");
    // CR and LF are values 13 and 10 in the second group: bytes 52, 166, 38; "Fy" is left over.
    QTest::newRow("line break counts") << QStringLiteral("Zm9v\r\nYmFy")
                                       << QStringLiteral("foo4") + bytesText({0xa6}) + QStringLiteral("&");
}

void tst_Encodings::base64Decode()
{
    QFETCH(QString, encoded);
    QFETCH(QString, text);
    QCOMPARE(Base64Decode(encoded), text);
}

void tst_Encodings::base64RoundTripsEveryByte()
{
    const QString all = allBytes();
    for (int len = 0; len <= 5; ++len) {
        // Pieces of 0 to 5 bytes ending just before byte 250 cover every remainder of length mod
        // 3, and so every padding case.
        const QString piece = all.mid(250 - len, len);
        QCOMPARE(Base64Decode(Base64Encode(piece)), piece);
    }
    // The whole byte range against Qt's own encoder.
    QCOMPARE(Base64Encode(all), QString::fromLatin1(allByteValues().toBase64()));
    QCOMPARE(Base64Decode(QString::fromLatin1(allByteValues().toBase64())), all);
}

void tst_Encodings::base64LongTextIsOneLine()
{
    const QString text(10000, QLatin1Char('x'));
    const QString encoded = Base64Encode(text);
    // 10000 bytes need ceil(10000/3) = 3334 groups of four characters, which gives 13336, with no
    // line breaks inserted anywhere.
    QCOMPARE(encoded.size(), (10000 + 2) / 3 * 4);
    QVERIFY(!encoded.contains(QLatin1Char('\n')));
    QVERIFY(!encoded.contains(QLatin1Char('\r')));
    QCOMPARE(Base64Decode(encoded), text);
}

void tst_Encodings::urlDecode_data()
{
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plus is blank") << QStringLiteral("a+b") << QStringLiteral("a b");
    QTest::newRow("%41") << QStringLiteral("%41") << QStringLiteral("A");
    QTest::newRow("lower hex") << QStringLiteral("%e4") << QStringLiteral("\u00e4");
    // A % with nothing after it still yields a byte, 0.
    QTest::newRow("percent at end") << QStringLiteral("x%") << bytesText({'x', 0});
    QTest::newRow("one digit at end") << QStringLiteral("x%4") << bytesText({'x', 4});
    // An escape consumes the two characters after %, and its value comes from hex digits up to the
    // first non-digit. In "%4Gz" the 4 gives byte 4, the G is consumed and lost, and z is kept.
    QTest::newRow("bad second digit skipped") << QStringLiteral("%4Gz") << bytesText({4, 'z'});
    // The blank ends the digits at once, so the value is 0. The 4 is still consumed as the second
    // character of the escape.
    QTest::newRow("blank is no digit") << QStringLiteral("% 4z") << bytesText({0, 'z'});
    QTest::newRow("blank after a digit") << QStringLiteral("%4 z") << bytesText({4, 'z'});
    QTest::newRow("two blanks") << QStringLiteral("%  41") << bytesText({0, '4', '1'});
    // Each escape gives its own byte, so the UTF-8 pair stays two characters, 0xc3 and 0xa4.
    QTest::newRow("no multi-byte joining") << QStringLiteral("%C3%A4") << bytesText({0xc3, 0xa4});
    QTest::newRow("others unchanged") << QStringLiteral("Hello, World!") << QStringLiteral("Hello, World!");
    // Byte 0x80 decodes to the euro, as in the codes and Base64 tests.
    QTest::newRow("%80 is the euro") << QStringLiteral("%80") << QStringLiteral("\u20ac");
}

void tst_Encodings::urlDecode()
{
    QFETCH(QString, escaped);
    QFETCH(QString, text);
    QCOMPARE(UrlDecode(escaped), text);
}

QTEST_GUILESS_MAIN(tst_Encodings)
#include "tst_encodings.moc"
