/*
 * Holds the state behind one order's pane and runs the requests made from it. Data enters through
 * `setOrder`; a new id or status there drops `_spot` and restarts the courier poll. `togglePick`
 * and `move` send a change and then call `_reload` instead of editing `_order`, so the result
 * comes back through `setOrder`. Coroutines that use members after a request first check a
 * QPointer, since the board may be deleted while they wait. The static text functions read the
 * order handed to them, not `_order`.
 */
#include "OrderDetailBoard.h"

#include "boards/OrderMaps.h"
#include "config/Links.h"
#include "models/When.h"
#include "services/Failure.h"
#include "services/OpenLink.h"
#include "services/PrintQueue.h"
#include "services/RadaApi.h"
#include "services/Tasks.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

// The main button's label for an order in `status`: the move it offers, or why there is none. The
// timeline names the steps reached by the moves the same way.
QString labelOf(OrderStatus status, bool pickup) {
    switch (status) {
    case OrderStatus::newOrder:
        return QStringLiteral("주문 접수");
    case OrderStatus::accepted:
        // A pickup passes through the same statuses as a delivery: `delivering` then means ready
        // and waiting for the customer, so only the words differ.
        return pickup ? QStringLiteral("준비 완료") : QStringLiteral("배송 시작");
    case OrderStatus::delivering:
        return pickup ? QStringLiteral("수령 완료") : QStringLiteral("배송 완료");
    case OrderStatus::done:
        return QStringLiteral("끝난 주문이에요");
    case OrderStatus::canceled:
        return QStringLiteral("취소된 주문이에요");
    case OrderStatus::unknown:
        return QStringLiteral("알 수 없는 상태예요");
    }
    return {};
}

} // namespace

OrderDetailBoard::OrderDetailBoard(std::function<QCoro::Task<>()> reload, QObject *parent)
    : OrderDetailBoard(std::move(reload), std::chrono::seconds(30), {}, parent) {}

OrderDetailBoard::OrderDetailBoard(std::function<QCoro::Task<>()> reload, std::chrono::milliseconds courierPeriod,
                                   Clock now, QObject *parent)
    : QObject(parent), _reload(std::move(reload)), _now(wallClockOr(std::move(now))) {
    _maps = new OrderMaps(this);
    _courierTimer = new QTimer(this);
    _courierTimer->setObjectName(QStringLiteral("courierTimer"));
    _courierTimer->setInterval(courierPeriod);
    connect(_courierTimer, &QTimer::timeout, this, [this] { detach(pollCourier(), "the courier poll"); });
}

bool OrderDetailBoard::setOrder(std::optional<RadaOrder> order) {
    // Compared before `order` is moved from below. Only id and status count: a reload that changes
    // just the memo of order 7 redraws the pane but keeps the courier's spot and the running
    // timer, while order 7 going from accepted to delivering resets both.
    const bool same =
        (!order && !_order) || (order && _order && order->id == _order->id && order->status == _order->status);
    _order = std::move(order);
    if (!same)
        _spot.reset();
    Q_EMIT changed();
    if (!same)
        _watchCourier(); // another order, or the same in another status: the courier is watched anew
    return !same;
}

void OrderDetailBoard::setShown(bool shown) {
    // Without this return, a repeated call with the same value would restart the timer and send an
    // extra poll.
    if (shown == _shown)
        return;
    _shown = shown;
    _watchCourier();
}

bool OrderDetailBoard::stillShows(const RadaOrder &o) const {
    // A reload while a question was open may have put another order (or this one in another status)
    // in the pane: the answer was given for the order asked about, and moves nothing else.
    return _order && _order->id == o.id && _order->status == o.status;
}

void OrderDetailBoard::_setBusy(bool busy) {
    if (busy == _busy)
        return;
    _busy = busy;
    Q_EMIT busyChanged();
}

// ---------------------------------------------------------------- picking

bool OrderDetailBoard::canPick(const RadaOrder &o) { return !o.items.isEmpty() && !o.finished(); }

QSet<int> OrderDetailBoard::pickedOf(const RadaOrder &o) const {
    // An engaged but empty `_ticked` means that every line was unticked here. It must not fall
    // back to the order's own set, which is why the copy is an optional and not a plain set.
    if (_ticked && _tickedFor == o.id)
        return *_ticked;
    return QSet<int>(o.picked.begin(), o.picked.end());
}

