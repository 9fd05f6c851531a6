// The order detail's board without a widget, against a scriptable server: the next status and the
// labels per status, the question before sending out an order picked in part, picking (ticked at
// once, the server's set taken, put back with the failure's text, the local copy kept for its own
// order), a status change (busy while sent, the list reloaded after a success and after a failure,
// an answer given about one order moving nothing else), and the courier's position dropped when it
// answers for an order no longer shown; printing the order shown (one slip at a time, "다시 인쇄" once
// it was printed, each reason it could not be printed told).

#include "Await.h"
#include "FakePlatform.h"
#include "FakePrinting.h"
#include "HttpFixture.h"

#include "boards/OrderDetailBoard.h"
#include "config/Config.h"
#include "services/Failure.h"
#include "services/PrintQueue.h"
#include "services/RadaApi.h"
#include "services/Tasks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

RadaOrder order(qint64 id, OrderStatus status, int lines = 3, QList<int> picked = {}, bool pickup = false) {
    RadaOrder o;
    o.id = id;
    o.status = status;
    o.pickup = pickup;
    for (int k = 0; k < lines; ++k)
        o.items << OrderItem{u"줄 %1"_s.arg(k), QString(), 1, 1000, QString()};
    o.picked = picked;
    o.createdAt = QDateTime::currentDateTime();
    return o;
}

} // namespace

