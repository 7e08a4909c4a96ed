#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace ksbcc {

// Files and folders that only their owner may read: everything the program writes names servers
// or carries their credentials. On a file system that ignores or refuses modes (a share mounted
// without permissions) nothing more can be done, and the operator is told once per folder.

// Makes a file 0600 or a folder 0700 and checks what the file system made of it. True when no
// one else may read it now; otherwise its folder is reported (once).
bool makeOwnerOnly(const QString &path);
// Creates a folder with its missing parents; those it creates are made owner-only. False when the
// folder is not there afterwards.
bool makePrivateFolder(const QString &path);

// The folders reported so far, and a signal for each new one.
class PrivacyNotices : public QObject
{
    Q_OBJECT
public:
    static PrivacyNotices &instance();
    QStringList folders() const;
    // Reports `folder` unless it was already; true when it was new.
    bool report(const QString &folder);
    // The warning for the operator.
    static QString text(const QString &folder);

signals:
    void folderNotPrivate(const QString &folder);

private:
    PrivacyNotices() = default;
    QStringList m_folders;
};

} // namespace ksbcc
