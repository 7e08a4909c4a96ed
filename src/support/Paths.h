#pragma once

#include <QString>

namespace ksbcc {

// The program folder: $KSBCC_HOME when set, else the program's own folder when it is writable,
// else the per-user data folder. Always ends in "/".
QString AppFolder();

// Whether a program in programDir keeps its files beside itself: only where it may write and
// it is not installed in the system's folders (/usr, /bin, /sbin).
bool keepsDataBesideProgram(const QString &programDir, bool writable);

// The per-user data folder of the control center, the same for every program of it:
// ~/.local/share/Kelvarok/Kelvarok Sorbelin Control Center/. Ends in "/".
QString userDataFolder();

// The temporary folder, ending in "/".
QString TempFolder();

// AppFolder() + "configuration/": servers.ini and the window sets live here.
QString ConfigFolder();

// Creates the configuration folder; an existing folder or a failure is passed over.
void createConfigFolder();

} // namespace ksbcc
