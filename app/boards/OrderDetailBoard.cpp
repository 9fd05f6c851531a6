#include "OrderDetailBoard.h"

#include "config/Links.h"
#include "services/Failure.h"
#include "services/PrintQueue.h"
#include "services/RadaApi.h"

#include <QPointer>

namespace {

// The text of a failure to show the owner.
QString textOf(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Failure &f) {
        return f.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

OrderDetailBoard::OrderDetailBoard(std::function<QCoro::Task<>()> reload, QObject *parent)
    : QObject(parent), _reload(std::move(reload)) {}

bool OrderDetailBoard::setOrder(std::optional<RadaOrder> order) {
    const bool same =
        (!order && !_order) || (order && _order && order->id == _order->id && order->status == _order->status);
    _order = std::move(order);
    if (!same)
        _spot.reset();
    Q_EMIT changed();
    return !same;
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
    if (_ticked && _tickedFor == o.id)
        return *_ticked;
    return QSet<int>(o.picked.begin(), o.picked.end());
}

qsizetype OrderDetailBoard::leftUnpicked(const RadaOrder &o) const {
    if (!canPick(o))
        return 0;
    const QSet<int> picked = pickedOf(o);
    const qsizetype left = o.items.size() - picked.size();
    return !picked.isEmpty() && left > 0 ? left : 0;
}

QString OrderDetailBoard::pickCountText(int picked, int lines) {
    return picked >= lines ? QStringLiteral("다 담았어요") : QStringLiteral("%1/%2 담음").arg(picked).arg(lines);
}

QCoro::Task<> OrderDetailBoard::togglePick(RadaOrder order, int index) {
    QPointer self(this);
    const QSet<int> base = pickedOf(order);
    QSet<int> next = base;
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
    if (!failure) {
        // Stored: the list is loaded again (a failure of that reload is the reload's own).
        if (_reload)
            co_await _reload();
        co_return;
    }
    _ticked = base;
    _tickedFor = order.id;
    Q_EMIT changed();
    Q_EMIT failed(textOf(failure));
}

// ---------------------------------------------------------------- statuses

QString OrderDetailBoard::took(const QDateTime &from, const QDateTime &to) {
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

QString OrderDetailBoard::mainLabel(const RadaOrder &o) {
    switch (o.status) {
    case OrderStatus::newOrder:
        return QStringLiteral("주문 접수");
    case OrderStatus::accepted:
        return o.pickup ? QStringLiteral("준비 완료") : QStringLiteral("배송 시작");
    case OrderStatus::delivering:
        return o.pickup ? QStringLiteral("수령 완료") : QStringLiteral("배송 완료");
    case OrderStatus::done:
        return QStringLiteral("끝난 주문이에요");
    case OrderStatus::canceled:
        return QStringLiteral("취소된 주문이에요");
    case OrderStatus::unknown:
        return QStringLiteral("알 수 없는 상태예요");
    }
    return {};
}

QString OrderDetailBoard::cancelLabel(const RadaOrder &o) {
    return o.status == OrderStatus::newOrder ? QStringLiteral("거절") : QStringLiteral("주문 취소");
}

QCoro::Task<> OrderDetailBoard::move(OrderStatus target, QString reason) {
    QPointer self(this);
    if (!_order)
        co_return;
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
        Q_EMIT failed(textOf(failure));
    // The list is loaded again in both cases, so that the pane shows the order as the server has it.
    try {
        if (self && _reload)
            co_await _reload();
    } catch (...) {
        if (self)
            _setBusy(false);
        throw;
    }
    if (self)
        _setBusy(false);
}

// ---------------------------------------------------------------- courier

QCoro::Task<> OrderDetailBoard::pollCourier() {
    QPointer self(this);
    if (!_order)
        co_return;
    const qint64 asked = _order->id;
    const std::optional<CourierSpot> spot = co_await RadaApi::i().courierSpot(asked);
    if (!self || !_order || _order->id != asked)
        co_return; // an answer for an order no longer shown
    if (spot == _spot)
        co_return;
    _spot = spot;
    Q_EMIT changed();
}

QCoro::Task<> OrderDetailBoard::print() {
    if (!_order || _printing)
        co_return;
    QPointer self(this);
    RadaOrder order = *_order;
    _printing = true;
    Q_EMIT printingChanged();
    const QString why = co_await PrintQueue::i().printNow(std::move(order));
    if (!self)
        co_return;
    _printing = false;
    Q_EMIT printingChanged();
    if (!why.isEmpty())
        Q_EMIT failed(why);
}

QString OrderDetailBoard::courierText(const RadaOrder &o, const QDateTime &now) {
    QString distance;
    if (o.lat && o.lng && o.courierLat && o.courierLng)
        distance = links::distanceFigure(*o.lat, *o.lng, *o.courierLat, *o.courierLng);
    if (o.status == OrderStatus::done)
        return distance.isEmpty() ? QStringLiteral("배달 완료 — 도착한 자리")
                                  : QStringLiteral("배달 완료 — 도착한 자리 (배달지에서 %1)").arg(distance);
    QString text = QStringLiteral("배달 중");
    if (o.courierAt) {
        const qint64 m = o.courierAt->secsTo(now) / 60;
        const QString age = m <= 0   ? QStringLiteral("방금")
                            : m < 60 ? QStringLiteral("%1분 전").arg(m)
                                     : QStringLiteral("%1시간 전").arg(m / 60);
        text += QStringLiteral(" · %1 자리").arg(age);
    }
    if (!distance.isEmpty())
        text += QStringLiteral(" — 배달지까지 약 %1").arg(distance);
    return text;
}
