// The order detail pane against a scriptable server on 127.0.0.1 with recording fakes: the empty
// state, the cards of a delivery and a pickup order, picking (at once, put back on failure, the local
// copy of one order that keeps applying), the count badge, lines without check boxes once finished,
// the timeline's durations and the cancel line, the phone button, the print button; and screenshots.

#include "FakePrinting.h"
#include "Frame.h"

#include "boards/OrderDetailBoard.h"
#include "screens/OrderDetail.h"
#include "widgets/Button.h"
#include "widgets/Dialog.h"
#include "widgets/NetImage.h"
#include "widgets/Pill.h"
#include "widgets/StatusChip.h"
#include "widgets/TextField.h"
#include "widgets/Toast.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

RadaOrder order(qint64 id, const QString &status, int lines = 3, QList<int> picked = {}) {
    RadaOrder o;
    o.id = id;
    o.status = orderStatusFrom(status);
    for (int k = 0; k < lines; ++k)
        o.items << OrderItem{u"상품 %1"_s.arg(k + 1), k ? u"500g"_s : QString(), k + 1, 1000, QString()};
    o.total = 16000;
    o.deliveryFee = 3000;
    o.recipient = u"김민지"_s;
    o.phone = u"010-1234-5678"_s;
    o.address = u"서울특별시 마포구 월드컵북로 10"_s;
    o.createdAt = QDateTime(QDate(2026, 3, 3), QTime(12, 0));
    o.picked = picked;
    return o;
}

} // namespace

