// The app frame in the real program: `tolvane` in an Xvfb of the test's own, with a home of its own,
// against the demo service started by the test on the API address the program was built with. The
// window opens with its start-up options on the sign-in screen, the demo account typed on the
// keyboard reaches the shell (with the update offered by the service) and its orders list with the
// service's orders, an order placed at the service then appears in the list without a restart, and
// closing the window ends the program with exit status 0. Screenshots go to <build>/screenshots.

#include <algorithm>

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "BuiltInApi.h"
#include "DemoCall.h"
#include "Leftovers.h"
#include "XPixels.h"

using namespace Qt::StringLiterals;

namespace {

const QSize screenSize(1920, 1080);
// Centred with the title bar a window manager puts around it (a typical one: 4, 32, 4, 4), which this
// screen, without a window manager, leaves off.
const QRect expectedGeometry((1920 - 1280 - 8) / 2, (1080 - 820 - 36) / 2, 1280, 820);
constexpr unsigned long brand = 0x0B8F55;      // the sign-in button
constexpr unsigned long white = 0xFFFFFF;      // the shell's rail
constexpr unsigned long grey = 0xF4F4F6;       // the screens' ground
constexpr unsigned long greenBar = 0xE6F4ED;   // the update bar
constexpr unsigned long orange = 0xE8590C;     // a new order's strip
constexpr unsigned long doneCard = 0xF7F7F9;   // a finished order's card
constexpr unsigned long chosenCard = 0xEAF6F0; // the selected order's card
constexpr unsigned long qtyPill = 0x191A1E;    // the quantity pill of a line in the order's detail
// The orders list: the shell's rail is 190 wide, a divider, then the list pane (380) with 12 px on each
// side of the cards; the cards' left strip is 4 px wide.
constexpr int stripX = 190 + 1 + 12 + 2;
constexpr int cardX = 190 + 1 + 190;
// The rail's "설정" entry, and the left end of the track of the settings pane's "지금 주문 받기" switch
// (the pane shown from its top), both under the update bar that the test's service brings up.
constexpr int railX = 95;
constexpr int settingsRailY = 317;
constexpr int switchX = 999;
constexpr int deliversY = 733;
// The order detail's quantity pills stand in this column; the settings pane's "소리 크기" slider at
// (volumeX, volumeY) with the pane shown from its top.
constexpr int pillX = 1092;
constexpr int volumeX = 850;
constexpr int volumeY = 286;
// With the settings pane scrolled seven notches of the wheel (60 px each) from its top: the number
// fields "최소 주문 금액" and "배달비", and the pill "+20분" of "오늘 더 걸려요".
constexpr int fieldX = 970;
constexpr int minOrderY = 465;
constexpr int deliveryFeeY = 544;
constexpr int plus20X = 933;
constexpr int plus20Y = 750;

using xwin::columnHas;
using xwin::grab;
using xwin::rgbAt;

// The rows of column x between y1 and y2 that hold `rgb`.
int countInColumn(const QImage &image, int x, int y1, int y2, unsigned long rgb) {
    return xwin::countIn(image, QRect(x, y1, 1, y2 - y1 + 1), rgb);
}

// The first row of column x between y1 and y2 that holds `rgb`, or -1.
int firstInColumn(const QImage &image, int x, int y1, int y2, unsigned long rgb) {
    for (int y = y1; y <= y2 && y < image.height(); ++y)
        if (rgbAt(image, x, y) == rgb)
            return y;
    return -1;
}

// The order detail's main button is offered when its ground, near its right end, is a colour of its
// own (a status's colour); greyed while a move is under way.
bool mainOffered(const QImage &i, int y) {
    if (i.isNull())
        return false;
    const QColor c = QColor::fromRgb(i.pixel(1240, y));
    return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 80;
}
// A question is up: the window behind it is dimmed, the rail no longer white.
bool asking(const QImage &i) { return !i.isNull() && rgbAt(i, 95, 400) != white; }

bool onSignIn(const QImage &i) {
    return !i.isNull() && columnHas(i, i.width() / 2, 300, 700, brand) && rgbAt(i, 95, 400) == grey;
}
bool onShell(const QImage &i) {
    return !i.isNull() && rgbAt(i, 95, 400) == white && !columnHas(i, i.width() / 2, 300, 700, brand);
}

QString shot(const QString &name) {
    QDir().mkpath(QStringLiteral(TOLVANE_SCREENSHOT_DIR));
    return QStringLiteral(TOLVANE_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
}

} // namespace

class AppFrameProgram : public QObject {
    Q_OBJECT

