/*
 * Turns the command line into a StartOptions value that says whether to run, print help or
 * version, or report an error, and which window sets, monitors, full-screen flags, log level,
 * journal and viewer file to start with. QCommandLineParser splits the arguments, and help and
 * version return before anything else is checked. After the log level is checked, the options are
 * walked in the order they were typed, so each --screen and --fullscreen attaches to the latest
 * --window-set, or to the top-level fields when none came before it. screenNumberProblem is a
 * separate check, because it needs the monitor count and parsing does not know it.
 */
#include "support/StartOptions.h"

#include "support/Files.h"
#include "support/Logging.h"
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
    const QCommandLineOption screen(
        QStringLiteral("screen"),
        Translate(QStringLiteral("Shows the window set before it on monitor <n> (1 is the first); before any window set, the main window or the viewer file.")),
        QStringLiteral("n"));
    const QCommandLineOption fullScreen(
        QStringLiteral("fullscreen"),
        Translate(QStringLiteral("Shows the window set before it full screen; before any window set, the first grid window. Several --window-set groups fill several monitors.")));
    const QCommandLineOption logLevel(QStringLiteral("log-level"),
                                      Translate(QStringLiteral("Writes more to ksbcc.log in the per-user data folder: <level> is debug, info or warning (the default).")),
                                      QStringLiteral("level"));
    const QCommandLineOption journal(QStringLiteral("journal"),
                                     Translate(QStringLiteral("Keeps the event journal in <url>: sqlite (this workstation's own, the default) or postgresql://user@host:port/database, shared by a control room. The password comes from ~/.pgpass, PGPASSWORD or a service file.")),
                                     QStringLiteral("url"));
    parser.addOption(windowSet);
    parser.addOption(journal);
    parser.addOption(screen);
    parser.addOption(fullScreen);
    parser.addOption(logLevel);
    parser.addPositionalArgument(QStringLiteral("file"), Translate(QStringLiteral("A viewer file to open.")),
                                 QStringLiteral("[file]"));

    // The parser takes the first entry as the program name and skips it, so an empty list is given
    // a name to skip.
    if (!parser.parse(arguments.isEmpty() ? QStringList{QStringLiteral("ksbcc")} : arguments)) {
        options.action = StartOptions::Action::Error;
        options.text = parser.errorText();
        return options;
    }
    // --help-all is looked up by its name, as there is no option object for it here.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        options.action = StartOptions::Action::Help;
        options.text = parser.helpText();
        // The usage line names the program as given here, without its folder (before the
        // application exists the parser knows no name at all).
        const QString used = QCoreApplication::instance() ? QCoreApplication::arguments().value(0)
                                                          : QStringLiteral("<executable_name>");
        // Only a match on the first line, the usage line, is replaced, and it is replaced by the
        // file name of the first argument: a run as /opt/app/bin/ksbcc shows "ksbcc".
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

    // The positional words are joined with single spaces into one path, and one pair of
    // surrounding double quotes is dropped: the words "My and file.vwr" become My file.vwr. A lone
    // quote character is kept, because its size is 1.
    QString file = parser.positionalArguments().join(QLatin1Char(' '));
    if (file.size() >= 2 && file.startsWith(QLatin1Char('"')) && file.endsWith(QLatin1Char('"')))
        file = file.mid(1, file.size() - 2);
    options.viewerFile = file;
    options.logLevel = parser.value(logLevel);
    options.journal = parser.value(journal);
    if (!isLogLevel(options.logLevel)) {
        options.action = StartOptions::Action::Error;
        options.text = Translate(QStringLiteral("Not a log level: %1 (debug, info or warning)")).arg(options.logLevel);
        return options;
    }
    // Each --screen and --fullscreen belongs to the --window-set before it, so the options are
    // taken in the order they were given.
    const QStringList names = parser.optionNames();
    // optionNames lists an option once for each time it was given, so nextSet and nextScreen walk
    // these value lists in step with it.
    const QStringList setNames = parser.values(windowSet);
    const QStringList screenTexts = parser.values(screen);
    qsizetype nextSet = 0;
    qsizetype nextScreen = 0;
    const auto fail = [&options](const QString &text) {
        options.action = StartOptions::Action::Error;
        options.text = text;
        return options;
    };
    for (const QString &name : names) {
        if (name == windowSet.names().constFirst()) {
            const QString set = setNames.value(nextSet++);
            if (!isPlainFileName(set))
                return fail(Translate(QStringLiteral("Not a window-set name: %1")).arg(set));
            options.windowSets.append(WindowSetStart{set, 0, false});
        } else if (name == screen.names().constFirst()) {
            const QString text = screenTexts.value(nextScreen++);
            bool ok = false;
            const int number = text.toInt(&ok);
            if (!ok || number < 1)
                return fail(Translate(QStringLiteral("Not a screen number: %1 (1 is the first screen)")).arg(text));
            // target is a reference, so one check and one assignment serve both the top-level
            // screen and the latest window set. A non-zero value means that owner already has a
            // screen: "--window-set a --screen 1 --screen 2" fails on 2.
            int &target = options.windowSets.isEmpty() ? options.screen : options.windowSets.last().screen;
            if (target != 0)
                return fail(Translate(QStringLiteral("Each --screen needs a --window-set of its own before it: %1"))
                                .arg(text));
            target = number;
        } else if (name == fullScreen.names().constFirst()) {
            // A repeated --fullscreen is not an error; it only sets the flag again.
            if (options.windowSets.isEmpty())
                options.fullScreen = true;
            else
                options.windowSets.last().fullScreen = true;
        }
    }
    return options;
}

// Only the highest requested number is compared with the count: with screens 1, 3 and 2 on a
// two-monitor display, the message names screen 3. A value of 0, meaning none, never exceeds the
// count.
QString screenNumberProblem(const StartOptions &options, int screenCount)
{
    int highest = options.screen;
    for (const WindowSetStart &set : options.windowSets)
        highest = qMax(highest, set.screen);
    if (highest <= screenCount)
        return QString();
    return Translate(QStringLiteral("There is no screen %1: this display has %2 screen(s).")).arg(highest).arg(screenCount);
}

} // namespace ksbcc
