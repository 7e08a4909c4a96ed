#pragma once

#include <QString>
#include <QStringList>

namespace ksbcc {

// What the command line asks for. Options come first; whatever is left is the path of a viewer
// file, as before (several words are one path, a pair of double quotes around it is removed).
// A window set to open once the start sequence has run, and where.
struct WindowSetStart
{
    QString name;
    int screen = 0; // monitor number as typed (1 is the first); 0: inside the main window
    bool fullScreen = false;

    bool operator==(const WindowSetStart &) const = default;
};

struct StartOptions
{
    enum class Action { Run, Help, Version, Error };

    Action action = Action::Run;
    // Help or version text for Help and Version, the reason for Error.
    QString text;
    // "" starts the control center; a path starts the viewer mode.
    QString viewerFile;
    // "--window-set NAME [--screen N] [--fullscreen]" groups, in the order given.
    QList<WindowSetStart> windowSets;
    // "--screen N" before any window set: the main window (in viewer mode, the viewer) goes to
    // monitor N; 0 for none.
    int screen = 0;
    // "--fullscreen" before any window set: the first grid window goes full screen.
    bool fullScreen = false;
    // "debug", "info" or "warning"; "" leaves it to $KSBCC_LOG.
    QString logLevel;
    // "--journal URL": sqlite or postgresql://user@host:port/database; "" when not given.
    QString journal;

    bool operator==(const StartOptions &) const = default;
};

// arguments: the program name first, as QCoreApplication::arguments() gives them.
StartOptions parseStartOptions(const QStringList &arguments);

// A screen number beyond the monitors there are: the message for the terminal, "" when all fit.
QString screenNumberProblem(const StartOptions &options, int screenCount);

} // namespace ksbcc