qsizetype OrderDetailBoard::leftUnpicked(const RadaOrder &o) const {
    if (!canPick(o))
        return 0;
    const QSet<int> picked = pickedOf(o);
    const qsizetype left = o.items.size() - picked.size();
    // With 5 lines, 2 picked give 3, while none or all 5 picked give 0. A picked set larger than
    // the line list gives a negative difference, which also becomes 0.
    return !picked.isEmpty() && left > 0 ? left : 0;
}

QString OrderDetailBoard::pickCountText(int picked, int lines) {
    return picked >= lines ? QStringLiteral("다 담았어요") : QStringLiteral("%1/%2 담음").arg(picked).arg(lines);
}

QCoro::Task<> OrderDetailBoard::togglePick(RadaOrder order, int index) {
    QPointer self(this);
    // Kept for the whole request, as it is what goes back on a failure. `order` is a parameter by
    // value, so it too outlives a change of the order shown.
    const QSet<int> base = pickedOf(order);
    QSet<int> next = base;
    // `remove` returns true when the line was ticked, so one test does both directions: pressing 2
    // on {0, 2} leaves {0}, pressing 1 gives {0, 1, 2}. The whole new set is sent, not the single
    // change.
    if (!next.remove(index))
        next.insert(index);
    // At once, before the server answers: the tick changes under the owner's finger.
    _ticked = next;
    _tickedFor = order.id;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        const QSet<int> stored = co_await RadaApi::i().setPicked(order.id, next);
        if (!self)
            co_return;
        _ticked = stored;
        _tickedFor = order.id;
        Q_EMIT changed();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The reload stays outside the try block: inside it, a failed reload would be taken for a
    // failed pick and would put back ticks that the server has already stored.
    if (!failure) {
        // Stored: the list is loaded again (a failure of that reload is the reload's own).
        if (_reload)
            co_await _reload();
        co_return;
    }
    // The old set goes back as a local copy, so `pickedOf` keeps answering from it and not from
    // the order's own list.
    _ticked = base;
    _tickedFor = order.id;
    Q_EMIT changed();
    Q_EMIT failed(failureText(failure));
}

// ---------------------------------------------------------------- statuses

QString OrderDetailBoard::took(const QDateTime &from, const QDateTime &to) {
    // Whole minutes, cut off and not rounded: 4360 seconds are 72 minutes, told as "1시간 12분", and
    // 59 seconds are 0, told as nothing.
    const qint64 m = from.secsTo(to) / 60;
    if (m < 1)
        return {};
    return m < 60 ? QStringLiteral("%1분").arg(m) : QStringLiteral("%1시간 %2분").arg(m / 60).arg(m % 60);
}

std::optional<OrderStatus> OrderDetailBoard::nextStatus(const RadaOrder &o) {
    switch (o.status) {
    case OrderStatus::newOrder:
        return OrderStatus::accepted;
    case OrderStatus::accepted:
        return OrderStatus::delivering;
    case OrderStatus::delivering:
        return OrderStatus::done;
    case OrderStatus::done:
    case OrderStatus::canceled:
    case OrderStatus::unknown: // nothing is offered for a status this program does not know
        break;
    }
    return std::nullopt;
}

QString OrderDetailBoard::mainLabel(const RadaOrder &o) { return labelOf(o.status, o.pickup); }

QString OrderDetailBoard::cancelLabel(const RadaOrder &o) {
    return o.status == OrderStatus::newOrder ? QStringLiteral("거절") : QStringLiteral("주문 취소");
}

OrderDetailBoard::Actions OrderDetailBoard::actions() const {
    Actions a;
    if (!_order)
        return a;
    const RadaOrder &o = *_order;
    a.cancelShown = !o.finished();
    a.cancel = cancelLabel(o);
    a.cancelEnabled = !_busy;
    // An order of unknown status has no next status, so its main button stays disabled and shows
    // the reason from `mainLabel`.
    a.offered = !o.finished() && nextStatus(o).has_value();
    // `_busy` covers every change sent through `move`, so the main button shows the sending text
    // during a cancellation too.
    a.main = a.offered && _busy ? QStringLiteral("보내는 중…") : mainLabel(o);
    a.mainEnabled = a.offered && !_busy;
    return a;
}

