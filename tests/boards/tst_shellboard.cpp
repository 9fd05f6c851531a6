// The shell's board without a widget, with a fixed clock, recording platform fakes and a scriptable
// server: the pill and the tallies from the orders board's signals; the watch's state; the clock and
// its tick; the sound switch's three looks and its toggle (stored, the ringing stopped); the version
// text; the update offer's line, "받기" (only web addresses opened, every failure told) and
// "나중에" (skipped for good, a newer one offered again); the rail's choice; the timers' periods.

#include "Await.h"
#include "FakePlatform.h"
#include "HttpFixture.h"
#include "RadaApiProbe.h"
#include "WatcherProbe.h"

#include "boards/OrdersBoard.h"
#include "boards/ShellBoard.h"
#include "config/Config.h"
#include "services/LocalSettings.h"
#include "services/RadaApi.h"
#include "services/Updater.h"
#include "services/Watcher.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Pill = ShellBoard::Pill;
using Sound = ShellBoard::Sound;

namespace {

const QString latestPath = u"/marts/app/latest"_s;
const QDateTime nine = QDateTime(QDate(2025, 3, 1), QTime(9, 5, 30));

HttpReply latest(const QString &version, const QString &notes = {}, const QString &url = u"https://example.com/get"_s) {
    return HttpReply::json(200, uR"({"version":"%1","url":"%2","notes":"%3"})"_s.arg(version, url, notes).toUtf8());
}

} // namespace

