// The shell inside the app root with recording fakes and a scriptable server on 127.0.0.1: the rail
// and its badge, the top bar's states (pill, red bar while the watch fails, tallies, clock), the
// sound switch, the version text, the update bar with "받기" and "나중에", the timers at their
// periods, and screenshots of the shell in its usual and its alarmed look.

#include "Frame.h"
#include "WatcherProbe.h"

#include "screens/OrdersScreen.h"
#include "screens/ProductsScreen.h"
#include "screens/SettingsScreen.h"
#include "screens/Shell.h"
#include "screens/StatsScreen.h"
#include "services/Updater.h"
#include "widgets/Badge.h"
#include "widgets/Button.h"
#include "widgets/Pill.h"
#include "widgets/Surface.h"
#include "widgets/Text.h"
#include "widgets/Toast.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QStackedWidget>
#include <QTime>

// Each test scripts the fakes and the local server, builds a signed-in window around one shell,
// then changes state through the watcher, the orders board or a mouse click and reads the result
// back from the shell's widgets. Those widgets are found by object name, so the names in the shell
// are part of the contract here. Plain comparisons check what must show at once, while the QTRY
// forms run the event loop until a server answer, a saved setting or a deferred pane has come in.
// The watcher, the settings and the API client are process-wide singletons, so init() and
// cleanup() have to bring them back to a known state around every test.
Q_DECLARE_METATYPE(HttpReply)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
const QString latestPath = u"/marts/app/latest"_s;
// fromRgba() takes the alpha from the top byte, so FF makes this opaque and equal to a pixel read
// back from a grab.
const QColor red = QColor::fromRgba(0xFFE03131u);
const QColor white = Qt::white;

// The three values go into the JSON as they are, without escaping, so callers keep quotes,
// backslashes and line breaks out of them. The placeholders are numbered in JSON order, not
// parameter order: version, url, notes.
HttpReply latest(const QString &version, const QString &notes = {}, const QString &url = u"https://example.com/get"_s) {
    return HttpReply::json(200, uR"({"version":"%1","url":"%2","notes":"%3"})"_s.arg(version, url, notes).toUtf8());
}
} // namespace

class TestShell : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    // Made anew by init() and deleted by cleanup(), so scripted answers and counted requests never
    // carry over from one test to the next.
    HttpFixture *server = nullptr;
    std::unique_ptr<QMainWindow> window;
    // The shell can be deleted while a test still runs, for example when the session ends. The
    // QPointer then turns null, which a test can wait for.
    QPointer<Shell> shell;

    // A signed-in window whose shell looks for updates at `periods`.
    void open(Shell::Periods periods = {}) {
        window = frame::appWindow(); // on the sign-in screen: no shell of its own
        // Set only after the window has been made, so that the window comes up signed out and the
        // shell pushed below is the one under test.
        RadaApiProbe::setToken(u"tok"_s);
        shell = new Shell(periods);
        frame::nav()->pushAndRemoveAll(shell);
        // A failure here marks the test as failed but returns from open() only; the caller carries
        // on with its next line.
        QVERIFY(frame::showActive(window.get()));
    }

    // Searches the whole tree below the shell by type and object name. A missing part ends the run
    // through qFatal(), which is why callers use the result without a null check.
    template <class T> T *part(const QString &name) const {
        T *t = shell->findChild<T *>(name);
        if (!t)
            qFatal("no part %s", qPrintable(name));
        return t;
    }
    // Found by type and not through part(), so it gives null instead of ending the run when there
    // is none. The orders pane exists as soon as the shell is constructed.
    OrdersScreen *orders() const { return shell->findChild<OrdersScreen *>(); }
    Badge *badge() const { return part<Badge>(u"badge"_s); }
    Pill *pill() const { return part<Pill>(u"pill"_s); }
    Surface *topBar() const { return part<Surface>(u"topBar"_s); }
    QWidget *updateBar() const { return part<QWidget>(u"updateBar"_s); }
    QString updateText() const { return part<QLabel>(u"updateText"_s)->text(); }
    Button *soundButton() const { return part<Button>(u"soundButton"_s); }
    QAbstractButton *soundTile() const { return part<QAbstractButton>(u"soundTile"_s); }
    QString text(const QString &name) const { return part<QLabel>(name)->text(); }
    // Asks whether the widget would show if the shell did, so the answer does not depend on the
    // window being on screen. A hidden parent between the two still makes it false.
    bool shown(QWidget *w) const { return w->isVisibleTo(shell); }
    // The colour of the top bar at a spot where nothing is drawn on it (between pill and tallies).
    QColor topBarGround() const {
        // The bar is really painted here, so the check covers the drawn colour and not just a
        // property. The position counts in image pixels: the middle column, close to the top edge.
        const QImage image = topBar()->grab().toImage();
        return image.pixelColor(image.width() / 2, 4);
    }

