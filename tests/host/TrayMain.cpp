// The desktop of the tray test, set up before the application starts (Qt reads the session bus and
// the display then): a private session bus and an Xvfb.

#include "PrivateBus.h"

#include <QString>

#include "XWindows.h"

int runTrayTest(int argc, char *argv[], const QString &noDesktop);

int main(int argc, char *argv[]) {
    PrivateBus bus;
    xwin::XServer server;
    QString why;
    if (bus.start(&why) && server.start(QSize(800, 600), &why)) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());
        qputenv("DISPLAY", server.display.toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        why.clear();
    }
    return runTrayTest(argc, argv, why);
}
