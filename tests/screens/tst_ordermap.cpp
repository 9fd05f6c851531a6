// The destination's map and the courier in the order detail, against a scriptable server on
// 127.0.0.1 that renders plain pictures: the requested image sizes, the zoom bounds and the wheel's
// pace, a destination whose map failed staying hidden, the courier's marker inside and outside the
// shown part, the courier line, the route link, and the courier poll (once at its real 30 s).

#include "Frame.h"

#include "boards/OrderDetailBoard.h"
#include "boards/OrderMaps.h"
#include "config/Links.h"
#include "screens/OrderDetail.h"
#include "screens/OrderMap.h"
#include "widgets/Dialog.h"
#include "widgets/Toast.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QLabel>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr double destLat = 37.5665, destLng = 126.978;

QByteArray png(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xDDE8D0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

RadaOrder delivering(qint64 id = 70) {
    RadaOrder o;
    o.id = id;
    o.status = OrderStatus::delivering;
    o.items << OrderItem{u"생수"_s, u"2L"_s, 1, 1000, QString()};
    o.total = 4000;
    o.deliveryFee = 3000;
    o.recipient = u"김민지"_s;
    o.address = u"서울 중구 세종대로 110"_s;
    o.createdAt = QDateTime::currentDateTime().addSecs(-1200);
    o.lat = destLat;
    o.lng = destLng;
    o.martLat = destLat + 0.009;
    o.martLng = destLng;
    return o;
}

} // namespace

class TestOrderMap : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<QWidget> window;
    QPointer<OrderDetail> detail;
    QStringList maps; // the map images asked for, as "w×h@level"
    int spots = 0;    // courier polls
    bool mapsFail = false;
    QByteArray spot = R"({"live":false})";

    void open(int windowWidth = 1400, std::chrono::milliseconds period = 30s) {
        window = std::make_unique<QWidget>();
        window->resize(windowWidth, 900);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        detail = new OrderDetail([]() -> QCoro::Task<> { co_return; }, period);
        layout->addWidget(detail);
        QVERIFY(frame::showActive(window.get()));
    }
    MapArea *smallMap() const { return detail->findChild<MapArea *>(u"smallMap"_s); }
    MapArea *bigMap() const { return window->findChild<MapArea *>(u"bigMapArea"_s); }

