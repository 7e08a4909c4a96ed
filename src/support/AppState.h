#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace ksbcc {

// The main window's shared public state, kept free of widgets so that core code can use it.
// Names follow the main window's public variables.
class AppState : public QObject
{
    Q_OBJECT
public:
    explicit AppState(QObject *parent = nullptr);

    static QString defaultQuality() { return QStringLiteral("0320x0200040"); }

    // The value a dialog hands back.
    QString sOutput;
    // Default picture-quality token.
    QString GlobalQuality = defaultQuality();
    // Number of entries read by the last LoadServers.
    qint32 srvNo = 0;

    // Placement for the next window the double-click action opens (twips).
    bool NextWin = false;
    float NextWin_Top = 0;
    float NextWin_Left = 0;
    float NextWin_Width = 0;
    float NextWin_Height = 0;
    int NextWin_WindowState = 0;

    // Set while a viewer file fills a grid window; clearing it stops the load.
    bool viewerLoading = false;
    // The command line: empty, or the path of a viewer file (viewer mode).
    QString commandLine;
    // The command line's --journal: "" leaves it to $KSBCC_JOURNAL and the setting.
    QString journal;
    // The warning shown while servers.ini is there but could not be read; the empty list in the
    // tree is not stored over that file meanwhile. "" when the list was read.
    QString unreadServerList;
    // servers.ini as this instance last read or wrote it (nothing before the first read): another
    // instance sharing the folder may change the file meanwhile, and a save merges with that.
    std::optional<QByteArray> serverListOnDisk;

    bool viewerMode() const { return !commandLine.isEmpty(); }

    // A passing note in the status bar's message area; the next note replaces it.
    void showStatus(const QString &text) { emit statusMessage(text); }
    // A warning stays in the status bar until its cause is gone (clearWarning, e.g. after the
    // next successful save) or the operator dismisses it. Newest last; each text once.
    void showWarning(const QString &text);
    void clearWarning(const QString &text);
    QStringList warnings() const { return m_warnings; }

signals:
    void statusMessage(const QString &text);
    void warningsChanged();

private:
    QStringList m_warnings;
};

} // namespace ksbcc
