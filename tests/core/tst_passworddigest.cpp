// The start password's digest and its place in the settings, with the "AP" value of earlier
// versions that is taken once and then replaced.
#include "../OwnSettings.h"
#include "../ui/ReadOnlyFolder.h"
#include "protocol/Encodings.h"
#include "support/ApplicationPassword.h"
#include "support/PasswordDigest.h"
#include "support/PasswordThrottle.h"
#include "support/Settings.h"

#include <QFileInfo>
#include <QTest>

using namespace ksbcc;

// Lets PasswordCheck serve as a QTest column type and a QFETCH target.
Q_DECLARE_METATYPE(ksbcc::PasswordCheck)

namespace {

// The key the digest is written under.
const QString kDigestKey = QStringLiteral("PasswordDigest");
// The key of the earlier versions' value, which the tests write as the Base64 form of the
// password.
const QString kLegacyKey = QStringLiteral("AP");
// A fixed salt, so the rows that pass it get the same digest on every run; makePasswordDigest
// called without a salt picks a new one each time.
const QByteArray kSalt = QByteArrayLiteral("0123456789abcdef");

} // namespace

class tst_PasswordDigest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void knownDigests_data();
    void knownDigests();
    void check_data();
    void check();
    void freshSaltEachTime();
    void stored_data();
    void stored();
    void storeReplacesOrRemoves_data();
    void storeReplacesOrRemoves();
    void unwritableSettingsKeepTheOld();
    void waitAfterWrongEntries_data();
    void waitAfterWrongEntries();

private:
    // The folder that holds this run's own settings, made valid once in initTestCase.
    QTemporaryDir m_dir;
};

void tst_PasswordDigest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // All settings reads and writes below go to the temporary folder instead of the user's
    // settings.
    useOwnSettings(m_dir);
}

void tst_PasswordDigest::init()
{
    // init runs before each test function, once per data row, so no row sees a digest or legacy
    // value left by another.
    QVERIFY(removeSetting(kDigestKey));
    QVERIFY(removeSetting(kLegacyKey));
}

// The stored form is fixed: a digest written today must match after an update.
void tst_PasswordDigest::knownDigests_data()
{
    // A digest is four fields joined by '$': scheme, iteration count, Base64 salt, Base64 key.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QString>("digest");
    // PBKDF2-HMAC-SHA256 reference vector (first 32 bytes).
    QTest::newRow("reference")
        << QStringLiteral("passwd") << QByteArrayLiteral("salt") << 1
        << QStringLiteral("pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=");
    // The expected digest here only comes out if the password's non-ASCII letters are hashed as
    // UTF-8 bytes.
    QTest::newRow("text as UTF-8") << QStringLiteral("p\u00e4ssw\u00f6rd\u20ac") << kSalt << 1000
                                   << QStringLiteral("pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$"
                                                     "9zRxyaEsW0fkPLgAZQSWBY1k5svlHGZ4jIJhs7tAijk=");
}

void tst_PasswordDigest::knownDigests()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QString, digest);
    QCOMPARE(makePasswordDigest(password, salt, iterations), digest);
    // Passing 1 as the third argument lets this one-iteration digest be checked and match.
    QCOMPARE(checkPasswordDigest(digest, password, 1), PasswordCheck::Match);
    // Stored with so few iterations, the same digest is not one this program wrote.
    QCOMPARE(checkPasswordDigest(digest, password), PasswordCheck::Damaged);
}

