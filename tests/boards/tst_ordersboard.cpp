// The orders board without a widget: what each filter shows and in which order, the chips' texts,
// the selection (the default choice, kept or chosen again by a filter, moved by the arrows), today's
// tallies and the live count told on a change only, the stored copy's age; and against a
// scriptable server: a load and a failed load, the stored copy when the network fails with nothing
// listed, overlapping loads (an older answer never replaces a list shown; a failure makes nothing
// stale), the reload on the watcher's arrivals and after a change (quiet first), the bar while new
// orders cannot be watched.

#include "Await.h"
#include "FakePlatform.h"
#include "HttpFixture.h"
#include "OverlappingLoads.h"
#include "RadaApiProbe.h"
#include "WatcherProbe.h"

#include "boards/OrdersBoard.h"
#include "config/Config.h"
#include "models/Json.h"
#include "services/Failure.h"
#include "services/RadaApi.h"
#include "services/Watcher.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using Filter = OrdersBoard::Filter;

namespace {

const QString ordersPath = u"/marts/me/orders"_s;

// An order as the board needs it: its id, its status, and when it came in.
RadaOrder order(qint64 id, OrderStatus status, qint64 minutesAgo = 5, qint64 total = 1000) {
    RadaOrder o;
    o.id = id;
    o.status = status;
    o.total = total;
    o.createdAt = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
    return o;
}

// Minutes ago that are surely today (the test may run just after midnight) and surely yesterday.
qint64 earlierToday() { return qMin<qint64>(QTime::currentTime().msecsSinceStartOfDay() / 60000, 3); }
constexpr qint64 yesterday = 60 * 30;

// The fixture shown by most cases: every status, one finished order of yesterday.
OrderPage mixedPage() {
    const qint64 today = earlierToday();
    return {{order(1, OrderStatus::newOrder, today), order(2, OrderStatus::accepted, today),
             order(3, OrderStatus::newOrder, today), order(4, OrderStatus::done, today),
             order(5, OrderStatus::delivering, today), order(6, OrderStatus::canceled, yesterday)},
            4};
}

QList<qint64> idsOf(const QList<RadaOrder> &orders) {
    QList<qint64> out;
    for (const RadaOrder &o : orders)
        out << o.id;
    return out;
}

QByteArray pageJson(const QList<std::pair<qint64, QString>> &orders) {
    QByteArrayList items;
    for (const auto &[id, status] : orders)
        items << uR"({"id":%1,"status":"%2","items":[],"total":1000,"created_at":"%3"})"_s.arg(id)
                     .arg(status, json::localIso(QDateTime::currentDateTime()))
                     .toUtf8();
    return "{\"items\":[" + items.join(',') + "],\"live\":1}";
}

} // namespace

