/*
 * Builds the version caption from this build's version numbers; only the word before the numbers
 * is translated.
 */
#include "support/Version.h"

#include "support/Translate.h"

namespace ksbcc {

QString versionText(int major, int minor, int revision)
{
    // The minor number is padded to two digits: 3, 5 and 12 give "Version 3.05.12".
    return Translate(QStringLiteral("Version")) + QLatin1Char(' ') + QString::number(major) + QLatin1Char('.')
        + QStringLiteral("%1").arg(minor, 2, 10, QLatin1Char('0')) + QLatin1Char('.') + QString::number(revision);
}

int programVersionMajor() { return KSBCC_VERSION_MAJOR; }
int programVersionMinor() { return KSBCC_VERSION_MINOR; }
int programVersionRevision() { return KSBCC_VERSION_PATCH; }

QString programVersionText()
{
    return versionText(programVersionMajor(), programVersionMinor(), programVersionRevision());
}

} // namespace ksbcc
