#pragma once

#include <QString>

namespace ksbcc {

// One stored server: where it is reached and the HTTP Basic credentials.
struct ServerRecord {
    QString address;
    QString user;
    QString password;
    // The operator lets camera stream addresses of this server name other hosts, which then
    // receive its credentials too. Stored as a fourth field only when set, so a list without
    // it reads as before (older copies ignore fields after the third).
    bool otherStreamHosts = false;

    friend bool operator==(const ServerRecord &, const ServerRecord &) = default;
};

// address TAB user TAB password, then TAB "streams=any" when otherStreamHosts is set.
QString recordText(const ServerRecord &record);
// The digits stored as one line of servers.ini.
QString codedRecord(const ServerRecord &record);
// "SRV" + codes: the key of the server's tree node.
QString serverKey(const ServerRecord &record);
bool isServerKey(const QString &key);

// Decodes a server key, or the key of a branch node below a server (everything before the
// first "SRV" is dropped). Missing fields are empty; of the later ones only "streams=any" is read.
ServerRecord decodeServerKey(const QString &key);
// The same from the digits alone (a line of servers.ini).
ServerRecord decodeCodedRecord(const QString &codes);

} // namespace ksbcc