private Q_SLOTS:
    void initTestCase() { frame::setUpOnce(); }
    void init() {
        server = new HttpFixture(this);
        fakes = frame::reset(*server);
        RadaApiProbe::setToken(u"tok"_s);
        maps.clear();
        spots = 0;
        mapsFail = false;
        spot = R"({"live":false})";
        server->on("GET", u"/marts/map"_s, [this](const HttpRequest &r) {
            const QUrlQuery q(r.query());
            const QSize size(q.queryItemValue(u"w"_s).toInt(), q.queryItemValue(u"h"_s).toInt());
            maps << u"%1×%2@%3"_s.arg(size.width()).arg(size.height()).arg(q.queryItemValue(u"level"_s));
            if (mapsFail)
                return HttpReply::json(500, "{}");
            HttpReply reply = HttpReply::json(200, png(size));
            reply.contentType = "image/png";
            return reply;
        });
        server->on("GET", u"/marts/me/orders/70/spot"_s, [this](const HttpRequest &) {
            ++spots;
            return HttpReply::json(200, spot);
        });
    }
    void cleanup() {
        window.reset();
        delete server;
        server = nullptr;
    }

    void snap_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("lo");
        QTest::addColumn<int>("hi");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("out");
        QTest::newRow("430 wide") << 100 << 200 << 1600 << 430 << 500;
        QTest::newRow("150 wide") << 100 << 200 << 1600 << 150 << 200;
        QTest::newRow("1100 wide") << 100 << 200 << 1600 << 1100 << 1100;
        QTest::newRow("852 wide") << 100 << 200 << 1600 << 852 << 900;
        QTest::newRow("2000 wide") << 100 << 200 << 1600 << 2000 << 1600;
        QTest::newRow("200 high") << 50 << 120 << 700 << 200 << 200;
        QTest::newRow("560 high") << 50 << 120 << 700 << 560 << 600;
    }
    void snap() {
        QFETCH(int, step);
        QFETCH(int, lo);
        QFETCH(int, hi);
        QFETCH(int, x);
        QFETCH(int, out);
        QCOMPARE(OrderMaps::snap(step, lo, hi, x), out);
    }

    // The small map asks for its width rounded up at 200 high, level 3; the big map in a 1400 window
    // is 1100 wide and asks for 1100 × 600, in a 900 window 852 wide and 900 × 600.
    void requestedSizes_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("bigWidth");
        QTest::addColumn<QString>("bigImage");
        QTest::newRow("1400 window") << 1400 << 1100 << u"1100×600@3"_s;
        QTest::newRow("900 window") << 900 << 852 << u"900×600@3"_s;
    }
    void requestedSizes() {
        QFETCH(int, windowWidth);
        QFETCH(int, bigWidth);
        QFETCH(QString, bigImage);
        open(windowWidth);
        detail->setOrder(delivering());
        MapArea *map = smallMap();
        QVERIFY(map);
        QCOMPARE(map->height(), 200);
        QCOMPARE(map->level(), 3);
        // The small map 430 wide asks for 500 × 200; 150 wide for 200 × 200.
        map->setFixedWidth(430);
        QTRY_VERIFY(maps.contains(u"500×200@3"_s));
        map->setMinimumWidth(0);
        map->setFixedWidth(150);
        QTRY_VERIFY(maps.contains(u"200×200@3"_s));
        map->setMinimumWidth(120);
        map->setMaximumWidth(QWIDGETSIZE_MAX);
        QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(bigMap());
        QCOMPARE(bigMap()->width(), bigWidth);
        QCOMPARE(bigMap()->height(), 560);
        QTRY_VERIFY(maps.contains(bigImage));
        QCOMPARE(detail->maps()->bigSize(), QSize(bigImage.section(u'×', 0, 0).toInt(), 600));
        // A narrower window: the dialog follows, and its map asks for the new size.
        window->resize(700, 900);
        QTRY_COMPARE(bigMap()->width(), 652);
        QTRY_VERIFY(maps.contains(u"700×600@3"_s));
    }

    void zoomBoundsAndWheel() {
        open();
        detail->setOrder(delivering());
        QTest::mouseClick(smallMap(), Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(bigMap());
        MapArea *big = bigMap();
        QCOMPARE(big->zoomInButton()->toolTip(), u"당겨 보기"_s);
        QCOMPARE(big->zoomOutButton()->toolTip(), u"넓게 보기"_s);
        QTest::mouseClick(big->zoomInButton(), Qt::LeftButton);
        QCOMPARE(detail->maps()->level(), 2);
        QTRY_VERIFY(maps.contains(u"1100×600@2"_s));
        QTRY_VERIFY(maps.contains(u"1100×600@1"_s)); // the next level fetched ahead
        QTest::mouseClick(big->zoomInButton(), Qt::LeftButton);
        QCOMPARE(detail->maps()->level(), 1);
        QVERIFY(!big->zoomInButton()->isEnabled());
        QTest::mouseClick(big->zoomInButton(), Qt::LeftButton); // disabled: nothing
        QCOMPARE(detail->maps()->level(), 1);

        // Two wheel events well within the 180 ms between steps change the level once.
        auto wheel = [big](int dy) {
            QWheelEvent e(QPointF(50, 50), big->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, dy), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(big, &e);
        };
        QTest::qWait(200);
        wheel(-120); // towards the owner: out
        QTest::qWait(20);
        wheel(-120);
        QCOMPARE(detail->maps()->level(), 2);
        // At level 8, a turn out changes nothing and fetches nothing.
        detail->maps()->setLevel(8);
        QTest::qWait(400); // the requests of the steps before have all arrived
        const qsizetype asked = maps.size();
        wheel(-120);
        QCOMPARE(detail->maps()->level(), 8);
        QTest::qWait(100);
        QCOMPARE(maps.size(), asked);
        QTest::qWait(200);
        wheel(120); // away: in
        QCOMPARE(detail->maps()->level(), 7);
    }

    // One failed image hides the destination's map (and the courier line) for the rest of the run.
    void deadMapStaysHidden() {
        mapsFail = true;
        open();
        RadaOrder o = delivering();
        o.courierLat = destLat;
        o.courierLng = destLng;
        detail->setOrder(o);
        QVERIFY(smallMap());
        QTRY_VERIFY(!smallMap());
        QVERIFY(!detail->findChild<QLabel *>(u"courierLine"_s));
        mapsFail = false; // the server works again
        detail->setOrder(std::nullopt);
        detail->setOrder(o);
        QVERIFY(!smallMap());
        // A pickup order and one without a spot have no map at all.
        RadaOrder p = delivering(71);
        p.pickup = true;
        detail->setOrder(p);
        QVERIFY(!smallMap());
    }

    // A courier 2 km away is outside the small map and drawn on the big map once zoomed out far enough.
    void markerInsideAndOutside() {
        spot = uR"({"live":true,"lat":%1,"lng":%2})"_s.arg(destLat + 0.018).arg(destLng).toUtf8();
        open();
        detail->setOrder(delivering());
        const QPointer<MapArea> first = smallMap();
        QTRY_COMPARE(spots, 1);
        QTRY_VERIFY(detail->board()->spot().has_value());
        QCOMPARE(smallMap(), first.data()); // the courier moves on the map shown
        QVERIFY(!smallMap()->markerAt());
        QTest::mouseClick(smallMap(), Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(bigMap());
        QVERIFY(!bigMap()->markerAt());
        for (int k = 0; k < 3; ++k)
            QTest::mouseClick(bigMap()->zoomOutButton(), Qt::LeftButton);
        QCOMPARE(detail->maps()->level(), 6);
        const auto at = bigMap()->markerAt();
        QVERIFY(at.has_value());
        QVERIFY(at->y() < bigMap()->height() / 2.0); // north of the destination
        QCOMPARE(at->x(), bigMap()->width() / 2.0);
    }

    // The courier line under the map: the board's text for the order, in the courier's colours; none
    // without the courier's position (the texts' own cases: tst_orderdetailboard).
    void courierLines() {
        open();
        RadaOrder o = delivering();
        o.status = OrderStatus::done;
        o.courierLat = destLat + 0.00036; // about 40 m north
        o.courierLng = destLng;
        detail->setOrder(o);
        auto *line = detail->findChild<QLabel *>(u"courierLine"_s);
        QVERIFY(line);
        QCOMPARE(line->text(), u"배달 완료 — 도착한 자리 (배달지에서 40m)"_s);
        o.status = OrderStatus::delivering;
        o.courierAt = QDateTime::currentDateTime().addSecs(-125);
        detail->setOrder(o);
        line = detail->findChild<QLabel *>(u"courierLine"_s);
        QVERIFY(line);
        QCOMPARE(line->text(), detail->board()->courierText(o));
        QVERIFY(line->text().startsWith(u"배달 중 · 2분 전 자리"_s));
        o.courierLat.reset();
        detail->setOrder(o);
        QVERIFY(smallMap());
        QVERIFY(!detail->findChild<QLabel *>(u"courierLine"_s));
    }

    void routeLink() {
        open();
        RadaOrder o = delivering();
        o.recipient.clear();
        detail->setOrder(o);
        QCOMPARE(smallMap()->routeLabel(), u"길안내 · 마트에서 1.0km"_s); // the mart 0.009° north
        QTest::mouseClick(smallMap()->routeButton(), Qt::LeftButton);
        QCOMPARE(fakes.urlOpener->opened.size(), 1);
        QCOMPARE(fakes.urlOpener->opened.first(), QUrl(links::kakaoRouteUrl(u"배달지"_s, destLat, destLng)));
        QVERIFY(!bigMap()); // the route button does not open the big map
        fakes.urlOpener->result = false;
        QTest::mouseClick(smallMap()->routeButton(), Qt::LeftButton);
        QCOMPARE(Toast::shown(detail)->text(), u"지도를 열 수 없어요."_s);
    }

    // The poll runs only while the shown order is being delivered, first at once, then every period;
    // an answer for an order no longer shown is dropped.
    void courierPoll() {
        open(1400, 300ms);
        RadaOrder o = delivering();
        o.status = OrderStatus::accepted;
        detail->setOrder(o);
        QTest::qWait(400);
        QCOMPARE(spots, 0);
        o.status = OrderStatus::delivering;
        detail->setOrder(o);
        QTRY_COMPARE(spots, 1);
        QTRY_COMPARE_WITH_TIMEOUT(spots, 3, 2000);
        detail->setOrder(delivering(99)); // another order: its own poll (not served here)
        const int before = spots;
        QTest::qWait(700);
        QCOMPARE(spots, before);
    }

    // A courier answer that arrives after another order was shown is dropped.
    void lateCourierAnswerIsDropped() {
        server->on("GET", u"/marts/me/orders/70/spot"_s, [this](const HttpRequest &) {
            ++spots;
            HttpReply r =
                HttpReply::json(200, uR"({"live":true,"lat":%1,"lng":%2})"_s.arg(destLat).arg(destLng).toUtf8());
            r.delayMs = 400;
            return r;
        });
        open();
        detail->setOrder(delivering());
        QTRY_COMPARE(spots, 1);
        RadaOrder other = delivering(71);
        other.status = OrderStatus::accepted;
        detail->setOrder(other);
        QTest::qWait(700);
        QVERIFY(!detail->board()->spot().has_value());
    }

    // At the real period: the first poll at once, the second 30 s later.
    void courierPollAtItsPeriod() {
        open();
        QCOMPARE(detail->findChild<QTimer *>(u"courierTimer"_s)->interval(), 30000);
        detail->setOrder(delivering());
        QTRY_COMPARE(spots, 1);
        QTest::qWait(29000);
        QCOMPARE(spots, 1);
        QTRY_COMPARE_WITH_TIMEOUT(spots, 2, 3000);
    }

    void screenshots() {
        spot = uR"({"live":true,"lat":%1,"lng":%2})"_s.arg(destLat + 0.0006).arg(destLng + 0.0012).toUtf8();
        open(1280);
        RadaOrder o = delivering();
        o.courierLat = destLat + 0.0006;
        o.courierLng = destLng + 0.0012;
        o.courierAt = QDateTime::currentDateTime().addSecs(-120);
        detail->setOrder(o);
        QTRY_VERIFY(detail->board()->spot().has_value());
        QTRY_VERIFY(smallMap()->markerAt().has_value()); // close by: drawn on the small map too
        QTest::qWait(300);
        window->grab().save(frame::screenshotPath(u"detail-map"_s));
        QTest::mouseClick(smallMap(), Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(bigMap());
        QTest::qWait(300);
        window->grab().save(frame::screenshotPath(u"detail-bigmap"_s));
        QVERIFY(QFile::exists(frame::screenshotPath(u"detail-bigmap"_s)));
    }
};

QTEST_MAIN(TestOrderMap)
#include "tst_ordermap.moc"
