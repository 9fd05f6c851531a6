/*
 * Shows the orders board as a page: filter chips, warning bars and the list on the left, the
 * selected order on the right. Presses and keys go to the board, which holds the filter, the
 * choice and the load state. Its `changed` signal leads back to `_redraw()`, which sets the
 * widgets from the board again, so the widgets decide nothing themselves. Loads run detached, and
 * callbacks that may outlive the page hold it by a guarded pointer.
 */
#include "OrdersScreen.h"

#include "TolvaneApp.h"
#include "screens/OrderDetail.h"
#include "screens/OrderList.h"
#include "services/Tasks.h"
#include "theme/Theme.h"
#include "widgets/Accessible.h"
#include "widgets/Button.h"
#include "widgets/Chip.h"
#include "widgets/ChipRow.h"
#include "widgets/Icons.h"
#include "widgets/LoadError.h"
#include "widgets/LoadStack.h"
#include "widgets/Surface.h"
#include "widgets/Text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

OrdersScreen::OrdersScreen(QWidget *parent) : QWidget(parent) {
    const Theme &t = theme::current();
    setObjectName(QStringLiteral("ordersScreen"));
    setFocusPolicy(Qt::StrongFocus);
    // Made before the parts, since `_listPane()` connects the chips and the list to it. As a child
    // it is destroyed with the screen.
    _board = new OrdersBoard(false, this);

    // The progress indicator while the first load has not ended, the failure pane over the whole
    // screen, or the content: the list pane, a divider, the selected order.
    QPointer<OrdersScreen> self(this);
    // The retry callback is kept by the stack, so it tests the guarded pointer before touching the
    // screen.
    _stack = new LoadStack(
        [self] {
            if (self)
                self->_load();
        },
        this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_stack);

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
            // The pointer is passed as a parameter, which the coroutine copies into its own frame;
            // a capture would stay in the lambda object, which is a temporary here.
            return [](QPointer<OrdersScreen> screen) -> QCoro::Task<> {
                if (stillShown(screen))
                    co_await screen->_board->reloadAfterChange();
            }(self);
        },
        _content);
    row->addWidget(_detail, 1);
    _stack->addWidget(_content);

    // Listening while the screen exists: Qt disconnects a destroyed screen by itself.
    connect(_board, &OrdersBoard::changed, this, [this] { _redraw(); });

    // Comes after all the parts exist, because `_redraw()` touches the chips, the bars, the list
    // and the detail. Drawing before the first load gives the stack the board's starting state.
    _redraw();
    _load();
}

// The one way to load: the first load, the retry of the failure pane, both "다시" buttons and F5
// come through here. It does not wait for the end; drawing the outcome is left to the board's
// `changed`.
void OrdersScreen::_load() {
    if (stillShown(this)) // a signed-out page waiting to be deleted sends nothing
        detach(_board->load(), "loading the orders");
}

// ---------------------------------------------------------------- parts

QWidget *OrdersScreen::_listPane() {
    const Theme &t = theme::current();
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
    // The chips are stored under the filter's number, and `_redraw()` finds them the same way over
    // the same list. A new filter therefore needs a place in `_chips` as well as in
    // `OrdersBoard::filters`.
    for (const Filter f : OrdersBoard::filters) {
        auto *chip = new Chip(OrdersBoard::chipLabel(f), st.filterChip);
        chip->setObjectName(QStringLiteral("filter%1").arg(int(f)));
        connect(chip, &QAbstractButton::clicked, _board, [this, f] { _board->setFilter(f); });
        _chips[int(f)] = chip;
        _chipRow->add(chip);
    }
    barLayout->addWidget(_chipRow);
    column->addWidget(bar);
    column->addWidget(Surface::divider(t.divider, Qt::Horizontal, pane));
    column->addWidget(_cantWatch());
    column->addWidget(_offline());

    // The list and the empty text share one place, so swapping them does not move the chips and
    // bars above.
    _listOrEmpty = new QStackedWidget(pane);
    _list = new OrderList(_listOrEmpty);
    connect(_list, &OrderList::tapped, _board, &OrdersBoard::choose);
    _listOrEmpty->addWidget(_list);
    _empty = ui::label({}, st.emptyFont, st.empty, _listOrEmpty);
    _empty->setObjectName(QStringLiteral("emptyText"));
    _empty->setAlignment(Qt::AlignCenter);
    _listOrEmpty->addWidget(_empty);
    // The stretch gives the list all the height left over, so it shrinks when a warning bar shows
    // and grows back when the bar hides.
    column->addWidget(_listOrEmpty, 1);
    return pane;
}

