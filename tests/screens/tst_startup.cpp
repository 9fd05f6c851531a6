// The library's entry with recording fakes and a scriptable server on 127.0.0.1: the window options
// in their order, the first screen with and without a stored session, the token renewal at start
// (accepted, refused, no network), the signed-out callback, the locale and Qt's Korean texts.

#include "FakeKeychain.h"
#include "Frame.h"
#include "WatcherProbe.h"

#include "Main.h"
#include "screens/LoginScreen.h"
#include "screens/Shell.h"
#include "theme/Theme.h"
#include "widgets/FirstPaint.h"

#include <QFile>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>

Q_DECLARE_METATYPE(HttpReply)

using namespace Qt::StringLiterals;

namespace {
const QString refreshPath = u"/marts/me/refresh"_s;
const QString watchPath = u"/marts/me/orders/watch"_s;
} // namespace

class TestStartup : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<QMainWindow> window;

    void storeSession() {
        auto &v = fakes.preferences->values;
        v[u"rada.token"_s] = u"old-token"_s;
        v[u"rada.mart_name"_s] = u"행복마트"_s;
        v[u"rada.cache.orders"_s] = uR"({"at":"2025-03-01T09:00:00.000","v":{"items":[],"live":0}})"_s;
        v[u"rada.cache.products"_s] = uR"({"at":"2025-03-01T09:00:00.000","v":{"items":[]}})"_s;
    }

    // Runs the entry and waits until the app root is in the window.
    void start() {
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget); // the host's content view
        appMain(window.get());
        QTRY_VERIFY(window->findChild<TolvaneApp *>());
        QVERIFY(frame::nav());
    }

    QStringList windowCalls() const { return fakes.log->calls.filter(QRegularExpression(u"^windowManager\\."_s)); }

