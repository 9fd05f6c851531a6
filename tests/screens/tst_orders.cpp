// The orders screen against a scriptable server on 127.0.0.1 with recording fakes: the rows' looks
// (time texts, borders, strips, chips, tags), the selection rules, the keys, the filter chips and
// their counts, today's tallies, the stored copy with its bar, the failure pane, the order of
// overlapping loads, a screen destroyed while loading; and screenshots of the list and the bars.

#include "Frame.h"
#include "WatcherProbe.h"

#include "screens/OrderDetail.h"
#include "screens/OrderList.h"
#include "screens/OrderRow.h"
#include "screens/OrdersScreen.h"
#include "widgets/Button.h"
#include "widgets/Chip.h"
#include "widgets/LoadError.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using Filter = OrdersBoard::Filter;

namespace {

const QString ordersPath = u"/marts/me/orders"_s;

struct O {
    qint64 id;
    QString status = u"new"_s;
    qint64 minutesAgo = 5;
    bool pickup = false;
    bool bag = false;
    bool ice = false;
    qint64 total = 12500;
    int lines = 1;
    QString phone; // empty: none
};

QString iso(const QDateTime &t) { return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate); }

QByteArray orderJson(const O &o) {
    QStringList items;
    for (int k = 0; k < o.lines; ++k)
        items << uR"({"name":"%1","size":"1L","qty":%2,"price":2500})"_s.arg(k ? u"콜라"_s : u"서울우유"_s).arg(k + 1);
    return uR"({"id":%1,"status":"%2","pickup":%3,"items":[%4],"total":%5,"created_at":"%6","want_bag":%7,"want_ice":%8,"phone":"%9"})"_s
        .arg(o.id)
        .arg(o.status)
        .arg(o.pickup ? u"true"_s : u"false"_s)
        .arg(items.join(u','))
        .arg(o.total)
        .arg(iso(QDateTime::currentDateTime().addSecs(-60 * o.minutesAgo)))
        .arg(o.bag ? u"true"_s : u"false"_s)
        .arg(o.ice ? u"true"_s : u"false"_s)
        .arg(o.phone)
        .toUtf8();
}

QByteArray pageJson(const QList<O> &orders, int live = -1) {
    QByteArrayList items;
    int counted = 0;
    for (const O &o : orders) {
        items << orderJson(o);
        counted += o.status != u"done" && o.status != u"canceled";
    }
    return "{\"items\":[" + items.join(',') + "],\"live\":" + QByteArray::number(live < 0 ? counted : live) + "}";
}

RadaOrder orderOf(const O &o) { return RadaOrder::fromJson(json::Document::parse(orderJson(o))->object()); }

QList<qint64> idsOf(const QList<RadaOrder> &orders) {
    QList<qint64> out;
    for (const RadaOrder &o : orders)
        out << o.id;
    return out;
}

} // namespace

class TestOrders : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<QWidget> window;
    QPointer<OrdersScreen> screen;
    int requests = 0;
    QList<int> lives;
    QList<QPair<int, qint64>> todays;

    void serve(const QList<O> &orders) {
        server->on("GET", ordersPath, [this, page = pageJson(orders)](const HttpRequest &) {
            ++requests;
            return HttpReply::json(200, page);
        });
    }

    // A screen of its own in a window of 1280 x 820, after its first load ended.
    void open() {
        window = std::make_unique<QWidget>();
        window->resize(1280, 820);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new OrdersScreen;
        connect(screen->board(), &OrdersBoard::liveChanged, this, [this](int n) { lives << n; });
        connect(screen->board(), &OrdersBoard::todayChanged, this,
                [this](int count, qint64 amount) { todays << qMakePair(count, amount); });
        layout->addWidget(screen);
        QVERIFY(frame::showActive(window.get()));
        QTRY_VERIFY(!screen->board()->loading());
    }

    QList<qint64> shownIds() const { return idsOf(screen->board()->shown()); }
    QString chipText(Filter f) const { return screen->chip(f)->text(); }
    std::optional<qint64> chosen() const { return screen->board()->chosenId(); }
    // The owner presses a filter chip.
    void choose(Filter f) { QTest::mouseClick(screen->chip(f), Qt::LeftButton); }
    // The next load fails with the server's refusal.
    void failNextLoad() {
        server->on("GET", ordersPath, HttpReply::json(500, R"({"detail":"잠시 뒤에"})"));
        await::run(screen->board()->load());
    }

