#pragma once
// The real executable in a real X server, for tests and benchmarks: an Xvfb of their own, the
// program's window found by its process id, its title and place, its pixels, and the close request
// that a window manager sends. Header-only; link X11::X11. Include it after Qt's headers (Xlib's
// macros clash with Qt's names).

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xwin {

// An Xvfb with one screen of the given size, on a free display that it picks itself.
class XServer {
public:
    XServer() = default;
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    ~XServer() {
        if (x)
            XCloseDisplay(x);
        if (_process.state() != QProcess::NotRunning) {
            _process.terminate();
            if (!_process.waitForFinished(3000))
                _process.kill();
        }
    }

    // True when the server runs and `x` is connected; otherwise `why` tells what is missing.
    bool start(QSize screen, QString *why) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) {
            *why = QStringLiteral("Xvfb is not installed (package xvfb)");
            return false;
        }
        // -displayfd 1: the server writes the number of the display it took to standard output.
#ifdef Q_OS_LINUX
        // Ends with us even when we end abruptly (a crash, a time limit).
        _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        _process.start(program,
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QDeadlineTimer deadline(10000);
        while (!_process.canReadLine() && !deadline.hasExpired() && _process.state() != QProcess::NotRunning)
            _process.waitForReadyRead(100);
        if (!_process.canReadLine()) {
            *why = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(_process.readAllStandardError());
            return false;
        }
        display = QLatin1Char(':') + QString::fromLatin1(_process.readLine()).trimmed();
        x = XOpenDisplay(display.toLatin1().constData());
        // A window that vanishes between two requests is an answer, not a reason to exit.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        if (!x)
            *why = QStringLiteral("cannot connect to ") + display;
        return x != nullptr;
    }

    QString display; // ":N"
    Display *x = nullptr;

private:
    QProcess _process;
};

// The environment of a program run in the X server `display`: Qt's X11 platform, a home of its own
// in the folder `home` (no stored session, its own runtime folder, nothing of the owner's touched) and the session bus
// at `bus` (without any, D-Bus's start through X11 costs every Qt program seconds).
inline QProcessEnvironment programEnvironment(const QString &display, const QString &home, const QString &bus) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        env.insert(QString::fromLatin1(name), home + u'/' + QString::fromLatin1(name));
    // A runtime folder of its own too: the program's single-instance lock lives there.
    const QString run = home + QStringLiteral("/XDG_RUNTIME_DIR");
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    return env;
}

// The viewable top-level window of process `pid` (by _NET_WM_PID), or 0.
inline Window windowOf(Display *display, qint64 pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data && items == 1 && qint64(*reinterpret_cast<unsigned long *>(data)) == pid) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
                found = children[i];
        }
        if (data)
            XFree(data);
    }
    if (children)
        XFree(children);
    return found;
}

// The window's place and size on the screen.
inline QRect geometryOf(Display *display, Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

inline QString titleOf(Display *display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    QString title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &items, &after,
                           &data) == Success &&
        data)
        title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(items));
    if (data)
        XFree(data);
    return title;
}

// The smallest size that the window asks the window manager for, or an invalid size.
inline QSize minimumSizeOf(Display *display, Window window) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display, window, &hints, &supplied) || !(hints.flags & PMinSize))
        return {};
    return QSize(hints.min_width, hints.min_height);
}

// True when a pixel of colour `rgb` (0xRRGGBB) lies in the screen's column x, rows y to y+height.
inline bool columnHasColour(Display *display, int x, int y, int height, unsigned long rgb) {
    XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, 1, unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool found = false;
    for (int row = 0; row < height && !found; ++row)
        found = (XGetPixel(image, 0, row) & 0xFFFFFF) == rgb;
    XDestroyImage(image);
    return found;
}

// What a window manager sends when the owner presses the window's close button.
inline void askToClose(Display *display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// True when the program behind `window` answers a window manager's ping (_NET_WM_PING) within
// `ms` milliseconds. Qt answers it from the program's event loop, so a blocked UI thread does not.
inline bool answersPing(Display *display, Window window, int ms) {
    static long stamp = 1000;
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, StructureNotifyMask); // the answer is sent to the root window
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(ping);
    event.xclient.data.l[1] = ++stamp;
    event.xclient.data.l[2] = long(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        XEvent answer;
        while (XCheckTypedWindowEvent(display, root, ClientMessage, &answer))
            if (answer.xclient.message_type == protocols && Atom(answer.xclient.data.l[0]) == ping &&
                answer.xclient.data.l[1] == stamp)
                return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace xwin