class TestOrderDetail : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<QWidget> window;
    QPointer<OrderDetail> detail;
    int changes = 0;

    void open() {
        window = std::make_unique<QWidget>();
        window->resize(900, 820);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        detail = new OrderDetail([this]() -> QCoro::Task<> {
            ++changes;
            co_return;
        });
        layout->addWidget(detail);
        QVERIFY(frame::showActive(window.get()));
    }

    template <class T> T *part(const QString &name) const { return detail->findChild<T *>(name); }
    // The lines of the shown order that the pane shows picked.
    QSet<int> picked() const { return detail->board()->pickedOf(*detail->order()); }
    QString text(const QString &name) const {
        auto *l = part<QLabel>(name);
        return l ? l->text() : QString();
    }
    QString pickCount() const {
        auto *p = part<Pill>(u"detailPickCount"_s);
        return p ? p->text() : QString();
    }
    void press(int line) {
        auto *w = part<QWidget>(u"detailLine%1"_s.arg(line));
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }
private Q_SLOTS:
    void initTestCase() { frame::setUpOnce(); }
    void init() {
        server = new HttpFixture(this);
        fakes = frame::reset(*server);
        RadaApiProbe::setToken(u"tok"_s);
        changes = 0;
        moves.clear();
    }
    void cleanup() {
        window.reset();
        delete server;
        server = nullptr;
    }

    void emptyAndCards() {
        open();
        QVERIFY(!detail->content());
        QCOMPARE(detail->findChild<QLabel *>(u"detailEmpty"_s)->text(), u"왼쪽에서 주문을 골라 주세요"_s);

        RadaOrder o = order(7, u"accepted"_s);
        o.memo = u"문 앞에 두세요"_s;
        o.wantBag = true;
        o.extraFee = 100;
        detail->setOrder(o);
        QCOMPARE(text(u"detailNumber"_s), u"O-00000007"_s);
        QCOMPARE(text(u"detailTime"_s), u"3월 3일 12:00"_s);
        QCOMPARE(text(u"detailRecipient"_s), u"김민지 · 010-1234-5678"_s);
        QCOMPARE(text(u"detailPlace"_s), o.address);
        QCOMPARE(text(u"detailMemo"_s), u"요청 · 문 앞에 두세요"_s);
        QCOMPARE(text(u"detailExtras"_s), u"봉투 함께 넣어 주세요"_s);
        QCOMPARE(text(u"moneyGoods"_s), u"12,900원"_s); // 16,000 - 3,000 - 100
        QCOMPARE(text(u"moneyExtrasLabel"_s), u"봉투"_s);
        QCOMPARE(text(u"moneyDelivery"_s), u"3,000원"_s);
        QCOMPARE(text(u"moneyTotal"_s), u"16,000원"_s);
        QVERIFY(part<NetImage>(u"detailThumb0"_s)->showsPlaceholder()); // no image address: the basket

        // A pickup order without a name: no delivery fee, no address, the pickup labels.
        RadaOrder p = order(8, u"delivering"_s);
        p.pickup = true;
        p.recipient.clear();
        p.phone.clear();
        detail->setOrder(p);
        QCOMPARE(text(u"detailRecipient"_s), u"받는 분 정보 없음"_s);
        QCOMPARE(text(u"detailPlace"_s), u"직접 가지러 오세요"_s);
        QVERIFY(!part<QLabel>(u"moneyDelivery"_s));
        QVERIFY(!part<QAbstractButton>(u"detailCall"_s));
        QVERIFY(part<QWidget>(u"step 준비 완료"_s));
        QVERIFY(part<QWidget>(u"step 수령 완료"_s));
    }

    void timelineAndCancel() {
        open();
        RadaOrder o = order(9, u"canceled"_s);
        o.acceptedAt = o.createdAt.addSecs(180);
        detail->setOrder(o);
        auto *accepted = part<QWidget>(u"step 접수"_s);
        QCOMPARE(accepted->findChild<QLabel *>(u"stepTook"_s)->text(), u"(3분 걸림)"_s);
        QVERIFY(!part<QWidget>(u"step 주문 들어옴"_s)->findChild<QLabel *>(u"stepTook"_s));
        QCOMPARE(text(u"detailCanceled"_s), u"취소된 주문이에요"_s);
        o.cancelReason = u"재고 없음"_s;
        detail->setOrder(o);
        QCOMPARE(text(u"detailCanceled"_s), u"취소 · 재고 없음"_s);
    }

    void pickCountsAndFinishedLines() {
        open();
        detail->setOrder(order(10, u"accepted"_s, 3, {0, 2}));
        QCOMPARE(pickCount(), u"2/3 담음"_s);
        detail->setOrder(order(10, u"accepted"_s, 3, {0, 1, 2}));
        QCOMPARE(pickCount(), u"다 담았어요"_s);
        // A done order: ticked lines struck through, no check box, no header, pressing does nothing.
        detail->setOrder(order(11, u"done"_s, 3, {1}));
        QVERIFY(pickCount().isEmpty());
        QVERIFY(part<QLabel>(u"detailName1"_s)->font().strikeOut());
        QVERIFY(!part<QLabel>(u"detailName0"_s)->font().strikeOut());
        QCOMPARE(part<QWidget>(u"detailThumb0"_s)->x(), 0); // nothing before the picture
        press(0);
        QTest::qWait(50);
        QCOMPARE(picked(), QSet<int>{1});
        // An order without lines: no header, and the extras box still shows.
        RadaOrder none = order(12, u"new"_s, 0);
        none.wantIce = true;
        detail->setOrder(none);
        QVERIFY(pickCount().isEmpty());
        QCOMPARE(text(u"detailExtras"_s), u"아이스팩 함께 넣어 주세요"_s);
    }

    // Offline: ticked at once, put back when the failure arrives, with the network message; the
    // pane changes the line in place (its content is not built again).
    void pickingOfflineIsPutBack() {
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        open();
        detail->setOrder(order(20, u"accepted"_s));
        const QPointer<QWidget> content = detail->content();
        press(1);
        QCOMPARE(picked(), QSet<int>{1}); // at once
        QCOMPARE(pickCount(), u"1/3 담음"_s);
        QVERIFY(part<QLabel>(u"detailName1"_s)->font().strikeOut());
        QTRY_COMPARE(picked(), QSet<int>{});
        QCOMPARE(pickCount(), u"0/3 담음"_s);
        QVERIFY(!part<QLabel>(u"detailName1"_s)->font().strikeOut());
        QCOMPARE(detail->content(), content.data());
        QVERIFY(Toast::shown(detail));
        QCOMPARE(Toast::shown(detail)->text(), NoNetwork::offline);
        QCOMPARE(changes, 0);
    }

    // Picking on A, then B, then A again: A's ticks come from the local copy, whatever the reloaded
    // list says of A; the server's stored set is taken and the change reported.
    void localCopyKeepsApplyingToItsOrder() {
        QList<QByteArray> bodies;
        server->on("PUT", u"/marts/me/orders/30/picked"_s, [&bodies](const HttpRequest &r) {
            bodies << r.body;
            return HttpReply::json(200, R"({"picked":[2]})"); // the server keeps what it keeps
        });
        open();
        detail->setOrder(order(30, u"accepted"_s, 3, {0}));
        press(2);
        QTRY_COMPARE(changes, 1);
        QCOMPARE(bodies, QList<QByteArray>{R"({"picked":[0,2]})"});
        QCOMPARE(picked(), QSet<int>{2}); // the server's answer
        detail->setOrder(order(31, u"accepted"_s, 3, {1}));
        QCOMPARE(pickCount(), u"1/3 담음"_s);                  // B's own set
        detail->setOrder(order(30, u"accepted"_s, 3, {0, 1})); // a reload that says otherwise
        QCOMPARE(pickCount(), u"1/3 담음"_s);
        QVERIFY(!part<QLabel>(u"detailName0"_s)->font().strikeOut());
        QVERIFY(!part<QLabel>(u"detailName1"_s)->font().strikeOut());
        QVERIFY(part<QLabel>(u"detailName2"_s)->font().strikeOut());
    }

    void phoneButton() {
        open();
        RadaOrder o = order(40, u"new"_s);
        detail->setOrder(o);
        QTest::mouseClick(part<QAbstractButton>(u"detailCall"_s), Qt::LeftButton);
        QCOMPARE(fakes.urlOpener->opened, QList<QUrl>{QUrl(u"tel:010-1234-5678"_s.remove(u'-'))});
        // The opener cannot open it: a toast with the phone as stored.
        fakes.urlOpener->result = false;
        QTest::mouseClick(part<QAbstractButton>(u"detailCall"_s), Qt::LeftButton);
        QCOMPARE(Toast::shown(detail)->text(), u"전화를 걸 수 없어요 · 010-1234-5678"_s);
        // A phone without digits: the button is there and does nothing.
        o.phone = u"없음"_s;
        detail->setOrder(o);
        fakes.urlOpener->opened.clear();
        QTest::mouseClick(part<QAbstractButton>(u"detailCall"_s), Qt::LeftButton);
        QVERIFY(fakes.urlOpener->opened.isEmpty());
    }

    // "인쇄" in the head: the order at once on the chosen printer, the button working meanwhile
    // (pressed again it sends nothing more), a failure told in a toast; the keyboard stays where it
    // was.
    void printButton() {
        auto printing = std::make_shared<FakePrinting>();
        PrintQueue::i().setPrinting(printing);
        PrintQueue::i().setSettings({u"영수증 프린터"_s, Paper::roll80, false});
        open();
        detail->setOrder(order(41, u"accepted"_s));
        Button *print = detail->printButton();
        QVERIFY(print);
        QCOMPARE(print->text(), u"인쇄"_s);
        QCOMPARE(print->iconShape(), std::optional<Icon>(Icon::printer));
        QCOMPARE(print->focusPolicy(), Qt::TabFocus); // by Tab: a click leaves the keyboard where it was
        QTest::mouseClick(print, Qt::LeftButton);
        QCOMPARE(printing->jobs.size(), 1);
        QCOMPARE(printing->jobs.first().job.order.id, 41);
        QCOMPARE(print->text(), u"인쇄하는 중…"_s);
        QVERIFY(!print->isEnabled());
        QCoreApplication::processEvents(); // the head laid out again for the wider text
        window->grab().save(frame::screenshotPath(u"detail-printing"_s));
        printing->jobs.first().done(PrintQueue::noPrinter);
        QTRY_VERIFY(print->isEnabled());
        QCOMPARE(print->text(), u"인쇄"_s);
        QVERIFY(Toast::shown(detail));
        QCOMPARE(Toast::shown(detail)->text(), u"프린터를 찾을 수 없어요"_s);
        // Another order's head shows the same button, ready.
        detail->setOrder(order(42, u"new"_s));
        QVERIFY(detail->printButton() && detail->printButton()->isEnabled());
        PrintQueue::i().setPrinting(nullptr);
        PrintQueue::i().setSettings({});
    }

    // ---------------------------------------------------------------- actions

