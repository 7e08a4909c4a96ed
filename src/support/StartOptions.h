#pragma once

#include <QString>
#include <QStringList>

namespace ksbcc {

// What the command line asks for. Options come first; whatever is left is the path of a viewer
// file, as before (several words are one path, a pair of double quotes around it is removed).
struct StartOptions
{
    enum class Action { Run, Help, Version, Error };

    Action action = Action::Run;
    // Help or version text for Help and Version, the reason for Error.
    QString text;
    // "" starts the control center; a path starts the viewer mode.
    QString viewerFile;
    // A window set to open once the start sequence has run ("" for none).
    QString windowSet;
    // The first grid window goes full screen.
    bool fullScreen = false;

    bool operator==(const StartOptions &) const = default;
};

// arguments: the program name first, as QCoreApplication::arguments() gives them.
StartOptions parseStartOptions(const QStringList &arguments);

} // namespace ksbcc