    xwin::XServer _x;
    QTemporaryDir _home;
    QProcess _service;
    QProcess _program;
    Window _window = 0;
    QString _api;
    QNetworkAccessManager _network;
    qint64 _placed = 0;
    QString _token;
    qint64 _typedMinOrder = 0; // a minimum order typed and left in its field when the window closes

    // An order as the service stores it, read through its API with the demo account.
    QJsonObject storedOrder(qint64 id) {
        if (_token.isEmpty())
            _token = call("POST", u"/marts/auth/login"_s, R"({"login_id":"demo","login_pw":"demo1234"})")
                         .value(u"token"_s)
                         .toString();
        const QJsonArray items =
            demoCall(_network, _api + u"/marts/me/orders?limit=200"_s, "GET", {}, _token).value(u"items"_s).toArray();
        for (const QJsonValue &v : items)
            if (v.toObject().value(u"id"_s).toInteger() == id)
                return v.toObject();
        return {};
    }
    QString statusOf(qint64 id) { return storedOrder(id).value(u"status"_s).toString(); }

    // The alert settings as the program stored them in its preferences file.
    QVariant storedPreference(const QString &key) {
        return QSettings(_home.filePath(u"XDG_CONFIG_HOME/pindumart/tolvane/tolvane.ini"_s), QSettings::IniFormat)
            .value(key);
    }

    // The mouse at (x, y) of the window.
    bool pointAt(int x, int y) {
        return xdotool(
            {u"mousemove"_s, u"--window"_s, QString::number(_window), QString::number(x), QString::number(y)});
    }
    bool clickAt(int x, int y) { return pointAt(x, y) && xdotool({u"click"_s, u"1"_s}); }
    // Turns the wheel `notches` times where the mouse is: down (away from the owner) or up.
    bool wheel(int notches, bool down) {
        return xdotool(
            {u"click"_s, u"--repeat"_s, QString::number(notches), u"--delay"_s, u"120"_s, down ? u"5"_s : u"4"_s});
    }

    // The mart's settings as the service stores them, read through its API with the demo account.
    QJsonObject storedSettings() { return demoCall(_network, _api + u"/marts/me/settings"_s, "GET", {}, _token); }

    QJsonObject call(const QByteArray &verb, const QString &path, const QByteArray &body = {}) {
        return demoCall(_network, _api + path, verb, body);
    }

    // Runs xdotool against the test's X server.
    bool xdotool(const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, _x.display);
        p.setProcessEnvironment(env);
        p.start(u"xdotool"_s, args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QImage screen() { return grab(_x.x, _window); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(_home.isValid());
        if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            QSKIP("xdotool is not installed (package xdotool)");

        // The program talks to the API address it was built with: the demo service must listen there.
        QString unavailable;
        const int port = builtInApi::freePort(&unavailable);
        if (!port)
            QSKIP(qPrintable(unavailable));
        _service.setProcessChannelMode(QProcess::SeparateChannels);
        _service.start(QStringLiteral(TOLVANE_DEMO_SERVICE),
                       {u"--port"_s, QString::number(port), u"--db"_s, _home.filePath(u"demo.sqlite"_s),
                        u"--order-every"_s, u"0"_s, u"--latest-version"_s, u"9.9.9"_s, u"--latest-url"_s,
                        u"https://example.com/tolvane-9.9.9"_s, u"--latest-notes"_s, u"주문 목록이 더 빨라졌어요"_s});
        QVERIFY2(_service.waitForStarted(5000), qPrintable(_service.errorString()));
        QDeadlineTimer ready(20000);
        while (!_service.canReadLine() && !ready.hasExpired() && _service.state() == QProcess::Running)
            _service.waitForReadyRead(100);
        if (_service.state() != QProcess::Running)
            QSKIP(qPrintable(u"the demo service did not start: "_s +
                             QString::fromLocal8Bit(_service.readAllStandardError())));
        QVERIFY2(_service.readLine().startsWith("listening on"), "the demo service did not report its address");
        _api = u"http://127.0.0.1:%1"_s.arg(port);

        QString why;
        if (!_x.start(screenSize, &why))
            QSKIP(qPrintable(why));
    }

    void cleanupTestCase() {
        if (_program.state() != QProcess::NotRunning) {
            _program.kill();
            _program.waitForFinished(3000);
        }
        // The speech-dispatcher (and its modules) that the program's sound helper started in the
        // private runtime folder: it forks into the background and outlives the program.
        leftovers::end(_home.path());
        if (_service.state() != QProcess::NotRunning) {
            _service.terminate();
            if (!_service.waitForFinished(5000))
                _service.kill();
        }
    }

    void windowOpensOnTheSignInScreen() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, _x.display);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        // A home of its own: no stored session, nothing of the owner's touched.
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            env.insert(QString::fromLatin1(name), _home.filePath(QString::fromLatin1(name)));
        QDir().mkpath(_home.filePath(u"run"_s));
        QFile::setPermissions(_home.filePath(u"run"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(u"XDG_RUNTIME_DIR"_s, _home.filePath(u"run"_s));
        // No session bus: the keychain and the notification service are missing at once.
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + _home.filePath(u"no-bus"_s));
        _program.setProcessEnvironment(env);
        _program.setProcessChannelMode(QProcess::ForwardedChannels);
        _program.start(QStringLiteral(TOLVANE_EXE), {});
        QVERIFY2(_program.waitForStarted(5000), qPrintable(_program.errorString()));

        QTRY_VERIFY_WITH_TIMEOUT((_window = xwin::windowOf(_x.x, _program.processId())) != 0, 15000);
        QCOMPARE(xwin::titleOf(_x.x, _window), u"핀두마트 사장님"_s);
        QTRY_COMPARE_WITH_TIMEOUT(xwin::geometryOf(_x.x, _window), expectedGeometry, 5000);
        QCOMPARE(xwin::minimumSizeOf(_x.x, _window), QSize(1000, 640));
        QTRY_VERIFY_WITH_TIMEOUT(onSignIn(screen()), 15000);
        QTest::qWait(300);
        QVERIFY(screen().save(shot(u"program-login"_s)));
    }