// Mismatch rows hold a well-formed digest and a different entry; Damaged rows hold a stored value
// that is malformed or whose iteration count is out of range.
void tst_PasswordDigest::check_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<PasswordCheck>("expected");
    // Made with kLeastPasswordIterations, the fewest a default check accepts, which keeps every
    // row that uses it fast.
    const QString good = makePasswordDigest(QStringLiteral("Right one"), kSalt, kLeastPasswordIterations);
    const QStringList parts = good.split(u'$');
    // Replaces one field of the good digest and joins it again: index 0 is the scheme, 1 the
    // iterations, 2 the salt, 3 the key; with(1, "0") gives a count of 0.
    const auto with = [&](int index, const QString &value) {
        QStringList changed = parts;
        changed[index] = value;
        return changed.join(u'$');
    };
    QTest::newRow("right") << good << QStringLiteral("Right one") << PasswordCheck::Match;
    // The comparison is exact: a different case or a trailing blank is a mismatch.
    QTest::newRow("other case") << good << QStringLiteral("right one") << PasswordCheck::Mismatch;
    QTest::newRow("trailing blank") << good << QStringLiteral("Right one ") << PasswordCheck::Mismatch;
    // An empty entry is a mismatch, not a damaged digest.
    QTest::newRow("empty entry") << good << QString() << PasswordCheck::Mismatch;
    // Another salt still makes a well-formed digest; only the key no longer fits, so the result is
    // Mismatch.
    QTest::newRow("other salt") << with(2, QStringLiteral("b3RoZXI=")) << QStringLiteral("Right one")
                                << PasswordCheck::Mismatch;

    const QString right = QStringLiteral("Right one");
    // An empty stored value counts as Damaged here.
    QTest::newRow("empty stored") << QString() << right << PasswordCheck::Damaged;
    QTest::newRow("plain text") << right << right << PasswordCheck::Damaged;
    QTest::newRow("other scheme") << with(0, QStringLiteral("pbkdf2-sha1")) << right
                                  << PasswordCheck::Damaged;
    // The first three fields only: the key is gone.
    QTest::newRow("field missing") << QStringList(parts.mid(0, 3)).join(u'$') << right
                                   << PasswordCheck::Damaged;
    QTest::newRow("field added") << good + QStringLiteral("$x") << right << PasswordCheck::Damaged;
    // Removing the last three characters leaves a key field of the wrong length.
    QTest::newRow("cut short") << good.chopped(3) << right << PasswordCheck::Damaged;
    QTest::newRow("no iterations") << with(1, QStringLiteral("0")) << right << PasswordCheck::Damaged;
    // Fewer than the program ever wrote: a settings file edited to make guessing cheap.
    QTest::newRow("iterations below the least") << makePasswordDigest(right, kSalt, kLeastPasswordIterations - 1)
                                                << right << PasswordCheck::Damaged;
    // One iteration is below the least as well, so a default check calls it Damaged.
    QTest::newRow("one iteration") << makePasswordDigest(right, kSalt, 1) << right << PasswordCheck::Damaged;
    QTest::newRow("negative iterations")
        << with(1, QStringLiteral("-1000")) << right << PasswordCheck::Damaged;
    QTest::newRow("iterations not a number")
        << with(1, QStringLiteral("1e3")) << right << PasswordCheck::Damaged;
    // Would hold the prompt for hours.
    QTest::newRow("iterations far too many")
        << with(1, QStringLiteral("2000000000")) << right << PasswordCheck::Damaged;
    // A count larger than an int can hold must be Damaged rather than read as some other number.
    QTest::newRow("iterations overflow")
        << with(1, QStringLiteral("99999999999999")) << right << PasswordCheck::Damaged;
    QTest::newRow("empty salt") << with(2, QString()) << right << PasswordCheck::Damaged;
    QTest::newRow("salt not base64") << with(2, QStringLiteral("MDEy*zQ1")) << right
                                     << PasswordCheck::Damaged;
    // A salt of 4096 bytes is refused as Damaged.
    QTest::newRow("huge salt") << with(2, QString::fromLatin1(QByteArray(4096, 'A').toBase64())) << right
                               << PasswordCheck::Damaged;
    // A key field that decodes cleanly but to fewer bytes than the 32 the reference uses.
    QTest::newRow("short key") << with(3, QStringLiteral("c2hvcnQ=")) << right << PasswordCheck::Damaged;
    // Non-Latin characters in the key field make it Damaged.
    QTest::newRow("key not latin") << with(3, QStringLiteral("\u00e4\u00f6\u00fc=")) << right
                                   << PasswordCheck::Damaged;
}

void tst_PasswordDigest::check()
{
    QFETCH(QString, stored);
    QFETCH(QString, entry);
    QFETCH(PasswordCheck, expected);
    // Checked without the third argument, so the default least iteration count applies.
    QCOMPARE(checkPasswordDigest(stored, entry), expected);
}

void tst_PasswordDigest::freshSaltEachTime()
{
    const QString password = QStringLiteral("secret word");
    const QString first = makePasswordDigest(password);
    const QString second = makePasswordDigest(password);
    // Each call picks a fresh salt, so two digests of the same password differ, yet both match it.
    QVERIFY(first != second);
    // Without arguments the digest is written with kPasswordIterations.
    QVERIFY(first.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(kPasswordIterations)));
    QCOMPARE(checkPasswordDigest(first, password), PasswordCheck::Match);
    QCOMPARE(checkPasswordDigest(second, password), PasswordCheck::Match);
    QVERIFY(!first.contains(password));
    // Neither the password nor its Base64 form, the form the legacy value uses, may appear in the
    // digest.
    QVERIFY(!first.contains(Base64Encode(password)));
}

