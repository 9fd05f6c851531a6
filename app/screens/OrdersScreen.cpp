#include "OrdersScreen.h"

#include "TolvaneApp.h"
#include "screens/OrderDetail.h"
#include "screens/OrderList.h"
#include "services/Log.h"
#include "services/RadaApi.h"
#include "services/Tasks.h"
#include "services/Watcher.h"
#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Chip.h"
#include "widgets/ChipRow.h"
#include "widgets/Icons.h"
#include "widgets/LoadError.h"
#include "widgets/Spinner.h"
#include "widgets/Surface.h"
#include "widgets/Text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr OrdersScreen::_Filter filters[] = {OrdersScreen::_Filter::all, OrdersScreen::_Filter::isNew,
                                             OrdersScreen::_Filter::working, OrdersScreen::_Filter::delivering,
                                             OrdersScreen::_Filter::doneToday};
} // namespace

OrdersScreen::OrdersScreen(std::function<void(int)> onLive, std::function<void(int, qint64)> onToday, QWidget *parent)
    : QWidget(parent), onLive(std::move(onLive)), onToday(std::move(onToday)) {
    const Theme &t = Rada::theme();
    setObjectName(QStringLiteral("ordersScreen"));
    setFocusPolicy(Qt::StrongFocus);

    _stack = new QStackedWidget(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_stack);

    // 1. The progress indicator, only while the first load has not ended.
    auto *waiting = new QWidget;
    auto *centre = new QVBoxLayout(waiting);
    _spinner = new Spinner(t.spinner, waiting);
    centre->addWidget(_spinner, 0, Qt::AlignCenter);
    _stack->addWidget(waiting);

    // 2. The failure pane over the whole screen.
    QPointer<OrdersScreen> self(this);
    _failure = new LoadError(nullptr, [self] {
        if (self)
            detach(self->_load(), "loading the orders");
    });
    _stack->addWidget(_failure);

    // 3. The list pane, a divider, the selected order.
    _content = new QWidget;
    auto *row = new QHBoxLayout(_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_listPane());
    row->addWidget(Surface::divider(t.divider, Qt::Vertical, _content));
    // The change callback starts a coroutine without captures (the callback object may be gone
    // before the coroutine ends); the screen is held by a guarded pointer.
    _detail = new OrderDetail(
        [self] {
            return [](QPointer<OrdersScreen> screen) -> QCoro::Task<> {
                if (screen)
                    co_await screen->_changed();
            }(self);
        },
        _content);
    row->addWidget(_detail, 1);
    _stack->addWidget(_content);

    // Listening while the screen exists: Qt disconnects a destroyed screen by itself.
    connect(&Watcher::i(), &Watcher::arrivalsChanged, this, [this] { detach(_load(), "loading the orders"); });
    connect(&Watcher::i(), &Watcher::cantWatchChanged, this, [this] { _redraw(); });

    _redraw();
    detach(_load(), "loading the orders");
}

// ---------------------------------------------------------------- parts

QWidget *OrdersScreen::_listPane() {
    const Theme &t = Rada::theme();
    const auto &st = t.orders;
    auto *pane = new QWidget;
    pane->setFixedWidth(st.listWidth);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(pane);
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(st.filterPadding);
    _chipRow = new ChipRow(st.filterChip.spacing, bar);
    for (const _Filter f : filters) {
        auto *chip = new Chip(_chipLabel(f), st.filterChip);
        chip->setObjectName(QStringLiteral("filter%1").arg(int(f)));
        connect(chip, &QAbstractButton::clicked, this, [this, f] { _setFilter(f); });
        _chips[int(f)] = chip;
        _chipRow->add(chip);
    }
    barLayout->addWidget(_chipRow);
    column->addWidget(bar);
    column->addWidget(Surface::divider(t.divider, Qt::Horizontal, pane));
    column->addWidget(_cantWatch());
    column->addWidget(_offline());

    _listOrEmpty = new QStackedWidget(pane);
    _list = new OrderList(_listOrEmpty);
    connect(_list, &OrderList::tapped, this, [this](qint64 id) {
        _pickedId = id;
        _redraw();
    });
    _listOrEmpty->addWidget(_list);
    _empty = ui::label({}, st.emptyFont, st.empty, _listOrEmpty);
    _empty->setObjectName(QStringLiteral("emptyText"));
    _empty->setAlignment(Qt::AlignCenter);
    _listOrEmpty->addWidget(_empty);
    column->addWidget(_listOrEmpty, 1);
    return pane;
}

