/*
 * Keeps a two-page stack in step with the board: one page asks the owner to choose an order, the
 * other holds the scrolling cards over a fixed action bar. `setOrder` only hands the record to the
 * board; the board's `changed` signal then leads to `_redraw`, and `busyChanged` to `_actions`
 * alone. Both read the board afresh, so the pane holds no second copy of the order. `_redraw`
 * refreshes the present cards when they still fit the record and replaces them whole otherwise.
 */
#include "OrderDetail.h"

#include "TolvaneApp.h"
#include "boards/OrderDetailBoard.h"
#include "boards/OrderMaps.h"
#include "screens/OrderBigMap.h"
#include "screens/OrderCards.h"
#include "screens/OrderQuestions.h"
#include "services/Tasks.h"
#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Icons.h"
#include "widgets/Surface.h"
#include "widgets/Text.h"
#include "widgets/Toast.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

OrderDetail::OrderDetail(std::function<QCoro::Task<>()> onChanged, std::chrono::milliseconds courierPeriod,
                         QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("orderDetail"));
    _board = new OrderDetailBoard(std::move(onChanged), courierPeriod, {}, this);
    const auto &st = theme::current().orders.detail;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    outer->addWidget(_stack);

    // Without an order: a receipt and the request to choose one.
    _empty = new QWidget;
    auto *centre = new QVBoxLayout(_empty);
    centre->addStretch(1);
    centre->addWidget(new IconView(Icon::orders, 40, st.empty, _empty), 0, Qt::AlignHCenter);
    centre->addSpacing(12);
    auto *ask = ui::label(OrderDetailBoard::words().choose, st.emptyFont, st.empty, _empty);
    ask->setObjectName(QStringLiteral("detailEmpty"));
    centre->addWidget(ask, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    _stack->addWidget(_empty);

    // With an order: the scrolling column, a thin line, the action bar that does not scroll.
    auto *shown = new QWidget;
    auto *column = new QVBoxLayout(shown);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _scroll = new QScrollArea(shown);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A click in the pane (a line ticked, "전화", the map) leaves the keyboard with the orders
    // screen, whose arrow keys choose the order; the wheel still scrolls the column.
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->viewport()->setAutoFillBackground(false);
    theme::styleScrollBars(_scroll);
    column->addWidget(_scroll, 1);
    column->addWidget(Surface::divider(theme::current().divider, Qt::Horizontal, shown));
    auto *bar = new Surface(st.barGround, shown);
    bar->setObjectName(QStringLiteral("detailActions"));
    bar->setFixedHeight(st.barHeight);
    auto *buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(st.barPadding);
    buttons->setSpacing(st.barSpacing);
    // Both buttons start without a text; `_actions` sets text, visibility and enabled state from
    // the board as soon as there is an order.
    _cancelButton = new Button(QString(), st.cancelButton, bar);
    _cancelButton->setObjectName(QStringLiteral("detailCancel"));
    _cancelButton->setFixedWidth(st.cancelWidth);
    _cancelButton->setFocusPolicy(Qt::TabFocus); // by Tab; a click leaves the keyboard with the list
    buttons->addWidget(_cancelButton);
    _main = new Button(QString(), st.endedButton, bar);
    _main->setObjectName(QStringLiteral("detailMain"));
    _main->setFocusPolicy(Qt::TabFocus);
    buttons->addWidget(_main, 1);
    column->addWidget(bar);
    connect(_cancelButton, &QAbstractButton::clicked, this,
            [this] { detach(OrderQuestions::cancel(this, _board), "cancelling an order"); });
    connect(_main, &QAbstractButton::clicked, this,
            [this] { detach(OrderQuestions::moveOn(this, _board), "moving an order"); });
    _stack->addWidget(shown);

    connect(_board, &OrderDetailBoard::changed, this, &OrderDetail::_redraw);
    connect(_board, &OrderDetailBoard::busyChanged, this, &OrderDetail::_actions);
    connect(_board, &OrderDetailBoard::failed, this, [this](const QString &text) {
        if (stillShown(this))
            Toast::show(this, text);
    });
    // A destination's map that failed is left out from now on, after the current frame.
    connect(_board->maps(), &OrderMaps::died, this, [this] { QTimer::singleShot(0, this, &OrderDetail::_redraw); });
    // The first draw has to come last: `_redraw` uses the stack, the empty page and the scroll
    // area and, with an order, both buttons too.
    _redraw();
}

const std::optional<RadaOrder> &OrderDetail::order() const { return _board->order(); }

void OrderDetail::setOrder(std::optional<RadaOrder> order) { _board->setOrder(std::move(order)); }

OrderMaps *OrderDetail::maps() const { return _board->maps(); }

QWidget *OrderDetail::content() const { return _cards; }

Button *OrderDetail::printButton() const { return _cards ? _cards->printButton() : nullptr; }

void OrderDetail::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    _board->setShown(true);
}

void OrderDetail::hideEvent(QHideEvent *e) {
    QWidget::hideEvent(e);
    _board->setShown(false);
}

void OrderDetail::_redraw() {
    const std::optional<RadaOrder> &shownOrder = order();
    if (!shownOrder) {
        _stack->setCurrentWidget(_empty);
        // `QScrollArea::setWidget` deletes the widget it replaces at once. Taking the cards out
        // first and using `deleteLater` lets a press handler of those cards that is still running
        // finish before they go.
        if (QWidget *old = _scroll->takeWidget())
            old->deleteLater();
        // Cleared by hand because the deletion is deferred: the QPointer would keep pointing at
        // the removed cards until then, and `content()`, `printButton()` and the next `_redraw`
        // would still use them.
        _cards = nullptr;
        return;
    }
    const RadaOrder &o = *shownOrder;
    // The whole record is compared, so a reload that changes any compared field builds new cards.
    // A map that died changes `showsMap`, which also ends in new cards, now without the map.
    if (_cards && _cards->drawnFor(o, _board->showsMap(o))) {
        _cards->refresh(); // the same order: its picked lines and the courier change in place
        _actions();
        return;
    }
    // Read before the old cards are taken out, because the bar's range depends on them. It is set
    // again once the new cards are in, and the bar limits it to its range: 400 becomes 250 if the
    // new column scrolls only that far.
    const int scrolled = _scroll->verticalScrollBar()->value();
    auto *cards = new OrderCards(_board, o);
    connect(cards, &OrderCards::bigMapAsked, this,
            [this](const RadaOrder &asked) { OrderBigMap::open(this, _board, asked); });
    if (QWidget *old = _scroll->takeWidget())
        old->deleteLater();
    _scroll->setWidget(cards);
    _cards = cards;
    // The page itself is not kept in a member; it is the scroll area's parent, so moving `_scroll`
    // into another container would break this line.
    _stack->setCurrentWidget(_scroll->parentWidget());
    _scroll->verticalScrollBar()->setValue(scrolled);
    _actions();
}

void OrderDetail::_actions() {
    if (!order())
        return;
    const auto &st = theme::current().orders.detail;
    const OrderDetailBoard::Actions a = _board->actions();
    _cancelButton->setVisible(a.cancelShown);
    _cancelButton->setText(a.cancel);
    _cancelButton->setEnabled(a.cancelEnabled);
    // The status is used directly as an index, so `mainButton` needs a look for each status that
    // can be offered a next step, in the order of the enum.
    _main->setLook(a.offered ? st.mainButton[int(order()->status)] : st.endedButton);
    _main->setText(a.main);
    _main->setEnabled(a.mainEnabled);
}
