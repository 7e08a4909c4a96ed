#include "app/StartRoutine.h"

#include "app/AppLogin.h"
#include "app/ImageList.h"
#include "app/Master.h"
#include "app/Splash.h"
#include "support/AppState.h"
#include "support/Settings.h"
#include "support/Translate.h"
#include "support/Version.h"

#include <QApplication>
#include <QScreen>

namespace ksbcc {

int runProgram(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelvarok"));
    QApplication::setApplicationName(applicationTitle());
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(programVersionMajor())
                                            .arg(programVersionMinor())
                                            .arg(programVersionRevision()));
    QApplication::setWindowIcon(imageIcon(QStringLiteral("camera")));
    installTranslations(app);

    AppState state;
    // The whole command line after the program name is the viewer file's path.
    QStringList args = QApplication::arguments();
    args.removeFirst();
    state.commandLine = args.join(QLatin1Char(' '));

    if (!runPasswordCheck(state, readSetting(QStringLiteral("AP"))))
        return 0;

    Master master(&state);
    QObject::connect(&master, &Master::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    master.show();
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