std::optional<OrderDetailBoard::Question> OrderDetailBoard::questionBeforeMove() const {
    if (!_order)
        return std::nullopt;
    const RadaOrder &o = *_order;
    const std::optional<OrderStatus> target = nextStatus(o);
    const QString label = mainLabel(o);
    // Applies to pickups as well, since "준비 완료" also moves the order to `delivering`.
    if (target == OrderStatus::delivering) {
        if (const qsizetype left = leftUnpicked(o))
            return Question{QStringLiteral("아직 안 담은 것이 있어요"),
                            QStringLiteral("%1가지가 표가 안 되어 있습니다.\n그대로 보내시겠어요?").arg(left),
                            QStringLiteral("다시 볼게요"), label};
    }
    if (target == OrderStatus::done)
        return Question{QStringLiteral("%1 처리할까요?").arg(label),
                        o.pickup
                            ? QStringLiteral("손님이 물건을 가져가신 게 맞나요?\n누르면 되돌릴 수 없어요.")
                            : QStringLiteral("문 앞에 두고 오셨나요?\n손님에게 도착 알림이 가고, 되돌릴 수 없어요."),
                        QStringLiteral("아직이에요"), label};
    // Reached when accepting a new order, when sending out with no line or every line ticked, and
    // when there is no next status.
    return std::nullopt;
}

OrderDetailBoard::CancelQuestion OrderDetailBoard::cancelQuestion(const RadaOrder &o) {
    // Rejecting and cancelling differ in wording only: `cancel` sends the status `canceled` for
    // both.
    const bool rejecting = o.status == OrderStatus::newOrder;
    CancelQuestion q;
    q.title = rejecting ? QStringLiteral("주문을 거절할까요?") : QStringLiteral("주문을 취소할까요?");
    if (!rejecting)
        q.note = QStringLiteral("손님에게 이미 접수 알림이 갔어요. 되돌릴 수 없습니다.");
    q.reasonLabel = QStringLiteral("사유 (손님에게 그대로 보여요)");
    q.reasonExample = QStringLiteral("예: 재고가 없어요");
    q.no = QStringLiteral("닫기");
    q.yes = rejecting ? QStringLiteral("거절하기") : QStringLiteral("취소하기");
    return q;
}