private Q_SLOTS:
    void initTestCase() { frame::setUpOnce(); }

    void init() {
        server = new HttpFixture(this);
        fakes = frame::reset(*server);
        RadaApiProbe::setToken(u"tok"_s);
        requests = 0;
        lives.clear();
        todays.clear();
    }

    void cleanup() {
        window.reset();
        frame::stopWatcher();
        delete server;
        server = nullptr;
    }

    // ---------------------------------------------------------------- the row

    void edgesStripsChipsAndTimes() {
        const auto &st = theme::current().orders.row;
        OrderRow row;
        row.order = orderOf({1, u"new"_s});
        QCOMPARE(row.edge().color, st.newOrder.color);
        QCOMPARE(row.edge().color.rgba(), 0x80E8590Cu);
        QCOMPARE(row.edge().width, 1.4);
        row.selected = true; // the selection wins; the strip stays orange
        QCOMPARE(row.edge().color, QColor::fromRgba(0xFF0B8F55u));
        QCOMPARE(row.edge().width, 1.6);
        QCOMPARE(row.strip(), QColor::fromRgba(0xFFE8590Cu));
        row.selected = false;
        row.order = orderOf({2, u"accepted"_s});
        QCOMPARE(row.edge().color, QColor::fromRgba(0xFFE3E3E8u));
        row.order = orderOf({3, u"canceled"_s});
        QCOMPARE(row.edge().color, QColor::fromRgba(0xFFEBEBF0u));
        QCOMPARE(row.strip(), QColor::fromRgba(0xFFDCDCE2u));       // grey, not red
        QCOMPARE(row.statusColor(), QColor::fromRgba(0xFFE03131u)); // only the chip is red

        // Chip labels: delivery and pickup.
        const QList<std::tuple<OrderStatus, QString, QString>> labels{
            {OrderStatus::newOrder, u"새 주문"_s, u"새 주문"_s},
            {OrderStatus::accepted, u"담는 중"_s, u"담는 중"_s},
            {OrderStatus::delivering, u"배달 중"_s, u"준비 완료"_s},
            {OrderStatus::done, u"배달 완료"_s, u"수령 완료"_s},
            {OrderStatus::canceled, u"취소됨"_s, u"취소됨"_s}};
        for (const auto &[s, delivery, pickup] : labels) {
            QCOMPARE(status::label(s, false), delivery);
            QCOMPARE(status::label(s, true), pickup);
        }

        // Time texts: a done order created at 14:05 on 3 March.
        row.order = orderOf({4, u"done"_s});
        row.order.createdAt = QDateTime(QDate(2026, 3, 3), QTime(14, 5));
        row.showDate = true;
        QCOMPARE(row.timeText(QDateTime::currentDateTime()), u"3/3 14:05"_s);
        row.showDate = false;
        QCOMPARE(row.timeText(QDateTime::currentDateTime()), u"14:05"_s);
        row.order = orderOf({5, u"delivering"_s, 90});
        row.showDate = true; // a live order never shows a clock time
        QCOMPARE(row.timeText(QDateTime::currentDateTime()), u"1시간 전"_s);
        // A live order's age is told in days from 24 hours on (the ages' own cases: tst_when).
        const QDateTime now(QDate(2026, 3, 4), QTime(15, 5));
        row.order.createdAt = now.addSecs(-25 * 3600);
        QCOMPARE(row.timeText(now), u"1일 전"_s);
        row.order.createdAt = now.addSecs(-(59 * 60 + 59));
        QCOMPARE(row.timeText(now), u"59분 전"_s);
    }

    // What the row paints: ground, strip and border colours, and the heights of both looks.
    void rowPixels() {
        auto paintRow = [](const OrderRow &row) {
            QImage image(360, row.height(), QImage::Format_ARGB32_Premultiplied);
            image.fill(theme::current().background);
            QPainter p(&image);
            row.paint(p, image.rect(), QDateTime::currentDateTime());
            return image;
        };
        OrderRow row;
        row.order = orderOf({1, u"new"_s, 5, true, true, true});
        QImage image = paintRow(row);
        const int mid = (row.height() - 6) / 2;
        QCOMPARE(image.pixelColor(1, mid), QColor::fromRgba(0xFFE8590Cu)); // strip
        QCOMPARE(image.pixelColor(200, 3), QColor(Qt::white));             // live ground
        row.selected = true;
        image = paintRow(row);
        QCOMPARE(image.pixelColor(200, 3), QColor::fromRgba(0xFFEAF6F0u)); // selected ground
        QCOMPARE(image.pixelColor(200, 0).green(), 0x8F);                  // the green border at the top
        row.selected = false;
        row.order = orderOf({2, u"canceled"_s});
        image = paintRow(row);
        QCOMPARE(image.pixelColor(1, mid), QColor::fromRgba(0xFFDCDCE2u));
        QCOMPARE(image.pixelColor(200, 3), QColor::fromRgba(0xFFF7F7F9u)); // finished ground
        // A finished row is lower than a live one: 5/3 against 8/5 spacing, smaller lines.
        OrderRow live;
        live.order = orderOf({3, u"accepted"_s});
        QVERIFY(row.height() < live.height());
        const qreal lines =
            QFontMetricsF(theme::font(18, 800)).height() - QFontMetricsF(theme::font(16.5, 700)).height();
        QVERIFY(qAbs(live.height() - row.height() - (8 + 5 - 5 - 3 + lines)) <= 1);
    }

    // ---------------------------------------------------------------- selection and keys

    void selectionRules() {
        serve({{1, u"new"_s}, {2, u"accepted"_s}, {3, u"new"_s}, {4, u"done"_s}, {5, u"delivering"_s}});
        open();
        // Live orders first in the server's order, then the finished; the last new order chosen.
        QCOMPARE(shownIds(), (QList<qint64>{1, 2, 3, 5, 4}));
        QCOMPARE(chosen(), std::optional<qint64>(3));
        QCOMPARE(screen->detail()->order()->id, 3); // the detail shows the selected order
        // A filter that still shows the selection keeps it; one that does not chooses again.
        choose(Filter::isNew);
        QCOMPARE(chosen(), std::optional<qint64>(3));
        choose(Filter::working);
        QCOMPARE(chosen(), std::optional<qint64>(2));
        choose(Filter::all);
        QCOMPARE(chosen(), std::optional<qint64>(2));
        // No new order: the first shown; an empty list: none, and the detail asks for a choice.
        choose(Filter::delivering);
        QCOMPARE(chosen(), std::optional<qint64>(5));
        screen->board()->setPage({});
        choose(Filter::all);
        QCOMPARE(chosen(), std::nullopt);
        QCOMPARE(screen->emptyText()->text(), u"아직 들어온 주문이 없어요."_s);
        QVERIFY(!screen->detail()->order());
        // A click on a row selects its order.
        serve({{1, u"accepted"_s}, {2, u"accepted"_s}});
        await::run(screen->board()->load());
        QCOMPARE(chosen(), std::optional<qint64>(1));
        OrderList *list = screen->list();
        const QRect second = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(chosen(), std::optional<qint64>(2));
    }

    void arrowKeys() {
        serve({{1, u"accepted"_s}, {2, u"accepted"_s}, {3, u"accepted"_s}});
        open();
        QTRY_VERIFY(screen->hasFocus());
        QCOMPARE(chosen(), std::optional<qint64>(1));
        QTest::keyClick(screen, Qt::Key_Up); // first row: stays
        QCOMPARE(chosen(), std::optional<qint64>(1));
        QTest::keyClick(screen, Qt::Key_Down);
        QTest::keyClick(screen, Qt::Key_Down);
        QTest::keyClick(screen, Qt::Key_Down); // last row: stays
        QCOMPARE(chosen(), std::optional<qint64>(3));
        QTest::keyClick(screen, Qt::Key_Down, Qt::ShiftModifier); // with a modifier: nothing
        QTest::keyClick(screen, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(chosen(), std::optional<qint64>(3));
        // No selection in the list: either arrow selects the first row.
        screen->board()->choose(99);
        QTest::keyClick(screen, Qt::Key_Up);
        QCOMPARE(chosen(), std::optional<qint64>(1));
        screen->board()->choose(99);
        QTest::keyClick(screen, Qt::Key_Down);
        QCOMPARE(chosen(), std::optional<qint64>(1));
    }

    // A click anywhere in the screen, with the focus moving as under a real mouse, leaves the
    // keyboard with the screen: the arrow keys go on choosing orders (a click in the order's detail
    // or on the failure pane's retry once took it, and the arrows then scrolled the detail).
    void clicksLeaveTheArrowKeysWithTheScreen_data() {
        QTest::addColumn<QString>("target"); // the part of the screen clicked
        QTest::newRow("a line ticked") << u"detailLine0"_s;
        QTest::newRow("the phone button") << u"detailCall"_s;
        QTest::newRow("the money card") << u"detailMoney"_s;
        QTest::newRow("the failure pane's retry") << u"retry"_s;
    }
    void clicksLeaveTheArrowKeysWithTheScreen() {
        QFETCH(QString, target);
        const QList<O> orders{{1, u"accepted"_s, 5, false, false, false, 12500, 2, u"010-1234-5678"_s},
                              {2, u"accepted"_s, 6, false, false, false, 9000, 2, u"010-2222-3333"_s},
                              {3, u"accepted"_s, 7, false, false, false, 7000, 1, u"010-4444-5555"_s}};
        const bool retry = target == u"retry"_s;
        if (retry)
            server->on("GET", ordersPath, HttpReply::json(500, R"({"detail":"잠시 뒤에"})"));
        else
            serve(orders);
        server->on("PUT", ordersPath + u"/1/picked"_s, HttpReply::json(200, R"({"picked":[0]})"));
        open();
        if (retry) {
            QCOMPARE(screen->current(), screen->loadError());
            serve(orders);
        }
        auto *part = screen->findChild<QWidget *>(target);
        QVERIFY2(part && part->isVisible(), qPrintable(target));
        QTest::mouseClick(part, Qt::LeftButton, {}, QPoint(part->width() / 2, part->height() / 2));
        QTRY_VERIFY(screen->current() != screen->loadError());
        QTRY_COMPARE(chosen(), std::optional<qint64>(1));
        // What holds the keyboard now is what a real keyboard's arrows reach.
        QCOMPARE(QApplication::focusWidget(), screen.data());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(chosen(), std::optional<qint64>(2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(chosen(), std::optional<qint64>(3));

        // Nothing in the screen but a text field takes the keyboard from a click: the detail of an
        // order with lines and a phone, the list, the chips, the bars and the failure pane.
        probe(Watcher::i()).setCantWatch(true);
        failNextLoad();
        QStringList takers;
        for (QWidget *w : screen->findChildren<QWidget *>())
            if ((w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus && !qobject_cast<QLineEdit *>(w))
                takers << QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
        QVERIFY2(takers.isEmpty(), qPrintable(takers.join(u", "_s)));
        probe(Watcher::i()).setCantWatch(false);
    }

    // Keys move the selection through a long list and keep its row in view.
    void selectedRowStaysInView() {
        QList<O> many;
        for (int k = 1; k <= 40; ++k)
            many << O{k, u"accepted"_s};
        serve(many);
        open();
        for (int k = 0; k < 30; ++k)
            QTest::keyClick(screen, Qt::Key_Down);
        QCOMPARE(chosen(), std::optional<qint64>(31));
        OrderList *list = screen->list();
        const QRect row = list->visualRect(list->model()->index(30, 0));
        QVERIFY(list->viewport()->rect().contains(row));
    }

    void f5LoadsAndEscapeQuiets() {
        serve({{1, u"new"_s}});
        open();
        const int before = requests;
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(requests, before + 1);
        probe(Watcher::i()).ringsLeft() = 3;
        fakes.clearCalls();
        QTest::keyClick(screen, Qt::Key_Escape);
        QTRY_COMPARE(probe(Watcher::i()).ringsLeft(), 0);
        QVERIFY(fakes.speech->calls.contains(u"speech.stop"_s));
        QCOMPARE(requests, before + 1); // Escape loads nothing
    }

    // ---------------------------------------------------------------- chips and tallies

    void chipsAndCounts() {
        const qint64 today = qMin<qint64>(QTime::currentTime().msecsSinceStartOfDay() / 60000, 5); // never yesterday
        serve({{1, u"new"_s, today},
               {2, u"new"_s, today},
               {3, u"accepted"_s, today},
               {4, u"done"_s, today},
               {5, u"done"_s, 60 * 30}});
        open();
        QCOMPARE(chipText(Filter::all), u"전체 5"_s);
        QCOMPARE(chipText(Filter::isNew), u"새 주문 2"_s);
        QCOMPARE(chipText(Filter::working), u"담는 중 1"_s);
        QCOMPARE(chipText(Filter::delivering), u"배달 중"_s);  // nothing after a count of 0
        QCOMPARE(chipText(Filter::doneToday), u"오늘 끝 1"_s); // created yesterday: not today's
        QCOMPARE(screen->chip(Filter::all)->tone(), Chip::Tone::current);
        QCOMPARE(screen->chip(Filter::isNew)->tone(), Chip::Tone::accent);
        QCOMPARE(screen->chip(Filter::working)->tone(), Chip::Tone::plain);
        QTest::mouseClick(screen->chip(Filter::isNew), Qt::LeftButton);
        QCOMPARE(screen->board()->filter(), Filter::isNew);
        QCOMPARE(screen->chip(Filter::isNew)->tone(), Chip::Tone::currentAccent);
        QCOMPARE(screen->chip(Filter::all)->tone(), Chip::Tone::plain);
        QCOMPARE(shownIds(), (QList<qint64>{1, 2}));
        choose(Filter::doneToday);
        QCOMPARE(shownIds(), (QList<qint64>{4}));
        QCOMPARE(screen->emptyText()->isVisibleTo(screen), false);
        choose(Filter::delivering);
        QCOMPARE(screen->emptyText()->text(), u"배달 중인 주문이 없어요."_s);
    }

    void todaysTallyAndLive() {
        // Created today: a done one counts, a canceled one does not; yesterday's counts nowhere.
        const qint64 minutesToday = qMin<qint64>(QTime::currentTime().msecsSinceStartOfDay() / 60000, 3);
        serve({{1, u"done"_s, minutesToday, false, false, false, 10000},
               {2, u"canceled"_s, minutesToday, false, false, false, 7000},
               {3, u"new"_s, minutesToday, false, false, false, 2500},
               {4, u"done"_s, 60 * 30, false, false, false, 9999}});
        open();
        QCOMPARE(todays.last(), qMakePair(2, qint64(12500)));
        QCOMPARE(lives.last(), 1);
    }

    // ---------------------------------------------------------------- loads

    void storedCopyWhenOffline() {
        // A copy that arrived 10 minutes ago, and no server at all.
        const QByteArray entry = "{\"at\":\"" + json::localIso(QDateTime::currentDateTime().addSecs(-600)).toUtf8() +
                                 "\",\"v\":" + pageJson({{7, u"new"_s}, {8, u"done"_s}}) + "}";
        fakes.preferences->values.insert(StoredCopies::cachePrefix + u"orders"_s, QString::fromUtf8(entry));
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        open();
        QCOMPARE(screen->current(), screen->list()->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(screen->offlineBar()->isVisibleTo(screen));
        QCOMPARE(screen->offlineText()->text(), u"인터넷이 안 잡혀요 · 10분 전 받은 주문입니다"_s);
        QCOMPARE(shownIds(), (QList<qint64>{7, 8}));
        // An old copy says nothing of the orders to handle now: not known, so nothing is told.
        QVERIFY(lives.isEmpty());
        QCOMPARE(screen->board()->live(), -1);
        // A copy that arrived 75 minutes ago.
        screen->board()->setPage({screen->board()->orders(), 1}, QDateTime::currentDateTime().addSecs(-75 * 60));
        QCOMPARE(screen->offlineText()->text(), u"인터넷이 안 잡혀요 · 1시간 전 받은 주문입니다"_s);
        // The next successful load clears the bar.
        config::setApiBaseUrlForTesting(server->baseUrl());
        serve({{9, u"new"_s}});
        await::run(screen->board()->load());
        QVERIFY(!screen->offlineBar()->isVisibleTo(screen));
        QCOMPARE(shownIds(), (QList<qint64>{9}));
        QCOMPARE(lives, QList<int>{1});
    }

    void failuresShowThePane() {
        // No network and no copy: the pane with the network icon and the network message.
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        open();
        QCOMPARE(screen->current(), screen->loadError());
        QVERIFY(screen->loadError()->showsNetworkIcon());
        QCOMPARE(screen->loadError()->message(), NoNetwork::offline);
        auto *retry = screen->loadError()->findChild<QAbstractButton *>(u"retry"_s);
        QVERIFY(retry->width() >= 140 && retry->height() >= 50);
        // Retry: the list comes back.
        config::setApiBaseUrlForTesting(server->baseUrl());
        serve({{1, u"new"_s}});
        QTest::mouseClick(screen->loadError()->findChild<QAbstractButton *>(u"retry"_s), Qt::LeftButton);
        QTRY_VERIFY(screen->current() != screen->loadError());
        QCOMPARE(shownIds(), (QList<qint64>{1}));
        // A failed reload while orders are listed replaces the whole screen with the pane.
        server->on("GET", ordersPath, HttpReply::json(500, R"({"detail":"서버 점검 중"})"));
        await::run(screen->board()->load());
        QCOMPARE(screen->current(), screen->loadError());
        QVERIFY(!screen->loadError()->showsNetworkIcon());
        QCOMPARE(screen->loadError()->message(), u"서버 점검 중"_s);
        QCOMPARE(screen->board()->orders().size(), 1); // kept for the next successful load
    }

    void loadErrorMessages() {
        QCOMPARE(LoadError::messageOf(std::make_exception_ptr(Refused(QString()))), u"불러오지 못했어요."_s);
        QCOMPARE(LoadError::messageOf(std::make_exception_ptr(Refused(u"이미 처리된 주문"_s))), u"이미 처리된 주문"_s);
        QCOMPARE(LoadError::messageOf(std::make_exception_ptr(std::runtime_error("boom"))), u"boom"_s);
        // The icon follows the failure's kind (services/Failure.h).
        QVERIFY(LoadError(std::make_exception_ptr(NoNetwork(NoNetwork::slow)), {}).showsNetworkIcon());
        QVERIFY(!LoadError(std::make_exception_ptr(Refused(u"x"_s)), {}).showsNetworkIcon());
        QVERIFY(!LoadError(std::make_exception_ptr(std::runtime_error("boom")), {}).showsNetworkIcon());
    }

    // The courier of a delivered order is asked for only while the detail is shown: not under the
    // failure pane; shown again, at once and then every period.
    void courierPollOnlyWhileTheDetailIsShown() {
        serve({{1, u"delivering"_s}});
        int spots = 0;
        server->on("GET", ordersPath + u"/1/spot"_s, [&spots](const HttpRequest &) {
            ++spots;
            return HttpReply::json(200, R"({"live":false})");
        });
        open();
        auto *poll = screen->detail()->findChild<QTimer *>(u"courierTimer"_s);
        QTRY_COMPARE(spots, 1);
        QVERIFY(poll->isActive());
        failNextLoad();
        QCOMPARE(screen->current(), screen->loadError());
        QVERIFY(!screen->detail()->isVisible());
        QVERIFY(!poll->isActive());
        serve({{1, u"delivering"_s}});
        await::run(screen->board()->load());
        QVERIFY(screen->current() != screen->loadError());
        QTRY_COMPARE(spots, 2);
        QVERIFY(poll->isActive());
        QCOMPARE(poll->interval(), 30000);
    }

    // After a change in the detail: the alerts stop at once, then the list is loaded again.
    void changedQuietsThenLoads() {
        serve({{1, u"new"_s}});
        open();
        const int before = requests;
        probe(Watcher::i()).ringsLeft() = 4;
        fakes.clearCalls();
        await::run(screen->board()->reloadAfterChange());
        QCOMPARE(probe(Watcher::i()).ringsLeft(), 0);
        QVERIFY(fakes.speech->calls.contains(u"speech.stop"_s));
        QCOMPARE(requests, before + 1);
    }

    // A row that turns from live to finished (same orders in the same places) takes its lower height,
    // and a press in the space between two cards selects nothing.
    void rowHeightsFollowTheLook() {
        serve({{1, u"accepted"_s}, {2, u"accepted"_s}});
        open();
        OrderList *list = screen->list();
        const int liveHeight = list->visualRect(list->model()->index(1, 0)).height();
        serve({{1, u"accepted"_s}, {2, u"done"_s}});
        await::run(screen->board()->load());
        QVERIFY(list->visualRect(list->model()->index(1, 0)).height() < liveHeight);
        const QRect first = list->visualRect(list->model()->index(0, 0));
        QVERIFY(!list->cardAt(QPoint(first.center().x(), first.bottom() - 2)).isValid()); // the gap below
        QVERIFY(!list->cardAt(QPoint(first.left() + 4, first.center().y())).isValid());   // the side padding
        QVERIFY(list->cardAt(first.center()).isValid());
    }

    void reloadsOnArrivalsAndRedrawsOnCantWatch() {
        serve({{1, u"new"_s}});
        open();
        const int before = requests;
        probe(Watcher::i()).setArrivals(Watcher::i().arrivals() + 1);
        QTRY_COMPARE(requests, before + 1);
        QVERIFY(!screen->cantWatchBar()->isVisibleTo(screen));
        probe(Watcher::i()).setCantWatch(true);
        QVERIFY(screen->cantWatchBar()->isVisibleTo(screen));
        QTest::mouseClick(screen->cantWatchBar()->findChild<QAbstractButton *>(u"cantWatchAgain"_s), Qt::LeftButton);
        QTRY_COMPARE(requests, before + 2);
        probe(Watcher::i()).setCantWatch(false);
        QVERIFY(!screen->cantWatchBar()->isVisibleTo(screen));
    }

    void resultsAfterDestructionChangeNothing() {
        serve({{1, u"new"_s}});
        open();
        lives.clear();
        server->on("GET", ordersPath, [](const HttpRequest &) {
            HttpReply r = HttpReply::json(200, pageJson({{2, u"new"_s}}));
            r.delayMs = 300;
            return r;
        });
        auto pending = screen->board()->load();
        delete screen.data();
        await::run(std::move(pending));
        QVERIFY(!screen);
        QVERIFY(lives.isEmpty());
        probe(Watcher::i()).setArrivals(Watcher::i().arrivals() + 1); // nobody listens any more
        QTest::qWait(50);
    }

    // A reload with the same orders repaints in place: the scroll position and the selection stay.
    void reloadKeepsScrollAndSelection() {
        QList<O> many;
        for (int k = 1; k <= 60; ++k)
            many << O{k, u"accepted"_s};
        serve(many);
        open();
        OrderList *list = screen->list();
        list->verticalScrollBar()->setValue(400);
        screen->board()->choose(20);
        many.prepend(O{61, u"new"_s});
        serve(many);
        await::run(screen->board()->load());
        QCOMPARE(list->verticalScrollBar()->value(), 400);
        QCOMPARE(chosen(), std::optional<qint64>(20));
    }

    // ---------------------------------------------------------------- screenshots

    void screenshots() {
        serve({{1, u"new"_s, 0, false, true, true, 18900, 3},
               {2, u"new"_s, 12},
               {3, u"accepted"_s, 25, true, true, false, 6400, 2},
               {4, u"delivering"_s, 48},
               {5, u"delivering"_s, 70, true},
               {6, u"done"_s, 200, false, false, true, 31000, 4},
               {7, u"done"_s, 300, true},
               {8, u"canceled"_s, 320}});
        open();
        QCoreApplication::sendPostedEvents(); // the layout the first list changed, before the picture
        window->grab().save(frame::screenshotPath(u"orders-all"_s));
        choose(Filter::isNew);
        window->grab().save(frame::screenshotPath(u"orders-new"_s));
        choose(Filter::all);
        probe(Watcher::i()).setCantWatch(true);
        screen->board()->setPage({screen->board()->orders(), 5}, QDateTime::currentDateTime().addSecs(-600));
        window->grab().save(frame::screenshotPath(u"orders-bars"_s));
        probe(Watcher::i()).setCantWatch(false);
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        await::run(screen->board()->load());
        window->grab().save(frame::screenshotPath(u"orders-failure"_s));
        QVERIFY(QFile::exists(frame::screenshotPath(u"orders-failure"_s)));
    }
};

QTEST_MAIN(TestOrders)
#include "tst_orders.moc"