    void demoAccountReachesTheShell() {
        QVERIFY(_window);
        QVERIFY(xdotool({u"windowfocus"_s, u"--sync"_s, QString::number(_window)}));
        // The id field has the focus; Enter moves on to the password field, Enter there signs in.
        QVERIFY(xdotool({u"type"_s, u"--delay"_s, u"40"_s, u"demo"_s}));
        QVERIFY(xdotool({u"key"_s, u"Return"_s}));
        QVERIFY(xdotool({u"type"_s, u"--delay"_s, u"40"_s, u"demo1234"_s}));
        QVERIFY(xdotool({u"key"_s, u"Return"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(onShell(screen()), 20000);
        // The shell asked the service for a newer version: the light green update bar is up.
        QTRY_VERIFY_WITH_TIMEOUT(columnHas(screen(), 1100, 68, 120, greenBar), 15000);
        QTest::qWait(300);
        QVERIFY(screen().save(shot(u"program-shell"_s)));
    }

    // The orders pane lists the demo mart's orders; an order placed at the service rings and appears
    // at the top of the list (an orange strip), without a restart.
    void ordersListShowsTheOrdersAndANewOne() {
        QVERIFY(_window);
        QTRY_VERIFY_WITH_TIMEOUT(countInColumn(screen(), cardX, 140, 800, doneCard) > 0 ||
                                     countInColumn(screen(), cardX, 140, 800, white) > 0,
                                 15000);
        const int orangeBefore = countInColumn(screen(), stripX, 140, 800, orange);
        const QJsonArray ids = call("POST", u"/admin/orders"_s, R"({"count":1})").value(u"ids"_s).toArray();
        QVERIFY(!ids.isEmpty());
        _placed = ids.first().toInteger();
        QTRY_VERIFY_WITH_TIMEOUT(countInColumn(screen(), stripX, 140, 800, orange) > orangeBefore, 20000);
        QTest::qWait(300);
        QVERIFY(screen().save(shot(u"program-orders"_s)));
    }

    // The order just placed, handled from the counter with the mouse and the keyboard: selected in the
    // list, accepted, sent out, and finished through its confirmation; the service's stored status
    // follows every step.
    void anOrderIsHandledFromStartToEnd() {
        QVERIFY(_window && _placed > 0);
        QCOMPARE(statusOf(_placed), u"new"_s);
        // The newest order is the list's first row; it is chosen (its card tinted) before its detail is
        // worked, and each press waits for the bar's main button to be offered again: after a move it
        // reads "보내는 중…", greyed, until the list is read again.
        QVERIFY(clickAt(cardX, 290));
        QVERIFY(pointAt(900, 130)); // off the list: the card is not drawn hovered
        QTRY_VERIFY_WITH_TIMEOUT(firstInColumn(screen(), cardX, 140, 360, chosenCard) > 0, 5000);
        const int mainX = 995, mainY = 790; // the bar's main button
        const QStringList steps{u"accepted"_s, u"delivering"_s, u"done"_s};
        for (const QString &next : steps) {
            QTRY_VERIFY_WITH_TIMEOUT(mainOffered(screen(), mainY), 10000);
            QVERIFY(clickAt(mainX, mainY));
            if (next == u"done"_s)
                break;
            QTRY_COMPARE_WITH_TIMEOUT(statusOf(_placed), next, 10000);
        }
        // The last move ("배송 완료", or "수령 완료" for a pickup) asks first; the confirming button has
        // the keyboard, and Space presses it.
        QTRY_VERIFY_WITH_TIMEOUT(asking(screen()), 5000);
        QTest::qWait(300);
        QCOMPARE(statusOf(_placed), u"delivering"_s); // not before the answer
        QVERIFY(screen().save(shot(u"program-finish-question"_s)));
        QVERIFY(xdotool({u"key"_s, u"space"_s}));
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(_placed), u"done"_s, 10000);
    }

    // A line of an order ticked with the mouse, then the arrow keys: they still choose the orders (the
    // click in the detail once took the keyboard, and the arrows scrolled the detail instead).
    void arrowKeysChooseOrdersAfterATickInTheDetail() {
        QVERIFY(_window);
        const int orangeBefore = countInColumn(screen(), stripX, 140, 800, orange);
        const QJsonArray ids = call("POST", u"/admin/orders"_s, R"({"count":1})").value(u"ids"_s).toArray();
        QVERIFY(!ids.isEmpty());
        const qint64 placed = ids.first().toInteger();
        // The new order comes first in the list; chosen with the mouse, its detail shows its lines.
        QTRY_VERIFY_WITH_TIMEOUT(countInColumn(screen(), stripX, 140, 800, orange) > orangeBefore, 20000);
        QVERIFY(clickAt(cardX, 290));
        QVERIFY(pointAt(900, 130));
        QTRY_VERIFY_WITH_TIMEOUT(firstInColumn(screen(), cardX, 140, 360, chosenCard) > 0, 5000);
        // The lines come after the recipient's card, whose height depends on the order (a note, the
        // map): the detail is scrolled with the wheel until its lines are in view.
        QTest::qWait(500);
        QVERIFY(pointAt(900, 400));
        QVERIFY(wheel(4, true));
        int line = -1;
        QTRY_VERIFY_WITH_TIMEOUT((line = firstInColumn(screen(), pillX, 140, 740, qtyPill)) > 0, 5000);
        QVERIFY(pointAt(900, 130)); // off the list: the card is not drawn hovered
        QTest::qWait(300);
        const QImage before = screen();
        QVERIFY(before.save(shot(u"program-orders-chosen"_s)));
        const int chosenBefore = firstInColumn(before, cardX, 140, 800, chosenCard);
        QVERIFY2(chosenBefore > 0 && chosenBefore < 300, qPrintable(QString::number(chosenBefore)));
        // The first line ticked with the mouse (stored at the service), then Down twice on the keyboard.
        QVERIFY(clickAt(900, line + 6));
        QTRY_COMPARE_WITH_TIMEOUT(storedOrder(placed).value(u"picked"_s).toArray(), QJsonArray{0}, 10000);
        QTest::qWait(500);
        QVERIFY(pointAt(900, 130));
        QVERIFY(xdotool({u"key"_s, u"--delay"_s, u"150"_s, u"Down"_s, u"Down"_s}));
        int chosenAfter = -1;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (chosenAfter = firstInColumn(screen(), cardX, 140, 800, chosenCard)) > chosenBefore + 150,
            qPrintable(u"the chosen card stayed at %1 (was %2)"_s.arg(chosenAfter).arg(chosenBefore)), 5000);
        QVERIFY(screen().save(shot(u"program-orders-tick-and-arrows"_s)));
    }

    // "지금 주문 받기" on the settings pane, switched off and on again with the mouse: the service's
    // stored setting follows each time.
    void takingOrdersIsSwitchedOffAndOn() {
        QVERIFY(_window);
        QVERIFY(!_token.isEmpty());
        const QJsonObject before = storedSettings();
        QCOMPARE(before.value(u"delivers"_s).toBool(false), true);
        QVERIFY(xdotool({u"mousemove"_s, u"--window"_s, QString::number(_window), QString::number(railX),
                         QString::number(settingsRailY), u"click"_s, u"1"_s}));
        // The switch's track is green while it is on.
        QTRY_VERIFY_WITH_TIMEOUT(countInColumn(screen(), switchX, deliversY - 6, deliversY + 6, brand) > 8, 10000);
        QTest::qWait(300);
        QVERIFY(screen().save(shot(u"program-settings"_s)));
        const QString x = QString::number(switchX + 20), y = QString::number(deliversY);
        QVERIFY(xdotool({u"mousemove"_s, u"--window"_s, QString::number(_window), x, y, u"click"_s, u"1"_s}));
        QTRY_COMPARE_WITH_TIMEOUT(storedSettings().value(u"delivers"_s).toBool(true), false, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(countInColumn(screen(), switchX, deliversY - 6, deliversY + 6, brand) == 0, 5000);
        // The other settings went back unchanged.
        QCOMPARE(storedSettings().value(u"min_order"_s), before.value(u"min_order"_s));
        QCOMPARE(storedSettings().value(u"bag_price"_s), before.value(u"bag_price"_s));
        QVERIFY(xdotool({u"mousemove"_s, u"--window"_s, QString::number(_window), x, y, u"click"_s, u"1"_s}));
        QTRY_COMPARE_WITH_TIMEOUT(storedSettings().value(u"delivers"_s).toBool(false), true, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(countInColumn(screen(), switchX, deliversY - 6, deliversY + 6, brand) > 8, 5000);
    }

    // The wheel turned with the mouse over "소리 크기" scrolls the page: the volume is neither changed
    // nor stored (six notches once stored 98% and rang at each).
    void wheelOverTheVolumeScrollsTheSettings() {
        QVERIFY(_window);
        const QVariant volumeBefore = storedPreference(u"watch.volume"_s);
        const int topBefore = firstInColumn(screen(), switchX + 20, 130, 800, brand);
        QVERIFY(pointAt(volumeX, volumeY));
        QVERIFY(wheel(6, true));
        QTest::qWait(1500); // longer than a volume change waits before it is stored
        const QImage after = screen();
        QVERIFY(after.save(shot(u"program-settings-after-wheel"_s)));
        QVERIFY2(firstInColumn(after, switchX + 20, 130, 800, brand) != topBefore, "the page did not scroll");
        QCOMPARE(storedPreference(u"watch.volume"_s), volumeBefore);
        // Back to the top, the wheel over the slider again on the way: the slider as it was.
        QVERIFY(wheel(12, false));
        QTRY_VERIFY_WITH_TIMEOUT(countInColumn(screen(), switchX, deliversY - 6, deliversY + 6, brand) > 8, 5000);
        QTest::qWait(1500);
        QVERIFY(screen().save(shot(u"program-settings-wheel-back"_s)));
        QCOMPARE(storedPreference(u"watch.volume"_s), volumeBefore);
    }

    // Amounts typed with the keyboard: one is saved with the pill pressed next (pills take no
    // keyboard focus), the other, left in its field, when the window closes (checked there).
    void typedAmountsReachTheService() {
        QVERIFY(_window);
        QVERIFY(pointAt(volumeX, volumeY));
        QVERIFY(wheel(7, true));
        QTest::qWait(500);
        QVERIFY(screen().save(shot(u"program-settings-fields"_s)));
        QVERIFY(clickAt(fieldX, deliveryFeeY));
        QVERIFY(xdotool({u"key"_s, u"ctrl+a"_s}));
        QVERIFY(xdotool({u"type"_s, u"--delay"_s, u"40"_s, u"3500"_s}));
        QVERIFY(clickAt(plus20X, plus20Y));
        QTRY_VERIFY_WITH_TIMEOUT(storedSettings().value(u"prep_extra_min"_s).toInteger() == 20, 10000);
        QCOMPARE(storedSettings().value(u"delivery_fee"_s).toInteger(), 3500);
        QVERIFY(clickAt(fieldX, minOrderY));
        QVERIFY(xdotool({u"key"_s, u"ctrl+a"_s}));
        QVERIFY(xdotool({u"type"_s, u"--delay"_s, u"40"_s, u"12500"_s}));
        QTest::qWait(300);
        QVERIFY(storedSettings().value(u"min_order"_s).toInteger() != 12500); // not yet committed
        _typedMinOrder = 12500;
    }

    void closingTheWindowEndsTheProgram() {
        QVERIFY(_window);
        xwin::askToClose(_x.x, _window);
        QVERIFY2(_program.waitForFinished(15000), "the program did not end when its window closed");
        QCOMPARE(_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(_program.exitCode(), 0);
        // The amount left typed in its field was saved before the program ended.
        if (_typedMinOrder)
            QCOMPARE(storedSettings().value(u"min_order"_s).toInteger(), _typedMinOrder);
    }
};

QTEST_GUILESS_MAIN(AppFrameProgram)
#include "tst_app_frame_program.moc"