QCoro::Task<> OrderDetailBoard::move(OrderStatus target, QString reason) {
    QPointer self(this);
    if (!_order)
        co_return;
    // A copy in the coroutine's own frame: `setOrder` may replace `_order` while the request is on
    // its way.
    const RadaOrder o = *_order;
    _setBusy(true);
    std::exception_ptr failure;
    try {
        co_await RadaApi::i().setStatus(o, target, reason);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        Q_EMIT failed(failureText(failure));
    // The list is loaded again in both cases, so that the pane shows the order as the server has it.
    try {
        // Checked again because a slot connected to `failed` runs inside the emit and may delete
        // the board. Busy stays set during the reload, so the buttons remain disabled until the
        // list has been loaded again; otherwise a second press could act on the old status.
        if (self && _reload)
            co_await _reload();
    } catch (...) {
        if (self)
            _setBusy(false);
        // A failed reload goes on to the caller, but only after busy is cleared, or the action bar
        // would stay disabled.
        throw;
    }
    if (self)
        _setBusy(false);
}

QCoro::Task<> OrderDetailBoard::moveOn(RadaOrder asked) {
    const std::optional<OrderStatus> target = nextStatus(asked);
    // If order 7 was asked about as accepted and a reload has since made it delivering,
    // `stillShows` is false and nothing is sent. The target comes from `asked`, so it is the move
    // the owner agreed to.
    if (!target || !stillShows(asked))
        co_return;
    co_await move(*target);
}

QCoro::Task<> OrderDetailBoard::cancel(RadaOrder asked, QString reason) {
    if (!stillShows(asked))
        co_return;
    co_await move(OrderStatus::canceled, reason.trimmed());
}

// ---------------------------------------------------------------- texts

const OrderDetailBoard::Words &OrderDetailBoard::words() {
    // Filled by position: the strings must stay in the order in which `Words` declares its fields.
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Words w{QStringLiteral("왼쪽에서 주문을 골라 주세요"),
                         QStringLiteral("담을 것"),
                         QStringLiteral("봉투에 넣은 줄을 눌러 표를 하세요"),
                         QStringLiteral("합계"),
                         QStringLiteral("만나서 결제"),
                         QStringLiteral("진행"),
                         QStringLiteral("전화"),
                         QStringLiteral("닫기")};
    return w;
}

QString OrderDetailBoard::timeText(const RadaOrder &o) { return when::monthDayTime(o.createdAt); }

QString OrderDetailBoard::printLabel() const {
    return _printing ? QStringLiteral("인쇄하는 중…") : QStringLiteral("인쇄");
}

QString OrderDetailBoard::recipientText(const RadaOrder &o) {
    const QString who = o.recipientLine();
    return who.isEmpty() ? QStringLiteral("받는 분 정보 없음") : who;
}

QString OrderDetailBoard::placeText(const RadaOrder &o) {
    return o.pickup ? QStringLiteral("직접 가지러 오세요") : o.address;
}

QString OrderDetailBoard::memoText(const RadaOrder &o) {
    return o.memo.isEmpty() ? QString() : QStringLiteral("요청 · %1").arg(o.memo);
}

bool OrderDetailBoard::canCall(const RadaOrder &o) { return !o.phone.trimmed().isEmpty(); }

QString OrderDetailBoard::extrasText(const RadaOrder &o) {
    const QString extras = o.extrasLine();
    return extras.isEmpty() ? QString() : QStringLiteral("%1 함께 넣어 주세요").arg(extras);
}

QString OrderDetailBoard::quantityText(const OrderItem &item) { return QStringLiteral("%1개").arg(item.qty); }

// The total already contains both fees: 23000 with 3000 for delivery and 500 for extras leaves
// 19500 for the goods.
qint64 OrderDetailBoard::goodsAmount(const RadaOrder &o) { return o.total - o.deliveryFee - o.extraFee; }

QList<OrderDetailBoard::MoneyRow> OrderDetailBoard::moneyRows(const RadaOrder &o) {
    QList<MoneyRow> rows{{MoneyPart::goods, QStringLiteral("상품 가격"), goodsAmount(o)}};
    if (o.extraFee > 0)
        rows.append({MoneyPart::extras, o.extrasLine(), o.extraFee});
    if (!o.pickup)
        rows.append({MoneyPart::delivery, QStringLiteral("배달비"), o.deliveryFee});
    return rows;
}

QList<OrderDetailBoard::Step> OrderDetailBoard::steps(const RadaOrder &o) {
    // Each mark pairs a step's time with that of the step before. `labelOf` names the move out of
    // a status, so the label for `accepted` belongs to `deliveringAt`, the time that move was
    // made.
    const struct {
        QString label;
        std::optional<QDateTime> at;
        std::optional<QDateTime> before;
    } marks[] = {{QStringLiteral("주문 들어옴"), o.createdAt, std::nullopt},
                 {QStringLiteral("접수"), o.acceptedAt, o.createdAt},
                 {labelOf(OrderStatus::accepted, o.pickup), o.deliveringAt, o.acceptedAt},
                 {labelOf(OrderStatus::delivering, o.pickup), o.doneAt, o.deliveringAt}};
    QList<Step> out;
    for (const auto &mark : marks) {
        Step step;
        step.label = mark.label;
        // Read from the time and not from the order's status, so a canceled order still shows the
        // steps it had reached.
        step.reached = mark.at && mark.at->isValid();
        step.time = step.reached ? when::clock(*mark.at) : QStringLiteral("—");
        // Without a valid earlier time the step still counts as reached and shows its clock time,
        // only without a duration. Created at 09:02 and accepted at 09:05 gives "(3분 걸림)".
        if (step.reached && mark.before && mark.before->isValid())
            if (const QString t = took(*mark.before, *mark.at); !t.isEmpty())
                step.took = QStringLiteral("(%1 걸림)").arg(t);
        out << step;
    }
    return out;
}

QString OrderDetailBoard::canceledText(const RadaOrder &o) {
    if (o.status != OrderStatus::canceled)
        return {};
    return o.cancelReason.isEmpty() ? QStringLiteral("취소된 주문이에요")
                                    : QStringLiteral("취소 · %1").arg(o.cancelReason);
}

// Needs the board because failed maps are remembered in `_maps`, not in the order.
bool OrderDetailBoard::showsMap(const RadaOrder &o) const { return o.hasSpot() && !_maps->isDead(o); }

bool OrderDetailBoard::hasCourierLine(const RadaOrder &o) { return o.courierLat && o.courierLng; }

QString OrderDetailBoard::bigMapTitle(const RadaOrder &o) {
    return o.address.isEmpty() ? QStringLiteral("배달 장소") : o.address;
}

// ---------------------------------------------------------------- links and maps

void OrderDetailBoard::openRoute(const RadaOrder &o) {
    const QString who = o.recipientLine();
    const QUrl url(
        links::kakaoRouteUrl(who.isEmpty() ? QStringLiteral("배달지") : who, o.lat.value_or(0), o.lng.value_or(0)));
    if (const QString why = openLink(url, LinkKind::route); !why.isEmpty())
        Q_EMIT failed(why);
}

void OrderDetailBoard::call(const RadaOrder &o) {
    const QUrl url = links::phoneUrl(o.phone);
    // `canCall` only rules out blanks, so a phone text without a digit can still get here.
    if (url.isEmpty())
        return;
    if (const QString why = openLink(url, LinkKind::phone, o.phone); !why.isEmpty())
        Q_EMIT failed(why);
}

bool OrderDetailBoard::zoom(int step) { return _maps->zoom(step); }

QString OrderDetailBoard::mapAhead(int step) const {
    const int level = _maps->level() + step;
    // The level already includes the zoom just made: at 4 after a step of +1, this names the image
    // for 5, or nothing if 4 is the widest. The place is tested first because the coordinates are
    // dereferenced below.
    if (!_order || !_order->hasSpot() || level < OrderMaps::minLevel || level > OrderMaps::maxLevel)
        return {};
    const QSize size = _maps->bigSize();
    return links::orderMapUrl(*_order->lat, *_order->lng, size.width(), size.height(), level);
}

// ---------------------------------------------------------------- courier

void OrderDetailBoard::_watchCourier() {
    // Stopped first in every case, so hiding the pane or leaving `delivering` ends the polling,
    // and a restart counts a full period from now.
    _courierTimer->stop();
    if (_shown && _order && _order->status == OrderStatus::delivering) {
        // The timer first fires after a whole period, so the first question is sent by hand.
        detach(pollCourier(), "the courier poll");
        _courierTimer->start();
    }
}

QCoro::Task<> OrderDetailBoard::pollCourier() {
    QPointer self(this);
    if (!_order)
        co_return;
    // The id is noted before the wait: if order 7 was asked about and 8 is shown when the answer
    // comes, the answer is dropped.
    const qint64 asked = _order->id;
    const std::optional<CourierSpot> spot = co_await RadaApi::i().courierSpot(asked);
    if (!self || !_order || _order->id != asked)
        co_return; // an answer for an order no longer shown
    // An unchanged position causes no redraw. An empty answer after a known position does count as
    // a change and clears the spot. If the request throws, `_spot` stays as it was.
    if (spot == _spot)
        co_return;
    _spot = spot;
    Q_EMIT changed();
}

QCoro::Task<> OrderDetailBoard::print() {
    if (!_order || _printing)
        co_return;
    QPointer self(this);
    // The slip is made from this copy, so selecting another order during printing does not change
    // it.
    RadaOrder order = *_order;
    _printing = true;
    Q_EMIT printingChanged();
    const QString why = co_await PrintQueue::i().printNow(std::move(order));
    if (!self)
        co_return;
    // Cleared before `failed` is sent, so the button is ready again by the time the reason is
    // shown.
    _printing = false;
    Q_EMIT printingChanged();
    if (!why.isEmpty())
        Q_EMIT failed(why);
}

QString OrderDetailBoard::courierText(const RadaOrder &o) const {
    QString distance;
    // The distance needs both positions; if any of the four coordinates is missing it stays empty
    // and its phrase is left out below.
    if (o.lat && o.lng && o.courierLat && o.courierLng)
        distance = links::distanceFigure(*o.lat, *o.lng, *o.courierLat, *o.courierLng);
    // For a finished order the courier's position is told as the place of arrival, without an age.
    if (o.status == OrderStatus::done)
        return distance.isEmpty() ? QStringLiteral("배달 완료 — 도착한 자리")
                                  : QStringLiteral("배달 완료 — 도착한 자리 (배달지에서 %1)").arg(distance);
    QString text = QStringLiteral("배달 중");
    // Age and distance are added independently: with neither, the line is just "배달 중".
    if (o.courierAt)
        text += QStringLiteral(" · %1 자리").arg(when::ago(*o.courierAt, _now()));
    if (!distance.isEmpty())
        text += QStringLiteral(" — 배달지까지 약 %1").arg(distance);
    return text;
}
