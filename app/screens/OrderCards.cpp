/*
 * Builds the detail view of one order as a column of cards and keeps the few widgets that change
 * later. The constructor makes the parts from top to bottom, taking texts and rules from the board
 * and sums from the order's own copy. Afterwards there are two ways to update: `refresh` redraws
 * picks and the map's spot, and the board's `printingChanged` redraws the print button. Presses go
 * to the board, except that opening the big map is announced with a signal. Ticks are matched to
 * order lines by position, so lines must be added in the order's sequence.
 */
#include "OrderCards.h"

#include "boards/OrderDetailBoard.h"
#include "config/Links.h"
#include "models/Money.h"
#include "screens/OrderMap.h"
#include "services/Tasks.h"
#include "theme/Theme.h"
#include "widgets/Box.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/CheckMark.h"
#include "widgets/Icons.h"
#include "widgets/NetImage.h"
#include "widgets/PickLine.h"
#include "widgets/Pill.h"
#include "widgets/StatusChip.h"
#include "widgets/Surface.h"
#include "widgets/Text.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const theme::OrderDetailStyle &detailStyle() { return theme::current().orders.detail; }

// The empty grey circle of a step not reached.
class EmptyCircle final : public QWidget {
public:
    explicit EmptyCircle(QWidget *parent = nullptr) : QWidget(parent) {
        setFixedSize(detailStyle().stepIconSize, detailStyle().stepIconSize);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(detailStyle().stepCircle, 2));
        // The pen is 2 wide and centred on the outline, so the inset keeps the stroke inside the
        // widget: in a square of 24 the outline runs from 2 to 22 and the ink from 1 to 23.
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
};

QHBoxLayout *row(int spacing = 8) {
    auto *r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(spacing);
    return r;
}

// Gives each sum a fixed object name that does not depend on the label's wording. The empty name
// is left for a value outside the enum.
QString moneyName(OrderDetailBoard::MoneyPart part) {
    switch (part) {
    case OrderDetailBoard::MoneyPart::goods:
        return QStringLiteral("moneyGoods");
    case OrderDetailBoard::MoneyPart::extras:
        return QStringLiteral("moneyExtras");
    case OrderDetailBoard::MoneyPart::delivery:
        return QStringLiteral("moneyDelivery");
    }
    return {};
}

} // namespace

