// The order detail's board without a widget, against a scriptable server, on a fixed clock: the next
// status, the labels and the action bar per status, the questions before a move and before rejecting
// or cancelling (and their answers moving only the order asked about), the pane's texts, the money
// rows, the timeline, the courier line's text, picking (ticked at once, the server's set taken, put
// back with the failure's text, the local copy kept for its own order), a status change (busy while
// sent, the list reloaded after a success and after a failure), the courier asked for only while
// the pane is shown and its order delivered (an answer for an order no longer shown dropped), the
// route and the phone links with what is told when they cannot be opened, the map loaded ahead after
// a zoom, and printing the order shown (one slip at a time, "다시 인쇄" once it was printed, each
// reason it could not be printed told).

#include "Await.h"
#include "FakePlatform.h"
#include "FakePrinting.h"
#include "HttpFixture.h"
#include "RadaApiProbe.h"

#include "boards/OrderDetailBoard.h"
#include "boards/OrderMaps.h"
#include "config/Config.h"
#include "config/Links.h"
#include "services/Failure.h"
#include "services/PrintQueue.h"
#include "services/RadaApi.h"
#include "services/Tasks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The board's clock in every test: no assertion reads the wall clock.
const QDateTime fixedNow(QDate(2026, 3, 3), QTime(12, 30));

RadaOrder order(qint64 id, OrderStatus status, int lines = 3, QList<int> picked = {}, bool pickup = false) {
    RadaOrder o;
    o.id = id;
    o.status = status;
    o.pickup = pickup;
    for (int k = 0; k < lines; ++k)
        o.items << OrderItem{u"줄 %1"_s.arg(k), QString(), 1, 1000, QString()};
    o.picked = picked;
    o.createdAt = QDateTime(QDate(2026, 3, 3), QTime(12, 0));
    return o;
}