private:
    // The status moves sent, as "id status reason".
    QStringList moves;
    void serveMoves(int status = 200, const QByteArray &refusal = {}, int delayMs = 0) {
        for (qint64 id : {60, 61, 62})
            server->on("PATCH", u"/marts/me/orders/%1"_s.arg(id),
                       [this, id, status, refusal, delayMs](const HttpRequest &r) {
                           const QJsonObject body = r.json();
                           moves << u"%1 %2 %3"_s.arg(id).arg(body.value(u"status"_s).toString(),
                                                              body.value(u"reason"_s).toString());
                           HttpReply reply = status == 200 ? HttpReply::json(200, u"{\"id\":%1}"_s.arg(id).toUtf8())
                                                           : HttpReply::json(status, refusal);
                           reply.delayMs = delayMs;
                           return reply;
                       });
    }
    Dialog *dialog() const { return Dialog::openOver(window.get()); }
    QString dialogText() const {
        auto *l = dialog() ? dialog()->findChild<QLabel *>(u"dialogText"_s) : nullptr;
        return l ? l->text() : QString();
    }
    void answer(int button) {
        QVERIFY(dialog());
        QTest::mouseClick(dialog()->button(button), Qt::LeftButton);
    }

private Q_SLOTS:
    void barPerStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("pickup");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("main");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("new") << u"new"_s << false << u"거절"_s << u"주문 접수"_s << true;
        QTest::newRow("accepted") << u"accepted"_s << false << u"주문 취소"_s << u"배송 시작"_s << true;
        QTest::newRow("accepted pickup") << u"accepted"_s << true << u"주문 취소"_s << u"준비 완료"_s << true;
        QTest::newRow("delivering") << u"delivering"_s << false << u"주문 취소"_s << u"배송 완료"_s << true;
        QTest::newRow("delivering pickup") << u"delivering"_s << true << u"주문 취소"_s << u"수령 완료"_s << true;
        QTest::newRow("done") << u"done"_s << false << QString() << u"끝난 주문이에요"_s << false;
        QTest::newRow("canceled") << u"canceled"_s << true << QString() << u"취소된 주문이에요"_s << false;
    }
    void barPerStatus() {
        QFETCH(QString, status);
        QFETCH(bool, pickup);
        QFETCH(QString, cancel);
        QFETCH(QString, main);
        QFETCH(bool, enabled);
        open();
        RadaOrder o = order(60, status);
        o.pickup = pickup;
        detail->setOrder(o);
        QCOMPARE(detail->cancelButton()->isVisibleTo(detail), !cancel.isEmpty());
        if (!cancel.isEmpty())
            QCOMPARE(detail->cancelButton()->text(), cancel);
        QCOMPARE(detail->mainButton()->text(), main);
        QCOMPARE(detail->mainButton()->isEnabled(), enabled);
        if (enabled) // filled in the status colour
            QCOMPARE(detail->mainButton()->look().background, ::status::color(o.status));
        QCOMPARE(detail->cancelButton()->width(), 128);
    }

    void acceptWithoutDialogAndWarnBeforeSendingOut() {
        serveMoves();
        open();
        detail->setOrder(order(60, u"new"_s));
        QTest::mouseClick(detail->mainButton(), Qt::LeftButton);
        QTRY_COMPARE(moves, QStringList{u"60 accepted "_s});
        QVERIFY(!dialog());
        QTRY_COMPARE(changes, 1);

        // Three lines, one ticked: the warning; "다시 볼게요" sends nothing, the second button sends.
        detail->setOrder(order(61, u"accepted"_s, 3, {0}));
        QTest::mouseClick(detail->mainButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialogText().split(u'\n').first(), u"2가지가 표가 안 되어 있습니다."_s);
        answer(0);
        QTest::qWait(50);
        QCOMPARE(moves.size(), 1);
        QTest::mouseClick(detail->mainButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->button(1)->text(), u"배송 시작"_s);
        answer(1);
        QTRY_COMPARE(moves.last(), u"61 delivering "_s);
        // No line ticked, or every line: out at once, without a warning.
        for (const QList<int> &ticked : {QList<int>{}, QList<int>{0, 1, 2}}) {
            QTRY_VERIFY(!dialog());
            moves.clear();
            detail->setOrder(order(62, u"accepted"_s, 3, ticked));
            QTest::mouseClick(detail->mainButton(), Qt::LeftButton);
            QTRY_COMPARE(moves, QStringList{u"62 delivering "_s});
            QVERIFY(!dialog());
        }
    }

    // A reload that puts another order in the pane while the question is open: the answer moves nothing.
    void answerForAnOrderNoLongerShown() {
        serveMoves();
        open();
        detail->setOrder(order(60, u"new"_s));
        QTest::mouseClick(detail->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        detail->setOrder(order(61, u"accepted"_s));
        answer(1);
        QTest::qWait(100);
        QVERIFY(moves.isEmpty());
    }

    void finishingAsksFirst() {
        serveMoves();
        open();
        RadaOrder o = order(60, u"delivering"_s);
        o.pickup = true;
        detail->setOrder(o);
        QTest::mouseClick(detail->mainButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"수령 완료 처리할까요?"_s);
        QCOMPARE(dialogText(), u"손님이 물건을 가져가신 게 맞나요?\n누르면 되돌릴 수 없어요."_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // no answer is no
        QTRY_VERIFY(!dialog());
        QTest::qWait(50);
        QVERIFY2(moves.isEmpty(), qPrintable(moves.join(u'|')));
        detail->setOrder(order(61, u"delivering"_s));
        QTest::mouseClick(detail->mainButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialogText(), u"문 앞에 두고 오셨나요?\n손님에게 도착 알림이 가고, 되돌릴 수 없어요."_s);
        answer(1);
        QTRY_COMPARE(moves, QStringList{u"61 done "_s});
    }

    void cancelDialog() {
        serveMoves();
        open();
        // Rejecting a new order: no red note; the reason field has the keyboard; Enter answers yes.
        detail->setOrder(order(60, u"new"_s));
        QTest::mouseClick(detail->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"주문을 거절할까요?"_s);
        QVERIFY(!dialog()->findChild<QLabel *>(u"cancelNote"_s));
        QCOMPARE(dialog()->button(1)->text(), u"거절하기"_s);
        auto *field = dialog()->findChild<TextField *>(u"cancelReason"_s);
        QCOMPARE(QApplication::focusWidget(), field->edit());
        QVERIFY(!field->hint().isEmpty());
        QCOMPARE(field->edit()->placeholderText(), field->hint()); // the label floats: the example shows
        field->edit()->insert(u"  재고가 없어요  "_s);             // typed (QTest types ASCII only)
        QTest::keyClick(field->edit(), Qt::Key_Return);
        QTRY_COMPARE(moves, QStringList{u"60 canceled 재고가 없어요"_s});
        // Cancelling an accepted order: the red note; a reason of spaces goes empty.
        QTRY_VERIFY(!dialog());
        detail->setOrder(order(61, u"accepted"_s));
        QTest::mouseClick(detail->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->findChild<QLabel *>(u"cancelNote"_s)->text(),
                 u"손님에게 이미 접수 알림이 갔어요. 되돌릴 수 없습니다."_s);
        QTest::keyClicks(dialog()->findChild<TextField *>(u"cancelReason"_s)->edit(), u"   "_s.toLatin1());
        answer(1);
        QTRY_COMPARE(moves.last(), u"61 canceled "_s);
    }

    // While a move is sent, any order shown has its buttons disabled; a refusal shows its reason and
    // the list is loaded again all the same.
    void busyIsSharedAndRefusalsReload() {
        serveMoves(409, R"({"detail":"이미 처리된 주문이에요"})", 400);
        open();
        detail->setOrder(order(60, u"new"_s));
        QTest::mouseClick(detail->mainButton(), Qt::LeftButton);
        QCOMPARE(detail->mainButton()->text(), u"보내는 중…"_s);
        detail->setOrder(order(61, u"accepted"_s));
        QCOMPARE(detail->mainButton()->text(), u"보내는 중…"_s);
        QVERIFY(!detail->mainButton()->isEnabled());
        QVERIFY(!detail->cancelButton()->isEnabled());
        QTRY_COMPARE(changes, 1);
        QCOMPARE(Toast::shown(detail)->text(), u"이미 처리된 주문이에요"_s);
        QTRY_VERIFY(detail->mainButton()->isEnabled());
        QCOMPARE(detail->mainButton()->text(), u"배송 시작"_s);
    }

    void screenshots() {
        open();
        RadaOrder o = order(50, u"accepted"_s, 3, {0});
        o.memo = u"공동현관 1234#, 문 앞에 두고 벨 눌러 주세요"_s;
        o.wantBag = o.wantIce = true;
        o.extraFee = 600;
        o.acceptedAt = o.createdAt.addSecs(180);
        detail->setOrder(o);
        window->grab().save(frame::screenshotPath(u"detail-delivery"_s));
        RadaOrder c = order(51, u"canceled"_s, 2, {0, 1});
        c.pickup = true;
        c.cancelReason = u"재고가 없어요"_s;
        c.acceptedAt = c.createdAt.addSecs(7500);
        detail->setOrder(c);
        window->grab().save(frame::screenshotPath(u"detail-pickup-canceled"_s));
        detail->setOrder(order(53, u"accepted"_s, 3, {1}));
        QCOMPARE(detail->mainButton()->text(), u"배송 시작"_s);
        QTest::mouseClick(detail->mainButton(), Qt::LeftButton);
        QTRY_VERIFY(Dialog::openOver(window.get()));
        window->grab().save(frame::screenshotPath(u"detail-unpicked-warning"_s));
        Dialog::openOver(window.get())->finish(Dialog::noAnswer);
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        RadaOrder d = order(52, u"accepted"_s, 2, {});
        detail->setOrder(d);
        QTest::mouseClick(detail->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(Dialog::openOver(window.get()));
        QTest::qWait(300); // the field's label has floated onto its border
        window->grab().save(frame::screenshotPath(u"detail-cancel-dialog"_s));
        Dialog::openOver(window.get())->finish(Dialog::noAnswer);
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        QVERIFY(QFile::exists(frame::screenshotPath(u"detail-pickup-canceled"_s)));
    }
};

QTEST_MAIN(TestOrderDetail)
#include "tst_orderdetail.moc"