class TestOrderDetailBoard : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<OrderDetailBoard> board;
    int reloads = 0;

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        fakes = FakePlatform::install();
        server = new HttpFixture(this);
        config::setApiBaseUrlForTesting(server->baseUrl());
        RadaApi::i().token = u"tok"_s;
        reloads = 0;
        board = std::make_unique<OrderDetailBoard>([this]() -> QCoro::Task<> {
            ++reloads;
            co_return;
        });
    }

    void cleanup() {
        board.reset();
        delete server;
        server = nullptr;
        RadaApi::i().token.clear();
    }

    void printing_data() {
        QTest::addColumn<bool>("service");    // a printing service is there
        QTest::addColumn<QString>("printer"); // chosen in the settings
        QTest::addColumn<QString>("answer");  // the service's answer to the job
        QTest::addColumn<QString>("told");    // the failure's text; empty: none
        QTest::addColumn<qint64>("id");       // an order no row printed before
        QTest::newRow("printed") << true << u"영수증 프린터"_s << QString() << QString() << qint64(4101);
        QTest::newRow("printer gone") << true << u"영수증 프린터"_s << PrintQueue::noPrinter << PrintQueue::noPrinter
                                      << qint64(4102);
        QTest::newRow("refused") << true << u"영수증 프린터"_s << u"인쇄하지 못했어요: 종이가 없어요"_s
                                 << u"인쇄하지 못했어요: 종이가 없어요"_s << qint64(4103);
        QTest::newRow("no printer chosen")
            << true << QString() << QString() << u"설정에서 프린터를 골라 주세요"_s << qint64(4104);
        QTest::newRow("no printing service")
            << false << u"영수증 프린터"_s << QString() << u"프린터가 없어요"_s << qint64(4105);
    }
    void printing() {
        QFETCH(bool, service);
        QFETCH(QString, printer);
        QFETCH(QString, answer);
        QFETCH(QString, told);
        QFETCH(qint64, id);
        auto printing = std::make_shared<FakePrinting>();
        PrintQueue::i().setPrinting(service ? printing : nullptr);
        PrintQueue::i().setSettings({printer, Paper::roll58, false});
        board->setOrder(order(id, OrderStatus::accepted));
        QSignalSpy failed(board.get(), &OrderDetailBoard::failed);
        QSignalSpy printingChanged(board.get(), &OrderDetailBoard::printingChanged);

        detach(board->print(), "printing");
        const bool handedOver = service && !printer.isEmpty();
        QCOMPARE(board->printing(), handedOver);
        QCOMPARE(printing->jobs.size(), handedOver ? 1 : 0);
        if (handedOver) {
            detach(board->print(), "a second press"); // one slip at a time
            QCOMPARE(printing->jobs.size(), 1);
            const Printing::Job &job = printing->jobs.first().job;
            QCOMPARE(job.order.id, id);
            QCOMPARE(job.printer, printer);
            QCOMPARE(job.paper, Paper::roll58);
            QVERIFY(!job.again);
            printing->jobs.first().done(answer);
        }
        QTRY_COMPARE(printingChanged.size(), 2); // on, then off
        QVERIFY(!board->printing());
        QCOMPARE(failed.size(), told.isEmpty() ? 0 : 1);
        if (!told.isEmpty())
            QCOMPARE(failed.first().first().toString(), told);

        // The button always prints again; a slip printed before says so.
        if (handedOver && answer.isEmpty()) {
            printing->answer = QString();
            detach(board->print(), "printing again");
            QTRY_VERIFY(!board->printing());
            QCOMPARE(printing->jobs.size(), 2);
            QVERIFY(printing->jobs.last().job.again);
        }
        PrintQueue::i().setPrinting(nullptr);
        PrintQueue::i().setSettings({});
    }

    void statusesAndLabels_data() {
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<bool>("pickup");
        QTest::addColumn<int>("next"); // -1: none
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("new") << OrderStatus::newOrder << false << int(OrderStatus::accepted) << u"주문 접수"_s
                             << u"거절"_s;
        QTest::newRow("accepted") << OrderStatus::accepted << false << int(OrderStatus::delivering) << u"배송 시작"_s
                                  << u"주문 취소"_s;
        QTest::newRow("accepted pickup") << OrderStatus::accepted << true << int(OrderStatus::delivering)
                                         << u"준비 완료"_s << u"주문 취소"_s;
        QTest::newRow("delivering") << OrderStatus::delivering << false << int(OrderStatus::done) << u"배송 완료"_s
                                    << u"주문 취소"_s;
        QTest::newRow("delivering pickup")
            << OrderStatus::delivering << true << int(OrderStatus::done) << u"수령 완료"_s << u"주문 취소"_s;
        QTest::newRow("done") << OrderStatus::done << false << -1 << u"끝난 주문이에요"_s << u"주문 취소"_s;
        QTest::newRow("canceled") << OrderStatus::canceled << false << -1 << u"취소된 주문이에요"_s << u"주문 취소"_s;
    }
    void statusesAndLabels() {
        QFETCH(OrderStatus, status);
        QFETCH(bool, pickup);
        QFETCH(int, next);
        QFETCH(QString, main);
        QFETCH(QString, cancel);
        const RadaOrder o = order(1, status, 3, {}, pickup);
        const auto target = OrderDetailBoard::nextStatus(o);
        QCOMPARE(target ? int(*target) : -1, next);
        QCOMPARE(OrderDetailBoard::mainLabel(o), main);
        QCOMPARE(OrderDetailBoard::cancelLabel(o), cancel);
        QCOMPARE(OrderDetailBoard::canPick(o), next >= 0);
    }

    // Sending out asks first only when some lines are picked and some are not.
    void leftUnpicked_data() {
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("picked");
        QTest::addColumn<int>("left");
        QTest::newRow("none picked") << OrderStatus::accepted << 3 << QList<int>{} << 0;
        QTest::newRow("one of three") << OrderStatus::accepted << 3 << QList<int>{1} << 2;
        QTest::newRow("all picked") << OrderStatus::accepted << 3 << QList<int>{0, 1, 2} << 0;
        QTest::newRow("no lines") << OrderStatus::accepted << 0 << QList<int>{} << 0;
        QTest::newRow("done") << OrderStatus::done << 3 << QList<int>{1} << 0;
    }
    void leftUnpicked() {
        QFETCH(OrderStatus, status);
        QFETCH(int, lines);
        QFETCH(QList<int>, picked);
        QFETCH(int, left);
        QCOMPARE(board->leftUnpicked(order(1, status, lines, picked)), left);
    }

    void pickCountText() {
        QCOMPARE(OrderDetailBoard::pickCountText(0, 3), u"0/3 담음"_s);
        QCOMPARE(OrderDetailBoard::pickCountText(2, 3), u"2/3 담음"_s);
        QCOMPARE(OrderDetailBoard::pickCountText(3, 3), u"다 담았어요"_s);
    }

    // A press ticks at once; the server's stored set is taken and the list reloaded. The local copy
    // applies to its own order only, whatever a reloaded list says of it.
    void pickingTakesTheServersSet() {
        server->on("PUT", u"/marts/me/orders/30/picked"_s, HttpReply::json(200, R"({"picked":[2]})"));
        const RadaOrder a = order(30, OrderStatus::accepted, 3, {0});
        board->setOrder(a);
        auto pick = board->togglePick(a, 1);
        QCOMPARE(board->pickedOf(a), (QSet<int>{0, 1})); // at once
        await::run(std::move(pick));
        QCOMPARE(board->pickedOf(a), QSet<int>{2});
        QCOMPARE(reloads, 1);
        const RadaOrder b = order(31, OrderStatus::accepted, 3, {1});
        QCOMPARE(board->pickedOf(b), QSet<int>{1}); // another order: its own set
        QCOMPARE(board->pickedOf(order(30, OrderStatus::accepted, 3, {0, 1})), QSet<int>{2});
    }

    void pickingPutBackOnAFailure() {
        server->on("PUT", u"/marts/me/orders/20/picked"_s, HttpReply::json(409, R"({"detail":"이미 처리된 주문"})"));
        const RadaOrder o = order(20, OrderStatus::accepted, 3, {2});
        board->setOrder(o);
        QSignalSpy failed(board.get(), &OrderDetailBoard::failed);
        await::run(board->togglePick(o, 0));
        QCOMPARE(board->pickedOf(o), QSet<int>{2});
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), u"이미 처리된 주문"_s);
        QCOMPARE(reloads, 0);
    }

    // Busy while the change is sent; the list is loaded again after a success and after a failure,
    // whose text is reported.
    void statusChange_data() {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("failure"); // empty: none
        QTest::newRow("accepted by the server") << 200 << QString();
        QTest::newRow("refused") << 409 << u"이미 취소된 주문"_s;
    }
    void statusChange() {
        QFETCH(int, httpStatus);
        QFETCH(QString, failure);
        QByteArray sent;
        server->on("PATCH", u"/marts/me/orders/40"_s, [&sent, httpStatus, failure](const HttpRequest &r) {
            sent = r.body;
            HttpReply reply = httpStatus == 200
                                  ? HttpReply::json(200, R"({"id":40})")
                                  : HttpReply::json(httpStatus, uR"({"detail":"%1"})"_s.arg(failure).toUtf8());
            reply.delayMs = 100;
            return reply;
        });
        board->setOrder(order(40, OrderStatus::accepted));
        QSignalSpy busy(board.get(), &OrderDetailBoard::busyChanged);
        QSignalSpy failed(board.get(), &OrderDetailBoard::failed);
        auto move = board->move(OrderStatus::canceled, u"재고가 없어요"_s);
        QVERIFY(board->busy());
        await::run(std::move(move));
        QVERIFY(!board->busy());
        QCOMPARE(busy.size(), 2);
        const QJsonObject body = QJsonDocument::fromJson(sent).object();
        QCOMPARE(body.value(u"status"_s).toString(), u"canceled"_s);
        QCOMPARE(body.value(u"reason"_s).toString(), u"재고가 없어요"_s);
        QCOMPARE(reloads, 1);
        QCOMPARE(failed.size(), failure.isEmpty() ? 0 : 1);
        if (!failure.isEmpty())
            QCOMPARE(failed.first().first().toString(), failure);
    }

    // A reload while a question was open may have put another order, or this one in another status,
    // in the pane: the answer moves nothing else. Another order or status resets the courier.
    void stillShowsAndTheCourier() {
        const RadaOrder o = order(50, OrderStatus::delivering);
        QVERIFY(board->setOrder(o));
        QVERIFY(board->stillShows(o));
        QVERIFY(!board->setOrder(o)); // the same order, the same status
        server->on("GET", u"/marts/me/orders/50/spot"_s, HttpReply::json(200, R"({"live":true,"lat":37.5,"lng":127})"));
        QSignalSpy changed(board.get(), &OrderDetailBoard::changed);
        await::run(board->pollCourier());
        QVERIFY(board->spot());
        QCOMPARE(changed.size(), 1);
        await::run(board->pollCourier()); // the same position: nothing to draw
        QCOMPARE(changed.size(), 1);
        RadaOrder done = o;
        done.status = OrderStatus::done;
        QVERIFY(board->setOrder(done));
        QVERIFY(!board->stillShows(o));
        QVERIFY(!board->spot());
        // An answer for an order no longer shown is dropped.
        server->on("GET", u"/marts/me/orders/51/spot"_s, [](const HttpRequest &) {
            HttpReply r = HttpReply::json(200, R"({"live":true,"lat":37.5,"lng":127})");
            r.delayMs = 200;
            return r;
        });
        board->setOrder(order(51, OrderStatus::delivering));
        auto late = board->pollCourier();
        board->setOrder(order(52, OrderStatus::delivering));
        await::run(std::move(late));
        QVERIFY(!board->spot());
    }
};

QTEST_GUILESS_MAIN(TestOrderDetailBoard)
#include "tst_orderdetailboard.moc"