// What the start prompt gets for an entry, and what the settings hold afterwards.
void tst_PasswordDigest::stored_data()
{
    QTest::addColumn<QString>("digestOf"); // stored as a digest first
    QTest::addColumn<QString>("legacy");   // "AP" written as earlier versions did
    QTest::addColumn<QString>("entry");
    QTest::addColumn<PasswordCheck>("expected");
    QTest::addColumn<bool>("legacyLeft");      // "AP" still there afterwards
    QTest::addColumn<QString>("matchesAfter"); // an entry that must match afterwards ("" = none stored)

    const QString old = QStringLiteral("\u00f6ld pass");
    const QString ap = Base64Encode(old);
    // With nothing stored any entry matches, and no password is stored afterwards.
    QTest::newRow("nothing stored") << QString() << QString() << QStringLiteral("any") << PasswordCheck::Match
                                    << false << QString();
    QTest::newRow("digest, right") << QStringLiteral("new pass") << QString() << QStringLiteral("new pass")
                                   << PasswordCheck::Match << false << QStringLiteral("new pass");
    QTest::newRow("digest, wrong") << QStringLiteral("new pass") << QString() << QStringLiteral("New pass")
                                   << PasswordCheck::Mismatch << false << QStringLiteral("new pass");
    QTest::newRow("digest, empty entry") << QStringLiteral("new pass") << QString() << QString()
                                         << PasswordCheck::Mismatch << false << QStringLiteral("new pass");
    // A right entry against the legacy value removes it and writes a digest of the same password.
    QTest::newRow("AP, right: replaced by a digest")
        << QString() << ap << old << PasswordCheck::Match << false << old;
    // Only the first letter's case differs from the stored one; the result is Mismatch and the
    // legacy value stays.
    QTest::newRow("AP, wrong: kept") << QString() << ap << QStringLiteral("\u00d6ld pass")
                                     << PasswordCheck::Mismatch << true << old;
    QTest::newRow("AP, empty entry: kept")
        << QString() << ap << QString() << PasswordCheck::Mismatch << true << old;
    // '*' is not a Base64 character, so the legacy value cannot be read: Damaged, and it is left
    // in place.
    QTest::newRow("AP damaged") << QString() << QStringLiteral("b2x*") << QStringLiteral("old")
                                << PasswordCheck::Damaged << true << QString();
    // A digest is the newer of the two; an "AP" beside it counts for nothing.
    QTest::newRow("digest beside AP") << QStringLiteral("new pass") << ap << old << PasswordCheck::Mismatch
                                      << true << QStringLiteral("new pass");
}

void tst_PasswordDigest::stored()
{
    QFETCH(QString, digestOf);
    QFETCH(QString, legacy);
    QFETCH(QString, entry);
    QFETCH(PasswordCheck, expected);
    QFETCH(bool, legacyLeft);
    QFETCH(QString, matchesAfter);
    // The fewest iterations taken keep the test fast; the count travels with the digest.
    if (!digestOf.isEmpty())
        QVERIFY(writeSetting(kDigestKey, makePasswordDigest(digestOf, kSalt, kLeastPasswordIterations)));
    if (!legacy.isEmpty())
        QVERIFY(writeSetting(kLegacyKey, legacy));
    // A password counts as set when either key holds a value, the unreadable legacy value
    // included.
    QCOMPARE(applicationPasswordSet(), !digestOf.isEmpty() || !legacy.isEmpty());

    QCOMPARE(checkApplicationPassword(entry), expected);
    QCOMPARE(readSetting(kLegacyKey).isEmpty(), !legacyLeft);
    // A legacy password that matched once is a digest from then on, and one of fewer iterations
    // than today's is renewed with today's count.
    if (expected == PasswordCheck::Match && (!legacy.isEmpty() || !digestOf.isEmpty())) {
        QCOMPARE(checkPasswordDigest(readSetting(kDigestKey), entry), PasswordCheck::Match);
        // A digest stored with the least count is rewritten with kPasswordIterations once an entry
        // matches.
        QCOMPARE(digestIterations(readSetting(kDigestKey)), kPasswordIterations);
    } else if (!digestOf.isEmpty()) {
        // Without a match the stored digest is left alone, its least iteration count included.
        QCOMPARE(digestIterations(readSetting(kDigestKey)), kLeastPasswordIterations);
    }
    if (!matchesAfter.isEmpty()) {
        // The entry keeps matching on later checks, while the same entry with an extra 'x' does
        // not.
        QCOMPARE(checkApplicationPassword(matchesAfter), PasswordCheck::Match);
        QCOMPARE(checkApplicationPassword(matchesAfter + u'x'), PasswordCheck::Mismatch);
    }
}

