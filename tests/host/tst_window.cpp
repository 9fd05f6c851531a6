// Window management over a real main window (offscreen platform): the start-up options applied in
// their order give the size, the minimum size, the background, the title and a centred position on
// the screen under the mouse pointer; the window leaves full screen, maximised and minimised
// states, shows and comes to the front.

#include "FakePlatform.h"
#include "platform/QtScreenInfo.h"
#include "platform/QtWindowManager.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

using platform::ScreenArea;

Q_DECLARE_METATYPE(QList<ScreenArea>)

namespace {
// The second window option of start-up: out of full screen, maximised and minimised states.
void leaveSpecialStates(platform::WindowManager &wm) {
    if (wm.isFullScreen())
        wm.leaveFullScreen();
    if (wm.isMaximized())
        wm.unmaximize();
    if (wm.isMinimized())
        wm.restore();
}
} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startUpOptionsInOrder() {
        QMainWindow window;
        window.resize(640, 480);
        auto screens = std::make_shared<FakeScreenInfo>();
        screens->screenList = {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), true},
                               {QRect(1920, 0, 2560, 1440), QRect(1920, 30, 2560, 1410), false}};
        screens->cursorAt = QPoint(2500, 700);
        QtWindowManager wm(&window, screens);

        wm.ensureInitialized();
        wm.setTitleBarNormal();
        leaveSpecialStates(wm);
        wm.setSize(QSize(1280, 820));
        wm.centerOnCursorScreen();
        wm.setMinimumSize(QSize(1000, 640));
        wm.setBackgroundColor(0xFFF4F4F6u);
        wm.setTitle(QStringLiteral("핀두마트 사장님"));
        wm.show();
        wm.focus();

        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(1280, 820));
        QCOMPARE(window.minimumSize(), QSize(1000, 640));
        QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QCOMPARE(window.windowTitle(), QStringLiteral("핀두마트 사장님"));
        QCOMPARE(window.palette().color(QPalette::Window), QColor(244, 244, 246));
        QVERIFY(window.autoFillBackground());
        QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(window.windowFlags() & Qt::WindowMinMaxButtonsHint);
        QVERIFY(!(window.windowFlags() & Qt::FramelessWindowHint));
        // Centred on the visible area of the second screen, which holds the pointer, with the frame a
        // window manager puts around it (its corner is the position).
        const QMargins frame = QtWindowManager::typicalFrame;
        QCOMPARE(window.pos(), QPoint(1920 + (2560 - 1280 - frame.left() - frame.right()) / 2,
                                      30 + (1410 - 820 - frame.top() - frame.bottom()) / 2));
        QVERIFY(window.isVisible());

        // The owner cannot make it smaller than the minimum.
        window.resize(800, 500);
        QCOMPARE(window.size(), QSize(1000, 640));
    }

    // A counter PC's 1366 × 768 screen with a panel: the window opens inside the visible area with
    // its title bar (smaller than 1280 × 820, never below the minimum), centred; moved by the owner
    // so that it sticks out of the screen, it is left alone; fitted again when asked (a new screen).
    void fitsASmallScreen() {
        QMainWindow window;
        window.resize(640, 480);
        auto screens = std::make_shared<FakeScreenInfo>();
        screens->screenList = {{QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 728), true}};
        screens->cursorAt = QPoint(600, 300);
        QtWindowManager wm(&window, screens);
        wm.setSize(QSize(1280, 820));
        wm.centerOnCursorScreen();
        wm.setMinimumSize(QSize(1000, 640));
        const QMargins frame = QtWindowManager::typicalFrame;
        QCOMPARE(window.size(), QSize(1280, 728 - frame.top() - frame.bottom()));
        QCOMPARE(window.pos(), QPoint((1366 - 1280 - 8) / 2, 0));
        wm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        QCOMPARE(window.size(), QSize(1280, 692)); // the offscreen frame is none: it fits as it is

        // The window goes to a smaller screen (a projector at 1024 × 680): fitted to it with its
        // frame, down to its minimum, its frame at the area's corner.
        const QRect inner = window.geometry(), outer = window.frameGeometry();
        const QSize edges(outer.width() - inner.width(), outer.height() - inner.height());
        screens->screenList = {{QRect(0, 0, 1024, 680), QRect(0, 0, 1024, 680), true}};
        auto *fit = window.findChild<ScreenFit *>();
        QVERIFY(fit);
        fit->fit();
        QCOMPARE(window.size(), QSize(1024, 680) - edges);
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(0, 0));
        screens->screenList = {{QRect(0, 0, 800, 600), QRect(0, 0, 800, 600), true}};
        fit->fit();
        QCOMPARE(window.size(), QSize(1000, 640)); // never below the minimum
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(0, 0));
    }

    void fittedSize_data() {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("expected");
        const QSize wanted(1280, 820);
        QTest::newRow("a large screen") << QSize(1920, 1040) << wanted;
        QTest::newRow("1366 x 768 with a panel") << QSize(1366, 728) << QSize(1280, 692);
        QTest::newRow("1280 x 1024") << QSize(1280, 1024) << QSize(1272, 820);
        QTest::newRow("smaller than the minimum") << QSize(1024, 600) << QSize(1016, 640);
    }
    void fittedSize() {
        QFETCH(QSize, area);
        QFETCH(QSize, expected);
        QCOMPARE(QtWindowManager::fittedSize(QSize(1280, 820), QSize(1000, 640), area, QtWindowManager::typicalFrame),
                 expected);
    }

    void centredPosition_data() {
        QTest::addColumn<QList<ScreenArea>>("screens");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QPoint>("expected");
        const ScreenArea left{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), false};
        const ScreenArea right{QRect(1920, 0, 1920, 1080), QRect(1920, 24, 1920, 1056), true};
        QTest::newRow("pointer on the first") << QList{left, right} << QPoint(10, 10) << QPoint(320, 110);
        QTest::newRow("pointer on the second") << QList{left, right} << QPoint(2000, 500) << QPoint(2240, 142);
        QTest::newRow("pointer nowhere: primary") << QList{left, right} << QPoint(-500, -500) << QPoint(2240, 142);
        QTest::newRow("no primary: the first") << QList{left} << QPoint(-1, -1) << QPoint(320, 110);
        const ScreenArea small{QRect(0, 0, 1024, 600), QRect(0, 30, 1024, 570), true};
        QTest::newRow("screen smaller than the window") << QList{small} << QPoint(5, 5) << QPoint(0, 30);
    }

    void centredPosition() {
        QFETCH(QList<ScreenArea>, screens);
        QFETCH(QPoint, cursor);
        QFETCH(QPoint, expected);
        QCOMPARE(QtWindowManager::centredPosition(screens, cursor, QSize(1280, 820)), expected);
    }

    void leavesSpecialStates_data() {
        QTest::addColumn<int>("state");
        QTest::newRow("full screen") << int(Qt::WindowFullScreen);
        QTest::newRow("maximised") << int(Qt::WindowMaximized);
        QTest::newRow("minimised") << int(Qt::WindowMinimized);
    }

    void leavesSpecialStates() {
        QFETCH(int, state);
        QMainWindow window;
        QtWindowManager wm(&window, std::make_shared<QtScreenInfo>());
        window.setWindowState(Qt::WindowState(state));
        window.show();
        QCOMPARE(wm.isFullScreen(), state == Qt::WindowFullScreen);
        QCOMPARE(wm.isMaximized(), state == Qt::WindowMaximized);
        QCOMPARE(wm.isMinimized(), state == Qt::WindowMinimized);
        leaveSpecialStates(wm);
        QCOMPARE(window.windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized),
                 Qt::WindowStates());
        wm.setSize(QSize(1280, 820));
        QCOMPARE(window.size(), QSize(1280, 820));
    }

    void showRestoresAMinimisedWindow() {
        QMainWindow window;
        QtWindowManager wm(&window, std::make_shared<QtScreenInfo>());
        window.showMinimized();
        wm.show();
        wm.focus();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
    }

    void screenInfoTellsTheScreens() {
        QtScreenInfo info;
        const QList<ScreenArea> screens = info.screens();
        QCOMPARE(screens.size(), QGuiApplication::screens().size());
        QVERIFY(!screens.isEmpty());
        QCOMPARE(screens.first().frame, QGuiApplication::screens().first()->geometry());
        QCOMPARE(screens.first().visible, QGuiApplication::screens().first()->availableGeometry());
        QCOMPARE(std::count_if(screens.begin(), screens.end(), [](const ScreenArea &s) { return s.primary; }), 1);
    }

    void callsFailOnceTheWindowIsGone() {
        auto *window = new QMainWindow;
        QtWindowManager wm(window, std::make_shared<QtScreenInfo>());
        delete window;
        QVERIFY_THROWS_EXCEPTION(platform::ServiceFailure, wm.ensureInitialized());
        QVERIFY_THROWS_EXCEPTION(platform::ServiceFailure, wm.show());
        QVERIFY_THROWS_EXCEPTION(platform::ServiceFailure, wm.setTitle(QStringLiteral("x")));
    }
};

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
