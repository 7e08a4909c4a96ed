#pragma once

#include <QMap>
#include <QString>

namespace ksbcc {

// The name each server reported at its last answer, by address and user name, kept beside the
// server list (which holds no names) so that a listing can name the servers without asking them.
// One line per server: address TAB user TAB name, in the single-byte code page, CR LF.
class KnownServerNames
{
public:
    // ConfigFolder() + "servernames.txt".
    static QString defaultPath();

    // A missing or unreadable file knows no names.
    static KnownServerNames read(const QString &path);
    // Atomically; false when it cannot be written.
    bool write(const QString &path) const;

    // "" when the server never answered here.
    QString name(const QString &address, const QString &user) const;
    // Returns whether anything changed. An empty name is kept as it is (a server may have none).
    bool setName(const QString &address, const QString &user, const QString &name);

private:
    QMap<QString, QString> m_names; // address TAB user -> name
};

} // namespace ksbcc