// Whether there is a map is settled here once; `refresh` can move its spot but neither adds nor
// removes the map.
OrderCards::OrderCards(OrderDetailBoard *board, const RadaOrder &order, QWidget *parent)
    : QWidget(parent), _board(board), _order(order), _withMap(board->showsMap(order)) {
    const auto &st = detailStyle();
    setObjectName(QStringLiteral("detailContent"));
    setAutoFillBackground(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(st.padding);
    column->setSpacing(st.blockGap);
    column->addWidget(_head());
    column->addWidget(_who());
    column->addWidget(_items());
    column->addWidget(_money());
    column->addWidget(_timeline());
    column->addStretch(1);
    // Connected after `_head` has made the print button, which `_showPrinting` uses without a
    // check.
    connect(board, &OrderDetailBoard::printingChanged, this, &OrderCards::_showPrinting);
}

// Changes only ticks, the pick count and the map's spot. Texts, sums and timeline stay as they
// were built from the order.
void OrderCards::refresh() {
    if (!_board)
        return;
    // The set holds positions in the order's list of items, and `_lines` was filled in the same
    // sequence, so position `k` means the same line in both.
    const QSet<int> picked = _board->pickedOf(_order);
    for (qsizetype k = 0; k < _lines.size(); ++k)
        _tick(_lines[k], picked.contains(int(k)));
    // The count exists only for an order whose lines can be picked.
    if (_pickCount)
        _countPicked(int(picked.size()), int(_order.items.size()));
    if (_smallMap)
        _smallMap->spotMoved();
}

void OrderCards::_tick(const DrawnLine &line, bool ticked) {
    const auto &st = detailStyle();
    // Lines that cannot be picked have no mark, yet their name still gets its colour and font
    // here.
    if (line.mark)
        line.mark->setTicked(ticked);
    ui::setTextColor(line.name, ticked ? st.namePicked : st.name);
    // Starts from the theme's font each time and sets the strike-out either way, so unticking a
    // line takes its stroke away again.
    QFont f = st.nameFont;
    f.setStrikeOut(ticked);
    line.name->setFont(f);
}

void OrderCards::_countPicked(int picked, int lines) {
    const auto &st = detailStyle();
    // With 3 of 5 lines picked the pill has the colours for some, with 5 of 5 those for all. An
    // order without lines compares 0 with 0 and counts as all picked.
    _pickCount->set(OrderDetailBoard::pickCountText(picked, lines), picked >= lines ? st.allPicked : st.somePicked);
}

void OrderCards::_showPrinting() {
    if (!_board)
        return;
    _print->setText(_board->printLabel());
    // Disabled while a print is under way, so a second press cannot send the same slip again.
    _print->setEnabled(!_board->printing());
}

QWidget *OrderCards::_head() {
    const auto &st = detailStyle();
    auto *head = new QWidget;
    auto *line = row(10);
    head->setLayout(line);
    line->addWidget(new StatusChip(_order.status, _order.pickup, head));
    auto *number = ui::label(_order.no(), st.numberFont, theme::current().text, head);
    number->setObjectName(QStringLiteral("detailNumber"));
    line->addWidget(number);
    line->addStretch(1);
    auto *time = ui::label(OrderDetailBoard::timeText(_order), st.headTimeFont, st.headTime, head);
    time->setObjectName(QStringLiteral("detailTime"));
    line->addWidget(time);
    // "인쇄": the order's slip once more on the chosen printer, without a dialog.
    _print = new Button(QString(), st.printButton, head);
    _print->setObjectName(QStringLiteral("detailPrint"));
    _print->setIconShape(Icon::printer);
    _print->setFocusPolicy(Qt::TabFocus); // by Tab, never from a click
    connect(_print, &QAbstractButton::clicked, this, [this] {
        if (_board)
            detach(_board->print(), "printing an order");
    });
    // Gives the button its first text and state; it was made with an empty text, and the signal
    // speaks only of later changes.
    _showPrinting();
    line->addWidget(_print);
    return head;
}

QWidget *OrderCards::_who() {
    const auto &st = detailStyle();
    auto *card = new Card(st.card);
    card->setObjectName(QStringLiteral("detailWho"));
    auto *top = row(12);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(st.lineGap);
    auto *name = ui::label(OrderDetailBoard::recipientText(_order), st.whoFont, theme::current().text, card);
    name->setObjectName(QStringLiteral("detailRecipient"));
    lines->addWidget(name);
    auto *placeRow = row(6);
    // The icon is held at the top, so it stays beside the first line when a long place wraps.
    placeRow->addWidget(new IconView(_order.pickup ? Icon::store : Icon::pin, st.placeIconSize, st.place, card), 0,
                        Qt::AlignTop);
    auto *place = ui::label(OrderDetailBoard::placeText(_order), st.placeFont, st.place, card);
    place->setObjectName(QStringLiteral("detailPlace"));
    place->setWordWrap(true);
    placeRow->addWidget(place, 1);
    lines->addLayout(placeRow);
    // The tinted box is made only when there is a text to put in it, so an order without a memo
    // leaves no empty ground.
    if (const QString memoText = OrderDetailBoard::memoText(_order); !memoText.isEmpty()) {
        auto *box = new Box(st.memoGround, card);
        auto *inside = new QVBoxLayout(box);
        inside->setContentsMargins(12, 8, 12, 8);
        auto *memo = ui::label(memoText, st.memoFont, st.memo, box);
        memo->setObjectName(QStringLiteral("detailMemo"));
        memo->setWordWrap(true);
        inside->addWidget(memo);
        lines->addWidget(box);
    }
    top->addLayout(lines, 1);
    if (OrderDetailBoard::canCall(_order)) {
        auto *call = new Button(OrderDetailBoard::words().call, st.callButton, card);
        call->setObjectName(QStringLiteral("detailCall"));
        call->setIconShape(Icon::phone);
        call->setFocusPolicy(Qt::TabFocus);
        connect(call, &QAbstractButton::clicked, this, [this] {
            if (_board)
                _board->call(_order);
        });
        top->addWidget(call, 0, Qt::AlignTop);
    }
    card->column()->addLayout(top);
    if (_withMap) {
        // The wanted distance is 12 and the layout's own spacing is meant to be part of it, so
        // `lineGap` is taken off: a gap of 4 leaves a spacer of 8.
        card->column()->addSpacing(12 - st.lineGap);
        // The empty function stands where the big map passes its zoom handler, so the small map
        // has no zoom to report.
        _smallMap = new MapArea(_board->maps(), _board, _order, st.smallMapHeight, {}, card);
        // The card does not open the dialog itself; whoever listens gets the order and decides
        // what window to use.
        connect(_smallMap, &MapArea::opened, this, [this] { Q_EMIT bigMapAsked(_order); });
        connect(_smallMap, &MapArea::routePressed, this, [this] {
            if (_board)
                _board->openRoute(_order);
        });
        card->column()->addWidget(_smallMap);
        // Asked only inside the map's branch: an order shown without a map gets no courier line,
        // whatever the board would say about it.
        if (OrderDetailBoard::hasCourierLine(_order)) {
            card->column()->addSpacing(8 - st.lineGap);
            card->column()->addWidget(_courierLine());
        }
    }
    return card;
}

QWidget *OrderCards::_items() {
    const auto &st = detailStyle();
    const auto &words = OrderDetailBoard::words();
    auto *card = new Card(st.card);
    card->setObjectName(QStringLiteral("detailItems"));
    // No spacing from the layout, because the lines bring their own room above and below and the
    // dividers have to sit exactly between them.
    card->column()->setSpacing(0);
    const bool canPick = OrderDetailBoard::canPick(_order);
    // Read once for the whole card, so the count in the header and the ticks on the lines start
    // from the same set.
    const QSet<int> picked = _board->pickedOf(_order);
    if (canPick) {
        auto *header = row(10);
        header->addWidget(ui::label(words.itemsTitle, st.itemsTitleFont, theme::current().text, card));
        header->addWidget(ui::label(words.itemsHint, st.hintFont, st.hint, card));
        header->addStretch(1);
        _pickCount = new Pill(st.badge, card);
        _pickCount->setObjectName(QStringLiteral("detailPickCount"));
        _countPicked(int(picked.size()), int(_order.items.size()));
        header->addWidget(_pickCount);
        card->column()->addLayout(header);
        card->column()->addSpacing(12);
    }
    for (int k = 0; k < _order.items.size(); ++k) {
        // Dividers go between lines only: three lines get two, and none stands above the first.
        if (k > 0)
            card->column()->addWidget(Surface::divider(theme::current().divider, Qt::Horizontal, card));
        card->column()->addWidget(_item(k, canPick, picked.contains(k)));
    }
    if (const QString extras = OrderDetailBoard::extrasText(_order); !extras.isEmpty()) {
        card->column()->addSpacing(12);
        auto *box = new Box(st.extrasGround, card);
        auto *inside = new QHBoxLayout(box);
        inside->setContentsMargins(12, 10, 12, 10);
        inside->setSpacing(8);
        inside->addWidget(new IconView(Icon::plusCircle, 20, st.extras, box));
        auto *text = ui::label(extras, st.extrasFont, st.extras, box);
        text->setObjectName(QStringLiteral("detailExtras"));
        inside->addWidget(text, 1);
        card->column()->addWidget(box);
    }
    return card;
}

QWidget *OrderCards::_item(int index, bool canPick, bool ticked) {
    const auto &st = detailStyle();
    const OrderItem &item = _order.items[index];
    // The handler carries its own board, order and position and does not reach through this
    // widget. It does not draw the tick either; that follows from the board's set in `refresh`.
    auto *line = new PickLine(canPick, [board = _board, order = _order, index] {
        if (board)
            detach(board->togglePick(order, index), "picking a line");
    });
    line->setObjectName(QStringLiteral("detailLine%1").arg(index));
    auto *r = row(12);
    // Half the spacing goes on each side of a line, so a spacing of 24 puts 12 above a divider and
    // 12 below it. An odd value loses one in the division.
    r->setContentsMargins(0, st.lineSpacing / 2, 0, st.lineSpacing / 2);
    line->setLayout(r);
    DrawnLine drawn;
    if (canPick) {
        drawn.mark = new CheckMark(ticked, st, line);
        r->addWidget(drawn.mark);
    }
    auto *thumb = new NetImage(st.thumb, st.thumbRadius, Icon::basket, line);
    thumb->setObjectName(QStringLiteral("detailThumb%1").arg(index));
    thumb->setUrl(links::thumbUrl(item.image, 160), 176);
    r->addWidget(thumb);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Made as a bare label because `_tick` below sets its colour and font, the same way as on
    // every later change.
    drawn.name = new QLabel(item.name, line);
    drawn.name->setObjectName(QStringLiteral("detailName%1").arg(index));
    drawn.name->setWordWrap(true);
    _tick(drawn, ticked);
    // Appended as each line is built, with the mark left out where picking is not possible;
    // `refresh` relies on this sequence.
    _lines << drawn;
    // The stretches before and after the texts share the spare height, which centres name and size
    // beside a taller picture.
    texts->addStretch(1);
    texts->addWidget(drawn.name);
    if (!item.size.isEmpty())
        texts->addWidget(ui::label(item.size, st.sizeFont, st.size, line));
    texts->addStretch(1);
    r->addLayout(texts, 1);
    auto *qty = new Pill(st.badge, line);
    qty->set(OrderDetailBoard::quantityText(item), st.qty);
    r->addWidget(qty);
    auto *amount = ui::label(money::won(item.amount()), st.amountFont, theme::current().text, line);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed width keeps the amounts in one column and the quantities before them aligned,
    // however many digits a price has.
    amount->setFixedWidth(st.amountWidth);
    r->addWidget(amount);
    return line;
}

QWidget *OrderCards::_money() {
    const auto &st = detailStyle();
    const auto &words = OrderDetailBoard::words();
    auto *card = new Card(st.card);
    card->setObjectName(QStringLiteral("detailMoney"));
    for (const OrderDetailBoard::MoneyRow &money : OrderDetailBoard::moneyRows(_order)) {
        const QString name = moneyName(money.part);
        auto *r = row();
        auto *l = ui::label(money.label, st.moneyLabelFont, st.moneyLabel, card);
        // The label takes the amount's name with a suffix, so the two can be told apart:
        // `moneyGoods` is the sum and `moneyGoodsLabel` the words beside it.
        l->setObjectName(name + QStringLiteral("Label"));
        r->addWidget(l);
        r->addStretch(1);
        auto *a = ui::label(money::won(money.amount), st.moneyFont, theme::current().text, card);
        a->setObjectName(name);
        r->addWidget(a);
        card->column()->addLayout(r);
    }
    card->column()->addWidget(Surface::divider(theme::current().divider, Qt::Horizontal, card));
    auto *total = row();
    total->addWidget(ui::label(words.total, st.totalLabelFont, theme::current().text, card));
    total->addWidget(ui::label(words.payNote, st.payNoteFont, st.hint, card));
    total->addStretch(1);
    // Taken from the order itself and not added up from the rows above.
    auto *sum = ui::label(money::won(_order.total), st.totalFont, theme::current().text, card);
    sum->setObjectName(QStringLiteral("moneyTotal"));
    total->addWidget(sum);
    card->column()->addLayout(total);
    return card;
}

QWidget *OrderCards::_timeline() {
    const auto &st = detailStyle();
    auto *card = new Card(st.card);
    card->setObjectName(QStringLiteral("detailTimeline"));
    card->column()->setSpacing(st.stepGap);
    card->column()->addWidget(
        ui::label(OrderDetailBoard::words().timelineTitle, st.timelineTitleFont, theme::current().text, card));
    // The column's spacing leaves no space below the last step.
    for (const OrderDetailBoard::Step &step : OrderDetailBoard::steps(_order)) {
        auto *w = new QWidget(card);
        w->setObjectName(QStringLiteral("step ") + step.label);
        auto *line = row(10);
        w->setLayout(line);
        // Both marks are made to the same size, so the labels after them start at the same place
        // whether a step is reached or not.
        if (step.reached)
            line->addWidget(new IconView(Icon::checkCircle, st.stepIconSize, theme::current().brand, w));
        else
            line->addWidget(new EmptyCircle(w));
        const QColor color = step.reached ? st.stepReached : st.stepWaiting;
        auto *name = ui::label(step.label, st.stepFont, color, w);
        // The fixed width puts the times of the steps under one another, whatever the length of
        // their labels.
        name->setFixedWidth(st.stepLabelWidth);
        line->addWidget(name);
        auto *time = new FigureLabel(st.stepTimeFont, color, w);
        time->setText(step.time);
        time->setObjectName(QStringLiteral("stepTime"));
        line->addWidget(time);
        // The time a step took is added only where the board gives one, so the other rows end
        // after their clock time.
        if (!step.took.isEmpty()) {
            auto *t = ui::label(step.took, st.tookFont, st.hint, w);
            t->setObjectName(QStringLiteral("stepTook"));
            line->addWidget(t);
        }
        line->addStretch(1);
        card->column()->addWidget(w);
    }
    // A cancellation comes after the steps as a row of its own, with the wrapping text taking the
    // rest of the width.
    if (const QString canceled = OrderDetailBoard::canceledText(_order); !canceled.isEmpty()) {
        auto *r = new QWidget(card);
        auto *line = row(8);
        r->setLayout(line);
        line->addWidget(new IconView(Icon::cancelCircle, st.stepIconSize, st.canceled, r));
        auto *text = ui::label(canceled, st.stepFont, st.canceled, r);
        text->setObjectName(QStringLiteral("detailCanceled"));
        text->setWordWrap(true);
        line->addWidget(text, 1);
        card->column()->addWidget(r);
    }
    return card;
}

QWidget *OrderCards::_courierLine() {
    const auto &st = detailStyle();
    // Only a finished order gets the check mark and its colour; any other status that has a
    // courier line shows the scooter.
    const bool done = _order.status == OrderStatus::done;
    const QColor color = done ? st.courierDone : st.courierOnWay;
    auto *w = new QWidget;
    auto *line = row(6);
    w->setLayout(line);
    line->addWidget(new IconView(done ? Icon::checkCircle : Icon::scooter, 18, color, w));
    // Unlike most texts on these cards, which static functions make from the order alone, this one
    // is asked of the board object.
    auto *text = ui::label(_board->courierText(_order), st.courierLineFont, color, w);
    text->setObjectName(QStringLiteral("courierLine"));
    text->setWordWrap(true);
    line->addWidget(text, 1);
    return w;
}
