#include "OrdersBoard.h"

#include "models/When.h"
#include "services/RadaApi.h"
#include "services/Tasks.h"
#include "services/Watcher.h"

#include <QPointer>

OrdersBoard::OrdersBoard(bool loadNow, QObject *parent, Clock now)
    : QObject(parent), _now(wallClockOr(std::move(now))) {
    // Listening while the board exists: Qt disconnects a destroyed board by itself.
    Watcher &watcher = Watcher::i();
    _live = _watchedLive();
    connect(&watcher, &Watcher::arrivalsChanged, this, [this] { detach(load(), "loading the orders"); });
    // The service answers polls: a list that could not be read is read again, one load at a time.
    connect(&watcher, &Watcher::polled, this, [this] {
        if (_lastFailed && _inFlight == 0)
            detach(load(), "loading the orders again");
    });
    // Until a list was read, the count to handle is the watcher's.
    connect(&watcher, &Watcher::liveChanged, this, [this] {
        if (!_listed)
            _publishCounts(_watchedLive());
    });
    // The bar that says new orders cannot be watched.
    connect(&watcher, &Watcher::cantWatchChanged, this, &OrdersBoard::changed);
    if (loadNow)
        detach(load(), "loading the orders");
}

// ---------------------------------------------------------------- loading

int OrdersBoard::_watchedLive() {
    const Watcher &w = Watcher::i();
    return w.liveKnown() ? w.live() : -1;
}

QCoro::Task<> OrdersBoard::load() {
    QPointer self(this);
    ++_inFlight;
    QCoro::Task<OrderPage> request = RadaApi::i().orders();
    // The stored copy stands in for a list the network could not bring while none is listed.
    const StoredCopy<OrderPage> stored = [this]() -> std::optional<QPair<QDateTime, OrderPage>> {
        if (!_orders.isEmpty())
            return std::nullopt;
        auto copy = RadaApi::i().cachedOrders();
        if (copy && copy->second.items.isEmpty())
            return std::nullopt;
        return copy;
    };
    // A late answer for a discarded board changes nothing; neither does the answer of a load started
    // before one whose list is already shown (it would put an older list back). A failure makes
    // nothing stale, so an older list that arrives after it still replaces the failure pane.
    const Loaded<OrderPage> loaded = co_await _loads.take(this, std::move(request), stored);
    if (!self)
        co_return;
    --_inFlight;
    switch (loaded.end) {
    case Loaded<OrderPage>::End::dropped:
        co_return;
    case Loaded<OrderPage>::End::answered:
        setPage(*loaded.value);
        co_return;
    case Loaded<OrderPage>::End::stored:
        _lastFailed = true;
        setPage(*loaded.value, loaded.storedAt);
        co_return;
    case Loaded<OrderPage>::End::failed:
        _lastFailed = true;
        _error = loaded.failure; // the orders listed so far stay for the next successful load
        _loading = false;
        Q_EMIT changed();
        co_return;
    }
}

QCoro::Task<> OrdersBoard::reloadAfterChange() {
    QPointer self(this);
    co_await Watcher::i().quiet(); // handling an order stops any ringing at once
    if (!self)
        co_return;
    co_await load();
}

void OrdersBoard::quiet() { detach(Watcher::i().quiet(), "quieting the alerts"); }

void OrdersBoard::setPage(const OrderPage &page, std::optional<QDateTime> offlineAt) {
    _orders = page.items;
    _offlineAt = offlineAt;
    _error = nullptr;
    _loading = false;
    // The service's list: read. A stored copy stands in for it and counts nothing to handle.
    if (!offlineAt) {
        _listed = true;
        _lastFailed = false;
    }
    _chooseDefault();
    Q_EMIT changed();
    _publishCounts(!offlineAt ? int(page.live) : _listed ? _live : _watchedLive());
}

void OrdersBoard::_publishCounts(int live) {
    if (live != _live) {
        _live = live;
        Q_EMIT liveChanged(_live);
    }
    const QDate today = _now().date();
    int count = 0;
    qint64 amount = 0;
    for (const RadaOrder &o : std::as_const(_orders))
        if (createdToday(o, today) && o.status != OrderStatus::canceled) {
            ++count;
            amount += o.total;
        }
    if (count != _todayCount || amount != _todayAmount) {
        _todayCount = count;
        _todayAmount = amount;
        Q_EMIT todayChanged(_todayCount, _todayAmount);
    }
}

// ---------------------------------------------------------------- lists and selection

bool OrdersBoard::createdToday(const RadaOrder &o, const QDate &today) {
    return o.createdAt.toLocalTime().date() == today;
}

