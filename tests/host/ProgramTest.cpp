// The host executable as the owner starts it, in a real X server (Xvfb started by the test): its
// one window opens with the start-up options (1280x820, centred, titled), and closing that window
// ends the program with exit status 0.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The program's viewable top-level window: the one whose _NET_WM_PID is `pid`.
Window windowOf(Display *display, qint64 pid) {
    // Only direct children of the root are searched. That is enough here because the test starts
    // no window manager, which could wrap the program's window in a frame of its own.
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
        // Xlib hands 32-bit properties back as an array of long, whatever the size of long, hence
        // the cast to unsigned long. A window without the property still returns Success, so the
        // data and the item count are checked before the value is read.
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success &&
            data && items == 1 && qint64(*reinterpret_cast<unsigned long *>(data)) == pid) {
            // A window that exists but is not yet mapped is passed over, so the caller can keep
            // polling until it is really on screen.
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

QString titleOf(Display *display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    QString title;
    // The length is counted in 32-bit units, so 256 allows 1024 bytes of title. For UTF-8 text the
    // item count is in bytes, which is what fromUtf8 needs. Without the property the title stays
    // empty.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 256, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &items, &after,
                           &data) == Success &&
        data)
        title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(items));
    if (data)
        XFree(data);
    return title;
}

// What a window manager sends when the owner presses the close button.
void askToClose(Display *display, Window window) {
    // This asks the program to close the window itself, so its own closing path runs; destroying
    // the window from here would bypass that.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // Xlib buffers requests. The caller next waits for the process and makes no further X call, so
    // without the flush the message might never leave.
    XFlush(display);
}

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT

    QProcess _server;
    QString _display;
    // Stays null when initTestCase skips or fails early; cleanupTestCase runs even then and has to
    // check it.
    Display *_x = nullptr;
    QTemporaryDir _home;

private Q_SLOTS:
    void initTestCase() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed (package xvfb)");
        QVERIFY(_home.isValid());
        // -displayfd 1: the server picks a free display and writes its number to standard output.
        _server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        QVERIFY2(_server.waitForStarted(5000), qPrintable(_server.errorString()));
        // Waiting for a whole line avoids reading half a number. A line of 99 then becomes the
        // display name :99, used both for the test's own connection and for the program.
        QTRY_VERIFY_WITH_TIMEOUT(_server.canReadLine(), 10000);
        _display = QLatin1Char(':') + QString::fromLatin1(_server.readLine()).trimmed();
        _x = XOpenDisplay(_display.toLatin1().constData());
        QVERIFY2(_x, qPrintable(_display));
    }

    void cleanupTestCase() {
        // The connection is closed before the server is stopped. Xlib ends the whole process when
        // it finds its server gone.
        if (_x)
            XCloseDisplay(_x);
        if (_server.state() != QProcess::NotRunning) {
            _server.terminate();
            _server.waitForFinished(3000);
        }
    }

    void opensItsWindowAndEndsWhenItCloses() {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), _display);
        // Overrides a platform choice inherited from the environment, which could keep the window
        // off the test's X server.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // A home of its own: no stored session, nothing of the owner's touched.
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            env.insert(QString::fromLatin1(name), _home.filePath(QString::fromLatin1(name)));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        // TOLVANE_EXE must expand to a string literal holding the program's path, since
        // QStringLiteral accepts nothing else.
        program.start(QStringLiteral(TOLVANE_EXE), {});
        QVERIFY2(program.waitForStarted(5000), qPrintable(program.errorString()));
        // A failed QVERIFY or QCOMPARE returns from the slot at once, so the guard ends the
        // program on those ways out. After a normal end it does nothing.
        auto stop = qScopeGuard([&] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(3000);
            }
        });

        Window window = 0;
        // The assignment inside the condition is repeated on each poll and keeps the handle that
        // finally matched.
        QTRY_VERIFY_WITH_TIMEOUT((window = windowOf(_x, program.processId())) != 0, 15000);
        XWindowAttributes a;
        QVERIFY(XGetWindowAttributes(_x, window, &a));
        QCOMPARE(QSize(a.width, a.height), QSize(1280, 820));
        int x = 0, y = 0;
        Window child = 0;
        // Attributes give a position relative to the parent, so the window's origin is translated
        // to root coordinates. Centred on the 1600x1000 screen, that is (160, 90).
        XTranslateCoordinates(_x, window, DefaultRootWindow(_x), 0, 0, &x, &y, &child);
        QCOMPARE(QPoint(x, y), QPoint((1600 - 1280) / 2, (1000 - 820) / 2));
        QCOMPARE(titleOf(_x, window), QStringLiteral("핀두마트 사장님"));
        XSizeHints hints{};
        long supplied = 0;
        QVERIFY(XGetWMNormalHints(_x, window, &hints, &supplied));
        // The minimum size fields mean something only when this flag is set.
        QVERIFY(hints.flags & PMinSize);
        QCOMPARE(QSize(hints.min_width, hints.min_height), QSize(1000, 640));

        askToClose(_x, window);
        QVERIFY2(program.waitForFinished(10000), "the program did not end when its window closed");
        // Checked before the exit code, which is valid only if the program did not crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

// The test itself talks to X through Xlib alone, so it needs no display of its own to start.
QTEST_GUILESS_MAIN(ProgramTest)
#include "ProgramTest.moc"
