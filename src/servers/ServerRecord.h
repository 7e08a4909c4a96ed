#pragma once

#include <QString>

namespace ksbcc {

// One stored server: where it is reached and the HTTP Basic credentials.
struct ServerRecord {
    QString address;
    QString user;
    QString password;

    friend bool operator==(const ServerRecord &, const ServerRecord &) = default;
};

// address TAB user TAB password.
QString recordText(const ServerRecord &record);
// The digits stored as one line of servers.ini.
QString codedRecord(const ServerRecord &record);
// "SRV" + codes: the key of the server's tree node.
QString serverKey(const ServerRecord &record);
bool isServerKey(const QString &key);

// Decodes a server key, or the key of a branch node below a server (everything before the
// first "SRV" is dropped). Missing fields are empty, fields after the third are ignored.
ServerRecord decodeServerKey(const QString &key);
// The same from the digits alone (a line of servers.ini).
ServerRecord decodeCodedRecord(const QString &codes);

} // namespace ksbcc