QList<RadaOrder> OrdersBoard::shownWith(Filter filter) const {
    QList<RadaOrder> out;
    const QDate today = _now().date();
    switch (filter) {
    case Filter::all:
        for (const RadaOrder &o : _orders)
            if (!o.finished())
                out << o;
        for (const RadaOrder &o : _orders)
            if (o.finished())
                out << o;
        break;
    case Filter::isNew:
    case Filter::working:
    case Filter::delivering: {
        const OrderStatus wanted = filter == Filter::isNew     ? OrderStatus::newOrder
                                   : filter == Filter::working ? OrderStatus::accepted
                                                               : OrderStatus::delivering;
        for (const RadaOrder &o : _orders)
            if (o.status == wanted)
                out << o;
        break;
    }
    case Filter::doneToday:
        for (const RadaOrder &o : _orders)
            if (o.finished() && createdToday(o, today))
                out << o;
        break;
    }
    return out;
}

std::optional<RadaOrder> OrdersBoard::chosen() const {
    if (!_chosenId)
        return std::nullopt;
    for (const RadaOrder &o : shown())
        if (o.id == *_chosenId)
            return o;
    return std::nullopt;
}

void OrdersBoard::_chooseDefault() {
    const QList<RadaOrder> list = shown();
    if (list.isEmpty()) {
        _chosenId.reset();
        return;
    }
    if (chosen())
        return;
    for (qsizetype k = list.size() - 1; k >= 0; --k)
        if (list[k].status == OrderStatus::newOrder) {
            _chosenId = list[k].id; // the last new order
            return;
        }
    _chosenId = list.first().id;
}

void OrdersBoard::setFilter(Filter filter) {
    _filter = filter;
    _chooseDefault();
    Q_EMIT changed();
}

void OrdersBoard::choose(qint64 id) {
    _chosenId = id;
    Q_EMIT changed();
}

void OrdersBoard::moveChoice(int step) {
    const QList<RadaOrder> list = shown();
    if (list.isEmpty())
        return;
    qsizetype i = -1;
    for (qsizetype k = 0; k < list.size(); ++k)
        if (_chosenId && list[k].id == *_chosenId)
            i = k;
    const qsizetype next = i < 0 ? 0 : qBound<qsizetype>(0, i + step, list.size() - 1);
    _chosenId = list[next].id;
    Q_EMIT changed();
}

// ---------------------------------------------------------------- texts

QString OrdersBoard::chipText(Filter filter) const {
    const qsizetype n = shownWith(filter).size();
    return n ? QStringLiteral("%1 %2").arg(chipLabel(filter)).arg(n) : chipLabel(filter);
}

bool OrdersBoard::calling(Filter filter) const { return filter == Filter::isNew && !shownWith(filter).isEmpty(); }

QString OrdersBoard::chipLabel(Filter filter) {
    switch (filter) {
    case Filter::all:
        return QStringLiteral("전체");
    case Filter::isNew:
        return QStringLiteral("새 주문");
    case Filter::working:
        return QStringLiteral("담는 중");
    case Filter::delivering:
        return QStringLiteral("배달 중");
    case Filter::doneToday:
        return QStringLiteral("오늘 끝");
    }
    return {};
}

QString OrdersBoard::emptyText(Filter filter) {
    switch (filter) {
    case Filter::all:
        return QStringLiteral("아직 들어온 주문이 없어요.");
    case Filter::isNew:
        return QStringLiteral("새 주문이 없어요.");
    case Filter::working:
        return QStringLiteral("담는 중인 주문이 없어요.");
    case Filter::delivering:
        return QStringLiteral("배달 중인 주문이 없어요.");
    case Filter::doneToday:
        return QStringLiteral("오늘 끝낸 주문이 없어요.");
    }
    return {};
}

bool OrdersBoard::cantWatch() const { return Watcher::i().cantWatch(); }

QString OrdersBoard::cantWatchLine() const {
    switch (Watcher::i().why()) {
    case Watcher::Why::keychain:
        return RadaApi::keychainLockedLine;
    case Watcher::Why::elsewhere:
        return Watcher::heldOffLine;
    case Watcher::Why::network:
        break;
    }
    return QStringLiteral("인터넷을 확인해 주세요. 그동안 들어온 주문은 못 봅니다.");
}

QString OrdersBoard::offlineLine() const { return _offlineAt ? offlineText(*_offlineAt, _now()) : QString(); }

QString OrdersBoard::offlineText(const QDateTime &at, const QDateTime &now) {
    return QStringLiteral("인터넷이 안 잡혀요 · %1 받은 주문입니다").arg(when::ago(at, now));
}