private Q_SLOTS:
    void initTestCase() { frame::setUpOnce(); }

    void init() {
        server = new HttpFixture(this);
        fakes = frame::reset(*server);
    }

    void cleanup() {
        window.reset();
        frame::stopWatcher();
        delete server;
        server = nullptr;
    }

    void windowOptionsInOrder_data() {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("minimized");
        QTest::newRow("normal window") << false << false << false;
        QTest::newRow("full screen") << true << false << false;
        QTest::newRow("maximised") << false << true << false;
        QTest::newRow("minimised") << false << false << true;
        QTest::newRow("all at once") << true << true << true;
    }
    void windowOptionsInOrder() {
        QFETCH(bool, fullScreen);
        QFETCH(bool, maximized);
        QFETCH(bool, minimized);
        auto &wm = *fakes.windowManager;
        wm.fullScreen = fullScreen;
        wm.maximized = maximized;
        wm.minimized = minimized;
        start();
        QTRY_VERIFY(wm.focused);

        QStringList expected{u"windowManager.ensureInitialized"_s, u"windowManager.setTitleBarNormal"_s,
                             u"windowManager.isFullScreen"_s};
        if (fullScreen)
            expected << u"windowManager.leaveFullScreen"_s;
        expected << u"windowManager.isMaximized"_s;
        if (maximized)
            expected << u"windowManager.unmaximize"_s;
        expected << u"windowManager.isMinimized"_s;
        if (minimized)
            expected << u"windowManager.restore"_s;
        expected << u"windowManager.setSize 1280x820"_s << u"windowManager.centerOnCursorScreen"_s
                 << u"windowManager.setMinimumSize 1000x640"_s << u"windowManager.setBackgroundColor #fff4f4f6"_s
                 << u"windowManager.setTitle 핀두마트 사장님"_s
                 // the show-and-focus callback
                 << u"windowManager.isMinimized"_s << u"windowManager.show"_s << u"windowManager.focus"_s;
        QCOMPARE(windowCalls(), expected);
        QCOMPARE(wm.size, QSize(1280, 820));
        QCOMPARE(wm.minimumSize, QSize(1000, 640));
        QCOMPARE(wm.backgroundColor, 0xFFF4F4F6u);
        QCOMPARE(wm.title, u"핀두마트 사장님"_s);
        QVERIFY(wm.visible);
    }

    // A window service that fails everywhere costs the window its options, not the start-up.
    void failingWindowServiceIsSwallowed() {
        fakes.windowManager->failOn << u"*"_s;
        start();
        QVERIFY(qobject_cast<LoginScreen *>(frame::nav()->top()));
        QTRY_VERIFY(fakes.log->calls.contains(u"windowManager.focus"_s) ||
                    fakes.log->calls.contains(u"windowManager.show"_s));
    }

    void nothingStored() {
        start();
        QCOMPARE(frame::nav()->pages().size(), 1);
        QVERIFY(qobject_cast<LoginScreen *>(frame::nav()->top()));
        QTest::qWait(300);
        QVERIFY(server->requests.isEmpty());
        QVERIFY(!probe(Watcher::i()).pollTimer()->isActive());
        QVERIFY(!fakes.log->calls.contains(u"notifications.setup 핀두마트 사장님"_s));
        QVERIFY(fakes.tray->icon.isEmpty());
    }

    void storedSessionRenewed() {
        storeSession();
        server->on("POST", refreshPath, HttpReply::json(200, R"({"token":"new-token","name":"새이름마트"})"));
        server->on("GET", watchPath, HttpReply::json(200, R"({"latest_id":3,"live":0,"new_ids":[]})"));
        start();
        QCOMPARE(frame::nav()->pages().size(), 1);
        QVERIFY(qobject_cast<Shell *>(frame::nav()->top()));
        QTRY_COMPARE(RadaApi::i().token(), u"new-token"_s);
        const HttpRequest renewal = server->requestsTo("POST", refreshPath).value(0);
        QCOMPARE(renewal.header("authorization"), QByteArray("Bearer old-token"));
        QCOMPARE(fakes.preferences->values.value(u"rada.token"_s).toString(), u"new-token"_s);
        QCOMPARE(RadaApi::i().martName(), u"새이름마트"_s);
        // The watcher runs: it polled once with the session.
        QTRY_VERIFY(!server->requestsTo("GET", watchPath).isEmpty());
        QTRY_VERIFY(probe(Watcher::i()).pollTimer()->isActive());
        QVERIFY(qobject_cast<Shell *>(frame::nav()->top()));
    }

    void storedSessionRefused_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("401") << 401;
        QTest::newRow("403") << 403;
    }
    void storedSessionRefused() {
        QFETCH(int, status);
        storeSession();
        HttpReply refused = HttpReply::json(status, R"({"detail":"다시 로그인해 주세요."})");
        refused.delayMs = 200;
        server->on("POST", refreshPath, refused);
        start();
        // The shell first, before the renewal has answered ...
        QVERIFY(qobject_cast<Shell *>(frame::nav()->top()));
        QPointer<QWidget> shell = frame::nav()->top();
        // ... then the sign-in screen as the only page, with the stored session forgotten.
        QTRY_VERIFY(qobject_cast<LoginScreen *>(frame::nav()->top()));
        QCOMPARE(frame::nav()->pages().size(), 1);
        QTRY_VERIFY(!shell);
        QVERIFY(RadaApi::i().token().isEmpty());
        QVERIFY(RadaApi::i().martName().isEmpty());
        // Nothing of the session is left but the record of the sign-out.
        QTRY_COMPARE(fakes.preferences->values.keys(), QStringList{u"rada.token_place"_s});
        QCOMPARE(fakes.preferences->values.value(u"rada.token_place"_s).toString(), u"none"_s);
    }

    // A keyring that does not answer at start-up (locked, with nobody at the screen): the shell
    // shows at once in its cannot-watch state, and the owner is told once, on screen and aloud, to
    // unlock it. When the keychain answers with the token the watcher watches; when it answers that
    // there is none, the sign-in screen shows.
    void storedSessionInALockedKeychain_data() {
        QTest::addColumn<bool>("stillHolds");
        QTest::newRow("unlocked, the session comes back") << true;
        QTest::newRow("unlocked, no session in it") << false;
    }
    void storedSessionInALockedKeychain() {
        QFETCH(bool, stillHolds);
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->stored = u"old-token"_s;
        keychain->reads.never = true;
        TokenVault::setKeychain(keychain);
        TokenVault::limitMs = 150;
        RadaApiProbe::setKeychainRetryMs(200);
        fakes.preferences->values[u"rada.token_place"_s] = u"keychain"_s;
        fakes.preferences->values[u"rada.mart_name"_s] = u"행복마트"_s;
        server->on("POST", refreshPath, HttpReply::json(200, R"({"token":"new-token","name":"행복마트"})"));
        server->on("GET", watchPath, HttpReply::json(200, R"({"latest_id":3,"live":0,"new_ids":[]})"));
        start();
        QVERIFY(qobject_cast<Shell *>(frame::nav()->top()));
        QTRY_VERIFY(Watcher::i().cantWatch());
        QCOMPARE(Watcher::i().why(), Watcher::Why::keychain);
        QTRY_COMPARE(fakes.notifications->shown.size(), 1);
        QCOMPARE(fakes.notifications->shown.first(),
                 (FakeNotifications::Shown{u"키체인이 잠겨 있어요"_s, RadaApi::keychainLockedLine}));
        QCOMPARE(fakes.speech->spoken, QStringList{RadaApi::keychainLockedLine});
        QTest::qWait(500); // asked again meanwhile, said only once
        QCOMPARE(fakes.notifications->shown.size(), 1);
        QVERIFY(server->requestsTo("GET", watchPath).isEmpty());

        QCOMPARE(keychain->heldReads(), 1); // one question at a time, still waiting on the keyring
        if (!stillHolds)
            keychain->stored.reset();
        keychain->unlock(); // which answers the question waiting on it
        if (stillHolds) {
            QTRY_VERIFY_WITH_TIMEOUT(!server->requestsTo("GET", watchPath).isEmpty(), 3000); // the watcher runs
            QVERIFY(qobject_cast<Shell *>(frame::nav()->top()));
            QCOMPARE(frame::nav()->pages().size(), 1);
            QTRY_VERIFY(!Watcher::i().cantWatch());
            QTRY_COMPARE(RadaApi::i().token(), u"new-token"_s); // and the session was renewed
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen *>(frame::nav()->top()), 3000);
            QVERIFY(!Watcher::i().cantWatch());
            QCOMPARE(fakes.notifications->shown.last().title, u"다시 로그인해 주세요"_s);
        }
        TokenVault::setKeychain(nullptr);
        TokenVault::limitMs = 3000;
        RadaApiProbe::setKeychainRetryMs(10000);
    }

    void storedSessionWithoutNetwork() {
        storeSession();
        server->on("POST", refreshPath, HttpReply::withMode(HttpReply::Mode::closeAtOnce));
        start();
        QVERIFY(qobject_cast<Shell *>(frame::nav()->top()));
        QTRY_VERIFY(!server->requestsTo("POST", refreshPath).isEmpty());
        QTest::qWait(300);
        QVERIFY(qobject_cast<Shell *>(frame::nav()->top()));
        QCOMPARE(frame::nav()->pages().size(), 1);
        QCOMPARE(RadaApi::i().token(), u"old-token"_s);
        QCOMPARE(RadaApi::i().martName(), u"행복마트"_s);
        QCOMPARE(fakes.preferences->values.value(u"rada.token"_s).toString(), u"old-token"_s);
    }

    // The signed-out callback from anywhere: the sign-in screen becomes the only page.
    void signedOutFromDeepInTheStack() {
        storeSession();
        start();
        frame::nav()->push(new QWidget);
        frame::nav()->push(new QWidget);
        QCOMPARE(frame::nav()->pages().size(), 3);
        Q_EMIT RadaApi::i().sessionEnded();
        QCOMPARE(frame::nav()->pages().size(), 1);
        QVERIFY(qobject_cast<LoginScreen *>(frame::nav()->top()));
        // Without a navigation stack it does nothing.
        window.reset();
        QVERIFY(!frame::nav());
        Q_EMIT RadaApi::i().sessionEnded();
    }

    void koreanLocaleAndQtTexts() {
        start();
        QCOMPARE(QLocale().language(), QLocale::Korean);
        QCOMPARE(QLocale().toString(12500), u"12,500"_s);
        QVERIFY(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_ko.qm"_s));
        // A text of Qt's own line edit menu comes in Korean.
        const QString copy = QCoreApplication::translate("QLineEdit", "&Copy");
        QVERIFY2(copy != u"&Copy"_s, qPrintable(copy));
        QVERIFY2(copy.contains(u"복사"_s), qPrintable(copy));
    }

    // Work kept off the path to the first frame runs once, after the first paint inside its window,
    // and not at all for a window that went before painting.
    void workAfterTheFirstPaint() {
        QWidget shown;
        auto *inside = new QWidget(&shown);
        inside->resize(40, 40);
        int ran = 0;
        afterFirstPaint(&shown, [&] { ++ran; });
        QTest::qWait(50);
        QCOMPARE(ran, 0); // nothing painted yet
        shown.resize(120, 80);
        shown.show();
        QTRY_COMPARE(ran, 1);
        shown.update();
        QTest::qWait(100);
        QCOMPARE(ran, 1);

        int ranForGone = 0;
        {
            QWidget gone;
            afterFirstPaint(&gone, [&] { ++ranForGone; });
        }
        QWidget other;
        other.show();
        QTest::qWait(100);
        QCOMPARE(ranForGone, 0);
    }

    void themeAppliedAppWide() {
        start();
        const Theme &t = theme::current();
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor::fromRgba(0xFFF4F4F6u));
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor::fromRgba(0xFF0B8F55u));
        QCOMPARE(QFontInfo(QApplication::font()).family(), u"Pretendard"_s);
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), 0x2022);
        QCOMPARE(t.filledButton.minHeight, 50);
        QCOMPARE(t.filledButton.radius, 12);
        QCOMPARE(t.filledButton.font.weight(), QFont::Black);
        QCOMPARE(t.textButton.foreground, QColor::fromRgba(0xFF0A864Fu));
        QCOMPARE(t.textField.border, QColor::fromRgba(0xFFE3E3E8u));
        QCOMPARE(t.error, QColor::fromRgba(0xFFE03131u));
        // Style sheets only where Qt's own controls need them: none app-wide.
        QVERIFY(qApp->styleSheet().isEmpty());
        QVERIFY(t.scrollBarSheet().contains(
            u"QScrollBar::handle:vertical { background: rgba(25, 26, 30, 71); border-radius: 4px;"_s));
    }

    void screensFitTheSmallestWindow_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("sign-in screen") << false;
        QTest::newRow("shell with a long mart name") << true;
    }
    void screensFitTheSmallestWindow() {
        QFETCH(bool, signedIn);
        if (signedIn) {
            storeSession();
            fakes.preferences->values[u"rada.mart_name"_s] =
                u"아주아주 길고 긴 이름을 가진 우리 동네 행복한 마트 본점 지하 1층"_s;
        }
        start();
        QCOMPARE(qobject_cast<Shell *>(frame::nav()->top()) != nullptr, signedIn);
        // The screens must fit the smallest window the owner can make.
        QVERIFY(window->minimumSizeHint().width() <= 1000);
        QVERIFY(window->minimumSizeHint().height() <= 640);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