// Builds the bar once and keeps pointers to the bar and its second line; `_redraw()` fills and
// shows them. The title is fixed, the line comes from the board.
QWidget *OrdersScreen::_cantWatch() {
    const auto &st = theme::current().orders;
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
    again->setFocusPolicy(Qt::TabFocus); // by Tab; a click leaves the keyboard with the list
    connect(again, &QAbstractButton::clicked, this, [this] { _load(); });
    row->addWidget(again, 0, Qt::AlignVCenter);
    _cantWatchBar = bar;
    // Read out by a screen reader when it shows: the owner may not be looking.
    accessible::markAlert(bar);
    return bar;
}

QWidget *OrdersScreen::_offline() {
    const auto &st = theme::current().orders;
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
    // As on the other bar, a click must not take the keyboard from the list.
    again->setFocusPolicy(Qt::TabFocus);
    connect(again, &QAbstractButton::clicked, this, [this] { _load(); });
    row->addWidget(again, 0, Qt::AlignVCenter);
    _offlineBar = bar;
    return bar;
}

// ---------------------------------------------------------------- drawing

QWidget *OrdersScreen::current() const { return _stack->currentWidget(); }

LoadError *OrdersScreen::loadError() const { return _stack->failure(); }

// Sets the whole page from the board on each change, with no record of what changed. When
// `showState` returns false the content is neither brought up nor updated, so its widgets keep
// their last values until a later call gets past that point.
void OrdersScreen::_redraw() {
    const OrdersBoard &b = *_board;
    if (!_stack->showState(b.loading(), b.error()))
        return;
    _stack->setCurrentWidget(_content);

    for (const Filter f : OrdersBoard::filters) {
        Chip *chip = _chips[int(f)];
        chip->setLabel(b.chipText(f));
        const bool calling = b.calling(f);
        // Two independent facts give four tones: whether the filter is the current one and whether
        // it is calling. A calling filter that is not current gets `accent`, and `currentAccent`
        // once it is chosen.
        chip->setTone(f == b.filter() ? (calling ? Chip::Tone::currentAccent : Chip::Tone::current)
                                      : (calling ? Chip::Tone::accent : Chip::Tone::plain));
    }
    // Once, after all the labels are set, since new texts may change the chips' widths.
    _chipRow->relayout();

    _cantWatchBar->setVisible(b.cantWatch());
    _cantWatchLine->setText(b.cantWatchLine());
    // The name is read back from the label, so the line has to be set first. It joins title and
    // line because the bar is announced as one alert.
    _cantWatchBar->setAccessibleName(QStringLiteral("새 주문을 못 받고 있어요. ") + _cantWatchLine->text());
    _offlineBar->setVisible(b.offlineAt().has_value());
    if (b.offlineAt())
        _offlineLabel->setText(b.offlineLine());

    // One copy serves both the empty test and the list, so the two agree.
    const QList<RadaOrder> shown = b.shown();
    if (shown.isEmpty()) {
        _empty->setText(OrdersBoard::emptyText(b.filter()));
        _listOrEmpty->setCurrentWidget(_empty);
    } else {
        _listOrEmpty->setCurrentWidget(_list);
    }
    // Called for an empty result as well; otherwise the hidden list would keep the rows of the
    // previous filter.
    _list->setOrders(shown, b.chosenId(), b.filter() == Filter::all);

    _detail->setOrder(b.chosen()); // the newest copy of the selected order, or none
}

// ---------------------------------------------------------------- keyboard

void OrdersScreen::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!_focusTaken) {
        // Later showings leave the focus alone, so coming back to the page does not take the
        // keyboard from a widget that had it.
        _focusTaken = true;
        setFocus(Qt::OtherFocusReason); // the screen holds the keyboard from its first showing
    }
}

// Up and Down move the choice, F5 loads again, Escape calls the board's `quiet()`. The keypad
// modifier is left out of the test on purpose: macOS sets it on arrow keys, which would otherwise
// not count as plain.
void OrdersScreen::keyPressEvent(QKeyEvent *e) {
    // Only plain keys count (a held arrow repeats as plain presses).
    if (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) {
        // The base class ignores the key, so it travels on to the parent widget and a shortcut
        // such as Ctrl+F5 is not taken here.
        QWidget::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The choice moves on the board first and is then read back, because the row to reveal is
        // the new one; with nothing chosen the list does not scroll.
        _board->moveChoice(e->key() == Qt::Key_Up ? -1 : +1);
        if (const auto id = _board->chosenId())
            _list->reveal(*id); // the selected row stays in view
        break;
    case Qt::Key_F5:
        _load();
        break;
    case Qt::Key_Escape:
        _board->quiet();
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // Reached by the handled keys only; accepting stops them from going on to the parent as well.
    e->accept();
}
