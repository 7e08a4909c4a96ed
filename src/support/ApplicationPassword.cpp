#include "support/ApplicationPassword.h"

#include "support/Codepage.h"
#include "support/Settings.h"

namespace ksbcc {
namespace {

const QString kDigestKey = QStringLiteral("PasswordDigest");
const QString kLegacyKey = QStringLiteral("AP");

// "AP" was always written by the base64 encoder over single-byte text.
PasswordCheck checkLegacy(const QString &stored, const QString &entry)
{
    const auto result =
        QByteArray::fromBase64Encoding(toSingleByte(stored), QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return PasswordCheck::Damaged;
    return fromSingleByte(result.decoded) == entry ? PasswordCheck::Match : PasswordCheck::Mismatch;
}

} // namespace

bool applicationPasswordSet()
{
    return !readSetting(kDigestKey).isEmpty() || !readSetting(kLegacyKey).isEmpty();
}

PasswordCheck checkApplicationPassword(const QString &entry)
{
    const QString digest = readSetting(kDigestKey);
    if (!digest.isEmpty()) {
        const PasswordCheck result = checkPasswordDigest(digest, entry);
        // One stored with the fewer iterations of earlier versions takes today's count.
        if (result == PasswordCheck::Match && digestIterations(digest) < kPasswordIterations)
            storeApplicationPassword(entry);
        return result;
    }
    const QString legacy = readSetting(kLegacyKey);
    if (legacy.isEmpty())
        return PasswordCheck::Match;
    const PasswordCheck result = checkLegacy(legacy, entry);
    // If the settings cannot be written, "AP" stays and keeps working.
    if (result == PasswordCheck::Match)
        storeApplicationPassword(entry);
    return result;
}

std::optional<QString> storeApplicationPassword(const QString &password)
{
    // In this order a failure at either step leaves the old password in force.
    if (password.isEmpty()) {
        if (!removeSetting(kLegacyKey) || !removeSetting(kDigestKey))
            return std::nullopt;
        return QString();
    }
    const QString digest = makePasswordDigest(password);
    if (!writeSetting(kDigestKey, digest))
        return std::nullopt;
    // A digest counts before "AP", so one left behind does no harm.
    removeSetting(kLegacyKey);
    return digest;
}

} // namespace ksbcc