using Step = OrderDetailBoard::Step;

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
        RadaApiProbe::setToken(u"tok"_s);
        reloads = 0;
        board = std::make_unique<OrderDetailBoard>(
            [this]() -> QCoro::Task<> {
                ++reloads;
                co_return;
            },
            200ms, [] { return fixedNow; });
    }

    void cleanup() {
        board.reset();
        delete server;
        server = nullptr;
        RadaApiProbe::setToken({});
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

        QCOMPARE(board->printLabel(), u"인쇄"_s);
        detach(board->print(), "printing");
        const bool handedOver = service && !printer.isEmpty();
        QCOMPARE(board->printing(), handedOver);
        QCOMPARE(board->printLabel(), handedOver ? u"인쇄하는 중…"_s : u"인쇄"_s);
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
        QCOMPARE(board->printLabel(), u"인쇄"_s);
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
    // ---------------------------------------------------------------- the action bar and the questions

    // The bar per status: the cancel button while the order is live, held while a change is sent; the
    // main button offered (in its status's colour) while there is a next status.
    void actionBar_data() {
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<bool>("pickup");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("cancelShown");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("main");
        QTest::newRow("new") << OrderStatus::newOrder << false << false << true << u"거절"_s << true << u"주문 접수"_s;
        QTest::newRow("new, sending") << OrderStatus::newOrder << false << true << true << u"거절"_s << true
                                      << u"보내는 중…"_s;
        QTest::newRow("accepted pickup") << OrderStatus::accepted << true << false << true << u"주문 취소"_s << true
                                         << u"준비 완료"_s;
        QTest::newRow("delivering, sending")
            << OrderStatus::delivering << false << true << true << u"주문 취소"_s << true << u"보내는 중…"_s;
        QTest::newRow("done") << OrderStatus::done << false << false << false << u"주문 취소"_s << false
                              << u"끝난 주문이에요"_s;
        QTest::newRow("canceled, sending")
            << OrderStatus::canceled << false << true << false << u"주문 취소"_s << false << u"취소된 주문이에요"_s;
        QTest::newRow("unknown") << OrderStatus::unknown << false << false << true << u"주문 취소"_s << false
                                 << u"알 수 없는 상태예요"_s;
    }
    void actionBar() {
        QFETCH(OrderStatus, status);
        QFETCH(bool, pickup);
        QFETCH(bool, busy);
        QFETCH(bool, cancelShown);
        QFETCH(QString, cancel);
        QFETCH(bool, offered);
        QFETCH(QString, main);
        QVERIFY(!board->actions().offered); // nothing without an order
        RadaOrder o = order(45, status, 3, {}, pickup);
        std::optional<QCoro::Task<>> sending;
        if (busy) { // a change of order 44 still on its way
            server->on("PATCH", u"/marts/me/orders/44"_s, [](const HttpRequest &) {
                HttpReply reply = HttpReply::json(200, R"({"id":44})");
                reply.delayMs = 100;
                return reply;
            });
            board->setOrder(order(44, OrderStatus::accepted));
            sending = board->move(OrderStatus::delivering);
        }
        board->setOrder(o);
        QCOMPARE(board->busy(), busy);
        const OrderDetailBoard::Actions a = board->actions();
        QCOMPARE(a.cancelShown, cancelShown);
        QCOMPARE(a.cancel, cancel);
        QCOMPARE(a.cancelEnabled, !busy);
        QCOMPARE(a.offered, offered);
        QCOMPARE(a.main, main);
        QCOMPARE(a.mainEnabled, offered && !busy);
        if (sending)
            await::run(std::move(*sending));
    }

    // Which moves ask first, and their words: sending out with some lines picked and some not, and
    // finishing (a pickup's words or a delivery's); the others move at once.
    void questionBeforeMove_data() {
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<bool>("pickup");
        QTest::addColumn<QList<int>>("picked");
        QTest::addColumn<QStringList>("question"); // title, text, no, yes; empty: none
        QTest::newRow("accepting") << OrderStatus::newOrder << false << QList<int>{} << QStringList();
        QTest::newRow("sending out, nothing ticked") << OrderStatus::accepted << false << QList<int>{} << QStringList();
        QTest::newRow("sending out, all ticked")
            << OrderStatus::accepted << false << QList<int>{0, 1, 2} << QStringList();
        QTest::newRow("sending out, one of three")
            << OrderStatus::accepted << false << QList<int>{1}
            << QStringList{u"아직 안 담은 것이 있어요"_s, u"2가지가 표가 안 되어 있습니다.\n그대로 보내시겠어요?"_s,
                           u"다시 볼게요"_s, u"배송 시작"_s};
        QTest::newRow("ready for pickup, two of three")
            << OrderStatus::accepted << true << QList<int>{0, 2}
            << QStringList{u"아직 안 담은 것이 있어요"_s, u"1가지가 표가 안 되어 있습니다.\n그대로 보내시겠어요?"_s,
                           u"다시 볼게요"_s, u"준비 완료"_s};
        QTest::newRow("delivered") << OrderStatus::delivering << false << QList<int>{1}
                                   << QStringList{
                                          u"배송 완료 처리할까요?"_s,
                                          u"문 앞에 두고 오셨나요?\n손님에게 도착 알림이 가고, 되돌릴 수 없어요."_s,
                                          u"아직이에요"_s, u"배송 완료"_s};
        QTest::newRow("picked up") << OrderStatus::delivering << true << QList<int>{}
                                   << QStringList{u"수령 완료 처리할까요?"_s,
                                                  u"손님이 물건을 가져가신 게 맞나요?\n누르면 되돌릴 수 없어요."_s,
                                                  u"아직이에요"_s, u"수령 완료"_s};
        QTest::newRow("done") << OrderStatus::done << false << QList<int>{1} << QStringList();
    }
    void questionBeforeMove() {
        QFETCH(OrderStatus, status);
        QFETCH(bool, pickup);
        QFETCH(QList<int>, picked);
        QFETCH(QStringList, question);
        QVERIFY(!board->questionBeforeMove()); // nothing without an order
        board->setOrder(order(46, status, 3, picked, pickup));
        const auto q = board->questionBeforeMove();
        QCOMPARE(q.has_value(), !question.isEmpty());
        if (q)
            QCOMPARE((QStringList{q->title, q->text, q->no, q->yes}), question);
    }

    // Rejecting a new order, cancelling an accepted one or one on its way: the title, the note that
    // it cannot be undone (not when rejecting), the reason field's words and the answers.
    void cancelQuestion_data() {
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("yes");
        const QString note = u"손님에게 이미 접수 알림이 갔어요. 되돌릴 수 없습니다."_s;
        QTest::newRow("new") << OrderStatus::newOrder << u"주문을 거절할까요?"_s << QString() << u"거절하기"_s;
        QTest::newRow("accepted") << OrderStatus::accepted << u"주문을 취소할까요?"_s << note << u"취소하기"_s;
        QTest::newRow("delivering") << OrderStatus::delivering << u"주문을 취소할까요?"_s << note << u"취소하기"_s;
    }
    void cancelQuestion() {
        QFETCH(OrderStatus, status);
        QFETCH(QString, title);
        QFETCH(QString, note);
        QFETCH(QString, yes);
        const auto q = OrderDetailBoard::cancelQuestion(order(1, status));
        QCOMPARE(q.title, title);
        QCOMPARE(q.note, note);
        QCOMPARE(q.reasonLabel, u"사유 (손님에게 그대로 보여요)"_s);
        QCOMPARE(q.reasonExample, u"예: 재고가 없어요"_s);
        QCOMPARE(q.no, u"닫기"_s);
        QCOMPARE(q.yes, yes);
    }

    // The owner's yes: the order asked about moves to its next status, or is canceled with the reason
    // typed (blanks around it dropped); an answer about an order the board no longer shows (another
    // order, or this one in another status after a reload) sends nothing.
    void answers_data() {
        QTest::addColumn<QString>("answer"); // "move on" or "cancel"
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<QString>("meanwhile"); // "", "another order", "another status"
        QTest::addColumn<QString>("sent");      // "status reason"; empty: nothing
        QTest::newRow("accept") << u"move on"_s << OrderStatus::newOrder << QString() << u"accepted "_s;
        QTest::newRow("send out") << u"move on"_s << OrderStatus::accepted << QString() << u"delivering "_s;
        QTest::newRow("finish") << u"move on"_s << OrderStatus::delivering << QString() << u"done "_s;
        QTest::newRow("finished: nothing to move") << u"move on"_s << OrderStatus::done << QString() << QString();
        QTest::newRow("reject") << u"cancel"_s << OrderStatus::newOrder << QString() << u"canceled 재고가 없어요"_s;
        QTest::newRow("cancel") << u"cancel"_s << OrderStatus::delivering << QString() << u"canceled 재고가 없어요"_s;
        QTest::newRow("move on, another order shown")
            << u"move on"_s << OrderStatus::accepted << u"another order"_s << QString();
        QTest::newRow("move on, another status")
            << u"move on"_s << OrderStatus::accepted << u"another status"_s << QString();
        QTest::newRow("cancel, another order shown")
            << u"cancel"_s << OrderStatus::newOrder << u"another order"_s << QString();
        QTest::newRow("cancel, another status")
            << u"cancel"_s << OrderStatus::newOrder << u"another status"_s << QString();
    }
    void answers() {
        QFETCH(QString, answer);
        QFETCH(OrderStatus, status);
        QFETCH(QString, meanwhile);
        QFETCH(QString, sent);
        QStringList bodies;
        for (qint64 id : {47, 48})
            server->on("PATCH", u"/marts/me/orders/%1"_s.arg(id), [&bodies, id](const HttpRequest &r) {
                const QJsonObject body = r.json();
                bodies << u"%1 %2"_s.arg(body.value(u"status"_s).toString(), body.value(u"reason"_s).toString());
                return HttpReply::json(200, u"{\"id\":%1}"_s.arg(id).toUtf8());
            });
        const RadaOrder asked = order(47, status);
        board->setOrder(asked);
        if (meanwhile == u"another order")
            board->setOrder(order(48, status));
        if (meanwhile == u"another status")
            board->setOrder(
                order(47, status == OrderStatus::newOrder ? OrderStatus::accepted : OrderStatus::delivering));
        if (answer == u"move on")
            await::run(board->moveOn(asked));
        else
            await::run(board->cancel(asked, u"  재고가 없어요 "_s));
        QCOMPARE(bodies, sent.isEmpty() ? QStringList() : QStringList{sent});
        QCOMPARE(reloads, sent.isEmpty() ? 0 : 1);
    }

    // ---------------------------------------------------------------- the pane's texts

    void texts_data() {
        QTest::addColumn<bool>("pickup");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("bag");
        QTest::addColumn<bool>("ice");
        QTest::addColumn<QStringList>("texts"); // recipient, place, memo, extras
        QTest::newRow("delivery, all told")
            << false << u"김민지"_s << u"010-1234-5678"_s << u"문 앞에 두세요"_s << true << true
            << QStringList{u"김민지 · 010-1234-5678"_s, u"서울 중구 세종대로 110"_s, u"요청 · 문 앞에 두세요"_s,
                           u"봉투 · 아이스팩 함께 넣어 주세요"_s};
        QTest::newRow("phone only, no memo, a bag")
            << false << QString() << u"010-1234-5678"_s << QString() << true << false
            << QStringList{u"010-1234-5678"_s, u"서울 중구 세종대로 110"_s, QString(), u"봉투 함께 넣어 주세요"_s};
        QTest::newRow("pickup without anyone")
            << true << QString() << u"  "_s << QString() << false << false
            << QStringList{u"받는 분 정보 없음"_s, u"직접 가지러 오세요"_s, QString(), QString()};
    }
    void texts() {
        QFETCH(bool, pickup);
        QFETCH(QString, recipient);
        QFETCH(QString, phone);
        QFETCH(QString, memo);
        QFETCH(bool, bag);
        QFETCH(bool, ice);
        QFETCH(QStringList, texts);
        RadaOrder o = order(1, OrderStatus::accepted, 3, {}, pickup);
        o.recipient = recipient;
        o.phone = phone;
        o.address = u"서울 중구 세종대로 110"_s;
        o.memo = memo;
        o.wantBag = bag;
        o.wantIce = ice;
        QCOMPARE((QStringList{OrderDetailBoard::recipientText(o), OrderDetailBoard::placeText(o),
                              OrderDetailBoard::memoText(o), OrderDetailBoard::extrasText(o)}),
                 texts);
        QCOMPARE(OrderDetailBoard::canCall(o), !phone.trimmed().isEmpty());
        QCOMPARE(OrderDetailBoard::timeText(o), u"3월 3일 12:00"_s);
        QCOMPARE(OrderDetailBoard::bigMapTitle(o), o.address);
        o.address.clear();
        QCOMPARE(OrderDetailBoard::bigMapTitle(o), u"배달 장소"_s);
        QCOMPARE(OrderDetailBoard::quantityText(OrderItem{u"생수"_s, QString(), 12, 500, QString()}), u"12개"_s);
    }

    // The money card: the goods are the total less the delivery fee and the extras' fee; the extras
    // have a row when they cost, the delivery fee unless the order is picked up.
    void moneyRows_data() {
        QTest::addColumn<bool>("pickup");
        QTest::addColumn<qint64>("extraFee");
        QTest::addColumn<QStringList>("rows"); // "label amount"
        QTest::newRow("delivery with a bag")
            << false << qint64(100) << QStringList{u"상품 가격 12900"_s, u"봉투 100"_s, u"배달비 3000"_s};
        QTest::newRow("delivery, nothing extra")
            << false << qint64(0) << QStringList{u"상품 가격 13000"_s, u"배달비 3000"_s};
        QTest::newRow("pickup with a bag") << true << qint64(100) << QStringList{u"상품 가격 12900"_s, u"봉투 100"_s};
    }
    void moneyRows() {
        QFETCH(bool, pickup);
        QFETCH(qint64, extraFee);
        QFETCH(QStringList, rows);
        RadaOrder o = order(1, OrderStatus::accepted, 3, {}, pickup);
        o.total = 16000;
        o.deliveryFee = 3000;
        o.extraFee = extraFee;
        o.wantBag = extraFee > 0;
        QCOMPARE(OrderDetailBoard::goodsAmount(o), 16000 - 3000 - extraFee);
        QStringList shown;
        QList<OrderDetailBoard::MoneyPart> parts;
        for (const auto &row : OrderDetailBoard::moneyRows(o)) {
            shown << u"%1 %2"_s.arg(row.label).arg(row.amount);
            parts << row.part;
        }
        QCOMPARE(shown, rows);
        QCOMPARE(parts.first(), OrderDetailBoard::MoneyPart::goods);
        QCOMPARE(parts.contains(OrderDetailBoard::MoneyPart::extras), extraFee > 0);
        QCOMPARE(parts.contains(OrderDetailBoard::MoneyPart::delivery), !pickup);
    }

    // The timeline: four steps named as the moves that reach them (a pickup's own words), the time of
    // each step reached, how long it took after the step before (none below a minute), and the
    // canceled line.
    void steps_data() {
        QTest::addColumn<bool>("pickup");
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<int>("acceptedAfter"); // seconds after it came in; -1: not reached
        QTest::addColumn<int>("outAfter");      // seconds after it was accepted; -1: not reached
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("steps"); // "label time took"
        QTest::addColumn<QString>("canceled");
        QTest::newRow("just in") << false << OrderStatus::newOrder << -1 << -1 << QString()
                                 << QStringList{u"주문 들어옴 12:00 "_s, u"접수 — "_s, u"배송 시작 — "_s,
                                                u"배송 완료 — "_s}
                                 << QString();
        QTest::newRow("sent out") << false << OrderStatus::delivering << 180 << 7500 << QString()
                                  << QStringList{u"주문 들어옴 12:00 "_s, u"접수 12:03 (3분 걸림)"_s,
                                                 u"배송 시작 14:08 (2시간 5분 걸림)"_s, u"배송 완료 — "_s}
                                  << QString();
        QTest::newRow("pickup ready at once")
            << true << OrderStatus::delivering << 30 << 45 << QString()
            << QStringList{u"주문 들어옴 12:00 "_s, u"접수 12:00 "_s, u"준비 완료 12:01 "_s, u"수령 완료 — "_s}
            << QString();
        QTest::newRow("canceled with a reason")
            << false << OrderStatus::canceled << 180 << -1 << u"재고 없음"_s
            << QStringList{u"주문 들어옴 12:00 "_s, u"접수 12:03 (3분 걸림)"_s, u"배송 시작 — "_s, u"배송 완료 — "_s}
            << u"취소 · 재고 없음"_s;
        QTest::newRow("canceled without one")
            << true << OrderStatus::canceled << -1 << -1 << QString()
            << QStringList{u"주문 들어옴 12:00 "_s, u"접수 — "_s, u"준비 완료 — "_s, u"수령 완료 — "_s}
            << u"취소된 주문이에요"_s;
    }
    void steps() {
        QFETCH(bool, pickup);
        QFETCH(OrderStatus, status);
        QFETCH(int, acceptedAfter);
        QFETCH(int, outAfter);
        QFETCH(QString, reason);
        QFETCH(QStringList, steps);
        QFETCH(QString, canceled);
        RadaOrder o = order(1, status, 3, {}, pickup);
        o.cancelReason = reason;
        if (acceptedAfter >= 0)
            o.acceptedAt = o.createdAt.addSecs(acceptedAfter);
        if (outAfter >= 0)
            o.deliveringAt = o.acceptedAt->addSecs(outAfter);
        QStringList shown;
        for (const Step &step : OrderDetailBoard::steps(o)) {
            QCOMPARE(step.reached, step.time != u"—");
            shown << u"%1 %2 %3"_s.arg(step.label, step.time, step.took);
        }
        QCOMPARE(shown, steps);
        QCOMPARE(OrderDetailBoard::canceledText(o), canceled);
        // The steps reached by a move are named as the main button that makes it.
        RadaOrder accepted = o, delivering = o;
        accepted.status = OrderStatus::accepted;
        delivering.status = OrderStatus::delivering;
        QCOMPARE(OrderDetailBoard::steps(o)[2].label, OrderDetailBoard::mainLabel(accepted));
        QCOMPARE(OrderDetailBoard::steps(o)[3].label, OrderDetailBoard::mainLabel(delivering));
    }

    void took_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("3 min") << 180 << u"3분"_s;
        QTest::newRow("30 s") << 30 << QString();
        QTest::newRow("59 min 59 s") << 3599 << u"59분"_s;
        QTest::newRow("1 h") << 3600 << u"1시간 0분"_s;
        QTest::newRow("2 h 5 min") << 7500 << u"2시간 5분"_s;
        QTest::newRow("backwards") << -600 << QString();
    }
    void took() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        const QDateTime at(QDate(2026, 3, 3), QTime(12, 0));
        QCOMPARE(OrderDetailBoard::took(at, at.addSecs(seconds)), text);
    }

    // The courier line as of the board's clock: the courier's age (up to hours), the distance to the
    // destination when both positions are known; a delivered order tells where the courier arrived.
    void courierText_data() {
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<int>("secondsAgo"); // of the courier's position; -1: no time
        QTest::addColumn<bool>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("delivered, 40 m off")
            << OrderStatus::done << 120 << true << u"배달 완료 — 도착한 자리 (배달지에서 40m)"_s;
        QTest::newRow("delivered, no position") << OrderStatus::done << -1 << false << u"배달 완료 — 도착한 자리"_s;
        QTest::newRow("just now") << OrderStatus::delivering << 59 << true
                                  << u"배달 중 · 방금 자리 — 배달지까지 약 40m"_s;
        QTest::newRow("2 min ago") << OrderStatus::delivering << 125 << true
                                   << u"배달 중 · 2분 전 자리 — 배달지까지 약 40m"_s;
        QTest::newRow("25 h ago") << OrderStatus::delivering << 1500 * 60 << true
                                  << u"배달 중 · 25시간 전 자리 — 배달지까지 약 40m"_s;
        QTest::newRow("no time") << OrderStatus::delivering << -1 << true << u"배달 중 — 배달지까지 약 40m"_s;
        QTest::newRow("time, no position") << OrderStatus::delivering << 600 << false << u"배달 중 · 10분 전 자리"_s;
        QTest::newRow("nothing known") << OrderStatus::delivering << -1 << false << u"배달 중"_s;
    }
    void courierText() {
        QFETCH(OrderStatus, status);
        QFETCH(int, secondsAgo);
        QFETCH(bool, position);
        QFETCH(QString, text);
        RadaOrder o = order(1, status);
        o.lat = 37.5665;
        o.lng = 126.978;
        if (position) {
            o.courierLat = 37.5665 + 0.00036; // about 40 m north
            o.courierLng = 126.978;
        }
        if (secondsAgo >= 0)
            o.courierAt = fixedNow.addSecs(-secondsAgo);
        QCOMPARE(board->courierText(o), text);
        QCOMPARE(OrderDetailBoard::hasCourierLine(o), position);
    }

    // ---------------------------------------------------------------- the courier's poll

    // Asked for only while the pane is shown and its order is being delivered: at once, then every
    // period (300 ms here); hidden, or in another status, it stops; shown again, at once.
    void courierPoll_data() {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<OrderStatus>("status");
        QTest::addColumn<bool>("polled");
        QTest::newRow("shown, delivering") << true << OrderStatus::delivering << true;
        QTest::newRow("hidden, delivering") << false << OrderStatus::delivering << false;
        QTest::newRow("shown, accepted") << true << OrderStatus::accepted << false;
        QTest::newRow("shown, done") << true << OrderStatus::done << false;
    }
    void courierPoll() {
        QFETCH(bool, shown);
        QFETCH(OrderStatus, status);
        QFETCH(bool, polled);
        int spots = 0;
        server->on("GET", u"/marts/me/orders/60/spot"_s, [&spots](const HttpRequest &) {
            ++spots;
            return HttpReply::json(200, R"({"live":false})");
        });
        OrderDetailBoard shownBoard([]() -> QCoro::Task<> { co_return; }, 300ms, [] { return fixedNow; });
        auto *timer = shownBoard.findChild<QTimer *>(u"courierTimer"_s);
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 300);
        shownBoard.setShown(shown);
        shownBoard.setOrder(order(60, status));
        QCOMPARE(timer->isActive(), polled);
        if (!polled) {
            QTest::qWait(500);
            QCOMPARE(spots, 0);
            return;
        }
        QTRY_VERIFY(spots >= 1); // at once
        QTRY_VERIFY(spots >= 3); // then every period
        shownBoard.setShown(false);
        QVERIFY(!timer->isActive());
        QTest::qWait(100); // an answer already on its way
        const int hidden = spots;
        QTest::qWait(500);
        QCOMPARE(spots, hidden);
        shownBoard.setShown(true); // shown again: at once
        QVERIFY(timer->isActive());
        QTRY_VERIFY(spots > hidden);
        shownBoard.setOrder(order(60, OrderStatus::done)); // delivered: no more
        QVERIFY(!timer->isActive());
    }

    // ---------------------------------------------------------------- links and maps

    // The route goes to the map service with the recipient's name ("배달지" without one), the phone
    // call with the number's digits; what could not be opened is told once; a phone without a digit
    // calls nothing.
    void links_data() {
        QTest::addColumn<QString>("link"); // route or call
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("told");
        const QString routeName = links::kakaoRouteUrl(u"김민지 · 010-1234-5678"_s, 37.5665, 126.978);
        const QString routePlace = links::kakaoRouteUrl(u"배달지"_s, 37.5665, 126.978);
        QTest::newRow("route") << u"route"_s << u"김민지"_s << u"010-1234-5678"_s << true << routeName << QString();
        QTest::newRow("route without anyone")
            << u"route"_s << QString() << QString() << true << routePlace << QString();
        QTest::newRow("route refused") << u"route"_s << QString() << QString() << false << routePlace
                                       << u"지도를 열 수 없어요."_s;
        QTest::newRow("call") << u"call"_s << u"김민지"_s << u"010-1234-5678"_s << true << u"tel:01012345678"_s
                              << QString();
        QTest::newRow("call refused") << u"call"_s << u"김민지"_s << u"010-1234-5678"_s << false << u"tel:01012345678"_s
                                      << u"전화를 걸 수 없어요 · 010-1234-5678"_s;
        QTest::newRow("a phone without a digit")
            << u"call"_s << u"김민지"_s << u"없음"_s << false << QString() << QString();
    }
    void links() {
        QFETCH(QString, link);
        QFETCH(QString, recipient);
        QFETCH(QString, phone);
        QFETCH(bool, opens);
        QFETCH(QString, asked);
        QFETCH(QString, told);
        RadaOrder o = order(1, OrderStatus::delivering);
        o.recipient = recipient;
        o.phone = phone;
        o.lat = 37.5665;
        o.lng = 126.978;
        fakes.urlOpener->result = opens;
        QSignalSpy failed(board.get(), &OrderDetailBoard::failed);
        if (link == u"route")
            board->openRoute(o);
        else
            board->call(o);
        QCOMPARE(fakes.urlOpener->opened, asked.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(asked)});
        QCOMPARE(failed.size(), told.isEmpty() ? 0 : 1);
        if (!told.isEmpty())
            QCOMPARE(failed.first().first().toString(), told);
    }

    // A zoom of the big map: the image of the next level in the same direction is worth loading
    // ahead, at the big map's size; none past the levels' bounds or without a destination.
    void mapAhead_data() {
        QTest::addColumn<int>("level"); // before the zoom
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("spot");
        QTest::addColumn<int>("ahead"); // the level loaded ahead; 0: none
        QTest::newRow("in from 3") << 3 << -1 << true << 1;
        QTest::newRow("out from 3") << 3 << +1 << true << 5;
        QTest::newRow("in to the closest") << 2 << -1 << true << 0;
        QTest::newRow("out to the widest") << 7 << +1 << true << 0;
        QTest::newRow("no destination") << 3 << -1 << false << 0;
    }
    void mapAhead() {
        QFETCH(int, level);
        QFETCH(int, step);
        QFETCH(bool, spot);
        QFETCH(int, ahead);
        RadaOrder o = order(1, OrderStatus::delivering);
        if (spot) {
            o.lat = 37.5665;
            o.lng = 126.978;
        }
        board->setOrder(o);
        board->maps()->setLevel(level);
        board->maps()->setBigSize(QSize(900, 600));
        QVERIFY(board->zoom(step));
        QCOMPARE(board->maps()->level(), level + step);
        QCOMPARE(board->mapAhead(step), ahead ? links::orderMapUrl(37.5665, 126.978, 900, 600, ahead) : QString());
        board->maps()->setLevel(step < 0 ? OrderMaps::minLevel : OrderMaps::maxLevel);
        QVERIFY(!board->zoom(step)); // at the bound: no change
    }

    // A map that failed once is left out for that destination; a place-less order has none.
    void showsMap() {
        RadaOrder o = order(1, OrderStatus::delivering);
        QVERIFY(!board->showsMap(o));
        o.lat = 37.5665;
        o.lng = 126.978;
        QVERIFY(board->showsMap(o));
        QVERIFY(board->maps()->markDead(o));
        QVERIFY(!board->showsMap(o));
        RadaOrder pickup = o;
        pickup.pickup = true;
        QVERIFY(!board->showsMap(pickup));
    }
};

QTEST_GUILESS_MAIN(TestOrderDetailBoard)
#include "tst_orderdetailboard.moc"
