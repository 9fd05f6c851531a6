// The settings board without a widget, against a scriptable server and recording platform fakes:
// the load with and without the mart's account; a save shown at once and the newest save's answer
// taken; a failed save told and loaded again; overlapping loads; the sign-out that sends nothing;
// the alert settings stored (the ringing stopped first, the voice tried after); the tests that say
// when nothing was heard; the rules of the rows.

#include "Await.h"
#include "FakePlatform.h"
#include "HttpFixture.h"
#include "OverlappingLoads.h"
#include "RadaApiProbe.h"
#include "WatcherProbe.h"

#include "boards/SettingsBoard.h"
#include "config/Config.h"
#include "services/RadaApi.h"
#include "services/TokenVault.h"
#include "services/Watcher.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString settingsPath = u"/marts/me/settings"_s;
const QString mePath = u"/marts/me"_s;

QByteArray settingsJson(qint64 minOrder) {
    return uR"({"delivers":true,"auto_accept":false,"min_order":%1,"delivery_fee":3000,"prep_min":30,"prep_extra_min":0})"_s
        .arg(minOrder)
        .toUtf8();
}

qint64 minOrderOf(const HttpRequest &r) { return r.json().value(u"min_order"_s).toInteger(); }

} // namespace

class TestSettingsBoard : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<SettingsBoard> board;

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        TokenVault::setKeychain(nullptr);
    }

    void init() {
        fakes = FakePlatform::install();
        server = new HttpFixture(this);
        config::setApiBaseUrlForTesting(server->baseUrl());
        RadaApiProbe::setToken(u"tok"_s);
        RadaApiProbe::setMartName(u"우리가게"_s);
        server->on("GET", settingsPath, HttpReply::json(200, settingsJson(10000)));
        server->on("GET", mePath, HttpReply::json(200, R"({"name":"한울 마트","tel":"02-1234-5678"})"));
        board = std::make_unique<SettingsBoard>();
    }

    void cleanup() {
        board.reset();
        delete server;
        server = nullptr;
        RadaApiProbe::setToken({});
        RadaApiProbe::setMartName({});
    }

    void loadsTheSettingsAndTheAccount() {
        QVERIFY(board->loading());
        await::run(board->load());
        QVERIFY(!board->loading());
        QCOMPARE(board->settings()->minOrder, 10000);
        QCOMPARE(board->mart()->name, u"한울 마트"_s);

        // The account may fail without a word; the settings failing is shown.
        server->on("GET", mePath, HttpReply::json(500, "{}"));
        await::run(board->load());
        QVERIFY(!board->mart());
        QVERIFY(!board->error());
        server->on("GET", settingsPath, HttpReply::json(500, R"({"detail":"잠시 뒤에"})"));
        await::run(board->load());
        QVERIFY(board->error());
    }

    // Two saves at once, the older answering last: the newest record stays.
    void onlyTheNewestSaveIsTaken() {
        await::run(board->load());
        server->on("PUT", settingsPath, [](const HttpRequest &r) {
            HttpReply reply = HttpReply::json(200, r.body);
            reply.delayMs = minOrderOf(r) == 1000 ? 400 : 50;
            return reply;
        });
        auto first = board->save(board->settings()->copyWith({.minOrder = 1000}));
        QCOMPARE(board->settings()->minOrder, 1000); // shown at once
        QVERIFY(board->saving());
        auto second = board->save(board->settings()->copyWith({.minOrder = 2000}));
        await::run(std::move(second));
        QVERIFY(board->saving()); // the older one is still out
        await::run(std::move(first));
        QVERIFY(!board->saving());
        QCOMPARE(board->settings()->minOrder, 2000);
    }

    void failedSaveIsToldAndLoadedAgain() {
        await::run(board->load());
        QSignalSpy failed(board.get(), &SettingsBoard::saveFailed);
        server->on("PUT", settingsPath, HttpReply::json(400, R"({"detail":"지금은 바꿀 수 없어요"})"));
        const qsizetype loads = server->requestsTo("GET", settingsPath).size();
        await::run(board->save(board->settings()->copyWith({.autoAccept = true})));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), u"지금은 바꿀 수 없어요"_s);
        QCOMPARE(server->requestsTo("GET", settingsPath).size(), loads + 1);
        QCOMPARE(board->settings()->autoAccept, false); // what the server holds
        QVERIFY(!board->saving());
    }

    void overlappingLoads() {
        auto asked = overlap::counter();
        server->on("GET", settingsPath,
                   overlap::olderLast(asked, HttpReply::json(200, settingsJson(1000)),
                                      HttpReply::json(200, settingsJson(2000))));
        QVERIFY(overlap::run([this] { return board->load(); }, asked));
        QCOMPARE(board->settings()->minOrder, 2000);
    }

    // The sign-out stops the watcher and ends the session; nothing goes to the server.
    void logoutSendsNothing() {
        QSignalSpy ended(&RadaApi::i(), &RadaApi::sessionEnded);
        const qsizetype sent = server->requests.size();
        await::run(board->logout());
        QCOMPARE(ended.size(), 1);
        QVERIFY(!RadaApi::i().signedIn());
        QVERIFY(!probe(Watcher::i()).pollTimer()->isActive());
        QCOMPARE(server->requests.size(), sent);
    }

    // Each alert setting is stored the moment it changes; the sound turned off stops the ringing
    // (the watcher follows it); speech turned on is tried, off is not.
    void alertSettingsAreStored() {
        auto &w = Watcher::i();
        await::run(w.start());
        QSignalSpy changed(board.get(), &SettingsBoard::changed);
        probe(w).ringsLeft() = 3;
        board->setSound(false);
        QCOMPARE(probe(w).ringsLeft(), 0);
        QCOMPARE(fakes.preferences->values.value(u"watch.sound"_s), QVariant(false));
        QVERIFY(changed.size() >= 1);
        board->setSound(true);
        board->setRepeat(99);
        board->setPop(false);
        QCOMPARE(fakes.preferences->values.value(u"watch.repeat"_s), QVariant(99));
        QCOMPARE(fakes.preferences->values.value(u"watch.pop"_s), QVariant(false));
        fakes.speech->spoken.clear();
        await::run(board->setSpeak(false));
        QVERIFY(fakes.speech->spoken.isEmpty());
        await::run(board->setSpeak(true));
        QCOMPARE(fakes.speech->spoken.size(), 1); // the voice tried
        QCOMPARE(fakes.preferences->values.value(u"watch.speak"_s), QVariant(true));
        await::run(w.stop());
    }

    // The volume: shown as it moves; a drag let go is stored and rung at once; keys are stored and
    // rung once they stop for 800 ms, and a step left settling is stored when the window closes.
    void volumeSettles() {
        auto &w = Watcher::i();
        await::run(w.start());
        const LocalSettings &local = board->local();
        board->showVolume(0.3);
        QCOMPARE(local.volume(), 0.3);
        QVERIFY(!fakes.preferences->values.contains(u"watch.volume"_s));
        board->setVolume(0.4, true);
        QTRY_COMPARE(fakes.audio->plays().size(), 1);
        QCOMPARE(fakes.preferences->values.value(u"watch.volume"_s), QVariant(0.4));
        board->setVolume(0.5, false);
        QTest::qWait(SettingsBoard::volumeSettleMs / 2);
        board->setVolume(0.6, false); // the keys go on: the wait starts again
        QTest::qWait(SettingsBoard::volumeSettleMs / 2 + 100);
        QCOMPARE(fakes.preferences->values.value(u"watch.volume"_s), QVariant(0.4));
        QCOMPARE(fakes.audio->plays().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(fakes.audio->plays().size(), 2, SettingsBoard::volumeSettleMs + 500);
        QCOMPARE(fakes.preferences->values.value(u"watch.volume"_s), QVariant(0.6));
        board->setVolume(0.7, false);
        QVERIFY(board->volumeSettling());
        board->storePending(); // the window closes
        QCOMPARE(fakes.preferences->values.value(u"watch.volume"_s), QVariant(0.7));
        QVERIFY(!board->volumeSettling());
        QTest::qWait(SettingsBoard::volumeSettleMs + 100);
        QCOMPARE(fakes.audio->plays().size(), 2);
        await::run(w.stop());
    }

    void testsSayWhenNothingWasHeard() {
        auto &w = Watcher::i();
        await::run(w.start());
        QCOMPARE(await::run(board->test(false)), QString());
        fakes.audio->heard = false;
        QCOMPARE(await::run(board->test(false)), u"소리가 나지 않았어요. 스피커와 소리 장치를 확인해 주세요."_s);
        fakes.speech->heard = false;
        QCOMPARE(await::run(board->test(true)), u"말소리가 나지 않았어요. 스피커와 음성 장치를 확인해 주세요."_s);
        await::run(board->setSpeak(false));
        QCOMPARE(await::run(board->test(true)), u"새 주문 소리와 말로도 알리기가 켜져 있어야 말해요."_s);
        await::run(w.stop());
    }

    void rulesOfTheRows() {
        QCOMPARE(SettingsBoard::percent(0.5), u"50%"_s);
        QCOMPARE(SettingsBoard::percent(0.125), u"13%"_s); // halves away from zero
        QCOMPARE(SettingsBoard::percent(0.0), u"0%"_s);
        QCOMPARE(SettingsBoard::ringPill(5), 2);
        QCOMPARE(SettingsBoard::ringPill(99), 4);
        QCOMPARE(SettingsBoard::ringPill(100), 4);
        QCOMPARE(SettingsBoard::ringPill(7), -1);
        MartInfo mart;
        QCOMPARE(SettingsBoard::contractLine(mart), std::nullopt);
        mart.contractStart = u"2026-01-01"_s;
        mart.contractEnd = u"2026-12-31"_s;
        QCOMPARE(SettingsBoard::contractLine(mart), std::optional<QString>(u"2026-01-01 ~ 2026-12-31"_s));
        mart.contractDaysLeft = 15;
        QCOMPARE(SettingsBoard::contractLine(mart), std::optional<QString>(u"2026-01-01 ~ 2026-12-31 · 15일 남음"_s));
    }
};

QTEST_GUILESS_MAIN(TestSettingsBoard)
#include "tst_settingsboard.moc"