// The wait doubles from 1000 ms with each wrong entry, 1000 × 2^(n−1): 3 gives 4000 and 5 gives
// 16000; from the sixth on it is kMostPasswordWaitMs.
void tst_PasswordDigest::waitAfterWrongEntries_data()
{
    QTest::addColumn<int>("wrongEntries");
    QTest::addColumn<int>("waitMs");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("first") << 1 << 1000;
    QTest::newRow("second") << 2 << 2000;
    QTest::newRow("third") << 3 << 4000;
    QTest::newRow("fifth") << 5 << 16000;
    QTest::newRow("sixth: at most") << 6 << kMostPasswordWaitMs;
    // Doubling 100000 times would overflow an int; the row expects the most wait instead.
    QTest::newRow("very many: no overflow") << 100000 << kMostPasswordWaitMs;
}

void tst_PasswordDigest::waitAfterWrongEntries()
{
    QFETCH(int, wrongEntries);
    QFETCH(int, waitMs);
    QCOMPARE(passwordWaitMs(wrongEntries), waitMs);
}

void tst_PasswordDigest::storeReplacesOrRemoves_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("new password") << QStringLiteral("n\u00e9w pass");
    QTest::newRow("empty removes the protection") << QString();
}

void tst_PasswordDigest::storeReplacesOrRemoves()
{
    QFETCH(QString, password);
    // Before the store both a digest of "first" and a legacy value of "older" are present.
    QVERIFY(storeApplicationPassword(QStringLiteral("first")));
    QVERIFY(writeSetting(kLegacyKey, Base64Encode(QStringLiteral("older"))));

    // A successful store returns the digest it wrote, the same value that now sits under
    // kDigestKey.
    const std::optional<QString> stored = storeApplicationPassword(password);
    QVERIFY(stored);
    QCOMPARE(*stored, readSetting(kDigestKey));
    // The legacy value is removed both when a new password is stored and when the password is
    // removed.
    QCOMPARE(readSetting(kLegacyKey), QString());
    QCOMPARE(applicationPasswordSet(), !password.isEmpty());
    // Once the password is removed, any entry matches, "first" included.
    QCOMPARE(checkApplicationPassword(QStringLiteral("first")),
             password.isEmpty() ? PasswordCheck::Match : PasswordCheck::Mismatch);
    // For the empty row this checks that the empty entry matches too.
    QCOMPARE(checkApplicationPassword(password), PasswordCheck::Match);
}

// A settings file that cannot be written leaves the old password in force, in this run and the next.
void tst_PasswordDigest::unwritableSettingsKeepTheOld()
{
    const QString old = QStringLiteral("old pass");
    QVERIFY(writeSetting(kLegacyKey, Base64Encode(old)));
    // The folder of the INI settings file for this application; making it read-only makes settings
    // writes fail.
    const QString folder = QFileInfo(QSettings(QSettings::IniFormat, QSettings::UserScope,
                                               QStringLiteral("Kelvarok"), applicationTitle())
                                         .fileName())
                               .path();
    {
        // The folder stays read-only only for this block; the checks after it run with writing
        // possible again.
        sessiontest::ReadOnlyFolder locked(folder);
        if (!locked.ok())
            QSKIP("this file system cannot make a folder read-only");
        // Both storing a new password and removing the password report failure by returning no
        // value.
        QVERIFY(!storeApplicationPassword(QStringLiteral("new pass")));
        QVERIFY(!storeApplicationPassword(QString()));
        QCOMPARE(checkApplicationPassword(QStringLiteral("new pass")), PasswordCheck::Mismatch);
        // Taken, though it cannot become a digest yet.
        QCOMPARE(checkApplicationPassword(old), PasswordCheck::Match);
        // No digest could be written while the folder was locked.
        QCOMPARE(readSetting(kDigestKey), QString());
    }
    // The legacy value survives the locked block unchanged, so the next run still finds the old
    // password.
    QCOMPARE(readSetting(kLegacyKey), Base64Encode(old));
    QCOMPARE(checkApplicationPassword(old), PasswordCheck::Match);
    // Once writing works again, the first match replaces the legacy value by a digest.
    QCOMPARE(readSetting(kLegacyKey), QString());
    QCOMPARE(checkPasswordDigest(readSetting(kDigestKey), old), PasswordCheck::Match);
}

QTEST_GUILESS_MAIN(tst_PasswordDigest)
#include "tst_passworddigest.moc"
