// A counter PC's screen, in the real program: an Xvfb of 1366 × 768 (the most common size of cheap
// laptops and all-in-ones) with a window manager (Openbox) and a panel that keeps the bottom 40 pixels
// for itself. The window, which would open at 1280 × 820, opens inside the screen's work area with
// its title bar, centred and not behind the panel; the order detail's action bar ("거절", "주문 접수")
// is in sight at once, and the question a button asks stays inside the window.

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "ProgramRig.h"
#include "XPixels.h"

using namespace Qt::StringLiterals;

namespace {

constexpr unsigned long orange = 0xE8590C; // a new order's main button ("주문 접수")
constexpr unsigned long white = 0xFFFFFF;  // a dialog's card
constexpr int panel = 40;

QString shot(const QString &name) {
    QDir().mkpath(QStringLiteral(TOLVANE_SCREENSHOT_DIR));
    return QStringLiteral(TOLVANE_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
}

// The band of `image` rows from `top` down where pixels of `rgb` lie: their left edge and middle
// row, or an invalid point when none does.
QPoint leftMiddleOf(const QImage &image, int top, unsigned long rgb) {
    int left = image.width(), first = -1, last = -1;
    for (int y = top; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (xwin::rgbAt(image, x, y) == rgb) {
                left = std::min(left, x);
                first = first < 0 ? y : first;
                last = y;
            }
    return first < 0 ? QPoint() : QPoint(left, (first + last) / 2);
}

} // namespace

class SmallScreenProgram : public QObject {
    Q_OBJECT

    ProgramRig _rig;
    xwin::WindowManager _wm;
    QTemporaryDir _home;

    QImage window() { return xwin::grab(_rig.x.x, _rig.window); }

private Q_SLOTS:
    void initTestCase() {
        QString why;
        _rig.screen = QSize(1366, 768);
        if (!_rig.startDesktop(&why) || !_wm.start(_rig.x.display, _rig.x.x, panel, &why))
            QSKIP(qPrintable(why));
    }

    void cleanup() {
        if (QTest::currentTestFailed())
            _rig.tellWhy(_home.path());
        _rig.stopProgram();
    }

    void theWindowFitsAndTheActionBarIsInSight() {
        QVERIFY(_rig.storeSession(_home.path()));
        QCOMPARE(_rig.placeOrders(1), qsizetype(1)); // a new order, chosen by the orders screen
        QVERIFY2(_rig.startProgram(_home.path()), qPrintable(_rig.failure));
        const QRect area = xwin::workArea(_rig.x.x);
        QCOMPARE(area, QRect(0, 0, 1366, 768 - panel));

        // Inside the work area with its frame, and still at least the minimum size.
        QTRY_VERIFY_WITH_TIMEOUT(area.contains(xwin::frameOf(_rig.x.x, _rig.window)), 5000);
        QTest::qWait(1000); // the window manager and the program have settled
        const QRect frame = xwin::frameOf(_rig.x.x, _rig.window);
        const QRect client = xwin::geometryOf(_rig.x.x, _rig.window);
        QVERIFY2(
            area.contains(frame),
            qPrintable(u"frame %1,%2 %3x%4"_s.arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        QVERIFY(client.width() >= 1000 && client.height() >= 640);
        QVERIFY2(frame.top() > 0 || frame.height() > client.height(), "the window manager put a frame on");
        // Centred across: as much room on either side (centred with a typical frame before the window
        // manager's own was known: a few pixels apart).
        QVERIFY(std::abs((frame.left() - area.left()) - (area.right() - frame.right())) <= 12);

        // The new order's "주문 접수" in the bottom band of the window: on the screen, above the panel.
        QPoint main;
        QTRY_VERIFY_WITH_TIMEOUT(!(main = leftMiddleOf(window(), client.height() - 110, orange)).isNull(), 15000);
        QVERIFY(client.top() + main.y() < area.bottom());
        window().save(shot(u"program-1366x768"_s));

        // "거절" beside it asks first: its question stays inside the window (the card is not cut at
        // the window's edges: the dimmed window shows above and below it).
        const int cancelX = main.x() - 10 - 128 / 2;
        QVERIFY(_rig.xdotool({u"mousemove"_s, u"--window"_s, QString::number(_rig.window), QString::number(cancelX),
                              QString::number(main.y()), u"click"_s, u"1"_s}));
        QImage asked;
        QTRY_VERIFY_WITH_TIMEOUT(
            xwin::countIn(asked = window(), QRect(asked.width() / 2 - 50, 0, 100, asked.height()), white) > 10000,
            5000);
        QTest::qWait(300);
        asked = window();
        asked.save(shot(u"program-1366x768-question"_s));
        const int mid = asked.width() / 2;
        QVERIFY(xwin::rgbAt(asked, mid, 2) != white);
        QVERIFY(xwin::rgbAt(asked, mid, asked.height() - 3) != white);
        QVERIFY(_rig.xdotool({u"key"_s, u"Escape"_s}));
    }
};

QTEST_GUILESS_MAIN(SmallScreenProgram)
#include "tst_small_screen_program.moc"