QWidget *OrdersScreen::_cantWatch() {
    const auto &st = Rada::theme().orders;
    auto *bar = new Surface(st.cantWatchGround);
    bar->setObjectName(QStringLiteral("cantWatchBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(st.barPadding);
    row->setSpacing(st.barIconGap);
    row->addWidget(new IconView(Icon::wifiOff, st.barIconSize, st.cantWatchText, bar), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        ui::label(QStringLiteral("새 주문을 못 받고 있어요"), st.cantWatchTitleFont, st.cantWatchText, bar));
    _cantWatchLine = ui::label(QString(), st.cantWatchLineFont, st.cantWatchText, bar);
    _cantWatchLine->setWordWrap(true);
    texts->addWidget(_cantWatchLine);
    row->addLayout(texts, 1);
    auto *again = new Button(QStringLiteral("다시"), st.cantWatchButton, bar);
    again->setObjectName(QStringLiteral("cantWatchAgain"));
    again->setFocusPolicy(Qt::NoFocus);
    connect(again, &QAbstractButton::clicked, this, [this] { detach(_load(), "loading the orders"); });
    row->addWidget(again, 0, Qt::AlignVCenter);
    _cantWatchBar = bar;
    return bar;
}

QWidget *OrdersScreen::_offline() {
    const auto &st = Rada::theme().orders;
    auto *bar = new Surface(st.offlineGround);
    bar->setObjectName(QStringLiteral("offlineBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(st.barPadding);
    row->setSpacing(st.barIconGap);
    row->addWidget(new IconView(Icon::wifiOff, st.barIconSize, st.offlineText, bar), 0, Qt::AlignVCenter);
    _offlineLabel = ui::label({}, st.offlineFont, st.offlineText, bar);
    _offlineLabel->setWordWrap(true);
    row->addWidget(_offlineLabel, 1);
    auto *again = new Button(QStringLiteral("다시"), st.offlineButton, bar);
    again->setObjectName(QStringLiteral("offlineAgain"));
    again->setFocusPolicy(Qt::NoFocus);
    connect(again, &QAbstractButton::clicked, this, [this] { detach(_load(), "loading the orders"); });
    row->addWidget(again, 0, Qt::AlignVCenter);
    _offlineBar = bar;
    return bar;
}

// ---------------------------------------------------------------- loading

QCoro::Task<> OrdersScreen::_load() {
    QPointer self(this);
    const quint64 mine = _loads.begin();
    std::exception_ptr failure;
    try {
        const OrderPage page = co_await RadaApi::i().orders();
        // A late answer for a discarded screen changes nothing; neither does the answer of a load
        // started before one whose list is already shown (it would put an older list back).
        if (!stillShown(self) || _loads.stale(mine))
            co_return;
        _loads.shown(mine);
        _show(page, std::nullopt);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure older than a list shown is dropped; a failure itself makes nothing stale, so an
    // older list that arrives after it still replaces the failure pane.
    if (!stillShown(self) || _loads.stale(mine))
        co_return;
    if (LoadError::isNetworkFailure(failure) && _orders.isEmpty()) {
        std::optional<QPair<QDateTime, OrderPage>> copy;
        try {
            copy = RadaApi::i().cachedOrders();
        } catch (const std::exception &) {
            swallowed(lcApp(), "reading the stored orders");
        }
        if (copy && !copy->second.items.isEmpty()) {
            _show(copy->second, copy->first);
            co_return;
        }
    }
    _error = failure; // the orders listed so far stay for the next successful load
    _loading = false;
    _redraw();
}

void OrdersScreen::_show(const OrderPage &page, std::optional<QDateTime> offlineAt) {
    _orders = page.items;
    _offlineAt = offlineAt;
    _error = nullptr;
    _loading = false;
    _pickDefault();
    _redraw();
    if (onLive)
        onLive(int(page.live));
    _tellToday();
}

QCoro::Task<> OrdersScreen::_changed() {
    QPointer self(this);
    co_await Watcher::i().quiet(); // handling an order stops any ringing at once
    if (!stillShown(self))
        co_return;
    co_await _load();
}

// ---------------------------------------------------------------- lists and selection

bool OrdersScreen::_createdToday(const RadaOrder &o, const QDate &today) {
    return o.createdAt.toLocalTime().date() == today;
}

QList<RadaOrder> OrdersScreen::_shownWith(_Filter filter) const {
    QList<RadaOrder> out;
    const QDate today = QDate::currentDate();
    switch (filter) {
    case _Filter::all:
        for (const RadaOrder &o : _orders)
            if (!o.finished())
                out << o;
        for (const RadaOrder &o : _orders)
            if (o.finished())
                out << o;
        break;
    case _Filter::isNew:
    case _Filter::working:
    case _Filter::delivering: {
        const OrderStatus wanted = filter == _Filter::isNew     ? OrderStatus::newOrder
                                   : filter == _Filter::working ? OrderStatus::accepted
                                                                : OrderStatus::delivering;
        for (const RadaOrder &o : _orders)
            if (o.status == wanted)
                out << o;
        break;
    }
    case _Filter::doneToday:
        for (const RadaOrder &o : _orders)
            if (o.finished() && _createdToday(o, today))
                out << o;
        break;
    }
    return out;
}

QList<RadaOrder> OrdersScreen::_shown() const { return _shownWith(_filter); }

std::optional<RadaOrder> OrdersScreen::_picked() const {
    if (!_pickedId)
        return std::nullopt;
    for (const RadaOrder &o : _shown())
        if (o.id == *_pickedId)
            return o;
    return std::nullopt;
}

void OrdersScreen::_pickDefault() {
    const QList<RadaOrder> shown = _shown();
    if (shown.isEmpty()) {
        _pickedId.reset();
        return;
    }
    if (_picked())
        return;
    for (qsizetype k = shown.size() - 1; k >= 0; --k)
        if (shown[k].status == OrderStatus::newOrder) {
            _pickedId = shown[k].id; // the last new order
            return;
        }
    _pickedId = shown.first().id;
}

void OrdersScreen::_move(int step) {
    const QList<RadaOrder> shown = _shown();
    if (shown.isEmpty())
        return;
    qsizetype i = -1;
    for (qsizetype k = 0; k < shown.size(); ++k)
        if (_pickedId && shown[k].id == *_pickedId)
            i = k;
    const qsizetype next = i < 0 ? 0 : qBound<qsizetype>(0, i + step, shown.size() - 1);
    _pickedId = shown[next].id;
    _redraw();
    _list->reveal(*_pickedId); // the selected row stays in view
}

void OrdersScreen::_setFilter(_Filter filter) {
    _filter = filter;
    _pickDefault();
    _redraw();
}

void OrdersScreen::_tellToday() {
    const QDate today = QDate::currentDate();
    int count = 0;
    qint64 amount = 0;
    for (const RadaOrder &o : _orders)
        if (_createdToday(o, today) && o.status != OrderStatus::canceled) {
            ++count;
            amount += o.total;
        }
    if (onToday)
        onToday(count, amount);
}

// ---------------------------------------------------------------- drawing

QString OrdersScreen::_chipLabel(_Filter filter) {
    switch (filter) {
    case _Filter::all:
        return QStringLiteral("전체");
    case _Filter::isNew:
        return QStringLiteral("새 주문");
    case _Filter::working:
        return QStringLiteral("담는 중");
    case _Filter::delivering:
        return QStringLiteral("배달 중");
    case _Filter::doneToday:
        return QStringLiteral("오늘 끝");
    }
    return {};
}

QString OrdersScreen::_emptyText(_Filter filter) {
    switch (filter) {
    case _Filter::all:
        return QStringLiteral("아직 들어온 주문이 없어요.");
    case _Filter::isNew:
        return QStringLiteral("새 주문이 없어요.");
    case _Filter::working:
        return QStringLiteral("담는 중인 주문이 없어요.");
    case _Filter::delivering:
        return QStringLiteral("배달 중인 주문이 없어요.");
    case _Filter::doneToday:
        return QStringLiteral("오늘 끝낸 주문이 없어요.");
    }
    return {};
}

QString OrdersScreen::_offlineText(const QDateTime &at, const QDateTime &now) {
    const qint64 m = at.secsTo(now) / 60;
    const QString ago = m <= 0   ? QStringLiteral("방금")
                        : m < 60 ? QStringLiteral("%1분 전").arg(m)
                                 : QStringLiteral("%1시간 전").arg(m / 60);
    return QStringLiteral("인터넷이 안 잡혀요 · %1 받은 주문입니다").arg(ago);
}

QWidget *OrdersScreen::current() const { return _stack->currentWidget(); }

void OrdersScreen::_redraw() {
    if (_loading) {
        _stack->setCurrentWidget(_spinner->parentWidget());
        return;
    }
    if (_error) {
        _failure->setError(_error);
        _stack->setCurrentWidget(_failure);
        return;
    }
    _stack->setCurrentWidget(_content);

    for (const _Filter f : filters) {
        const qsizetype n = _shownWith(f).size();
        Chip *chip = _chips[int(f)];
        chip->setLabel(n ? QStringLiteral("%1 %2").arg(_chipLabel(f)).arg(n) : _chipLabel(f));
        const bool calling = f == _Filter::isNew && n > 0;
        chip->setTone(f == _filter ? (calling ? Chip::Tone::currentAccent : Chip::Tone::current)
                                   : (calling ? Chip::Tone::accent : Chip::Tone::plain));
    }
    _chipRow->relayout();

    _cantWatchBar->setVisible(Watcher::i().cantWatch());
    _cantWatchLine->setText(Watcher::i().why() == Watcher::Why::keychain
                                ? RadaApi::keychainLockedLine
                                : QStringLiteral("인터넷을 확인해 주세요. 그동안 들어온 주문은 못 봅니다."));
    _offlineBar->setVisible(_offlineAt.has_value());
    if (_offlineAt)
        _offlineLabel->setText(_offlineText(*_offlineAt));

    const QList<RadaOrder> shown = _shown();
    if (shown.isEmpty()) {
        _empty->setText(_emptyText(_filter));
        _listOrEmpty->setCurrentWidget(_empty);
    } else {
        _listOrEmpty->setCurrentWidget(_list);
    }
    _list->show(shown, _pickedId, _filter == _Filter::all);

    _detail->setOrder(_picked()); // the newest copy of the selected order, or none
}

// ---------------------------------------------------------------- keyboard

void OrdersScreen::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!_focusTaken) {
        _focusTaken = true;
        setFocus(Qt::OtherFocusReason); // the screen holds the keyboard from its first showing
    }
}

void OrdersScreen::keyPressEvent(QKeyEvent *e) {
    // Only plain keys count (a held arrow repeats as plain presses).
    if (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Up:
        _move(-1);
        break;
    case Qt::Key_Down:
        _move(+1);
        break;
    case Qt::Key_F5:
        detach(_load(), "loading the orders");
        break;
    case Qt::Key_Escape:
        detach(Watcher::i().quiet(), "quieting the alerts");
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}
