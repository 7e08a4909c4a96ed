#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace ksbcc {

// Where the event journal is kept: the SQLite file of this workstation (the default), or a
// PostgreSQL database that the workstations of a control room share. The password is never part
// of it: libpq finds it in ~/.pgpass, PGPASSWORD or a service file.
struct JournalLocation {
    bool shared = false; // PostgreSQL
    QString user;
    QString host;
    int port = 5432;
    QString database;
    QList<QPair<QString, QString>> options; // sslmode=require, service=..., in the order given

    // "sqlite" or "postgresql://user@host:port/database?sslmode=require".
    QString text() const;
    bool operator==(const JournalLocation &) const = default;
};

// Reads "sqlite" (or "") or "postgresql://[user@]host[:port]/database[?key=value&...]". False with
// the reason for anything else, and for a URL that carries a password.
bool parseJournalLocation(const QString &text, JournalLocation *location, QString *error);

// The journal asked for: the command line's --journal, else $KSBCC_JOURNAL, else the setting
// "Journal", else "sqlite".
QString journalText(const QString &commandLine);

} // namespace ksbcc