class TestShellBoard : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<LocalSettings> local;
    std::unique_ptr<OrdersBoard> orders;
    std::unique_ptr<ShellBoard> board;
    QDateTime now = nine; // the board's clock

    // A board on the test's clock and, unless told otherwise, on the test's own settings.
    void make(ShellBoard::Periods periods = {}, LocalSettings *settings = nullptr) {
        board = std::make_unique<ShellBoard>(
            periods, [this] { return now; }, settings ? settings : local.get());
        board->follow(orders.get());
    }

    // Two rings in a row that nobody heard (or one that was heard again).
    void ringsHeard(bool heard) {
        fakes.audio->heard = heard;
        await::run(Watcher::i().testSound());
        await::run(Watcher::i().testSound());
        QCOMPARE(Watcher::i().soundFails(), !heard);
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        fakes = FakePlatform::install();
        server = new HttpFixture(this);
        server->on("GET", latestPath, HttpReply::json(200, "{}")); // no newer version
        config::setApiBaseUrlForTesting(server->baseUrl());
        RadaApiProbe::setToken(u"tok"_s);
        RadaApiProbe::setMartName({});
        local = std::make_unique<LocalSettings>();
        local->setSound(true);
        orders = std::make_unique<OrdersBoard>(false, nullptr);
        now = nine;
    }

    void cleanup() {
        board.reset();
        orders.reset();
        local.reset();
        probe(Watcher::i()).setCantWatch(false);
        await::run(Watcher::i().stop());
        delete server;
        server = nullptr;
        RadaApiProbe::setToken({});
        RadaApiProbe::setMartName({});
    }

    // ---------------------------------------------------------------- top bar

    void pillAndTallies_data() {
        QTest::addColumn<int>("toHandle"); // told by the orders board; -1 not known
        QTest::addColumn<bool>("cantWatch");
        QTest::addColumn<Pill>("pill");
        QTest::addColumn<QString>("pillText");
        QTest::newRow("not known yet: says nothing") << -1 << false << Pill::none << QString();
        QTest::newRow("nothing waits") << 0 << false << Pill::nothing << u"밀린 주문 없음"_s;
        QTest::newRow("three wait") << 3 << false << Pill::toHandle << u"처리할 주문 3"_s;
        QTest::newRow("cannot watch, not known") << -1 << true << Pill::cantWatch << u"새 주문을 못 받고 있어요"_s;
        QTest::newRow("cannot watch, three wait") << 3 << true << Pill::cantWatch << u"새 주문을 못 받고 있어요"_s;
    }
    void pillAndTallies() {
        QFETCH(int, toHandle);
        QFETCH(bool, cantWatch);
        QFETCH(Pill, pill);
        QFETCH(QString, pillText);
        make();
        QCOMPARE(board->toHandle(), -1); // the orders board knows nothing yet
        QSignalSpy changed(board.get(), &ShellBoard::changed);
        QSignalSpy turned(board.get(), &ShellBoard::cantWatchChanged); // a screen reader is told
        Q_EMIT orders->liveChanged(toHandle);
        QCOMPARE(changed.size(), toHandle == -1 ? 0 : 1); // told on a change only
        probe(Watcher::i()).setCantWatch(cantWatch);
        QCOMPARE(changed.size(), (toHandle == -1 ? 0 : 1) + (cantWatch ? 1 : 0));
        QCOMPARE(turned.size(), cantWatch ? 1 : 0);
        if (cantWatch)
            QCOMPARE(turned.first().first().toBool(), true);
        QCOMPARE(board->toHandle(), toHandle);
        QCOMPARE(board->cantWatch(), cantWatch);
        QCOMPARE(board->pill(), pill);
        QCOMPARE(board->pillText(), pillText);
    }

    void tallies_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("countText");
        QTest::addColumn<QString>("amountText");
        QTest::newRow("zero day") << 0 << qint64(0) << u"0건"_s << u"0원"_s;
        QTest::newRow("grouped") << 12 << qint64(1234500) << u"12건"_s << u"1,234,500원"_s;
        QTest::newRow("beyond 32 bits") << 40000 << qint64(12345678901) << u"40000건"_s << u"12,345,678,901원"_s;
    }
    void tallies() {
        QFETCH(int, count);
        QFETCH(qint64, amount);
        QFETCH(QString, countText);
        QFETCH(QString, amountText);
        make();
        QSignalSpy changed(board.get(), &ShellBoard::changed);
        Q_EMIT orders->todayChanged(count, amount);
        QCOMPARE(changed.size(), count == 0 && amount == 0 ? 0 : 1);
        QCOMPARE(board->todayCount(), count);
        QCOMPARE(board->todayAmount(), amount);
        QCOMPARE(board->countText(), countText);
        QCOMPARE(board->amountText(), amountText);
    }

    // The board takes the orders board's counts as they are when it starts following.
    void followsWhatTheOrdersBoardKnows() {
        orders->setPage({{}, 2});
        make();
        QCOMPARE(board->toHandle(), 2);
        QCOMPARE(board->pillText(), u"처리할 주문 2"_s);
    }

    void martName_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none stored") << QString() << u"우리 마트"_s;
        QTest::newRow("stored") << u"행복마트"_s << u"행복마트"_s;
    }
    void martName() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        RadaApiProbe::setMartName(stored);
        make();
        QCOMPARE(board->martName(), shown);
    }

    // ---------------------------------------------------------------- clock

    // The clock's text is the board's clock at the last tick; every tick tells the shell to draw
    // again (what has no signal of its own, the mart's name, shows then).
    void clockTicks() {
        make({40ms, 6h});
        QCOMPARE(board->now(), nine);
        QCOMPARE(board->clockText(), u"09:05"_s);
        QSignalSpy changed(board.get(), &ShellBoard::changed);
        now = QDateTime(QDate(2025, 3, 1), QTime(23, 59, 59));
        RadaApiProbe::setMartName(u"한울 마트 망원점"_s);
        QCOMPARE(board->clockText(), u"09:05"_s); // not before the tick
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(board->clockText(), u"23:59"_s);
        QCOMPARE(board->martName(), u"한울 마트 망원점"_s);
    }

    void timersAtTheirPeriods() {
        make();
        auto *clock = board->findChild<QTimer *>(u"clockTimer"_s);
        auto *update = board->findChild<QTimer *>(u"updateTimer"_s);
        QVERIFY(clock && update);
        QVERIFY(clock->isActive() && update->isActive());
        QVERIFY(!clock->isSingleShot() && !update->isSingleShot());
        QCOMPARE(clock->interval(), 20000);
        QCOMPARE(update->interval(), 21600000);
        // The update check runs once as the board is made.
        QTRY_COMPARE(server->requestsTo("GET", latestPath).size(), 1);
        QTest::qWait(50);
        QCOMPARE(server->requestsTo("GET", latestPath).size(), 1);
    }

    // ---------------------------------------------------------------- sound

    void soundSwitch_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("heard");
        QTest::addColumn<Sound>("sound");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::newRow("on") << true << true << Sound::on << u"소리 켬"_s << u"새 주문 소리 켜짐 — 누르면 끕니다"_s;
        QTest::newRow("off") << false << true << Sound::off << u"소리 끔"_s << u"소리 꺼짐 — 주문을 놓칠 수 있어요"_s;
        QTest::newRow("on, not heard") << true << false << Sound::unheard << u"소리가 안 나요"_s
                                       << u"소리가 나지 않아요 — 스피커나 소리 장치를 확인해 주세요"_s;
        QTest::newRow("off, not heard") << false << false << Sound::off << u"소리 끔"_s
                                        << u"소리 꺼짐 — 주문을 놓칠 수 있어요"_s;
    }
    void soundSwitch() {
        QFETCH(bool, on);
        QFETCH(bool, heard);
        QFETCH(Sound, sound);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        make();
        QSignalSpy changed(board.get(), &ShellBoard::changed);
        ringsHeard(heard);
        local->setSound(on);
        QCOMPARE(changed.size(), int(!heard) + int(!on)); // each change is told
        QCOMPARE(board->soundOn(), on);
        QCOMPARE(board->soundFails(), !heard);
        QCOMPARE(board->sound(), sound);
        QCOMPARE(board->soundText(), text);
        QCOMPARE(board->soundTip(), tip);
        ringsHeard(true);
    }

    // The switch writes this computer's setting and stores it; turned off, a ringing series stops
    // at once (the watcher follows the program's settings); turned on, nothing plays.
    void toggleSoundIsStored() {
        auto &w = Watcher::i();
        LocalSettings &program = LocalSettings::i();
        program.setSound(true);
        make({}, &program);
        probe(w).ringsLeft() = 4;
        probe(w).ringTimer()->start(10000);
        const int speechStops = fakes.speech->stops;
        board->toggleSound();
        QVERIFY(!program.sound());
        QCOMPARE(board->sound(), Sound::off);
        QCOMPARE(fakes.preferences->values.value(u"watch.sound"_s), QVariant(false));
        QCOMPARE(probe(w).ringsLeft(), 0);
        QVERIFY(!probe(w).ringTimer()->isActive());
        QCOMPARE(fakes.speech->stops, speechStops + 1);
        board->toggleSound();
        QVERIFY(program.sound());
        QCOMPARE(board->sound(), Sound::on);
        QCOMPARE(fakes.preferences->values.value(u"watch.sound"_s), QVariant(true));
        QVERIFY(fakes.audio->plays().isEmpty());
    }

    // ---------------------------------------------------------------- version and update

    void versionText_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known") << false << u"v2.3.4(56)"_s;
        QTest::newRow("query fails") << true << QString();
    }
    void versionText() {
        QFETCH(bool, fails);
        QFETCH(QString, expected);
        fakes.versionInfo->versionText = u"2.3.4"_s;
        fakes.versionInfo->buildText = u"56"_s;
        if (fails)
            fakes.versionInfo->failOn << u"*"_s;
        make();
        QCOMPARE(board->versionText(), expected);
    }

    void updateText_data() {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with notes") << u"주문 목록이 빨라졌어요"_s
                                    << u"새 판이 나왔어요 (v1.1.0) · 주문 목록이 빨라졌어요"_s;
        QTest::newRow("without notes") << QString() << u"새 판이 나왔어요 — v1.0.0(7) → v1.1.0"_s;
    }
    void updateText() {
        QFETCH(QString, notes);
        QFETCH(QString, expected);
        fakes.versionInfo->buildText = u"7"_s;
        server->on("GET", latestPath, latest(u"1.1.0"_s, notes));
        make();
        QVERIFY(!board->update());
        QCOMPARE(board->updateText(), QString());
        QSignalSpy changed(board.get(), &ShellBoard::changed);
        QTRY_VERIFY(board->update());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(board->update()->version, u"1.1.0"_s);
        QCOMPARE(board->updateText(), expected);
    }

    // "받기" hands the offer's address to openLink as a download (whose rules, web addresses only,
    // are tst_openlink's): the line it gives is the toast's.
    void getUpdate_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opener"); // "opens", "refuses", "fails"
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("told");
        const QString cannot = u"받는 곳을 열 수 없어요."_s;
        QTest::newRow("opened") << u"https://example.com/get"_s << u"opens"_s << true << QString();
        QTest::newRow("the opener says not opened") << u"https://example.com/get"_s << u"refuses"_s << true << cannot;
        QTest::newRow("the opener fails") << u"http://example.com/get"_s << u"fails"_s << true << cannot;
        QTest::newRow("not a web address") << u"file:///etc/passwd"_s << u"opens"_s << false << cannot;
    }
    void getUpdate() {
        QFETCH(QString, url);
        QFETCH(QString, opener);
        QFETCH(bool, asked);
        QFETCH(QString, told);
        fakes.urlOpener->result = opener != u"refuses";
        if (opener == u"fails")
            fakes.urlOpener->failOn << u"open"_s;
        make();
        QCOMPARE(board->getUpdate(), QString()); // nothing on offer: nothing opened, nothing told
        QVERIFY(fakes.urlOpener->calls.isEmpty());
        server->on("GET", latestPath, latest(u"9.0.0"_s, {}, url));
        await::run(board->lookForUpdate());
        QCOMPARE(board->getUpdate(), told);
        QCOMPARE(fakes.urlOpener->calls.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(fakes.urlOpener->calls.first(), u"urlOpener.open "_s + QUrl(url).toString());
        QVERIFY(board->update()); // the offer stays
    }

    // "나중에" skips that version for good; a newer one is offered again. A check that finds
    // nothing leaves an offer in place.
    void laterSkipsThatVersion() {
        server->on("GET", latestPath, latest(u"1.3.0"_s));
        make();
        QTRY_VERIFY(board->update());
        QSignalSpy changed(board.get(), &ShellBoard::changed);
        board->skipUpdate();
        QVERIFY(!board->update());
        QCOMPARE(changed.size(), 1);
        QTRY_COMPARE(fakes.preferences->values.value(Updater::skippedKey).toString(), u"1.3.0"_s);
        await::run(board->lookForUpdate());
        QVERIFY(!board->update());

        server->on("GET", latestPath, latest(u"1.3.1"_s, u"고친 판"_s));
        await::run(board->lookForUpdate());
        QCOMPARE(board->update()->version, u"1.3.1"_s);

        server->on("GET", latestPath, HttpReply::json(500, "{}"));
        await::run(board->lookForUpdate());
        QCOMPARE(board->update()->version, u"1.3.1"_s);
    }

    // A board discarded while its check is under way: the late answer changes nothing.
    void lateAnswerForAGoneBoard() {
        HttpReply slow = latest(u"9.0.0"_s);
        slow.delayMs = 300;
        server->on("GET", latestPath, slow);
        make();
        QTRY_COMPARE(server->requestsTo("GET", latestPath).size(), 1);
        board.reset();
        QTest::qWait(500);
    }

    // ---------------------------------------------------------------- rail

    void select_data() {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("pane");
        QTest::addColumn<int>("told");
        QTest::newRow("products") << 2 << 2 << 1;
        QTest::newRow("settings") << 3 << 3 << 1;
        QTest::newRow("the one shown") << 0 << 0 << 0;
        QTest::newRow("beyond the rail") << 4 << 0 << 0;
        QTest::newRow("below it") << -1 << 0 << 0;
    }
    void select() {
        QFETCH(int, asked);
        QFETCH(int, pane);
        QFETCH(int, told);
        make();
        QCOMPARE(board->pane(), 0);
        QSignalSpy changed(board.get(), &ShellBoard::changed);
        board->select(asked);
        QCOMPARE(board->pane(), pane);
        QCOMPARE(changed.size(), told);
    }
};

QTEST_MAIN(TestShellBoard)
#include "tst_shellboard.moc"
