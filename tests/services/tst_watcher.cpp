// The order watcher against a real HTTP server on 127.0.0.1 with recording fakes of the platform
// services: the poll request and the reading of its answer, the quiet first poll, the alert chain,
// rings and speech, the cannot-watch state, the tray, the settings, start and stop, and the swallowing
// of every platform failure. Most cases drive single polls by hand with short ring and speech delays;
// the timer cases run short periods, and one case runs the real periods.

#include "Await.h"
#include "FakeKeychain.h"
#include "FakePlatform.h"
#include "HttpFixture.h"
#include "RadaApiProbe.h"
#include "WatcherProbe.h"

#include "config/Config.h"
#include "services/RadaApi.h"
#include "services/TokenVault.h"
#include "services/Watcher.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

Q_DECLARE_METATYPE(HttpReply)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString watchPath = u"/marts/me/orders/watch"_s;
const QString offline = u"인터넷이 끊겼습니다. 새 주문을 받지 못하고 있습니다."_s;
const QString online = u"인터넷이 다시 연결됐습니다."_s;
const QString body = u"핀두마트 사장님에서 확인해 주세요."_s;

HttpReply watch(qint64 latest, qint64 live, QList<qint64> ids) {
    QJsonArray a;
    for (qint64 id : ids)
        a.append(id);
    const QJsonObject o{{u"latest_id"_s, latest}, {u"live"_s, live}, {u"new_ids"_s, a}};
    return HttpReply::json(200, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

HttpReply raw(int status, const QByteArray &text) { return HttpReply::json(status, text); }

HttpReply silent() { return HttpReply::withMode(HttpReply::Mode::silent); }

// A page of the order list: (id, status) pairs, newest first, and whether older ones follow.
HttpReply orderList(const QList<QPair<qint64, QString>> &list, int live = 3, bool more = false) {
    QJsonArray items;
    for (const auto &[id, status] : list)
        items.append(QJsonObject{{u"id"_s, id}, {u"status"_s, status}});
    QJsonObject o{{u"items"_s, items}, {u"live"_s, live}, {u"has_more"_s, more}};
    if (more && !list.isEmpty())
        o.insert(u"next_before_id"_s, list.last().first);
    return HttpReply::json(200, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

const QString ordersPath = u"/marts/me/orders"_s;

// Polls are driven by hand: the timer's period is far beyond any test.
const Watcher::Periods byHand{1h, 400ms, 30ms, 20ms, 24h, 300ms};

} // namespace

class TestWatcher : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<LocalSettings> settings; // the alert settings of the watcher under test
    std::unique_ptr<Watcher> w;
    QList<HttpReply> replies;           // answers of the next polls, in order
    HttpReply steady = watch(0, 0, {}); // the answer once `replies` is used up
    int signedOutCalls = 0;

    Watcher &make(Watcher::Periods periods = byHand) {
        w.reset();
        settings = std::make_unique<LocalSettings>();
        w = std::make_unique<Watcher>(periods, settings.get());
        return *w;
    }

    // A started watcher whose first poll saw `first`.
    Watcher &started(HttpReply first = watch(10, 1, {}), Watcher::Periods periods = byHand) {
        replies = {first};
        make(periods);
        await::run(w->start());
        return *w;
    }

    void tick() { await::run(probe(*w).tick(), 10000); }

    QList<HttpRequest> polls() const { return server->requestsTo("GET", watchPath); }
    QString lastSince() const {
        return polls().isEmpty() ? QString() : QUrlQuery(polls().last().query()).queryItemValue(u"since"_s);
    }
    QStringList plays() const { return fakes.audio->plays(); }
    QStringList windowCalls() const { return fakes.log->calls.filter(u"windowManager."_s); }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        TokenVault::setKeychain(nullptr); // a sign-out never asks the system's keychain
    }

    void init() {
        fakes = FakePlatform::install();
        server = new HttpFixture(this);
        config::setApiBaseUrlForTesting(server->baseUrl());
        replies.clear();
        steady = watch(0, 0, {});
        server->on("GET", watchPath,
                   [this](const HttpRequest &) { return replies.isEmpty() ? steady : replies.takeFirst(); });
        RadaApiProbe::setToken(u"tok-1"_s);
        signedOutCalls = 0;
        connect(&RadaApi::i(), &RadaApi::sessionEnded, this, [this] { ++signedOutCalls; });
    }

    void cleanup() {
        w.reset();
        delete server;
        server = nullptr;
        RadaApiProbe::setToken({});
        disconnect(&RadaApi::i(), &RadaApi::sessionEnded, this, nullptr);
    }

    // ------------------------------------------------------------ start and the first poll

    void startPreparesEverythingAndFirstPollIsQuiet() {
        replies = {watch(7, 3, {5, 6, 7})};
        make();
        // A watcher that does not watch (the sign-in screen's) has no player, so no sound helper.
        QVERIFY(fakes.audio->players.isEmpty());
        await::run(w->start());

        // The set-up, in its order, ending with the tooltip for no orders; the player is made once
        // the first poll is on its way.
        QCOMPARE(fakes.audio->players.size(), 1);
        QVERIFY(fakes.log->calls.indexOf(u"audio.newPlayer"_s) >
                fakes.log->calls.indexOf(u"preferences.flag watch.sound"_s));
        QCOMPARE(fakes.notifications->appName, u"핀두마트 사장님"_s);
        QCOMPARE(fakes.speech->calls, (QStringList{u"speech.setLanguage ko-KR"_s, u"speech.setRate 0.45"_s}));
        QVERIFY(probe(*w).voiceReady());
        QCOMPARE(fakes.tray->icon, u"assets/images/tray.png"_s);
        QCOMPARE(fakes.tray->toolTip, u"핀두마트 사장님"_s);
        QVERIFY(fakes.tray->listener);
        const QStringList order =
            fakes.log->calls.filter(QRegularExpression(u"^(preferences|notifications|speech|tray)\\."_s));
        QCOMPARE(order.first(), u"preferences.flag watch.sound"_s);
        QVERIFY(order.indexOf(u"notifications.setup 핀두마트 사장님"_s) < order.indexOf(u"speech.setLanguage ko-KR"_s));
        QVERIFY(order.indexOf(u"speech.setRate 0.45"_s) < order.indexOf(u"tray.setIcon assets/images/tray.png"_s));

        // The first poll: since=0 with the session headers; it only catches up.
        QCOMPARE(polls().size(), 1);
        QCOMPARE(polls().first().target, QByteArray("/marts/me/orders/watch?since=0"));
        QCOMPARE(polls().first().header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(probe(*w).latestId(), 7);
        QCOMPARE(w->live(), 3);
        QCOMPARE(w->arrivals(), 0);
        QVERIFY(fakes.notifications->shown.isEmpty());
        QVERIFY(windowCalls().isEmpty());
        QTest::qWait(60);
        QVERIFY(plays().isEmpty());
        QVERIFY(fakes.speech->spoken.isEmpty());
        QVERIFY(probe(*w).pollTimer()->isActive());

        // The next poll asks from the id the first one learned.
        replies = {watch(7, 3, {})};
        tick();
        QCOMPARE(lastSince(), u"7"_s);
    }

    // A start whose window draws first: the first poll goes out at once, the alerts are prepared once
    // the preparation is released, and an order that comes meanwhile rings after it, once.
    void heldPreparationWaitsAndAnAlertWaitsForIt() {
        replies = {watch(7, 1, {}), watch(8, 2, {8})};
        make();
        w->holdPreparation();
        QCoro::Task<> starting = w->start();

        QTRY_COMPARE(probe(*w).latestId(), 7); // the first poll answered and read
        QVERIFY(fakes.audio->players.isEmpty());
        QVERIFY(!fakes.tray->listener);
        QCoro::Task<> polling = probe(*w).tick(); // its alert waits, so the poll's task does
        QTRY_COMPARE(w->arrivals(), 1);
        QTest::qWait(50);
        QVERIFY(plays().isEmpty());
        QVERIFY(fakes.notifications->shown.isEmpty());
        QVERIFY(windowCalls().isEmpty());

        w->releasePreparation();
        await::run(std::move(starting));
        await::run(std::move(polling));
        QCOMPARE(fakes.audio->players.size(), 1);
        QVERIFY(fakes.tray->listener);
        QTRY_COMPARE(plays().value(0), u"sounds/new_order.wav"_s);
        QCOMPARE(fakes.notifications->shown.size(), 1);
        QCOMPARE(windowCalls(), (QStringList{u"windowManager.show"_s, u"windowManager.focus"_s}));

        // Released twice (the first frame and the fallback timer) changes nothing.
        w->releasePreparation();
        QTest::qWait(50);
        QCOMPARE(fakes.audio->players.size(), 1);
        QCOMPARE(fakes.notifications->shown.size(), 1);
    }

    // A stop while the preparation is held ends the start: nothing is prepared, nothing rings.
    void stopWhileHeldEndsTheStart() {
        replies = {watch(7, 1, {}), watch(8, 2, {8})};
        make();
        w->holdPreparation();
        QCoro::Task<> starting = w->start();
        QTRY_COMPARE(probe(*w).latestId(), 7);
        QCoro::Task<> polling = probe(*w).tick();
        QTRY_COMPARE(w->arrivals(), 1);
        await::run(w->stop());
        w->releasePreparation();
        await::run(std::move(starting));
        await::run(std::move(polling));
        QTest::qWait(50);
        QVERIFY(fakes.audio->players.isEmpty());
        QVERIFY(plays().isEmpty());
        QVERIFY(fakes.notifications->shown.isEmpty());
    }

    // ------------------------------------------------------------ reading the answer

    void readsTheAnswer_data() {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<qint64>("latest");
        QTest::addColumn<int>("live");
        QTest::addColumn<int>("arrivals");
        QTest::addColumn<QString>("nextSince");

        // Before each row: the latest id 10, live 1.
        QTest::newRow("new orders") << watch(12, 4, {11, 12}) << false << 12LL << 4 << 1 << u"12"_s;
        QTest::newRow("nothing new") << watch(10, 2, {}) << false << 10LL << 2 << 0 << u"10"_s;
        QTest::newRow("fractions cut") << raw(200, R"({"latest_id":12.9,"live":2.7,"new_ids":[11.5]})") << false << 12LL
                                       << 2 << 1 << u"12"_s;
        QTest::newRow("new_ids null") << raw(200, R"({"latest_id":11,"live":2,"new_ids":null})") << false << 11LL << 2
                                      << 0 << u"11"_s;
        // An answer counts only when `latest_id`, `live` and `new_ids` could all be read: anything
        // else is a failed poll that changes nothing (a member renamed by a deploy, a captive
        // portal's JSON), never a reset and never a calm bar.
        QTest::newRow("latest_id missing")
            << raw(200, R"({"live":2,"new_ids":[]})") << true << 10LL << 1 << 0 << u"10"_s;
        QTest::newRow("latest_id null") << raw(200, R"({"latest_id":null,"live":2,"new_ids":[]})") << true << 10LL << 1
                                        << 0 << u"10"_s;
        QTest::newRow("live missing") << raw(200, R"({"latest_id":12,"new_ids":[11,12]})") << true << 10LL << 1 << 0
                                      << u"10"_s;
        QTest::newRow("new_ids missing") << raw(200, R"({"latest_id":12,"live":2})") << true << 10LL << 1 << 0
                                         << u"10"_s;
        QTest::newRow("all members missing") << raw(200, "{}") << true << 10LL << 1 << 0 << u"10"_s;
        QTest::newRow("wrong shape") << raw(200, R"({"latest_id":"abc","live":[],"new_ids":"7"})") << true << 10LL << 1
                                     << 0 << u"10"_s;
        QTest::newRow("new_ids with a text")
            << raw(200, R"({"latest_id":12,"live":5,"new_ids":[11,"12"]})") << true << 10LL << 1 << 0 << u"10"_s;
        QTest::newRow("new_ids not a list")
            << raw(200, R"({"latest_id":12,"live":5,"new_ids":12})") << true << 10LL << 1 << 0 << u"10"_s;
        QTest::newRow("latest_id a text")
            << raw(200, R"({"latest_id":"12","live":5,"new_ids":[]})") << true << 10LL << 1 << 0 << u"10"_s;
        QTest::newRow("a list") << raw(200, "[1,2]") << true << 10LL << 1 << 0 << u"10"_s;
        QTest::newRow("not JSON") << raw(200, "<html>") << true << 10LL << 1 << 0 << u"10"_s;
        QTest::newRow("empty body") << raw(200, "") << true << 10LL << 1 << 0 << u"10"_s;
        QTest::newRow("500") << raw(500, R"({"latest_id":12,"live":4,"new_ids":[11,12]})") << true << 10LL << 1 << 0
                             << u"10"_s;
        QTest::newRow("404") << raw(404, "") << true << 10LL << 1 << 0 << u"10"_s;
        QTest::newRow("cut off") << HttpReply::withMode(HttpReply::Mode::dropMid) << true << 10LL << 1 << 0 << u"10"_s;
        QTest::newRow("closed") << HttpReply::withMode(HttpReply::Mode::closeAtOnce) << true << 10LL << 1 << 0
                                << u"10"_s;
        QTest::newRow("no answer in time") << silent() << true << 10LL << 1 << 0 << u"10"_s;
    }

    void readsTheAnswer() {
        QFETCH(HttpReply, reply);
        QFETCH(bool, failed);
        QFETCH(qint64, latest);
        QFETCH(int, live);
        QFETCH(int, arrivals);
        QFETCH(QString, nextSince);

        started(watch(10, 1, {}));
        steady = reply; // every attempt of this poll: the client resends a GET on a connection closed early
        tick();
        steady = watch(latest, live, {});
        QCOMPARE(probe(*w).misses(), failed ? 1 : 0);
        QCOMPARE(probe(*w).latestId(), latest);
        QCOMPARE(w->live(), live);
        QCOMPARE(w->arrivals(), arrivals);
        QCOMPARE(fakes.notifications->shown.size(), arrivals);
        QVERIFY(!w->cantWatch());

        tick();
        QCOMPARE(lastSince(), nextSince);
    }

    // A refused poll renews the session once: a renewal that brings a token keeps watching with it;
    // one refused too, or one without a token, signs out and tells the owner; one that cannot reach
    // the server counts as a failed poll. None of them is "the internet is down" by itself.
    void refusedPollRenewsOnceThenSignsOut_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<HttpReply>("renewal");
        QTest::addColumn<bool>("signsOut");
        const HttpReply renewed = raw(200, R"({"token":"tok-2","name":"한울 마트"})");
        for (int status : {401, 403}) {
            const QByteArray s = QByteArray::number(status);
            QTest::newRow(s + " renewed") << status << renewed << false;
            QTest::newRow(s + " renewal refused") << status << raw(401, R"({"detail":"만료"})") << true;
            QTest::newRow(s + " renewal without a token") << status << raw(200, R"({"name":"한울 마트"})") << true;
        }
    }

    void refusedPollRenewsOnceThenSignsOut() {
        QFETCH(int, status);
        QFETCH(HttpReply, renewal);
        QFETCH(bool, signsOut);
        server->on("POST", u"/marts/me/refresh"_s, renewal);
        started();
        fakes.clearCalls();
        replies = {raw(status, R"({"detail":"세션이 만료됐어요."})")};
        tick();
        QCOMPARE(server->requestsTo("POST", u"/marts/me/refresh"_s).size(), 1);
        QCOMPARE(server->requestsTo("POST", u"/marts/me/refresh"_s).first().header("Authorization"),
                 QByteArray("Bearer tok-1"));
        QCOMPARE(probe(*w).misses(), 0);
        QVERIFY(!w->cantWatch());
        if (!signsOut) {
            QCOMPARE(RadaApi::i().token(), u"tok-2"_s);
            QCOMPARE(signedOutCalls, 0);
            QVERIFY(fakes.notifications->shown.isEmpty());
            tick();
            QCOMPARE(polls().last().header("Authorization"), QByteArray("Bearer tok-2"));
            return;
        }
        QVERIFY(RadaApi::i().token().isEmpty());
        QCOMPARE(signedOutCalls, 1);
        // Told once, on screen and aloud.
        QCOMPARE(fakes.notifications->shown,
                 (QList<FakeNotifications::Shown>{
                     {u"다시 로그인해 주세요"_s, u"로그인이 풀려서 새 주문을 받을 수 없어요."_s}}));
        QCOMPARE(fakes.speech->spoken, QStringList{u"로그인이 풀렸습니다. 다시 로그인해 주세요."_s});
        // Signed out: nothing more is sent, nothing more is said.
        const qsizetype sent = server->requests.size();
        tick();
        tick();
        QCOMPARE(server->requests.size(), sent);
        QCOMPARE(fakes.notifications->shown.size(), 1);
        QVERIFY(!w->cantWatch());
    }

    void refusedPollWithTheServerUnreachableIsAFailedPoll() {
        started();
        replies = {raw(401, "{}"), raw(401, "{}")};
        server->on("POST", u"/marts/me/refresh"_s, HttpReply::withMode(HttpReply::Mode::closeAtOnce));
        tick();
        QCOMPARE(probe(*w).misses(), 1);
        tick();
        QVERIFY(w->cantWatch());
        QCOMPARE(RadaApi::i().token(), u"tok-1"_s);
        QCOMPARE(signedOutCalls, 0);
    }

    void lateAnswerIsDropped() {
        started(watch(10, 1, {}));
        HttpReply late = watch(12, 3, {11, 12});
        late.delayMs = 900; // after the 400 ms limit
        replies = {late};
        tick();
        QCOMPARE(probe(*w).misses(), 1);
        QTest::qWait(1100); // the answer arrives and is ignored
        QCOMPARE(probe(*w).latestId(), 10);
        QCOMPARE(w->live(), 1);
        QCOMPARE(w->arrivals(), 0);
        QVERIFY(fakes.notifications->shown.isEmpty());
    }

    void overlappingPollsEachReadAndWriteTheLatestIdAndAnnounceOnce() {
        started(watch(10, 1, {}));
        // The first poll to reach the server is answered late; both see the same two new orders,
        // which are announced once.
        int asked = 0;
        server->on("GET", watchPath, [&asked](const HttpRequest &) {
            HttpReply r = watch(12, 2, {11, 12});
            r.delayMs = asked++ == 0 ? 250 : 0;
            return r;
        });
        auto first = probe(*w).tick();
        auto second = probe(*w).tick(); // sent before the first answered: both ask since=10
        await::run(std::move(first));
        await::run(std::move(second));
        QCOMPARE(polls().size(), 3);
        QCOMPARE(polls()[1].target, QByteArray("/marts/me/orders/watch?since=10"));
        QCOMPARE(polls()[2].target, QByteArray("/marts/me/orders/watch?since=10"));
        QCOMPARE(probe(*w).latestId(), 12);
        QCOMPARE(w->arrivals(), 1);
        QCOMPARE(fakes.notifications->shown.size(), 1);
        QCOMPARE(fakes.notifications->shown.first().title, u"새 주문 2건"_s);
    }

    // ------------------------------------------------------------ trust: no false alarm, no order missed

    // A start while the server cannot answer: the poll that finally succeeds only catches up, and
    // the next order is announced as the only one.
    void startDuringAnOutageOnlyCatchesUp_data() {
        QTest::addColumn<HttpReply>("outage");
        QTest::newRow("502") << raw(502, "<html>Bad Gateway</html>");
        QTest::newRow("no answer in time") << silent();
        QTest::newRow("closed") << HttpReply::withMode(HttpReply::Mode::closeAtOnce);
    }

    void startDuringAnOutageOnlyCatchesUp() {
        QFETCH(HttpReply, outage);
        QList<qint64> old;
        for (qint64 id = 1; id <= 14; ++id)
            old << id;
        steady = outage; // every attempt: the client resends a GET on a connection closed early
        make();
        await::run(w->start());
        tick();
        tick();
        QVERIFY(w->cantWatch());
        steady = watch(14, 0, old); // asked with since=0: every order of the mart
        tick();
        QCOMPARE(lastSince(), u"0"_s);
        QVERIFY(!w->cantWatch());
        QCOMPARE(probe(*w).latestId(), 14);
        QCOMPARE(w->arrivals(), 0);
        QVERIFY(fakes.notifications->shown.isEmpty());
        QVERIFY(plays().isEmpty());

        steady = watch(15, 1, {15});
        tick();
        QCOMPARE(lastSince(), u"14"_s);
        QCOMPARE(fakes.notifications->shown.size(), 1);
        QCOMPARE(fakes.notifications->shown.first().title, u"새 주문 1건"_s);
    }

    // Polls sent before the first success of a start (overlapping, late) only catch up, whichever
    // answers first.
    void pollsSentBeforeTheFirstSuccessOnlyCatchUp() {
        replies = {raw(502, "")};
        make();
        await::run(w->start());
        QList<qint64> old{1, 2, 3};
        int asked = 0;
        server->on("GET", watchPath, [&](const HttpRequest &) {
            HttpReply r = watch(3, 2, old);
            r.delayMs = asked++ == 0 ? 200 : 0; // the first sent answers last
            return r;
        });
        auto first = probe(*w).tick();
        auto second = probe(*w).tick();
        await::run(std::move(first));
        await::run(std::move(second));
        QCOMPARE(probe(*w).latestId(), 3);
        QCOMPARE(w->arrivals(), 0);
        QVERIFY(fakes.notifications->shown.isEmpty());
    }

    // A new mart (latest_id 0) hears its very first order, though the poll asks with since=0.
    void newMartHearsItsFirstOrder() {
        started(watch(0, 0, {}));
        QCOMPARE(probe(*w).latestId(), 0);
        replies = {watch(1, 1, {1})};
        tick();
        QCOMPARE(lastSince(), u"0"_s);
        QCOMPARE(fakes.notifications->shown.size(), 1);
        QCOMPARE(w->arrivals(), 1);
    }

    // An answer without `latest_id` at the start is a failed poll and sets no baseline: the next
    // poll catches up again. Answers of the wrong shape turn the bar red as an outage does.
    void unreadableAnswersAreFailedPolls() {
        started(raw(200, R"({"live":0,"new_ids":[1,2,3]})"));
        QVERIFY(!probe(*w).caughtUp());
        QCOMPARE(probe(*w).misses(), 1);
        QVERIFY(!w->liveKnown());
        steady = raw(200, R"({"latest_id":"abc","live":[],"new_ids":"7"})");
        tick();
        QVERIFY(w->cantWatch());
        QVERIFY(!probe(*w).caughtUp());
        replies = {watch(3, 0, {1, 2, 3})};
        tick();
        QVERIFY(probe(*w).caughtUp());
        QVERIFY(fakes.notifications->shown.isEmpty());
        replies = {watch(4, 1, {4})};
        tick();
        QCOMPARE(fakes.notifications->shown.size(), 1);
    }

    // Orders that wait unaccepted since before the start ring once; a restart does not ring again
    // for them, nor for orders that rang as new.
    void waitingOrdersAreAnnouncedOnceAcrossRestarts() {
        RadaApiProbe::setMartName(u"한울 마트"_s);
        auto orders = [](const QList<QPair<qint64, QString>> &list) {
            QByteArray items;
            for (const auto &[id, status] : list)
                items += (items.isEmpty() ? "" : ",") + QByteArray(R"({"id":)") + QByteArray::number(id) +
                         QByteArray(",\"status\":\"") + status.toUtf8() + "\"}";
            return raw(200, R"({"items":[)" + items + R"(],"live":3})");
        };
        server->on("GET", u"/marts/me/orders"_s,
                   orders({{9, u"new"_s}, {8, u"accepted"_s}, {7, u"new"_s}, {6, u"done"_s}, {5, u"canceled"_s}}));
        fakes.preferences->values = {{u"watch.repeat"_s, 2}};
        started(watch(8, 3, {}), {1h, 400ms, 30ms, 20ms, 24h, 300ms});
        QTRY_COMPARE_WITH_TIMEOUT(fakes.notifications->shown.size(), 1, 3000);
        // Order 9 is above the known id: it belongs to a later poll, which announces it as new.
        QCOMPARE(fakes.notifications->shown.first(), (FakeNotifications::Shown{u"접수하지 않은 주문 1건"_s, body}));
        QCOMPARE(windowCalls(), (QStringList{u"windowManager.show"_s, u"windowManager.focus"_s}));
        QTRY_COMPARE_WITH_TIMEOUT(fakes.speech->spoken, QStringList{u"접수하지 않은 주문이 1건 있습니다"_s}, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(plays().size(), 2, 2000);
        QCOMPARE(w->arrivals(), 0); // nothing new arrived: the list shows them already

        replies = {watch(9, 3, {9})};
        tick();
        QCOMPARE(fakes.notifications->shown.size(), 2);
        QCOMPARE(fakes.notifications->shown.last().title, u"새 주문 1건"_s);
        QCOMPARE(fakes.preferences->values.value(u"watch.alerted"_s).toString(), u"7,9 한울 마트\n"_s);

        // A restart: the same orders wait, and nothing rings.
        await::run(w->stop());
        w.reset();
        started(watch(9, 3, {}));
        QTest::qWait(200);
        QCOMPARE(fakes.notifications->shown.size(), 2);
        QCOMPARE(server->requestsTo("GET", u"/marts/me/orders"_s).size(), 2);

        // Another mart of this computer starts with its own memory.
        await::run(w->stop());
        w.reset();
        RadaApiProbe::setMartName(u"두리 마트"_s);
        started(watch(9, 3, {}));
        QTRY_COMPARE_WITH_TIMEOUT(fakes.notifications->shown.size(), 3, 3000);
        QCOMPARE(fakes.notifications->shown.last().title, u"접수하지 않은 주문 2건"_s);
        RadaApiProbe::setMartName({});
    }

    // The read of the waiting orders fails (the list answers 502 while polls work): it is read again
    // after the next answered polls, until it succeeds, and the order is announced once. Older pages
    // are followed while they still hold orders waiting; an order status this program does not know
    // never rings as waiting.
    void waitingOrdersAreReadUntilTheListCanBeRead() {
        RadaApiProbe::setMartName(u"한울 마트"_s);
        server->on("GET", ordersPath, raw(502, "<html>Bad Gateway</html>"));
        started(watch(30, 2, {}));
        QSignalSpy polled(w.get(), &Watcher::polled);
        QSignalSpy announced(w.get(), &Watcher::announced);
        QTRY_COMPARE_WITH_TIMEOUT(server->requestsTo("GET", ordersPath).size(), 1, 2000);
        QTest::qWait(50);
        QVERIFY(fakes.notifications->shown.isEmpty());
        QVERIFY(!w->cantWatch()); // the polls themselves are fine

        tick(); // the list still fails: read again
        QTRY_COMPARE_WITH_TIMEOUT(server->requestsTo("GET", ordersPath).size(), 2, 2000);
        QCOMPARE(polled.size(), 1);

        // The list can be read: page one holds waiting orders and says more follow; page two holds
        // one more, an order in a status this program does not know, and says nothing follows.
        server->on("GET", ordersPath, [](const HttpRequest &r) {
            const QString before = QUrlQuery(r.query()).queryItemValue(u"before_id"_s);
            if (before.isEmpty())
                return orderList({{31, u"new"_s}, {29, u"new"_s}, {28, u"accepted"_s}}, 3, true);
            if (before == u"28"_s)
                return orderList({{27, u"preparing"_s}, {26, u"new"_s}, {25, u"done"_s}}, 3, false);
            return raw(404, "{}");
        });
        tick();
        QTRY_COMPARE_WITH_TIMEOUT(fakes.notifications->shown.size(), 1, 2000);
        // 31 is above the known id: a later poll announces it as new.
        QCOMPARE(fakes.notifications->shown.first().title, u"접수하지 않은 주문 2건"_s);
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced.first().first().value<QList<qint64>>(), (QList<qint64>{29, 26}));
        QCOMPARE(announced.first().at(1).value<QList<RadaOrder>>().size(), 2); // the records, for the printer
        QCOMPARE(server->requestsTo("GET", ordersPath).last().target,
                 QByteArray("/marts/me/orders?limit=200&before_id=28"));

        // Read once: later polls ask for no list.
        const qsizetype reads = server->requestsTo("GET", ordersPath).size();
        tick();
        tick();
        QTest::qWait(50);
        QCOMPARE(server->requestsTo("GET", ordersPath).size(), reads);
        QCOMPARE(fakes.notifications->shown.size(), 1);
        RadaApiProbe::setMartName({});
    }

    // An answer whose new_ids is full may leave older new orders out: they are read from the list and
    // announced as waiting, each once.
    void aFullAnswerIsFollowedByAReadOfTheWaitingOrders() {
        started(watch(100, 0, {}));
        QList<qint64> ids;
        for (qint64 id = 301; id <= 300 + Watcher::fullNewIds; ++id)
            ids << id;
        QList<QPair<qint64, QString>> list;
        for (qint64 id = 300 + Watcher::fullNewIds; id > 300; --id)
            list << qMakePair(id, u"new"_s);
        list << qMakePair(qint64(250), u"new"_s) << qMakePair(qint64(120), u"new"_s);
        server->on("GET", ordersPath, orderList(list, 202));
        replies = {watch(500, 202, ids)};
        tick();
        QTRY_COMPARE_WITH_TIMEOUT(fakes.notifications->shown.size(), 2, 2000);
        QCOMPARE(fakes.notifications->shown.first().title, u"새 주문 200건"_s);
        QCOMPARE(fakes.notifications->shown.last().title, u"접수하지 않은 주문 2건"_s);
        // An answer that is not full reads no list.
        replies = {watch(501, 203, {501})};
        tick();
        QTest::qWait(50);
        QCOMPARE(server->requestsTo("GET", ordersPath).size(), 1);
    }

    // Every sign-out ends the watching period: the poll timer, the ring series and the renewal stop,
    // and an answer still out changes nothing. A sign-in (with a keychain that takes its time)
    // begins a new one that only catches up: the orders placed meanwhile wait, and are announced as
    // such, never as new.
    void aSignOutEndsTheWatchingPeriod() {
        auto keychain = std::make_shared<FakeKeychain>();
        keychain->writes.delayMs = 300;
        TokenVault::setKeychain(keychain);
        server->on("POST", u"/marts/auth/login"_s, raw(200, R"({"token":"tok-2","name":"한울 마트"})"));
        fakes.preferences->values = {{u"watch.repeat"_s, 5}};
        started(watch(10, 1, {}), {40ms, 400ms, 60ms, 20ms, 24h, 300ms});
        replies = {watch(11, 2, {11})};
        tick();
        QCOMPARE(fakes.notifications->shown.size(), 1);
        HttpReply late = watch(13, 3, {12, 13});
        late.delayMs = 150;
        replies = {late};
        auto out = probe(*w).tick(); // out when the owner signs out
        await::run(RadaApi::i().logout());
        QVERIFY(!probe(*w).pollTimer()->isActive());
        QVERIFY(!probe(*w).ringTimer()->isActive());
        QVERIFY(!probe(*w).renewTimer()->isActive());
        await::run(std::move(out));
        QCOMPARE(probe(*w).latestId(), 11);
        QTest::qWait(200);
        const qsizetype rings = plays().size();
        QTest::qWait(200);
        QCOMPARE(plays().size(), rings);
        QCOMPARE(fakes.notifications->shown.size(), 1);

        // Orders 12 and 13 came while signed out. The sign-in stores its token slowly; no poll goes
        // out with the old known id meanwhile, and the new period only catches up.
        server->on("GET", ordersPath, orderList({{13, u"new"_s}, {12, u"new"_s}, {11, u"accepted"_s}}, 3));
        server->on("GET", watchPath, [](const HttpRequest &r) {
            const bool old = QUrlQuery(r.query()).queryItemValue(u"since"_s) == u"11"_s;
            return old ? watch(13, 3, {12, 13}) : watch(13, 3, {});
        });
        const qsizetype before = polls().size();
        auto signIn = RadaApi::i().login(u"demo"_s, u"pw"_s);
        QTest::qWait(150);
        QCOMPARE(polls().size(), before); // the token is set, the keychain still writing: nothing sent
        await::run(std::move(signIn));
        QTRY_COMPARE_WITH_TIMEOUT(fakes.notifications->shown.size(), 2, 3000);
        QCOMPARE(fakes.notifications->shown.last().title, u"접수하지 않은 주문 2건"_s);
        QTest::qWait(200);
        QCOMPARE(fakes.notifications->shown.size(), 2);
        QCOMPARE(w->arrivals(), 1);
        QCOMPARE(polls()[before].target, QByteArray("/marts/me/orders/watch?since=11"));
        await::run(w->stop());
        await::run(RadaApi::i().logout()); // the next cases start without the sign-in's account
        TokenVault::setKeychain(nullptr);
    }

    // What this computer remembers of an account is keyed by its sign-in id, which a renamed mart
    // keeps: a session stored before the id was kept goes on under the mart's name as it was (and
    // keeps that key), and a sign-in carries the orders remembered under the name over to the id,
    // once. Order 7 rang before the upgrade: it does not ring again.
    void rememberedOrdersFollowTheAccount() {
        fakes.preferences->values = {{u"rada.token"_s, u"tok-old"_s},
                                     {u"rada.token_place"_s, u"file"_s},
                                     {u"rada.mart_name"_s, u"한울 마트"_s},
                                     {u"watch.alerted"_s, u"7 한울 마트\n"_s}};
        await::run(RadaApi::i().restore());
        QCOMPARE(RadaApi::i().account(), u"한울 마트"_s);
        QCOMPARE(fakes.preferences->values.value(u"rada.account"_s).toString(), u"한울 마트"_s);
        fakes.preferences->values[u"rada.mart_name"_s] = u"한울 마트 망원점"_s; // renamed
        await::run(RadaApi::i().restore());
        QCOMPARE(RadaApi::i().account(), u"한울 마트"_s);

        // The owner signs in again: the id is the key from now on, and what was remembered moves.
        await::run(RadaApi::i().logout());
        server->on("POST", u"/marts/auth/login"_s, raw(200, R"({"token":"tok-2","name":"한울 마트"})"));
        server->on("GET", ordersPath, orderList({{8, u"new"_s}, {7, u"new"_s}}, 2));
        make();
        steady = watch(8, 2, {});
        await::run(RadaApi::i().login(u"hanul"_s, u"pw"_s));
        QCOMPARE(RadaApi::i().account(), u"hanul"_s);
        QCOMPARE(fakes.preferences->values.value(u"rada.account"_s).toString(), u"hanul"_s);
        QTRY_COMPARE_WITH_TIMEOUT(fakes.notifications->shown.size(), 1, 3000);
        QCOMPARE(fakes.notifications->shown.first().title, u"접수하지 않은 주문 1건"_s); // 8, not 7
        QCOMPARE(fakes.preferences->values.value(u"watch.alerted"_s).toString(), u"7,8 hanul\n"_s);
        await::run(w->stop());
        await::run(RadaApi::i().logout());
        QVERIFY(!fakes.preferences->values.contains(u"rada.account"_s));
    }

    // A renewal after a refused poll that cannot reach the service (it answers 5xx) is a failed
    // poll: two make the bar red. A poll refused again soon after a renewal kept a session is not
    // cured by renewing (a suspended mart): the program signs out with the notice, once.
    void refusalsThatARenewalDoesNotCure() {
        started();
        server->on("POST", u"/marts/me/refresh"_s, raw(503, ""));
        replies = {raw(401, "{}"), raw(401, "{}")};
        tick();
        QCOMPARE(probe(*w).misses(), 1);
        tick();
        QVERIFY(w->cantWatch());
        QCOMPARE(signedOutCalls, 0);

        server->on("POST", u"/marts/me/refresh"_s, raw(200, R"({"token":"tok-2","name":"한울 마트"})"));
        replies = {raw(403, "{}")};
        tick(); // renewed
        QCOMPARE(RadaApi::i().token(), u"tok-2"_s);
        QCOMPARE(signedOutCalls, 0);
        replies = {raw(403, "{}")};
        tick(); // refused again with the new session at once: signed out
        QCOMPARE(server->requestsTo("POST", u"/marts/me/refresh"_s).size(), 3);
        QVERIFY(RadaApi::i().token().isEmpty());
        QCOMPARE(signedOutCalls, 1);
        QCOMPARE(fakes.notifications->shown.last().title, u"다시 로그인해 주세요"_s);
    }

    // A program that cannot tell whether another start of it watches holds off: no poll, and the
    // bar says why.
    void heldOffSendsNothingAndSaysWhy() {
        make();
        w->holdOff();
        await::run(w->start());
        QVERIFY(polls().isEmpty());
        QVERIFY(w->cantWatch());
        QCOMPARE(w->why(), Watcher::Why::elsewhere);
        QVERIFY(!probe(*w).pollTimer()->isActive());
    }

    // With nothing to handle no list is asked for.
    void nothingLiveAsksForNoList() {
        started(watch(8, 0, {}));
        QTest::qWait(50);
        QVERIFY(server->requestsTo("GET", u"/marts/me/orders"_s).isEmpty());
    }

    // Rings nobody can hear: two in a row raise `soundFails` and one notification; a ring that
    // plays clears it.
    void ringsThatCannotBeHeardAreShown() {
        fakes.preferences->values = {{u"watch.repeat"_s, 3}};
        started(watch(10, 1, {}), {1h, 400ms, 40ms, 20ms, 24h, 300ms});
        QSignalSpy spy(w.get(), &Watcher::soundFailsChanged);
        fakes.audio->heard = false;
        replies = {watch(11, 2, {11})};
        tick();
        QTRY_COMPARE_WITH_TIMEOUT(plays().size(), 3, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(w->soundFails(), 1000);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(fakes.notifications->shown.size(), 2);
        QCOMPARE(
            fakes.notifications->shown.last(),
            (FakeNotifications::Shown{
                u"소리가 안 나요"_s, u"스피커나 소리 장치를 확인해 주세요. 새 주문은 화면과 알림으로 알려 드려요."_s}));

        // A ring that cannot even be sent counts the same; the warning is not told twice.
        fakes.audio->failOn << u"play"_s;
        replies = {watch(12, 2, {12})};
        tick();
        QTRY_VERIFY_WITH_TIMEOUT(probe(*w).ringsLeft() == 0, 2000);
        QCOMPARE(fakes.notifications->shown.size(), 3);
        QCOMPARE(fakes.notifications->shown.last().title, u"새 주문 1건"_s);

        // The sound server is back: the first ring that plays clears it.
        fakes.audio->failOn.clear();
        fakes.audio->heard = true;
        replies = {watch(13, 2, {13})};
        tick();
        QTRY_VERIFY_WITH_TIMEOUT(!w->soundFails(), 1000);
        QCOMPARE(spy.size(), 2);
    }

    // One ring that fails is not yet a warning.
    void oneFailedRingIsNotAWarning() {
        fakes.preferences->values = {{u"watch.repeat"_s, 1}};
        started(watch(10, 1, {}));
        fakes.audio->heard = false;
        replies = {watch(11, 2, {11})};
        tick();
        QTest::qWait(50);
        QVERIFY(!w->soundFails());
        QCOMPARE(probe(*w).ringFailures(), 1);
    }

    void sessionIsRenewedDaily() {
        server->on("POST", u"/marts/me/refresh"_s, raw(200, R"({"token":"tok-9","name":"한울 마트"})"));
        started(watch(10, 0, {}), {1h, 400ms, 30ms, 20ms, 150ms, 300ms});
        QTRY_COMPARE_WITH_TIMEOUT(RadaApi::i().token(), u"tok-9"_s, 2000);
        await::run(w->stop());
        const qsizetype renewals = server->requestsTo("POST", u"/marts/me/refresh"_s).size();
        QTest::qWait(400);
        QCOMPARE(server->requestsTo("POST", u"/marts/me/refresh"_s).size(), renewals);
    }

    // ------------------------------------------------------------ no session

    void withoutSessionNothingIsSentAndNothingChanges() {
        started(watch(10, 1, {}));
        replies = {raw(500, ""), raw(500, "")};
        tick();
        tick();
        QVERIFY(w->cantWatch());
        const int sent = polls().size();

        RadaApiProbe::setToken({});
        tick();
        tick();
        tick();
        QCOMPARE(polls().size(), sent);
        QVERIFY(w->cantWatch());
        QCOMPARE(probe(*w).misses(), 2);
        QCOMPARE(probe(*w).latestId(), 10);

        // Started without a session: the timer runs idle and sends nothing.
        w.reset();
        make({100ms, 400ms, 30ms, 20ms});
        await::run(w->start());
        QTest::qWait(350);
        QVERIFY(probe(*w).pollTimer()->isActive());
        QCOMPARE(polls().size(), sent);
    }

    // ------------------------------------------------------------ the alert

    void alertAnnouncesNewOrders_data() {
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sentence");

        QTest::newRow("one") << QList<qint64>{11} << u"새 주문 1건"_s << u"새 주문이 들어왔습니다."_s;
        QTest::newRow("two") << QList<qint64>{11, 12} << u"새 주문 2건"_s << u"새 주문 2건이 들어왔습니다."_s;
        QTest::newRow("twelve") << QList<qint64>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22} << u"새 주문 12건"_s
                                << u"새 주문 12건이 들어왔습니다."_s;
    }

    void alertAnnouncesNewOrders() {
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, title);
        QFETCH(QString, sentence);

        started(watch(10, 1, {}), {1h, 400ms, 60ms, 150ms});
        fakes.clearCalls();
        int arrivalsHeard = 0;
        QObject context;
        connect(w.get(), &Watcher::arrivalsChanged, &context, [&] { ++arrivalsHeard; });

        replies = {watch(ids.last(), 6, ids)};
        tick();

        QCOMPARE(arrivalsHeard, 1);
        QCOMPARE(w->arrivals(), 1);
        QCOMPARE(windowCalls(), (QStringList{u"windowManager.show"_s, u"windowManager.focus"_s}));
        QCOMPARE(fakes.notifications->shown, (QList<FakeNotifications::Shown>{{title, body}}));
        QCOMPARE(fakes.tray->toolTip, u"핀두마트 사장님 · 처리할 주문 6건"_s);
        // The first ring at once, loud as set; the sentence a little later.
        QCOMPARE(plays(), QStringList{u"sounds/new_order.wav"_s});
        QCOMPARE(fakes.audio->player()->volume, 1.0);
        QVERIFY(fakes.speech->spoken.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(fakes.speech->spoken, QStringList{sentence}, 2000);
        QVERIFY(fakes.speech->calls.contains(u"speech.setVolume 1"_s));

        // One series of five rings in all.
        QTRY_COMPARE_WITH_TIMEOUT(plays().size(), 5, 3000);
        QTest::qWait(200);
        QCOMPARE(plays().size(), 5);
        QCOMPARE(probe(*w).ringsLeft(), 0);
        QVERIFY(!probe(*w).ringTimer()->isActive());
        QCOMPARE(fakes.notifications->shown.size(), 1);
        QCOMPARE(fakes.speech->spoken.size(), 1);
    }

    void settingsShapeTheAlert_data() {
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("pop");
        QTest::addColumn<bool>("speak");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<double>("volume");
        QTest::addColumn<int>("rings");
        QTest::addColumn<bool>("spoken");

        QTest::newRow("sound off") << false << true << true << 5 << 1.0 << 0 << false;
        QTest::newRow("sound and pop off") << false << false << true << 5 << 1.0 << 0 << false;
        QTest::newRow("pop off") << true << false << true << 5 << 1.0 << 5 << true;
        QTest::newRow("speak off") << true << true << false << 3 << 1.0 << 3 << false;
        QTest::newRow("once, quiet volume") << true << true << true << 1 << 0.25 << 1 << true;
    }

    void settingsShapeTheAlert() {
        QFETCH(bool, sound);
        QFETCH(bool, pop);
        QFETCH(bool, speak);
        QFETCH(int, repeat);
        QFETCH(double, volume);
        QFETCH(int, rings);
        QFETCH(bool, spoken);

        fakes.preferences->values = {{u"watch.sound"_s, sound},
                                     {u"watch.volume"_s, volume},
                                     {u"watch.repeat"_s, repeat},
                                     {u"watch.pop"_s, pop},
                                     {u"watch.speak"_s, speak}};
        started(watch(10, 1, {}));
        fakes.clearCalls();
        replies = {watch(11, 2, {11})};
        tick();

        // Whatever the settings: the notification and the tooltip.
        QCOMPARE(fakes.notifications->shown.size(), 1);
        QCOMPARE(fakes.tray->toolTip, u"핀두마트 사장님 · 처리할 주문 2건"_s);
        QCOMPARE(windowCalls(), (pop ? QStringList{u"windowManager.show"_s, u"windowManager.focus"_s} : QStringList{}));
        QTest::qWait(300);
        QCOMPARE(plays().size(), rings);
        if (rings)
            QCOMPARE(fakes.audio->player()->volume, volume);
        QCOMPARE(fakes.speech->spoken.size(), spoken ? 1 : 0);
        if (spoken)
            QVERIFY(fakes.speech->calls.contains(u"speech.setVolume "_s + QString::number(volume)));
    }

    void keepsRingingUntilQuiet() {
        fakes.preferences->values = {{u"watch.repeat"_s, 99}};
        started(watch(10, 1, {}), {1h, 400ms, 15ms, 20ms});
        replies = {watch(11, 2, {11})};
        tick();
        QTRY_VERIFY_WITH_TIMEOUT(plays().size() >= 12, 3000);
        QVERIFY(probe(*w).ringTimer()->isActive());

        await::run(w->quiet());
        const int rung = plays().size();
        QCOMPARE(probe(*w).ringsLeft(), 0);
        QVERIFY(!probe(*w).ringTimer()->isActive());
        QCOMPARE(fakes.audio->player()->stops, 1);
        QCOMPARE(fakes.speech->stops, 1);
        QTest::qWait(150);
        QCOMPARE(plays().size(), rung);
        QVERIFY(rung < 99);
    }

    void newAlertRestartsTheRingCount() {
        fakes.preferences->values = {{u"watch.repeat"_s, 3}};
        started(watch(10, 1, {}), {1h, 400ms, 250ms, 20ms});
        replies = {watch(11, 2, {11})};
        tick();
        QTRY_COMPARE_WITH_TIMEOUT(plays().size(), 2, 2000); // one ring left of the first series
        replies = {watch(12, 3, {12})};
        tick();
        QCOMPARE(plays().size(), 3);
        QCOMPARE(probe(*w).ringsLeft(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(plays().size(), 5, 2000);
        QTest::qWait(600);
        QCOMPARE(plays().size(), 5);
    }

    // ------------------------------------------------------------ the connection state

    void failedPollsRaiseCantWatchAndRecovery_data() {
        QTest::addColumn<HttpReply>("failure");
        QTest::newRow("500") << raw(500, "");
        QTest::newRow("no answer in time") << silent();
        QTest::newRow("closed") << HttpReply::withMode(HttpReply::Mode::closeAtOnce);
    }

    void failedPollsRaiseCantWatchAndRecovery() {
        QFETCH(HttpReply, failure);
        started();
        QList<bool> heard;
        QObject context;
        connect(w.get(), &Watcher::cantWatchChanged, &context, [&](bool v) { heard << v; });

        // One failure: nothing visible.
        const HttpReply good = steady;
        steady = failure;
        tick();
        QCOMPARE(probe(*w).misses(), 1);
        QVERIFY(!w->cantWatch());
        QVERIFY(fakes.speech->spoken.isEmpty());

        // One failure then a success: only the count is reset.
        steady = good;
        tick();
        QCOMPARE(probe(*w).misses(), 0);
        QVERIFY(heard.isEmpty());
        QVERIFY(fakes.speech->spoken.isEmpty());

        // Two in a row: cannot watch, said once; more failures say nothing more.
        steady = failure;
        tick();
        tick();
        QCOMPARE(heard, QList<bool>{true});
        QCOMPARE(fakes.speech->spoken, QStringList{offline});
        tick();
        tick();
        QCOMPARE(probe(*w).misses(), 4);
        QCOMPARE(heard, QList<bool>{true});
        QCOMPARE(fakes.speech->spoken, QStringList{offline});

        // Back: cleared and said.
        steady = good;
        tick();
        QCOMPARE(heard, (QList<bool>{true, false}));
        QCOMPARE(fakes.speech->spoken, (QStringList{offline, online}));
        QCOMPARE(probe(*w).misses(), 0);

        // The next outage is announced again.
        steady = failure;
        tick();
        tick();
        QCOMPARE(heard, (QList<bool>{true, false, true}));
        QCOMPARE(fakes.speech->spoken, (QStringList{offline, online, offline}));
    }

    void connectionSentencesNeedVoiceSoundAndSpeak_data() {
        QTest::addColumn<QString>("setting");
        QTest::newRow("sound off") << u"watch.sound"_s;
        QTest::newRow("speak off") << u"watch.speak"_s;
        QTest::newRow("voice not ready") << u"language refused"_s;
    }

    void connectionSentencesNeedVoiceSoundAndSpeak() {
        QFETCH(QString, setting);
        if (setting.startsWith(u"watch."_s))
            fakes.preferences->values = {{setting, false}};
        else
            fakes.speech->failOn << u"setLanguage"_s;
        started();
        QCOMPARE(fakes.speech->calls.contains(u"speech.setRate 0.45"_s), setting.startsWith(u"watch."_s));
        replies = {raw(500, ""), raw(500, "")};
        tick();
        tick();
        QVERIFY(w->cantWatch());
        tick();
        QVERIFY(!w->cantWatch());
        await::run(w->testVoice());
        QVERIFY(fakes.speech->spoken.isEmpty());
        QCOMPARE(fakes.speech->calls.indexOf(QRegularExpression(u"^speech\\.speak"_s)), -1);
    }

    // ------------------------------------------------------------ tray

    void trayLeftPressBringsTheWindowForward() {
        started();
        fakes.clearCalls();
        QVERIFY(fakes.tray->press(platform::TrayEvent::rightPress));
        QVERIFY(fakes.tray->press(platform::TrayEvent::leftRelease));
        QVERIFY(fakes.tray->press(platform::TrayEvent::menuItem));
        QVERIFY(windowCalls().isEmpty());
        QVERIFY(fakes.tray->press(platform::TrayEvent::leftPress));
        QCOMPARE(windowCalls(), (QStringList{u"windowManager.show"_s, u"windowManager.focus"_s}));

        // Failing window: the press is swallowed.
        fakes.windowManager->failOn << u"show"_s;
        QVERIFY(fakes.tray->press(platform::TrayEvent::leftPress));

        await::run(w->stop());
        QVERIFY(!fakes.tray->listener);
    }

    // ------------------------------------------------------------ settings

    void loadsAndSavesSettings() {
        make();
        // Defaults when nothing is stored.
        w->settings().setSound(false);
        w->settings().setVolume(0.1);
        w->settings().setRepeat(1);
        w->settings().setPop(false);
        w->settings().setSpeak(false);
        await::run(probe(*w).loadPrefs());
        QCOMPARE(fakes.preferences->calls,
                 (QStringList{u"preferences.flag watch.sound"_s, u"preferences.real watch.volume"_s,
                              u"preferences.integer watch.repeat"_s, u"preferences.flag watch.pop"_s,
                              u"preferences.flag watch.speak"_s}));
        QVERIFY(w->settings().sound() && w->settings().pop() && w->settings().speak());
        QCOMPARE(w->settings().volume(), 1.0);
        QCOMPARE(w->settings().repeat(), 5);

        // Saved in the same order, read back alike.
        w->settings().setSound(false);
        w->settings().setVolume(0.35);
        w->settings().setRepeat(99);
        w->settings().setPop(false);
        w->settings().setSpeak(false);
        fakes.clearCalls();
        await::run(w->savePrefs());
        QCOMPARE(fakes.preferences->calls,
                 (QStringList{u"preferences.setFlag watch.sound false"_s, u"preferences.setReal watch.volume 0.35"_s,
                              u"preferences.setInteger watch.repeat 99"_s, u"preferences.setFlag watch.pop false"_s,
                              u"preferences.setFlag watch.speak false"_s}));
        LocalSettings otherSettings;
        Watcher other(byHand, &otherSettings);
        await::run(probe(other).loadPrefs());
        QVERIFY(!other.settings().sound() && !other.settings().pop() && !other.settings().speak());
        QCOMPARE(other.settings().volume(), 0.35);
        QCOMPARE(other.settings().repeat(), 99);
    }

    void settingsStopAtTheFirstFailure() {
        make();
        fakes.preferences->values = {{u"watch.sound"_s, false}, {u"watch.volume"_s, u"loud"_s}, {u"watch.repeat"_s, 3}};
        w->settings().setRepeat(10);
        await::run(probe(*w).loadPrefs()); // the volume does not read as a real
        QVERIFY(!w->settings().sound());
        QCOMPARE(w->settings().volume(), 1.0);
        QCOMPARE(w->settings().repeat(), 10);

        fakes.preferences->values.clear();
        fakes.preferences->failOn << u"setReal"_s;
        await::run(w->savePrefs());
        QCOMPARE(fakes.preferences->values.keys(), QStringList{u"watch.sound"_s});
        QCOMPARE(fakes.preferences->calls.last(), u"preferences.setReal watch.volume 1"_s);
    }

    void testSoundAndTestVoice() {
        fakes.preferences->values = {{u"watch.sound"_s, false}, {u"watch.volume"_s, 0.6}};
        started();
        QCOMPARE(await::run(w->testSound()), Watcher::Heard::yes);
        QCOMPARE(plays(), QStringList{u"sounds/new_order.wav"_s});
        QCOMPARE(fakes.audio->player()->volume, 0.6);
        QCOMPARE(probe(*w).ringsLeft(), 0);
        QCOMPARE(await::run(w->testVoice()), Watcher::Heard::off); // sound off: silent
        QVERIFY(fakes.speech->spoken.isEmpty());
        w->settings().setSound(true);
        QCOMPARE(await::run(w->testVoice()), Watcher::Heard::yes);
        QCOMPARE(fakes.speech->spoken, QStringList{u"새 주문이 들어왔습니다. 소리가 들리면 잘 되고 있는 거예요."_s});

        // Tests that could not be heard say so: a device that fails, a helper that never answers,
        // a player that cannot play at all.
        fakes.audio->heard = false;
        fakes.speech->heard = false;
        QCOMPARE(await::run(w->testSound()), Watcher::Heard::failed);
        QCOMPARE(await::run(w->testVoice()), Watcher::Heard::failed);
        fakes.audio->heard.reset();
        QCOMPARE(await::run(w->testSound()), Watcher::Heard::failed); // after the test's limit
        fakes.audio->failOn << u"play"_s;
        QCOMPARE(await::run(w->testSound()), Watcher::Heard::failed);
    }

    // ------------------------------------------------------------ timers, start and stop

    void pollTimerKeepsItsBeatAndOneStartMakesOnePoll() {
        // Answers take longer than the period: the timer does not wait for them.
        steady.delayMs = 250;
        replies = {watch(10, 1, {})};
        make({100ms, 1000ms, 30ms, 20ms});
        await::run(w->start());
        const int afterFirst = polls().size();
        QTest::qWait(1000);
        const int oneStart = polls().size() - afterFirst;
        // About ten; a timer that waited for the answers would make three at most, two timers twenty.
        QVERIFY2(oneStart >= 5 && oneStart <= 15, qPrintable(QString::number(oneStart)));

        // A second start without a stop leaves one poll running.
        steady.delayMs = 0;
        await::run(w->start());
        QTest::qWait(100);
        const int before = polls().size();
        QTest::qWait(1000);
        const int twoStarts = polls().size() - before;
        QVERIFY2(twoStarts >= 5 && twoStarts <= 15, qPrintable(QString::number(twoStarts)));
    }

    void stopReleasesAndALaterStartRingsWithANewPlayer() {
        steady = watch(11, 4, {});
        started(watch(10, 3, {}), {100ms, 400ms, 1000ms, 20ms});
        replies = {watch(11, 4, {11})};
        QTRY_COMPARE_WITH_TIMEOUT(fakes.notifications->shown.size(), 1, 3000);
        QVERIFY(probe(*w).ringTimer()->isActive());

        await::run(w->stop());
        QCOMPARE(fakes.audio->players.size(), 1);
        QVERIFY(fakes.audio->players[0]->released);
        QVERIFY(fakes.audio->players[0]->destroyed);
        QVERIFY(!probe(*w).pollTimer()->isActive());
        QVERIFY(!probe(*w).ringTimer()->isActive());
        QVERIFY(fakes.speech->stops >= 1);
        QVERIFY(!fakes.tray->listener);
        // Left as they are.
        QCOMPARE(probe(*w).latestId(), 11);
        QCOMPARE(w->live(), 4);
        QCOMPARE(fakes.tray->icon, u"assets/images/tray.png"_s);
        const int sent = polls().size();
        const int rung = plays().size();
        QTest::qWait(350);
        QCOMPARE(polls().size(), sent);
        QCOMPARE(plays().size(), rung);

        // Started again: a new live player; the first poll is quiet again.
        replies = {watch(13, 5, {12, 13}), watch(14, 6, {14})};
        steady = watch(14, 6, {});
        await::run(w->start());
        QCOMPARE(fakes.audio->players.size(), 2);
        QCOMPARE(probe(*w).latestId(), 13);
        QCOMPARE(fakes.notifications->shown.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(fakes.notifications->shown.size(), 2, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!fakes.audio->players[1]->plays.isEmpty(), 1000);
        QCOMPARE(fakes.audio->players[0]->plays.size(), rung);
        await::run(w->stop());
    }

    void failingReleaseReachesTheCallerAfterTheTimers() {
        started(watch(10, 1, {}), {100ms, 400ms, 30ms, 20ms});
        fakes.audio->failOn << u"release"_s;
        bool threw = false;
        try {
            await::run(w->stop());
        } catch (const platform::ServiceFailure &) {
            threw = true;
        }
        QVERIFY(threw);
        QVERIFY(!probe(*w).pollTimer()->isActive());
        QVERIFY(!probe(*w).ringTimer()->isActive());
        fakes.audio->failOn.clear();
        replies = {watch(10, 1, {})};
        await::run(w->start());
        QCOMPARE(fakes.audio->players.size(), 2);
        await::run(w->stop());
    }

    void answerAfterStopChangesNothing() {
        started(watch(10, 1, {}));
        HttpReply slow = watch(12, 3, {11, 12});
        slow.delayMs = 200;
        replies = {slow};
        auto poll = probe(*w).tick();
        await::run(w->stop());
        await::run(std::move(poll));
        QCOMPARE(probe(*w).latestId(), 10);
        QCOMPARE(w->arrivals(), 0);
        QVERIFY(fakes.notifications->shown.isEmpty());

        // Stopped between an alert and its sentence: the sentence is not spoken.
        replies = {watch(10, 1, {})};
        await::run(w->start());
        replies = {watch(11, 2, {11})};
        tick();
        QCOMPARE(fakes.notifications->shown.size(), 1);
        await::run(w->stop());
        QTest::qWait(100);
        QVERIFY(fakes.speech->spoken.isEmpty());

        // Stopped while the first poll of a start is out: no timer afterwards.
        w.reset();
        HttpReply first = watch(12, 3, {});
        first.delayMs = 200;
        replies = {first};
        make({100ms, 400ms, 30ms, 20ms});
        auto start = w->start();
        await::run(w->stop());
        await::run(std::move(start));
        QVERIFY(!probe(*w).pollTimer()->isActive());
    }

    // ------------------------------------------------------------ failing platform services

    void failingServicesAreSwallowed_data() {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("method");

        QTest::newRow("everything") << u"all"_s << u"*"_s;
        QTest::newRow("window show") << u"windowManager"_s << u"show"_s;
        QTest::newRow("window focus") << u"windowManager"_s << u"focus"_s;
        QTest::newRow("notification setup") << u"notifications"_s << u"setup"_s;
        QTest::newRow("notification show") << u"notifications"_s << u"show"_s;
        QTest::newRow("tray icon") << u"tray"_s << u"setIcon"_s;
        QTest::newRow("tray tooltip") << u"tray"_s << u"setToolTip"_s;
        QTest::newRow("audio player") << u"audio"_s << u"newPlayer"_s;
        QTest::newRow("audio play") << u"audio"_s << u"play"_s;
        QTest::newRow("audio volume") << u"audio"_s << u"setVolume"_s;
        QTest::newRow("speech rate") << u"speech"_s << u"setRate"_s;
        QTest::newRow("speech speak") << u"speech"_s << u"speak"_s;
        QTest::newRow("preferences") << u"preferences"_s << u"flag"_s;
    }

    void failingServicesAreSwallowed() {
        QFETCH(QString, service);
        QFETCH(QString, method);
        const QList<FakeService *> all{fakes.audio.get(),       fakes.speech.get(), fakes.notifications.get(),
                                       fakes.preferences.get(), fakes.tray.get(),   fakes.windowManager.get()};
        const QMap<QString, FakeService *> byName{{u"audio"_s, fakes.audio.get()},
                                                  {u"speech"_s, fakes.speech.get()},
                                                  {u"notifications"_s, fakes.notifications.get()},
                                                  {u"preferences"_s, fakes.preferences.get()},
                                                  {u"tray"_s, fakes.tray.get()},
                                                  {u"windowManager"_s, fakes.windowManager.get()}};
        for (FakeService *s : service == u"all"_s ? all : QList<FakeService *>{byName.value(service)})
            s->failOn << method;

        started(watch(10, 1, {}), {1h, 400ms, 20ms, 20ms});
        replies = {raw(500, ""), raw(500, ""), watch(10, 1, {}), watch(12, 3, {11, 12})};
        tick();
        tick();
        QVERIFY(w->cantWatch());
        tick();
        QVERIFY(!w->cantWatch());
        tick(); // the alert goes through whatever fails
        QCOMPARE(w->arrivals(), 1);
        QCOMPARE(probe(*w).latestId(), 12);
        QTRY_COMPARE_WITH_TIMEOUT(probe(*w).ringsLeft(), 0, 2000); // the series runs even when the plays fail
        await::run(w->quiet());
        await::run(w->testSound());
        await::run(w->testVoice());
        await::run(w->savePrefs());
        fakes.tray->press();

        // What did not fail still happened.
        const bool shown = service == u"all"_s || (service == u"notifications"_s && method == u"show"_s);
        QCOMPARE(fakes.notifications->shown.isEmpty(), shown);
        if (service == u"windowManager"_s && method == u"show"_s)
            QVERIFY(!fakes.windowManager->calls.contains(u"windowManager.focus"_s));
        if (service == u"speech"_s && method == u"setRate"_s)
            QVERIFY(!probe(*w).voiceReady());
        if (service == u"tray"_s && method == u"setIcon"_s) {
            QVERIFY(!fakes.tray->listener);
            QVERIFY(!fakes.tray->calls.contains(u"tray.setToolTip 핀두마트 사장님"_s));
        }
        if (service == u"audio"_s && method == u"newPlayer"_s)
            QVERIFY(fakes.audio->players.isEmpty());
        if (service != u"all"_s && service != u"audio"_s)
            QCOMPARE(plays().size(), 5 + 1); // the series and the test sound
        await::run(w->stop());
    }

    // Polls that the server never answers each hold a connection (a half-open socket, a server that
    // accepts and never answers). Each is given up at its limit and aborted, so once the server
    // answers again the watcher sees it within two poll periods and the next order rings (Qt queues
    // every later request behind six connections left hanging).
    void hungConnectionsDoNotBlindTheWatcher() {
        const Watcher::Periods quick{300ms, 360ms, 1h, 20ms};
        bool healthy = false;
        server->on("GET", watchPath, [&](const HttpRequest &r) {
            if (!healthy)
                return polls().size() == 1 ? watch(10, 0, {}) : silent();
            const bool caughtUp = QUrlQuery(r.query()).queryItemValue(u"since"_s) == u"11"_s;
            return caughtUp ? watch(11, 1, {}) : watch(11, 1, {11});
        });
        make(quick);
        await::run(w->start());
        QCOMPARE(probe(*w).latestId(), 10);
        QTRY_VERIFY_WITH_TIMEOUT(polls().size() >= 10, 10000); // nine polls left hanging
        QVERIFY(w->cantWatch());
        QVERIFY(plays().isEmpty());

        healthy = true;
        QElapsedTimer since;
        since.start();
        QTRY_VERIFY_WITH_TIMEOUT(!plays().isEmpty(), 2 * 300 + 360);
        QVERIFY(!w->cantWatch());
        QCOMPARE(probe(*w).latestId(), 11);
        QCOMPARE(fakes.notifications->shown.value(0).title, u"새 주문 1건"_s);
        await::run(w->stop());
    }

    // ------------------------------------------------------------ the real periods

    void realPeriods() {
        // Poll at 0 s (quiet), 5 s (two new orders: ring, then the sentence 1.4 s later, the second ring
        // 10 s after the first), 10 s and 15 s without an answer: the second of those times out 6 s
        // after it was sent, and cantWatch rises then.
        QElapsedTimer clock;
        QList<qint64> sentAt;
        QObject context;
        connect(server, &HttpFixture::requestReceived, &context, [&] { sentAt << clock.elapsed(); });
        replies = {watch(10, 0, {}), watch(12, 3, {11, 12}), silent(), silent(), silent()};
        steady = silent();

        qint64 spokeAt = -1, cantWatchAt = -1;
        QList<qint64> ringAt;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, &context, [&] {
            while (ringAt.size() < plays().size())
                ringAt << clock.elapsed();
            if (spokeAt < 0 && !fakes.speech->spoken.isEmpty())
                spokeAt = clock.elapsed();
        });
        sampler.start(5);

        clock.start();
        make(Watcher::Periods{}); // 5 s, 6 s, 10 s, 1400 ms
        connect(w.get(), &Watcher::cantWatchChanged, &context, [&](bool v) {
            if (v && cantWatchAt < 0)
                cantWatchAt = clock.elapsed();
        });
        await::run(w->start());
        QTRY_VERIFY_WITH_TIMEOUT(cantWatchAt >= 0 && ringAt.size() >= 2, 25000);

        // Room for a loaded machine's late timers; the periods it tells apart are 1.4 s or more apart.
        auto near = [](qint64 got, qint64 want) { return qAbs(got - want) <= 500; };
        auto times = [](const QList<qint64> &list) {
            QStringList out;
            for (qint64 t : list)
                out << QString::number(t);
            return out.join(u' ');
        };
        const QString seen = u"sent at %1; rang at %2; spoke at %3; cantWatch at %4"_s.arg(
            times(sentAt), times(ringAt), QString::number(spokeAt), QString::number(cantWatchAt));
        QVERIFY2(sentAt.size() >= 4, qPrintable(seen));
        QVERIFY2(near(sentAt[1] - sentAt[0], 5000), qPrintable(seen));
        QVERIFY2(near(sentAt[3] - sentAt[2], 5000), qPrintable(seen));
        QVERIFY2(near(ringAt[0], sentAt[1]), qPrintable(seen));
        QVERIFY2(near(spokeAt - ringAt[0], 1400), qPrintable(seen));
        QVERIFY2(near(ringAt[1] - ringAt[0], 10000), qPrintable(seen));
        QVERIFY2(near(cantWatchAt - sentAt[3], 6000), qPrintable(seen));
        QCOMPARE(fakes.speech->spoken.first(), u"새 주문 2건이 들어왔습니다."_s);
        await::run(w->stop());
    }
};

QTEST_MAIN(TestWatcher)
#include "tst_watcher.moc"