class TestOrdersBoard : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<OrdersBoard> board;

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        fakes = FakePlatform::install();
        server = new HttpFixture(this);
        config::setApiBaseUrlForTesting(server->baseUrl());
        RadaApiProbe::setToken(u"tok"_s);
        board = std::make_unique<OrdersBoard>(false, nullptr);
    }

    void cleanup() {
        board.reset();
        delete server;
        server = nullptr;
        RadaApiProbe::setToken({});
        probe(Watcher::i()).ringsLeft() = 0;
    }

    // ---------------------------------------------------------------- filters

    void filters_data() {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<QList<qint64>>("shown");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<bool>("calling");
        // Live orders first in the server's order, then the finished ones.
        QTest::newRow("all") << Filter::all << QList<qint64>{1, 2, 3, 5, 4, 6} << u"전체 6"_s
                             << u"아직 들어온 주문이 없어요."_s << false;
        QTest::newRow("new") << Filter::isNew << QList<qint64>{1, 3} << u"새 주문 2"_s << u"새 주문이 없어요."_s
                             << true;
        QTest::newRow("working") << Filter::working << QList<qint64>{2} << u"담는 중 1"_s
                                 << u"담는 중인 주문이 없어요."_s << false;
        QTest::newRow("delivering") << Filter::delivering << QList<qint64>{5} << u"배달 중 1"_s
                                    << u"배달 중인 주문이 없어요."_s << false;
        // Yesterday's canceled order is finished, but not today's.
        QTest::newRow("done today") << Filter::doneToday << QList<qint64>{4} << u"오늘 끝 1"_s
                                    << u"오늘 끝낸 주문이 없어요."_s << false;
    }
    void filters() {
        QFETCH(Filter, filter);
        QFETCH(QList<qint64>, shown);
        QFETCH(QString, chip);
        QFETCH(QString, empty);
        QFETCH(bool, calling);
        board->setPage(mixedPage());
        QCOMPARE(idsOf(board->shownWith(filter)), shown);
        QCOMPARE(board->chipText(filter), chip);
        QCOMPARE(OrdersBoard::emptyText(filter), empty);
        QCOMPARE(board->calling(filter), calling);
        board->setFilter(filter);
        QCOMPARE(board->filter(), filter);
        QCOMPARE(idsOf(board->shown()), shown);
        // Without orders: the bare label, and no chip calls.
        board->setPage({});
        QCOMPARE(board->chipText(filter), OrdersBoard::chipLabel(filter));
        QVERIFY(!board->calling(filter));
    }

    // ---------------------------------------------------------------- selection

    // Filters chosen one after the other from the default choice, and the order chosen after each.
    void selectionFollowsTheFilter_data() {
        QTest::addColumn<QList<Filter>>("choices");
        QTest::addColumn<QList<qint64>>("chosen"); // 0: none
        QTest::newRow("the last new order first") << QList<Filter>{} << QList<qint64>{};
        QTest::newRow("kept while shown") << QList<Filter>{Filter::isNew, Filter::all} << QList<qint64>{3, 3};
        QTest::newRow("chosen again when hidden, then kept")
            << QList<Filter>{Filter::working, Filter::all, Filter::isNew} << QList<qint64>{2, 2, 3};
        QTest::newRow("no new order: the first shown") << QList<Filter>{Filter::delivering} << QList<qint64>{5};
    }
    void selectionFollowsTheFilter() {
        QFETCH(QList<Filter>, choices);
        QFETCH(QList<qint64>, chosen);
        board->setPage(mixedPage());
        QCOMPARE(board->chosenId(), std::optional<qint64>(3));
        QCOMPARE(board->chosen()->id, 3);
        for (qsizetype k = 0; k < choices.size(); ++k) {
            board->setFilter(choices[k]);
            QCOMPARE(board->chosenId(), std::optional<qint64>(chosen[k]));
        }
    }

    void selectionOfAnEmptyListAndOfAHiddenOrder() {
        board->setPage(mixedPage());
        board->choose(99); // not listed: nothing shown is chosen
        QCOMPARE(board->chosenId(), std::optional<qint64>(99));
        QVERIFY(!board->chosen());
        board->setPage({});
        QCOMPARE(board->chosenId(), std::nullopt);
        QVERIFY(!board->chosen());
        board->moveChoice(+1); // nothing to move through
        QCOMPARE(board->chosenId(), std::nullopt);
        // A reload that still lists the selected order keeps it, even when it is not the default.
        board->setPage(mixedPage());
        board->choose(5);
        board->setPage(mixedPage());
        QCOMPARE(board->chosenId(), std::optional<qint64>(5));
    }

    // The arrows through the orders shown by "all" (1, 2, 3, 5, 4, 6), held at the ends.
    void arrowsMoveTheSelection_data() {
        QTest::addColumn<qint64>("from"); // 99: an order not shown
        QTest::addColumn<int>("step");
        QTest::addColumn<qint64>("to");
        QTest::newRow("down") << qint64(3) << +1 << qint64(5);
        QTest::newRow("up") << qint64(5) << -1 << qint64(3);
        QTest::newRow("up from the first row") << qint64(1) << -1 << qint64(1);
        QTest::newRow("down from the last row") << qint64(6) << +1 << qint64(6);
        QTest::newRow("down without a selection") << qint64(99) << +1 << qint64(1);
        QTest::newRow("up without a selection") << qint64(99) << -1 << qint64(1);
    }
    void arrowsMoveTheSelection() {
        QFETCH(qint64, from);
        QFETCH(int, step);
        QFETCH(qint64, to);
        board->setPage(mixedPage());
        board->choose(from);
        QSignalSpy changed(board.get(), &OrdersBoard::changed);
        board->moveChoice(step);
        QCOMPARE(board->chosenId(), std::optional<qint64>(to));
        QCOMPARE(changed.size(), 1);
    }

    // ---------------------------------------------------------------- tallies and texts

    // Created today: a done one counts, a canceled one does not; yesterday's counts nowhere. Each
    // figure is told when it changes, not at every list shown.
    void talliesAreToldOnAChange() {
        QSignalSpy live(board.get(), &OrdersBoard::liveChanged);
        QSignalSpy today(board.get(), &OrdersBoard::todayChanged);
        const qint64 t = earlierToday();
        const OrderPage page{{order(1, OrderStatus::done, t, 10000), order(2, OrderStatus::canceled, t, 7000),
                              order(3, OrderStatus::newOrder, t, 2500), order(4, OrderStatus::done, yesterday, 9999)},
                             1};
        board->setPage(page);
        QCOMPARE(board->live(), 1);
        QCOMPARE(board->todayCount(), 2);
        QCOMPARE(board->todayAmount(), 12500);
        QCOMPARE(live.size(), 1);
        QCOMPARE(live.first().first().toInt(), 1);
        QCOMPARE(today.size(), 1);
        QCOMPARE(today.first().at(0).toInt(), 2);
        QCOMPARE(today.first().at(1).toLongLong(), 12500);
        board->setPage(page); // the same figures: nothing told
        QCOMPARE(live.size(), 1);
        QCOMPARE(today.size(), 1);
        board->setPage({page.items.mid(1), 1}); // the done order is gone: only today's figures change
        QCOMPARE(live.size(), 1);
        QCOMPARE(today.size(), 2);
        QCOMPARE(board->todayCount(), 1);
        QCOMPARE(board->todayAmount(), 2500);
    }

    // "Today" is the board's clock's day: just after midnight, an order of two minutes ago counts and
    // one of five minutes ago is yesterday's, in the tallies and in the "done today" filter; the
    // stored copy's age is told from the same clock.
    void todayIsTheClocksDay() {
        const QDateTime now(QDate(2026, 12, 18), QTime(0, 3));
        OrdersBoard fixed(false, nullptr, [now] { return now; });
        RadaOrder fresh = order(1, OrderStatus::done, 0, 3000), late = order(2, OrderStatus::done, 0, 5000);
        fresh.createdAt = now.addSecs(-120);
        late.createdAt = now.addSecs(-300);
        fixed.setPage({{fresh, late}, 0}, now.addSecs(-600));
        QCOMPARE(fixed.todayCount(), 1);
        QCOMPARE(fixed.todayAmount(), 3000);
        QCOMPARE(idsOf(fixed.shownWith(Filter::doneToday)), QList<qint64>{1});
        QCOMPARE(fixed.offlineLine(), u"인터넷이 안 잡혀요 · 10분 전 받은 주문입니다"_s);
        fixed.setPage({{fresh, late}, 0});
        QVERIFY(fixed.offlineLine().isEmpty());
    }

    void offlineText_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << qint64(59) << u"인터넷이 안 잡혀요 · 방금 받은 주문입니다"_s;
        QTest::newRow("in the future") << qint64(-300) << u"인터넷이 안 잡혀요 · 방금 받은 주문입니다"_s;
        QTest::newRow("10 min") << qint64(600) << u"인터넷이 안 잡혀요 · 10분 전 받은 주문입니다"_s;
        QTest::newRow("59 min") << qint64(59 * 60 + 59) << u"인터넷이 안 잡혀요 · 59분 전 받은 주문입니다"_s;
        QTest::newRow("75 min") << qint64(75 * 60) << u"인터넷이 안 잡혀요 · 1시간 전 받은 주문입니다"_s;
        QTest::newRow("a day") << qint64(24 * 3600) << u"인터넷이 안 잡혀요 · 24시간 전 받은 주문입니다"_s;
    }
    void offlineText() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime now = QDateTime::currentDateTime();
        QCOMPARE(OrdersBoard::offlineText(now.addSecs(-secondsAgo), now), text);
    }

    // ---------------------------------------------------------------- loads

    void loadsAndFailures() {
        QVERIFY(board->loading());
        server->on("GET", ordersPath, HttpReply::json(200, pageJson({{1, u"new"_s}, {2, u"done"_s}})));
        await::run(board->load());
        QVERIFY(!board->loading());
        QVERIFY(!board->error());
        QCOMPARE(idsOf(board->orders()), (QList<qint64>{1, 2}));
        QCOMPARE(board->live(), 1);
        // A failed load keeps the orders listed, for the next successful one; it is shown until then.
        server->on("GET", ordersPath, HttpReply::json(500, R"({"detail":"서버 점검 중"})"));
        await::run(board->load());
        QVERIFY(board->error());
        QCOMPARE(idsOf(board->orders()), (QList<qint64>{1, 2}));
        QVERIFY(!board->offlineAt()); // a stored copy stands in only while nothing is listed
        server->on("GET", ordersPath, HttpReply::json(200, pageJson({{3, u"new"_s}})));
        await::run(board->load());
        QVERIFY(!board->error());
        QCOMPARE(idsOf(board->orders()), (QList<qint64>{3}));
    }

    // The network fails with nothing listed: the stored copy stands in, with the time it arrived;
    // without a copy (or with an empty one) the failure is shown.
    void storedCopyWhenTheNetworkFails_data() {
        QTest::addColumn<QByteArray>("stored"); // empty: none
        QTest::addColumn<QList<qint64>>("shown");
        QTest::newRow("a copy") << pageJson({{7, u"new"_s}, {8, u"done"_s}}) << QList<qint64>{7, 8};
        QTest::newRow("an empty copy") << pageJson({}) << QList<qint64>{};
        QTest::newRow("no copy") << QByteArray() << QList<qint64>{};
    }
    void storedCopyWhenTheNetworkFails() {
        QFETCH(QByteArray, stored);
        QFETCH(QList<qint64>, shown);
        const QDateTime arrived = QDateTime::currentDateTime().addSecs(-600);
        if (!stored.isEmpty())
            fakes.preferences->values.insert(
                StoredCopies::cachePrefix + u"orders"_s,
                QString::fromUtf8("{\"at\":\"" + json::localIso(arrived).toUtf8() + "\",\"v\":" + stored + "}"));
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        await::run(board->load());
        QVERIFY(!board->loading());
        QCOMPARE(idsOf(board->orders()), shown);
        QCOMPARE(bool(board->error()), shown.isEmpty());
        QCOMPARE(board->offlineAt().has_value(), !shown.isEmpty());
        if (!shown.isEmpty())
            QCOMPARE(board->offlineAt()->secsTo(arrived), 0);
        // The next successful load ends the stored copy.
        config::setApiBaseUrlForTesting(server->baseUrl());
        server->on("GET", ordersPath, HttpReply::json(200, pageJson({{9, u"new"_s}})));
        await::run(board->load());
        QVERIFY(!board->offlineAt());
        QVERIFY(!board->error());
    }

    // Two loads overlap, the older one answering last: it never puts back an older list (an accepted
    // order must not come back as new) nor hides one with its failure; a newer failure makes nothing
    // stale, so the older list still replaces it.
    void overlappingLoads_data() {
        QTest::addColumn<int>("olderStatus"); // the HTTP status of each answer
        QTest::addColumn<int>("newerStatus");
        QTest::addColumn<QString>("shownStatus"); // the status of order 1 at the end
        QTest::newRow("both succeed") << 200 << 200 << u"accepted"_s;
        QTest::newRow("the older fails") << 500 << 200 << u"accepted"_s;
        QTest::newRow("the newer fails") << 200 << 500 << u"new"_s;
    }
    void overlappingLoads() {
        QFETCH(int, olderStatus);
        QFETCH(int, newerStatus);
        QFETCH(QString, shownStatus);
        server->on("GET", ordersPath, HttpReply::json(200, pageJson({{1, u"done"_s}})));
        await::run(board->load());
        auto asked = overlap::counter();
        server->on("GET", ordersPath,
                   overlap::olderLast(asked, HttpReply::json(olderStatus, pageJson({{1, u"new"_s}})),
                                      HttpReply::json(newerStatus, pageJson({{1, u"accepted"_s}}))));
        QVERIFY(overlap::run([this] { return board->load(); }, asked));
        QCOMPARE(board->orders().size(), 1);
        QCOMPARE(board->orders().first().status, shownStatus == u"new" ? OrderStatus::newOrder : OrderStatus::accepted);
        QVERIFY(!board->error()); // a list is shown, whatever failed
    }

    void reloadsOnArrivalsAndAfterAChange() {
        server->on("GET", ordersPath, HttpReply::json(200, pageJson({{1, u"new"_s}})));
        probe(Watcher::i()).setArrivals(Watcher::i().arrivals() + 1);
        QTRY_COMPARE(server->requestsTo("GET", ordersPath).size(), 1);
        QTRY_VERIFY(!board->loading());
        // After a change: the alerts stop at once, then the list is loaded again.
        probe(Watcher::i()).ringsLeft() = 4;
        fakes.clearCalls();
        await::run(board->reloadAfterChange());
        QCOMPARE(probe(Watcher::i()).ringsLeft(), 0);
        QVERIFY(fakes.speech->calls.contains(u"speech.stop"_s));
        QCOMPARE(server->requestsTo("GET", ordersPath).size(), 2);
        // A board gone before its answer changes nothing (and does not crash).
        server->on("GET", ordersPath, [](const HttpRequest &) {
            HttpReply r = HttpReply::json(200, pageJson({{2, u"new"_s}}));
            r.delayMs = 200;
            return r;
        });
        auto pending = board->load();
        board.reset();
        await::run(std::move(pending));
        probe(Watcher::i()).setArrivals(Watcher::i().arrivals() + 1); // nobody listens any more
        QTest::qWait(50);
        QCOMPARE(server->requestsTo("GET", ordersPath).size(), 3);
    }

    // The bar over the list while new orders cannot be watched: told on the watcher's change, with
    // its line; Escape stops the ringing at once.
    void cantWatchBarAndQuiet() {
        QSignalSpy changed(board.get(), &OrdersBoard::changed);
        QVERIFY(!board->cantWatch());
        probe(Watcher::i()).setCantWatch(true);
        QCOMPARE(changed.size(), 1);
        QVERIFY(board->cantWatch());
        QCOMPARE(board->cantWatchLine(), u"인터넷을 확인해 주세요. 그동안 들어온 주문은 못 봅니다."_s);
        probe(Watcher::i()).setCantWatch(false);
        QCOMPARE(changed.size(), 2);
        QVERIFY(!board->cantWatch());

        probe(Watcher::i()).ringsLeft() = 4;
        fakes.clearCalls();
        board->quiet();
        QTRY_COMPARE(probe(Watcher::i()).ringsLeft(), 0);
        QVERIFY(fakes.speech->calls.contains(u"speech.stop"_s));
    }
};

QTEST_GUILESS_MAIN(TestOrdersBoard)
#include "tst_ordersboard.moc"
