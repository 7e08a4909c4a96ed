#include "support/StartOptions.h"

#include "support/Files.h"
#include "support/Settings.h"
#include "support/Translate.h"
#include "support/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace ksbcc {

StartOptions parseStartOptions(const QStringList &arguments)
{
    StartOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(applicationTitle());
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption windowSet(QStringLiteral("window-set"),
                                       Translate(QStringLiteral("Opens the window set <name> after the start.")),
                                       QStringLiteral("name"));
    const QCommandLineOption fullScreen(QStringLiteral("fullscreen"),
                                        Translate(QStringLiteral("Shows the first grid window full screen.")));
    parser.addOption(windowSet);
    parser.addOption(fullScreen);
    parser.addPositionalArgument(QStringLiteral("file"), Translate(QStringLiteral("A viewer file to open.")),
                                 QStringLiteral("[file]"));

    if (!parser.parse(arguments.isEmpty() ? QStringList{QStringLiteral("ksbcc")} : arguments)) {
        options.action = StartOptions::Action::Error;
        options.text = parser.errorText();
        return options;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        options.action = StartOptions::Action::Help;
        options.text = parser.helpText();
        // The usage line names the program as given here, without its folder (before the
        // application exists the parser knows no name at all).
        const QString used = QCoreApplication::instance() ? QCoreApplication::arguments().value(0)
                                                          : QStringLiteral("<executable_name>");
        const qsizetype at = options.text.indexOf(used);
        if (!used.isEmpty() && at >= 0 && at < options.text.indexOf(QLatin1Char('\n')))
            options.text.replace(at, used.size(), QFileInfo(arguments.value(0, QStringLiteral("ksbcc"))).fileName());
        return options;
    }
    if (parser.isSet(version)) {
        options.action = StartOptions::Action::Version;
        options.text = applicationTitle() + QLatin1Char(' ') + programVersionText();
        return options;
    }

    QString file = parser.positionalArguments().join(QLatin1Char(' '));
    if (file.size() >= 2 && file.startsWith(QLatin1Char('"')) && file.endsWith(QLatin1Char('"')))
        file = file.mid(1, file.size() - 2);
    options.viewerFile = file;
    options.fullScreen = parser.isSet(fullScreen);
    if (parser.isSet(windowSet)) {
        const QStringList names = parser.values(windowSet);
        options.windowSet = names.constLast();
        if (names.size() > 1 || !isPlainFileName(options.windowSet)) {
            options.action = StartOptions::Action::Error;
            options.text = names.size() > 1 ? Translate(QStringLiteral("Only one window set can be opened at start."))
                                            : Translate(QStringLiteral("Not a window-set name: %1")).arg(options.windowSet);
        }
    }
    return options;
}

} // namespace ksbcc
