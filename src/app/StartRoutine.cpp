#include "app/StartRoutine.h"

#include "app/AppLogin.h"
#include "app/Master.h"
#include "app/ProgramIcon.h"
#include "app/Splash.h"
#include "app/VideoStartOptions.h"
#include "support/AppState.h"
#include "support/FileLimit.h"
#include "support/Logging.h"
#include "support/CoreDumps.h"
#include "support/MallocSettings.h"
#include "support/Paths.h"
#include "support/PrivateFiles.h"
#include "support/Settings.h"
#include "support/StartOptions.h"
#include "support/Translate.h"
#include "support/Version.h"
#include "support/ui/ScreenPlacement.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <optional>

namespace ksbcc {

namespace {
// Help and version answer on the terminal, so they work without a display; Qt's own options
// (-platform ...) are only known once the application has taken them out.
std::optional<int> answerOnTerminal(const StartOptions &options)
{
    switch (options.action) {
    case StartOptions::Action::Help:
    case StartOptions::Action::Version:
        std::fputs(qPrintable(options.text + QLatin1Char('\n')), stdout);
        return 0;
    case StartOptions::Action::Error:
        std::fputs(qPrintable(options.text + QLatin1Char('\n')), stderr);
        std::fputs(qPrintable(Translate(QStringLiteral("Try --help.")) + QLatin1Char('\n')), stderr);
        return 2;
    case StartOptions::Action::Run:
        break;
    }
    return std::nullopt;
}
} // namespace

int runProgram(int argc, char *argv[])
{
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    const StartOptions early = parseStartOptions(raw);
    if (early.action == StartOptions::Action::Help || early.action == StartOptions::Action::Version)
        return *answerOnTerminal(early);

    switchOffCoreDumps(); // before the first password is read or typed
    raiseOpenFileLimit(); // every server queried at once holds a socket
    configureMalloc();    // before the first thread
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelvarok"));
    QApplication::setApplicationName(applicationTitle());
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(programVersionMajor())
                                            .arg(programVersionMinor())
                                            .arg(programVersionRevision()));
    QApplication::setWindowIcon(programIcon());
    // Lets the window system match the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("net.kelvarok.ksbcc"));
    installTranslations(app);

    StartOptions options = parseStartOptions(QApplication::arguments());
    // Monitors are known once the application exists; a number beyond them stops the start
    // before any window opens.
    if (options.action == StartOptions::Action::Run) {
        const QString problem = screenNumberProblem(options, int(QGuiApplication::screens().size()));
        if (!problem.isEmpty()) {
            options.action = StartOptions::Action::Error;
            options.text = problem;
        }
    }
    if (const std::optional<int> code = answerOnTerminal(options))
        return *code;
    // The log: warnings unless asked for more; set up before anything that may write to it.
    applyLogLevel(options.logLevel);
    startLogFile(userDataFolder());
    AppState state;
    // A folder that cannot keep files private is named once in the status bar.
    const auto notPrivate = [&state](const QString &folder) { state.showWarning(PrivacyNotices::text(folder)); };
    for (const QString &folder : PrivacyNotices::instance().folders())
        notPrivate(folder);
    QObject::connect(&PrivacyNotices::instance(), &PrivacyNotices::folderNotPrivate, &state, notPrivate);
    // What is left after the options is the viewer file's path.
    state.commandLine = options.viewerFile;
    state.journal = options.journal;

    if (!runPasswordCheck())
        return 0;

    Master master(&state);
    QObject::connect(&master, &Master::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    installVideoStartOptions(master, options);
    // The window manager's own placement can put a large window partly off a small screen.
    // "--screen N" without a window set: the main window (in viewer mode, the viewer) there.
    QScreen *screen = options.screen > 0 ? QGuiApplication::screens().value(options.screen - 1) : nullptr;
    // Where the operator left the main window last time, unless a monitor is asked for.
    if (!screen && !state.viewerMode() && master.restoreOwnPlace())
        master.show();
    else
        showOnMonitor(&master, screen, screen && state.viewerMode());
    // The splash goes up after the main window so that it is on top even where no window
    // manager honours the stay-on-top flag.
    if (!state.viewerMode()) {
        auto *splash = new Splash;
        if (QScreen *screen = QGuiApplication::primaryScreen())
            splash->move(screen->availableGeometry().center() - splash->rect().center());
        splash->show();
        splash->raise();
    }
    return app.exec();
}

} // namespace ksbcc
