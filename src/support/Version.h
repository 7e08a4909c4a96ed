#pragma once

#include <QString>

namespace ksbcc {

// "Version" + " " + major + "." + minor (at least two digits) + "." + revision.
QString versionText(int major, int minor, int revision);
// The text for this build, from the project version.
QString programVersionText();

int programVersionMajor();
int programVersionMinor();
int programVersionRevision();

} // namespace ksbcc
