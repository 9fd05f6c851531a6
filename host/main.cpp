// The host executable: makes the application and the main window, which registers the platform
// services, then hands the window to the library's entry and runs until the window is closed.

#include "MainWindow.h"

#include "Main.h"
#include "platform/Platform.h"
#include "services/Log.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    startupMark("application made (platform plugin, display connection)");
    QApplication::setApplicationName(QStringLiteral(TOLVANE_APP_NAME));
    QApplication::setOrganizationName(QStringLiteral("pindumart"));
    QApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(TOLVANE_APP_NAME));
    // Closing the main window ends the program, and with it the library's timers.
    QApplication::setQuitOnLastWindowClosed(true);

    int status = 0;
    {
        MainWindow window;
        startupMark("main window and platform services made");
        appMain(&window);
        status = QApplication::exec();
    }
    // The services hold Qt objects; let them go while the application still exists.
    platform::Registry::clear();
    return status;
}