private Q_SLOTS:
    void initTestCase() { frame::setUpOnce(); }

    void init() {
        // The server has to exist before the reset, which takes it as its argument.
        server = new HttpFixture(this);
        fakes = frame::reset(*server);
    }

    void cleanup() {
        // The window goes first, taking the shell and its timers with it, so nothing is left to
        // react to the watcher's reset or to ask a server that is being deleted.
        window.reset();
        // The watcher outlives the window. A failure state left on would give the next test a red
        // bar from the start.
        probe(Watcher::i()).setCantWatch(false);
        frame::stopWatcher();
        delete server;
        server = nullptr;
    }

    void createsFourPanes() {
        open();
        auto *panes = part<QStackedWidget>(u"panes"_s);
        QCOMPARE(panes->count(), 4);
        QVERIFY(qobject_cast<OrdersScreen *>(panes->widget(0)));
        // The other three once the first frame is out.
        QTRY_VERIFY(qobject_cast<StatsScreen *>(panes->widget(1)));
        // No waiting here: once the statistics pane is there, the products and the settings must
        // be there too.
        QVERIFY(qobject_cast<ProductsScreen *>(panes->widget(2)));
        QVERIFY(qobject_cast<SettingsScreen *>(panes->widget(3)));
        // Counted again after the later screens have arrived, because each must take its own place
        // without adding or shifting an index.
        QCOMPARE(panes->count(), 4);
        QCOMPARE(panes->currentIndex(), 0);
        QCOMPARE(shell->pane(), 0);
        const QStringList labels{u"주문"_s, u"통계"_s, u"상품"_s, u"설정"_s};
        for (int k = 0; k < 4; ++k)
            QCOMPARE(part<QAbstractButton>(u"rail%1"_s.arg(k))->text(), labels[k]);
        // Choosing an entry shows its pane; the others stay alive.
        QPointer<QWidget> ordersPane = panes->widget(0);
        QTest::mouseClick(part<QAbstractButton>(u"rail2"_s), Qt::LeftButton);
        QCOMPARE(shell->pane(), 2);
        QCOMPARE(panes->currentIndex(), 2);
        QVERIFY(panes->widget(2)->isVisible());
        QVERIFY(!panes->widget(0)->isVisible());
        // This pointer would have turned null if switching panes had deleted the orders screen.
        QVERIFY(ordersPane);
        // An entry is 24 pixels narrower than the theme's rail width: a width of 190 gives 166.
        QCOMPARE(part<QAbstractButton>(u"rail2"_s)->width(), theme::current().shell.railWidth - 24);
        QCOMPARE(part<QWidget>(u"rail"_s)->width(), 190);
        QCOMPARE(topBar()->height(), 66);
    }

    // The first frame shows only the orders; a screen chosen before it is made then, in its place.
    void laterPanesAreMadeAfterTheFirstFrameOrWhenChosen() {
        // The steps of open() are spelled out because the checks must run between constructing the
        // shell and showing it. No first frame has been drawn at that point.
        window = frame::appWindow();
        RadaApiProbe::setToken(u"tok"_s);
        shell = new Shell;
        auto *panes = part<QStackedWidget>(u"panes"_s);
        QVERIFY(qobject_cast<OrdersScreen *>(panes->widget(0)));
        QVERIFY(!shell->findChild<StatsScreen *>());
        QVERIFY(!shell->findChild<ProductsScreen *>());
        QVERIFY(server->requestsTo("GET", u"/marts/me/products"_s).isEmpty());
        // The click is delivered straight to the button, so it works on a shell that is not yet on
        // screen, and its effect can be checked on the next line.
        QTest::mouseClick(part<QAbstractButton>(u"rail2"_s), Qt::LeftButton);
        QCOMPARE(shell->pane(), 2);
        QVERIFY(qobject_cast<ProductsScreen *>(panes->currentWidget()));
        // Choosing the products makes the other two late screens as well, not only the chosen one.
        QVERIFY(qobject_cast<StatsScreen *>(panes->widget(1)));
        QVERIFY(qobject_cast<SettingsScreen *>(panes->widget(3)));
        QCOMPARE(panes->count(), 4);
        frame::nav()->pushAndRemoveAll(shell);
        QVERIFY(frame::showActive(window.get()));
        // Gives the work that follows the first frame time to run. Without the wait, the count
        // below would be 1 simply because nothing had happened yet.
        QTest::qWait(50);
        QCOMPARE(shell->findChildren<ProductsScreen *>().size(), 1); // the first frame makes none again
        QTRY_VERIFY(!server->requestsTo("GET", u"/marts/me/products"_s).isEmpty());
    }

    void badgeAndPill_data() {
        QTest::addColumn<int>("toHandle");
        QTest::addColumn<bool>("cantWatch");
        QTest::addColumn<QString>("pillText");
        QTest::addColumn<QColor>("pillTextColor");
        QTest::addColumn<QColor>("pillGround");
        const Theme &t = theme::current();
        QTest::newRow("nothing to handle") << 0 << false << u"밀린 주문 없음"_s << t.brand << t.brandTint;
        QTest::newRow("three to handle") << 3 << false << u"처리할 주문 3"_s << white << red;
        // A failing watch takes over the pill's text whatever the count, and swaps the colours to
        // red on white, which stands out on the bar that is red at the same time. The badge goes
        // on following the count alone.
        QTest::newRow("cannot watch, nothing to handle") << 0 << true << u"새 주문을 못 받고 있어요"_s << red << white;
        QTest::newRow("cannot watch, three to handle") << 3 << true << u"새 주문을 못 받고 있어요"_s << red << white;
    }
    void badgeAndPill() {
        QFETCH(int, toHandle);
        QFETCH(bool, cantWatch);
        QFETCH(QString, pillText);
        QFETCH(QColor, pillTextColor);
        QFETCH(QColor, pillGround);
        open();
        // The list stays empty and only the count is given, so the badge and the pill must follow
        // the count and not the number of rows. The board belongs to the shell, so this has to
        // come after open().
        orders()->board()->setPage({{}, toHandle}); // a list with this many orders to handle
        probe(Watcher::i()).setCantWatch(cantWatch);
        // Read without waiting: both changes have to reach the badge and the pill within the calls
        // above.
        QCOMPARE(shown(badge()), toHandle > 0);
        if (toHandle > 0)
            QCOMPARE(badge()->text(), QString::number(toHandle));
        QCOMPARE(pill()->text(), pillText);
        QCOMPARE(pill()->foreground(), pillTextColor);
        QCOMPARE(pill()->background(), pillGround);
    }

    // The whole bar turns red with white text while the watch fails, and white again after.
    void redBarWhileWatchFails() {
        open();
        // Setting the name sends no signal. It shows further down because the later changes redraw
        // the bar, long before the clock's next tick.
        RadaApiProbe::setMartName(u"행복마트"_s);
        orders()->board()->setPage({{}, 2}); // a list with this many orders to handle
        QCOMPARE(topBarGround(), white);
        probe(Watcher::i()).setCantWatch(true);
        QCOMPARE(topBarGround(), red);
        QCOMPARE(part<ElidedLabel>(u"martName"_s)->text(), u"행복마트"_s);
        QCOMPARE(part<FigureLabel>(u"clock"_s)->color(), white);
        QCOMPARE(soundButton()->look().foreground, white);
        QCOMPARE(pill()->text(), u"새 주문을 못 받고 있어요"_s);
        // The count of 2 was set before the failure and is not sent again, so the pill must find
        // its usual text from what the shell still knows.
        probe(Watcher::i()).setCantWatch(false);
        QCOMPARE(topBarGround(), white);
        QCOMPARE(pill()->text(), u"처리할 주문 2"_s);
        QCOMPARE(part<FigureLabel>(u"clock"_s)->color(), theme::current().text);
    }

    void martNameAndTallies_data() {
        QTest::addColumn<QString>("martName");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<QString>("amountText");
        // An empty name falls back to a general one, and a day without orders shows zeros, not
        // blanks.
        QTest::newRow("empty name, zero day") << QString() << 0 << qint64(0) << u"우리 마트"_s << u"0건"_s << u"0원"_s;
        QTest::newRow("grouped amount") << u"행복마트"_s << 12 << qint64(1234500) << u"행복마트"_s << u"12건"_s
                                        << u"1,234,500원"_s;
        QTest::newRow("under a thousand")
            << u"행복마트"_s << 1 << qint64(999) << u"행복마트"_s << u"1건"_s << u"999원"_s;
        // 12345678901 is above 4294967295, so a 32-bit step anywhere on the way would change the
        // figure. The count of 40000 also shows that only the amount gets thousands separators.
        QTest::newRow("beyond 32 bits") << u"행복마트"_s << 40000 << qint64(12345678901) << u"행복마트"_s
                                        << u"40000건"_s << u"12,345,678,901원"_s;
    }
    void martNameAndTallies() {
        QFETCH(QString, martName);
        QFETCH(int, count);
        QFETCH(qint64, amount);
        QFETCH(QString, shownName);
        QFETCH(QString, countText);
        QFETCH(QString, amountText);
        // Set before open(), so the first drawing of the bar already has it.
        RadaApiProbe::setMartName(martName);
        open();
        // The board's signal is sent by hand, so the tallies can be tested without any orders
        // behind them.
        Q_EMIT orders()->board()->todayChanged(count, amount);
        QCOMPARE(part<ElidedLabel>(u"martName"_s)->text(), shownName);
        QCOMPARE(text(u"todayCount"_s), countText);
        QCOMPARE(text(u"todayAmount"_s), amountText);
        QCOMPARE(part<FigureLabel>(u"clock"_s)->text(), QTime::currentTime().toString(u"HH:mm"_s));
    }

    void sound() {
        open();
        auto &w = Watcher::i();
        QCOMPARE(soundButton()->text(), u"소리 켬"_s);
        QCOMPARE(soundButton()->toolTip(), u"새 주문 소리 켜짐 — 누르면 끕니다"_s);
        QCOMPARE(soundTile()->text(), u"소리 켜짐"_s);

        // A ringing series is under way when the owner turns the sound off: it stops at once.
        probe(w).ringsLeft() = 4;
        // Ten seconds is far longer than the steps below need, so the timer can only become
        // inactive by being stopped, not by ringing through.
        probe(w).ringTimer()->start(10000);
        // Stops are counted from here, so that those made while the shell was opening do not
        // matter.
        const int speechStops = fakes.speech->stops;
        QTest::mouseClick(soundButton(), Qt::LeftButton);
        // The label is waited for, and the state behind it is checked only afterwards.
        QTRY_COMPARE(soundButton()->text(), u"소리 끔"_s);
        QVERIFY(!LocalSettings::i().sound());
        QCOMPARE(probe(w).ringsLeft(), 0);
        QVERIFY(!probe(w).ringTimer()->isActive());
        QCOMPARE(fakes.speech->stops, speechStops + 1);
        QCOMPARE(fakes.preferences->values.value(u"watch.sound"_s), QVariant(false));
        QCOMPARE(soundButton()->toolTip(), u"소리 꺼짐 — 주문을 놓칠 수 있어요"_s);
        QCOMPARE(soundTile()->text(), u"소리 꺼짐\n주문을 놓칠 수 있어요"_s);
        QCOMPARE(soundButton()->look().foreground, red);

        // Turning it on from the rail's tile starts nothing and stops nothing.
        QTest::mouseClick(soundTile(), Qt::LeftButton);
        QTRY_COMPARE(soundTile()->text(), u"소리 켜짐"_s);
        QVERIFY(LocalSettings::i().sound());
        // The count is still one above the start, so switching on added no stop, and the line
        // below shows that no ring was played either.
        QCOMPARE(fakes.speech->stops, speechStops + 1);
        QVERIFY(fakes.audio->plays().isEmpty());
        QCOMPARE(fakes.preferences->values.value(u"watch.sound"_s), QVariant(true));
        QCOMPARE(soundButton()->text(), u"소리 켬"_s);
    }

    // Rings that nobody can hear (no audio device): the sound switch and the rail tile say so in red
    // until a ring plays again.
    void soundThatCannotBeHeardIsShown() {
        open();
        await::run(Watcher::i().start(), 10000);
        fakes.audio->heard = false;
        await::run(Watcher::i().testSound());
        // The warning needs two unheard rings in a row: after the first the label is unchanged,
        // after the second soundFails() is true.
        QCOMPARE(soundButton()->text(), u"소리 켬"_s); // one ring is not yet a warning
        await::run(Watcher::i().testSound());
        QVERIFY(Watcher::i().soundFails());
        QTRY_COMPARE(soundButton()->text(), u"소리가 안 나요"_s);
        QCOMPARE(soundButton()->look().foreground, red);
        QCOMPARE(soundButton()->toolTip(), u"소리가 나지 않아요 — 스피커나 소리 장치를 확인해 주세요"_s);
        QCOMPARE(soundTile()->text(), u"소리가 안 나요\n스피커를 확인해 주세요"_s);
        QVERIFY(window->grab().save(frame::screenshotPath(u"shell-sound-fails"_s)));

        fakes.audio->heard = true;
        // A single ring that is heard clears the warning.
        await::run(Watcher::i().testSound());
        QTRY_COMPARE(soundButton()->text(), u"소리 켬"_s);
        QCOMPARE(soundTile()->text(), u"소리 켜짐"_s);
    }

    void bellHasOnlyItsTooltip() {
        open();
        auto *bell = part<Button>(u"bell"_s);
        QCOMPARE(bell->toolTip(), u"알림 내역"_s);
        // Opening the shell makes platform calls of its own. They are dropped here so that the
        // empty list below speaks for the click alone.
        fakes.clearCalls();
        QTest::mouseClick(bell, Qt::LeftButton);
        QCOMPARE(shell->pane(), 0);
        QVERIFY(fakes.calls().isEmpty());
    }

    void versionText_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known") << false << u"v2.3.4(56)"_s;
        // When the version cannot be read, the label is left empty and hidden, with no error text
        // in its place.
        QTest::newRow("query fails") << true << QString();
    }
    void versionText() {
        QFETCH(bool, fails);
        QFETCH(QString, expected);
        // The fakes are filled before open() because the label is compared straight after it,
        // without waiting.
        fakes.versionInfo->versionText = u"2.3.4"_s;
        fakes.versionInfo->buildText = u"56"_s;
        if (fails)
            fakes.versionInfo->failOn << u"*"_s;
        open();
        auto *version = part<QLabel>(u"version"_s);
        QCOMPARE(version->text(), expected);
        QCOMPARE(shown(version), !expected.isEmpty());
        QCOMPARE(text(u"keyHint"_s), u"↑ ↓ 고르기\nF5 새로고침"_s);
    }

    void updateBarTexts_data() {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with notes") << u"주문 목록이 빨라졌어요"_s
                                    << u"새 판이 나왔어요 (v1.1.0) · 주문 목록이 빨라졌어요"_s;
        // With no notes to show, the text names the step from the running version to the new one.
        // The 1.0.0 is what the fake reports by default; only the build number 7 is set by the
        // test.
        QTest::newRow("without notes") << QString() << u"새 판이 나왔어요 — v1.0.0(7) → v1.1.0"_s;
    }
    void updateBarTexts() {
        QFETCH(QString, notes);
        QFETCH(QString, expected);
        fakes.versionInfo->buildText = u"7"_s;
        server->on("GET", latestPath, latest(u"1.1.0"_s, notes));
        open();
        // The answer can only arrive through the event loop, so the bar must still be hidden here.
        // The next line runs the loop until it shows.
        QVERIFY(!shown(updateBar()));
        QTRY_VERIFY(shown(updateBar()));
        QCOMPARE(updateText(), expected);
        // One request only: at the default period the next check is six hours away.
        QCOMPARE(server->requestsTo("GET", latestPath).size(), 1);
    }

    // "나중에" hides the bar and skips that version for good; a newer one shows it again. A check
    // that finds nothing leaves a shown offer in place.
    void laterSkipsThatVersion() {
        server->on("GET", latestPath, latest(u"1.3.0"_s));
        // The clock keeps its usual 20 seconds, while the update check runs every 150
        // milliseconds, so that several checks fit into the test.
        open({20s, 150ms});
        QTRY_VERIFY(shown(updateBar()));
        QTest::mouseClick(part<QAbstractButton>(u"skipUpdate"_s), Qt::LeftButton);
        QVERIFY(!shown(updateBar()));
        QCOMPARE(fakes.preferences->values.value(Updater::skippedKey).toString(), u"1.3.0"_s);
        const int asked = server->requestsTo("GET", latestPath).size();
        // Waiting for two more requests gives the answer to the first of them time to come in, so
        // the bar is seen to stay hidden after a repeated offer of 1.3.0.
        QTRY_VERIFY(server->requestsTo("GET", latestPath).size() >= asked + 2);
        QVERIFY(!shown(updateBar()));

        server->on("GET", latestPath, latest(u"1.3.1"_s, u"고친 판"_s));
        QTRY_VERIFY(shown(updateBar()));
        QCOMPARE(updateText(), u"새 판이 나왔어요 (v1.3.1) · 고친 판"_s);

        // A failed check counts as finding nothing, so the offer of 1.3.1 and its notes must
        // survive it. Two requests are awaited for the same reason as above.
        server->on("GET", latestPath, HttpReply::json(500, "{}"));
        const int before = server->requestsTo("GET", latestPath).size();
        QTRY_VERIFY(server->requestsTo("GET", latestPath).size() >= before + 2);
        QVERIFY(shown(updateBar()));
        QCOMPARE(updateText(), u"새 판이 나왔어요 (v1.3.1) · 고친 판"_s);
    }

    void getUpdate_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opener"); // "opens", "refuses", "fails"
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("toast");
        QTest::newRow("https opened") << u"https://example.com/get"_s << u"opens"_s << true << false;
        QTest::newRow("http opened") << u"http://example.com/get"_s << u"opens"_s << true << false;
        QTest::newRow("opener says not opened") << u"https://example.com/get"_s << u"refuses"_s << true << true;
        QTest::newRow("opener fails") << u"https://example.com/get"_s << u"fails"_s << true << true;
        // Only http and https addresses reach the opener. For this row and the two after it the
        // opener is never called, and the toast appears although the fake would have said yes.
        QTest::newRow("file address") << u"file:///etc/passwd"_s << u"opens"_s << false << true;
        QTest::newRow("script address") << u"javascript:alert(1)"_s << u"opens"_s << false << true;
        QTest::newRow("no scheme") << u"example.com/get"_s << u"opens"_s << false << true;
    }
    void getUpdate() {
        QFETCH(QString, url);
        QFETCH(QString, opener);
        QFETCH(bool, asked);
        QFETCH(bool, toast);
        // For "fails" the result stays true, so the toast in that row comes from the failing call
        // set up below and not from a refusal.
        fakes.urlOpener->result = opener != u"refuses";
        if (opener == u"fails")
            fakes.urlOpener->failOn << u"open"_s;
        server->on("GET", latestPath, latest(u"9.0.0"_s, {}, url));
        open();
        QTRY_VERIFY(shown(updateBar()));
        QTest::mouseClick(part<QAbstractButton>(u"getUpdate"_s), Qt::LeftButton);
        // The number of calls tells the two kinds of toast apart: one call when the opener refused
        // or failed, none when the address was turned down beforehand.
        QCOMPARE(fakes.urlOpener->calls.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(fakes.urlOpener->calls.first(), u"urlOpener.open "_s + QUrl(url).toString());
        Toast *shownToast = Toast::shown(shell);
        QCOMPARE(shownToast != nullptr, toast);
        if (toast)
            QCOMPARE(shownToast->text(), u"받는 곳을 열 수 없어요."_s);
        // Opening the address does not prove that the update was installed, so the offer stays in
        // every row.
        QVERIFY(shown(updateBar())); // the bar stays
    }

    // The toast stays for its real 4 seconds.
    void toastLastsFourSeconds() {
        fakes.urlOpener->result = false;
        server->on("GET", latestPath, latest(u"9.0.0"_s));
        open();
        QTRY_VERIFY(shown(updateBar()));
        QTest::mouseClick(part<QAbstractButton>(u"getUpdate"_s), Qt::LeftButton);
        QElapsedTimer clock;
        // Started just after the click, so the measured time comes out slightly shorter than the
        // toast's life. The lower bound of 3900 leaves 100 milliseconds for that and for timer
        // tolerance.
        clock.start();
        QVERIFY(Toast::shown(shell));
        QTRY_VERIFY_WITH_TIMEOUT(!Toast::shown(shell), 6000);
        QVERIFY2(clock.elapsed() >= 3900, qPrintable(QString::number(clock.elapsed())));
    }

    void timersAtTheirPeriods() {
        open();
        auto *clockTimer = shell->findChild<QTimer *>(u"clockTimer"_s);
        auto *updateTimer = shell->findChild<QTimer *>(u"updateTimer"_s);
        // Checked before use, since findChild() gives null for an unknown name.
        QVERIFY(clockTimer && updateTimer);
        QVERIFY(clockTimer->isActive());
        QVERIFY(updateTimer->isActive());
        QCOMPARE(clockTimer->interval(), 20000);
        // 6 hours: 6 × 60 × 60 × 1000 milliseconds.
        QCOMPARE(updateTimer->interval(), 21600000);
        QVERIFY(!clockTimer->isSingleShot());
        QVERIFY(!updateTimer->isSingleShot());
    }

    // Start-up installs the shell before the watcher has read its settings: with sound stored off,
    // the switch shows it as soon as the watcher has read it, and a setting saved elsewhere (the
    // settings screen) shows at once.
    void soundStateFollowsTheWatcherFromTheStart() {
        // Stored before the shell opens and the watcher starts, so it stands for a choice kept
        // from an earlier run.
        fakes.preferences->values[u"watch.sound"_s] = false;
        open();
        QCOMPARE(soundButton()->text(), u"소리 켬"_s); // the watcher's default, not yet read
        auto starting = Watcher::i().start();          // reads the settings before its first poll
        // No event loop has run since start() was called, so the setting must be read and shown
        // before the start first waits for anything.
        QCOMPARE(soundButton()->text(), u"소리 끔"_s);
        QCOMPARE(soundTile()->text(), u"소리 꺼짐\n주문을 놓칠 수 있어요"_s);
        // The start is run to its end here, so its first poll is not left half done when the test
        // moves on.
        await::run(std::move(starting));

        // Turned on elsewhere (the settings screen): shown at once.
        LocalSettings::i().setSound(true);
        QCOMPARE(soundButton()->text(), u"소리 켬"_s);
        QCOMPARE(soundTile()->text(), u"소리 켜짐"_s);
    }

    // At the real period: what changed without a signal of its own (the mart's name after a renewal)
    // shows at the clock's next tick.
    void clockTickRedraws() {
        RadaApiProbe::setMartName(u"한울 마트"_s);
        open();
        QCOMPARE(part<ElidedLabel>(u"martName"_s)->text(), u"한울 마트"_s);
        // Changed behind the shell's back: nothing tells it, so the old name stays up until the
        // clock timer fires.
        RadaApiProbe::setMartName(u"한울 마트 망원점"_s);
        QElapsedTimer clock;
        clock.start();
        // This waits for a real tick, so the test takes up to 20 seconds. The limit of 22 seconds
        // is above the period, and the check after it allows one second of delay.
        QTRY_VERIFY_WITH_TIMEOUT(part<ElidedLabel>(u"martName"_s)->text() == u"한울 마트 망원점"_s, 22000);
        QVERIFY2(clock.elapsed() <= 21000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(part<FigureLabel>(u"clock"_s)->text(), QTime::currentTime().toString(u"HH:mm"_s));
    }

    // A shell discarded while its update check is under way: the late answer changes nothing.
    void lateUpdateAnswerForAGoneShell() {
        HttpReply slow = latest(u"9.0.0"_s);
        // The delay keeps the answer on its way while the shell is being discarded.
        slow.delayMs = 300;
        server->on("GET", latestPath, slow);
        open();
        Q_EMIT RadaApi::i().sessionEnded();
        QTRY_VERIFY(!shell);
        // The check really was sent. Without this the test would also pass if the shell had never
        // asked.
        QTRY_COMPARE(server->requestsTo("GET", latestPath).size(), 1);
        // Longer than the 300 milliseconds of delay, so the late answer arrives within this wait,
        // when the shell is already gone.
        QTest::qWait(500);
        QCOMPARE(frame::nav()->pages().size(), 1);
    }

    void screenshots() {
        server->on("GET", latestPath, latest(u"1.2.0"_s, u"주문 목록이 더 빨라졌어요"_s));
        RadaApiProbe::setMartName(u"행복한 우리마트"_s);
        open();
        Q_EMIT orders()->board()->liveChanged(3);
        Q_EMIT orders()->board()->todayChanged(27, 1284500);
        QTRY_VERIFY(shown(updateBar()));
        QTest::qWait(50);
        // Only the saving is checked. The pictures are for looking at and are not compared with
        // anything.
        QVERIFY(window->grab().save(frame::screenshotPath(u"shell"_s)));

        // Skipping the update first keeps its bar out of the alarmed picture, which then shows the
        // sound off and the watch failing together.
        QTest::mouseClick(part<QAbstractButton>(u"skipUpdate"_s), Qt::LeftButton);
        QTest::mouseClick(soundButton(), Qt::LeftButton);
        QTRY_COMPARE(soundButton()->text(), u"소리 끔"_s);
        probe(Watcher::i()).setCantWatch(true);
        QTest::mouseClick(part<QAbstractButton>(u"rail3"_s), Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(window->grab().save(frame::screenshotPath(u"shell-cant-watch"_s)));

        // The same alarmed state in a smaller window, where the bar's longer warning text has less
        // room.
        window->resize(1000, 640);
        QTest::qWait(50);
        QVERIFY(window->grab().save(frame::screenshotPath(u"shell-small"_s)));
    }
};

// Supplies main() with a QApplication. The moc output is included below it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
