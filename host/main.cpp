// The host executable: makes the application and the main window, which registers the platform
// services, then hands the window to the library's entry and runs until the window is closed.

#include "LongRunMemory.h"
#include "MainWindow.h"
#include "SingleInstance.h"

#include "Assets.h"
#include "Main.h"
#include "config/Config.h"
#include "platform/Platform.h"
#include "services/Log.h"
#include "widgets/FirstPaint.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>

namespace {

// The application's icon in the sizes it is drawn in (the tray image is the 64-pixel one). Every size
// is decoded and sent to the window system; launchers and task bars take their larger pictures from
// the installed icon theme, so the window carries up to 128 pixels.
QIcon appIcon() {
    QIcon icon;
    for (const char *asset : {"icons/hicolor/16x16/apps/tolvane.png", "icons/hicolor/32x32/apps/tolvane.png",
                              "images/tray.png", "icons/hicolor/128x128/apps/tolvane.png"})
        icon.addPixmap(QPixmap::fromImage(assets::png(QString::fromLatin1(asset))));
    return icon;
}

} // namespace

int main(int argc, char *argv[]) {
    longRun::giveFreedMemoryBack();
    QApplication app(argc, argv);
    startupMark("application made (platform plugin, display connection)");
    QApplication::setApplicationName(config::appName());
    QApplication::setOrganizationName(QStringLiteral("pindumart"));
    QApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION));
    QGuiApplication::setDesktopFileName(config::appName());
    // Closing the main window ends the program, and with it the library's timers.
    QApplication::setQuitOnLastWindowClosed(true);

    // One program per session: a later start brings this one to the front and ends with 0.
    SingleInstance instance;
    if (!instance.claim())
        return 0;

    int status = 0;
    {
        MainWindow window;
        QObject::connect(&instance, &SingleInstance::anotherStart, &window, [&window] {
            qCInfo(lcApp()) << "another start: the window comes to the front";
            if (window.isMinimized())
                window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
            window.show();
            window.raise();
            window.activateWindow();
        });
        startupMark("main window and platform services made");
        appMain(&window, AppStart{.unguarded = !instance.guarded()});
        // Once the first frame is out: later starts are answered from then on (at the latest after
        // two seconds, should the window not be drawn), and the window gets its icon (its pictures
        // are decoded and sent to the window system with it; the window has what it needs without
        // them).
        afterFirstPaint(&window, [&instance] {
            instance.listen();
            QApplication::setWindowIcon(appIcon());
        });
        QTimer::singleShot(2000, &instance, [&instance] { instance.listen(); });
        status = QApplication::exec();
    }
    // The services hold Qt objects; let them go while the application still exists. The
    // preferences store waits there for its last write to reach the file, and only then may a new
    // start run by itself: it reads the preferences as this run left them (a start during the exit
    // would read the old file, and its next whole-file write drop this run's last changes, a
    // sign-out or a new token among them).
    instance.releaseAfter([] { platform::Registry::clear(); });
    return status;
}
