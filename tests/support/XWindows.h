#pragma once
// The real executable in a real X server, for tests and benchmarks: an Xvfb of their own, the
// program's window found by its process id, its title and place, its pixels, and the close request
// that a window manager sends. Header-only; link X11::X11. Include it after Qt's headers (Xlib's
// macros clash with Qt's names).

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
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

// The viewable top-level window of process `pid` (by _NET_WM_PID), or 0: a child of `under` (the
// root window when none is given), or of one of its children (a window manager's frame).
inline Window windowOf(Display *display, qint64 pid, Window under = 0, int depth = 0) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, under ? under : DefaultRootWindow(display), &root, &parent, &children, &count))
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
    for (unsigned int i = 0; i < count && !found && depth < 2; ++i)
        found = windowOf(display, pid, children[i], depth + 1);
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

// A cardinal list property of `window` (empty when it has none).
inline QList<long> cardinals(Display *display, Window window, const char *name) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    QList<long> out;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, XA_CARDINAL, &type,
                           &format, &items, &after, &data) == Success &&
        data && format == 32)
        for (unsigned long i = 0; i < items; ++i)
            out << reinterpret_cast<long *>(data)[i];
    if (data)
        XFree(data);
    return out;
}

// The window with the frame its window manager put around it (_NET_FRAME_EXTENTS).
inline QRect frameOf(Display *display, Window window) {
    const QRect client = geometryOf(display, window);
    const QList<long> e = cardinals(display, window, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    if (e.size() != 4)
        return client;
    return client.adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
}

// The screen's area that windows may take (_NET_WORKAREA of the first desktop: without panels), or
// the whole screen when the window manager tells none.
inline QRect workArea(Display *display) {
    const QList<long> a = cardinals(display, DefaultRootWindow(display), "_NET_WORKAREA");
    if (a.size() >= 4)
        return QRect(int(a[0]), int(a[1]), int(a[2]), int(a[3]));
    const Screen *s = DefaultScreenOfDisplay(display);
    return QRect(0, 0, WidthOfScreen(s), HeightOfScreen(s));
}

// A window manager (Openbox) in the X server `display`, and a panel along the bottom of the screen
// that keeps `panelHeight` pixels for itself (a dock window with a strut), as a desktop's task bar
// does. `ready` once the window manager took the screen and counts the panel in its work area.
class WindowManager {
public:
    WindowManager() = default;
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;
    ~WindowManager() {
        if (_panel && _x) {
            XDestroyWindow(_x, _panel);
            XFlush(_x);
        }
        if (_process.state() != QProcess::NotRunning) {
            _process.terminate();
            if (!_process.waitForFinished(3000))
                _process.kill();
        }
    }

    bool start(const QString &display, Display *x, int panelHeight, QString *why) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (program.isEmpty()) {
            *why = QStringLiteral("openbox is not installed (package openbox)");
            return false;
        }
        _x = x;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        _process.setProcessEnvironment(env);
#ifdef Q_OS_LINUX
        _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        _process.start(program, {QStringLiteral("--sm-disable")});
        const Window root = DefaultRootWindow(x);
        QDeadlineTimer deadline(10000);
        while (cardinals(x, root, "_NET_WORKAREA").isEmpty() && !deadline.hasExpired())
            QThread::msleep(50);
        if (cardinals(x, root, "_NET_WORKAREA").isEmpty()) {
            *why = QStringLiteral("openbox did not take the screen");
            return false;
        }
        if (panelHeight > 0) {
            const Screen *s = DefaultScreenOfDisplay(x);
            const int w = WidthOfScreen(s), h = HeightOfScreen(s);
            _panel =
                XCreateSimpleWindow(x, root, 0, h - panelHeight, unsigned(w), unsigned(panelHeight), 0, 0, 0x303030);
            const Atom dock = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DOCK", False);
            XChangeProperty(x, _panel, XInternAtom(x, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(&dock), 1);
            // left, right, top, bottom, then the start and end of each edge's strut
            const long strut[12] = {0, 0, 0, panelHeight, 0, 0, 0, 0, 0, 0, 0, long(w - 1)};
            XChangeProperty(x, _panel, XInternAtom(x, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(strut), 12);
            XChangeProperty(x, _panel, XInternAtom(x, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(strut), 4);
            XSizeHints place{};
            place.flags = USPosition | PPosition;
            place.x = 0;
            place.y = h - panelHeight;
            XSetWMNormalHints(x, _panel, &place); // where it is, not where the manager would put it
            XMapWindow(x, _panel);
            XFlush(x);
            while (workArea(x).height() != h - panelHeight && !deadline.hasExpired())
                QThread::msleep(50);
            if (workArea(x).height() != h - panelHeight) {
                *why = QStringLiteral("the window manager did not count the panel");
                return false;
            }
        }
        return true;
    }

private:
    QProcess _process;
    Display *_x = nullptr;
    Window _panel = 0;
};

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
