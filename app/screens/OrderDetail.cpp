#include "OrderDetail.h"

#include "TolvaneApp.h"
#include "boards/OrderDetailBoard.h"
#include "boards/OrderMaps.h"
#include "config/Links.h"
#include "models/Money.h"
#include "platform/Platform.h"
#include "screens/OrderMap.h"
#include "services/Failure.h"
#include "services/Log.h"
#include "services/RadaApi.h"
#include "services/Tasks.h"
#include "theme/Theme.h"
#include "widgets/Box.h"
#include "widgets/Button.h"
#include "widgets/Card.h"
#include "widgets/CheckMark.h"
#include "widgets/Dialog.h"
#include "widgets/Icons.h"
#include "widgets/ImageLoader.h"
#include "widgets/NetImage.h"
#include "widgets/PickLine.h"
#include "widgets/Pill.h"
#include "widgets/StatusChip.h"
#include "widgets/Surface.h"
#include "widgets/Text.h"
#include "widgets/TextField.h"
#include "widgets/Toast.h"

#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const theme::OrderDetailStyle &detailStyle() { return Rada::theme().orders.detail; }

// A small rounded label in one of the style's tones (the count badge, the quantity pill).
Pill *badge(const QString &text, const theme::Tone &tone, QWidget *parent) {
    auto *pill = new Pill(detailStyle().badge, parent);
    pill->set(text, tone);
    return pill;
}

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
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
};

QHBoxLayout *row(int spacing = 8) {
    auto *r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(spacing);
    return r;
}

} // namespace

OrderDetail::OrderDetail(std::function<QCoro::Task<>()> onChanged, std::chrono::milliseconds courierPeriod,
                         QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("orderDetail"));
    _board = new OrderDetailBoard(std::move(onChanged), this);
    _maps = new OrderMaps(this);
    const auto &st = detailStyle();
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
    auto *ask = ui::label(QStringLiteral("왼쪽에서 주문을 골라 주세요"), st.emptyFont, st.empty, _empty);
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
    Rada::styleScrollBars(_scroll);
    column->addWidget(_scroll, 1);
    column->addWidget(Surface::divider(Rada::theme().divider, Qt::Horizontal, shown));
    _bar = new Surface(st.barGround, shown);
    _bar->setObjectName(QStringLiteral("detailActions"));
    _bar->setFixedHeight(st.barHeight);
    auto *bar = new QHBoxLayout(_bar);
    bar->setContentsMargins(st.barPadding);
    bar->setSpacing(st.barSpacing);
    _cancelButton = new Button(QString(), st.cancelButton, _bar);
    _cancelButton->setObjectName(QStringLiteral("detailCancel"));
    _cancelButton->setFixedWidth(st.cancelWidth);
    _cancelButton->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(_cancelButton);
    _main = new Button(QString(), st.endedButton, _bar);
    _main->setObjectName(QStringLiteral("detailMain"));
    _main->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(_main, 1);
    column->addWidget(_bar);
    connect(_cancelButton, &QAbstractButton::clicked, this, [this] { detach(_cancel(), "cancelling an order"); });
    connect(_main, &QAbstractButton::clicked, this, [this] {
        if (const auto &o = order())
            if (const auto target = OrderDetailBoard::nextStatus(*o))
                detach(_confirmMove(*target, OrderDetailBoard::mainLabel(*o)), "moving an order");
    });
    _stack->addWidget(shown);
    _courierTimer = new QTimer(this);
    _courierTimer->setObjectName(QStringLiteral("courierTimer"));
    _courierTimer->setInterval(courierPeriod);
    connect(_courierTimer, &QTimer::timeout, this, [this] { detach(_board->pollCourier(), "the courier poll"); });

    connect(_board, &OrderDetailBoard::changed, this, &OrderDetail::_redraw);
    connect(_board, &OrderDetailBoard::busyChanged, this, &OrderDetail::_actions);
    connect(_board, &OrderDetailBoard::printingChanged, this, &OrderDetail::_showPrinting);
    connect(_board, &OrderDetailBoard::failed, this, [this](const QString &text) {
        if (stillShown(this))
            Toast::show(this, text);
    });
    // A destination's map that failed is left out from now on, after the current frame.
    connect(_maps, &OrderMaps::died, this, [this] { QTimer::singleShot(0, this, &OrderDetail::_redraw); });
    _redraw();
    _watchCourier();
}

OrderDetail::~OrderDetail() { _courierTimer->stop(); }

const std::optional<RadaOrder> &OrderDetail::order() const { return _board->order(); }

void OrderDetail::setOrder(std::optional<RadaOrder> order) {
    // Another order, or the same in another status: the courier is watched anew.
    if (_board->setOrder(std::move(order)))
        _watchCourier();
}

void OrderDetail::_showPrinting() {
    if (!_print)
        return;
    const bool printing = _board->printing();
    _print->setText(printing ? QStringLiteral("인쇄하는 중…") : QStringLiteral("인쇄"));
    _print->setEnabled(!printing);
}

void OrderDetail::_call(const QString &phone) {
    static const QRegularExpression notDialled(QStringLiteral("[^0-9+]"));
    const QString number = QString(phone).remove(notDialled);
    if (number.isEmpty())
        return;
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(number);
    bool opened = false;
    try {
        opened = platform::urlOpener().open(url);
    } catch (const std::exception &) {
        swallowed(lcApp(), "opening the phone link");
    }
    if (!opened && isVisible())
        Toast::show(this, QStringLiteral("전화를 걸 수 없어요 · %1").arg(phone));
}

// ---------------------------------------------------------------- drawing

void OrderDetail::_redraw() {
    const std::optional<RadaOrder> &shownOrder = order();
    if (!shownOrder) {
        _stack->setCurrentWidget(_empty);
        _actions();
        if (_content) {
            _content->deleteLater();
            _scroll->takeWidget();
            _content = nullptr;
        }
        _drawn.reset();
        _lines.clear();
        _pickCount = nullptr;
        _smallMap = nullptr;
        return;
    }
    const RadaOrder &o = *shownOrder;
    const bool withMap = o.hasSpot() && !_maps->isDead(o);
    if (_content && _drawn == o && _drawnWithMap == withMap) {
        _update(o); // the same order: its picked lines and the courier change in place
        _actions();
        return;
    }
    const auto &st = detailStyle();
    const int scrolled = _scroll->verticalScrollBar()->value();
    _lines.clear();
    _pickCount = nullptr;
    _smallMap = nullptr;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("detailContent"));
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(st.padding);
    column->setSpacing(st.blockGap);
    column->addWidget(_head(o));
    column->addWidget(_who(o));
    column->addWidget(_items(o));
    column->addWidget(_money(o));
    column->addWidget(_timeline(o));
    column->addStretch(1);
    if (QWidget *old = _scroll->takeWidget())
        old->deleteLater();
    _scroll->setWidget(content);
    _content = content;
    _stack->setCurrentWidget(_scroll->parentWidget());
    _scroll->verticalScrollBar()->setValue(scrolled);
    _drawn = o;
    _drawnWithMap = withMap;
    _actions();
}

void OrderDetail::_update(const RadaOrder &o) {
    const QSet<int> picked = _board->pickedOf(o);
    for (qsizetype k = 0; k < _lines.size(); ++k)
        _tick(_lines[k], picked.contains(int(k)));
    if (_pickCount)
        _countPicked(_pickCount, int(picked.size()), int(o.items.size()));
    if (_smallMap)
        _smallMap->spotMoved();
}

void OrderDetail::_tick(const DrawnLine &line, bool ticked) {
    const auto &st = detailStyle();
    if (line.mark)
        line.mark->setTicked(ticked);
    ui::setTextColor(line.name, ticked ? st.namePicked : st.name);
    QFont f = st.nameFont;
    f.setStrikeOut(ticked);
    line.name->setFont(f);
}

void OrderDetail::_countPicked(Pill *count, int picked, int lines) {
    const auto &st = detailStyle();
    count->set(OrderDetailBoard::pickCountText(picked, lines), picked >= lines ? st.allPicked : st.somePicked);
}

QWidget *OrderDetail::_head(const RadaOrder &o) {
    const auto &st = detailStyle();
    auto *head = new QWidget;
    auto *line = row(10);
    head->setLayout(line);
    line->addWidget(new StatusChip(o.status, o.pickup, head));
    auto *number = ui::label(o.no(), st.numberFont, Rada::theme().text, head);
    number->setObjectName(QStringLiteral("detailNumber"));
    line->addWidget(number);
    line->addStretch(1);
    static const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    auto *time = ui::label(korean.toString(o.createdAt.toLocalTime(), QStringLiteral("M월 d일 HH:mm")), st.headTimeFont,
                           st.headTime, head);
    time->setObjectName(QStringLiteral("detailTime"));
    line->addWidget(time);
    // "인쇄": the order's slip once more on the chosen printer, without a dialog.
    _print = new Button(QString(), st.printButton, head);
    _print->setObjectName(QStringLiteral("detailPrint"));
    _print->setIconShape(Icon::printer);
    _print->setFocusPolicy(Qt::NoFocus);
    connect(_print, &QAbstractButton::clicked, this, [this] { detach(_board->print(), "printing an order"); });
    _showPrinting();
    line->addWidget(_print);
    return head;
}

QWidget *OrderDetail::_who(const RadaOrder &o) {
    const auto &st = detailStyle();
    auto *card = new Card(detailStyle());
    card->setObjectName(QStringLiteral("detailWho"));
    auto *top = row(12);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(st.lineGap);
    const QString who = o.recipientLine();
    auto *name =
        ui::label(who.isEmpty() ? QStringLiteral("받는 분 정보 없음") : who, st.whoFont, Rada::theme().text, card);
    name->setObjectName(QStringLiteral("detailRecipient"));
    lines->addWidget(name);
    auto *placeRow = row(6);
    placeRow->addWidget(new IconView(o.pickup ? Icon::store : Icon::pin, st.placeIconSize, st.place, card), 0,
                        Qt::AlignTop);
    auto *place = ui::label(o.pickup ? QStringLiteral("직접 가지러 오세요") : o.address, st.placeFont, st.place, card);
    place->setObjectName(QStringLiteral("detailPlace"));
    place->setWordWrap(true);
    placeRow->addWidget(place, 1);
    lines->addLayout(placeRow);
    if (!o.memo.isEmpty()) {
        auto *box = new Box(st.memoGround, card);
        auto *inside = new QVBoxLayout(box);
        inside->setContentsMargins(12, 8, 12, 8);
        auto *memo = ui::label(QStringLiteral("요청 · %1").arg(o.memo), st.memoFont, st.memo, box);
        memo->setObjectName(QStringLiteral("detailMemo"));
        memo->setWordWrap(true);
        inside->addWidget(memo);
        lines->addWidget(box);
    }
    top->addLayout(lines, 1);
    if (!o.phone.trimmed().isEmpty()) {
        auto *call = new Button(QStringLiteral("전화"), st.callButton, card);
        call->setObjectName(QStringLiteral("detailCall"));
        call->setIconShape(Icon::phone);
        call->setFocusPolicy(Qt::NoFocus);
        const QString phone = o.phone;
        connect(call, &QAbstractButton::clicked, this, [this, phone] { _call(phone); });
        top->addWidget(call, 0, Qt::AlignTop);
    }
    card->column()->addLayout(top);
    if (o.hasSpot() && !_maps->isDead(o)) {
        card->column()->addSpacing(12 - st.lineGap);
        auto *map = new MapArea(_maps, _board, o, st.smallMapHeight, {}, card);
        _smallMap = map;
        connect(map, &MapArea::opened, this, [this, o] { _bigMap(o); });
        connect(map, &MapArea::routePressed, this, [this, o] { _openMap(o); });
        card->column()->addWidget(map);
        if (o.courierLat && o.courierLng) {
            card->column()->addSpacing(8 - st.lineGap);
            card->column()->addWidget(_courierLine(o));
        }
    }
    return card;
}

QWidget *OrderDetail::_items(const RadaOrder &o) {
    const auto &st = detailStyle();
    auto *card = new Card(detailStyle());
    card->setObjectName(QStringLiteral("detailItems"));
    card->column()->setSpacing(0);
    const bool canPick = OrderDetailBoard::canPick(o);
    const QSet<int> picked = _board->pickedOf(o);
    if (canPick) {
        auto *header = row(10);
        header->addWidget(ui::label(QStringLiteral("담을 것"), st.itemsTitleFont, Rada::theme().text, card));
        header->addWidget(ui::label(QStringLiteral("봉투에 넣은 줄을 눌러 표를 하세요"), st.hintFont, st.hint, card));
        header->addStretch(1);
        _pickCount = new Pill(st.badge, card);
        _pickCount->setObjectName(QStringLiteral("detailPickCount"));
        _countPicked(_pickCount, int(picked.size()), int(o.items.size()));
        header->addWidget(_pickCount);
        card->column()->addLayout(header);
        card->column()->addSpacing(12);
    }
    for (int k = 0; k < o.items.size(); ++k) {
        if (k > 0)
            card->column()->addWidget(Surface::divider(Rada::theme().divider, Qt::Horizontal, card));
        card->column()->addWidget(_item(o, k, canPick, picked.contains(k)));
    }
    if (const QString extras = o.extrasLine(); !extras.isEmpty()) {
        card->column()->addSpacing(12);
        auto *box = new Box(st.extrasGround, card);
        auto *inside = new QHBoxLayout(box);
        inside->setContentsMargins(12, 10, 12, 10);
        inside->setSpacing(8);
        inside->addWidget(new IconView(Icon::plusCircle, 20, st.extras, box));
        auto *text = ui::label(QStringLiteral("%1 함께 넣어 주세요").arg(extras), st.extrasFont, st.extras, box);
        text->setObjectName(QStringLiteral("detailExtras"));
        inside->addWidget(text, 1);
        card->column()->addWidget(box);
    }
    return card;
}

QWidget *OrderDetail::_item(const RadaOrder &o, int index, bool canPick, bool ticked) {
    const auto &st = detailStyle();
    const OrderItem &item = o.items[index];
    QPointer<OrderDetailBoard> board(_board);
    const RadaOrder order = o;
    auto *line = new PickLine(canPick, [board, order, index] {
        if (board)
            detach(board->togglePick(order, index), "picking a line");
    });
    line->setObjectName(QStringLiteral("detailLine%1").arg(index));
    auto *r = row(12);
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
    drawn.name = new QLabel(item.name, line);
    drawn.name->setObjectName(QStringLiteral("detailName%1").arg(index));
    drawn.name->setWordWrap(true);
    _tick(drawn, ticked);
    _lines << drawn;
    auto *name = drawn.name;
    texts->addStretch(1);
    texts->addWidget(name);
    if (!item.size.isEmpty())
        texts->addWidget(ui::label(item.size, st.sizeFont, st.size, line));
    texts->addStretch(1);
    r->addLayout(texts, 1);
    r->addWidget(badge(QStringLiteral("%1개").arg(item.qty), st.qty, line));
    auto *amount = ui::label(money::won(item.amount()), st.amountFont, Rada::theme().text, line);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setFixedWidth(st.amountWidth);
    r->addWidget(amount);
    return line;
}

QWidget *OrderDetail::_money(const RadaOrder &o) {
    const auto &st = detailStyle();
    auto *card = new Card(detailStyle());
    card->setObjectName(QStringLiteral("detailMoney"));
    auto addRow = [&](const QString &label, qint64 amount, const QString &name) {
        auto *r = row();
        auto *l = ui::label(label, st.moneyLabelFont, st.moneyLabel, card);
        l->setObjectName(name + QStringLiteral("Label"));
        r->addWidget(l);
        r->addStretch(1);
        auto *a = ui::label(money::won(amount), st.moneyFont, Rada::theme().text, card);
        a->setObjectName(name);
        r->addWidget(a);
        card->column()->addLayout(r);
    };
    addRow(QStringLiteral("상품 가격"), o.total - o.deliveryFee - o.extraFee, QStringLiteral("moneyGoods"));
    if (o.extraFee > 0)
        addRow(o.extrasLine(), o.extraFee, QStringLiteral("moneyExtras"));
    if (!o.pickup)
        addRow(QStringLiteral("배달비"), o.deliveryFee, QStringLiteral("moneyDelivery"));
    card->column()->addWidget(Surface::divider(Rada::theme().divider, Qt::Horizontal, card));
    auto *total = row();
    total->addWidget(ui::label(QStringLiteral("합계"), st.totalLabelFont, Rada::theme().text, card));
    total->addWidget(ui::label(QStringLiteral("만나서 결제"), st.payNoteFont, st.hint, card));
    total->addStretch(1);
    auto *sum = ui::label(money::won(o.total), st.totalFont, Rada::theme().text, card);
    sum->setObjectName(QStringLiteral("moneyTotal"));
    total->addWidget(sum);
    card->column()->addLayout(total);
    return card;
}

QWidget *OrderDetail::_timeline(const RadaOrder &o) {
    const auto &st = detailStyle();
    auto *card = new Card(detailStyle());
    card->setObjectName(QStringLiteral("detailTimeline"));
    card->column()->setSpacing(st.stepGap);
    card->column()->addWidget(ui::label(QStringLiteral("진행"), st.timelineTitleFont, Rada::theme().text, card));
    card->column()->addWidget(_step(QStringLiteral("주문 들어옴"), o.createdAt, false, std::nullopt));
    card->column()->addWidget(_step(QStringLiteral("접수"), o.acceptedAt, false, o.createdAt));
    card->column()->addWidget(_step(o.pickup ? QStringLiteral("준비 완료") : QStringLiteral("배송 시작"),
                                    o.deliveringAt, false, o.acceptedAt));
    card->column()->addWidget(
        _step(o.pickup ? QStringLiteral("수령 완료") : QStringLiteral("배송 완료"), o.doneAt, true, o.deliveringAt));
    if (o.status == OrderStatus::canceled) {
        auto *r = new QWidget(card);
        auto *line = row(8);
        r->setLayout(line);
        line->addWidget(new IconView(Icon::cancelCircle, st.stepIconSize, st.canceled, r));
        auto *text = ui::label(o.cancelReason.isEmpty() ? QStringLiteral("취소된 주문이에요")
                                                        : QStringLiteral("취소 · %1").arg(o.cancelReason),
                               st.stepFont, st.canceled, r);
        text->setObjectName(QStringLiteral("detailCanceled"));
        text->setWordWrap(true);
        line->addWidget(text, 1);
        card->column()->addWidget(r);
    }
    return card;
}

QWidget *OrderDetail::_step(const QString &label, const std::optional<QDateTime> &at, bool last,
                            const std::optional<QDateTime> &before) {
    Q_UNUSED(last) // the column's spacing leaves no space below the last step
    const auto &st = detailStyle();
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("step ") + label);
    auto *line = row(10);
    w->setLayout(line);
    const bool reached = at.has_value() && at->isValid();
    if (reached) {
        line->addWidget(new IconView(Icon::checkCircle, st.stepIconSize, Rada::theme().brand, w));
    } else {
        line->addWidget(new EmptyCircle(w));
    }
    auto *name = ui::label(label, st.stepFont, reached ? st.stepReached : st.stepWaiting, w);
    name->setFixedWidth(st.stepLabelWidth);
    line->addWidget(name);
    auto *time = new FigureLabel(st.stepTimeFont, reached ? st.stepReached : st.stepWaiting, w);
    time->setText(reached ? at->toLocalTime().toString(QStringLiteral("HH:mm")) : QStringLiteral("—"));
    time->setObjectName(QStringLiteral("stepTime"));
    line->addWidget(time);
    if (reached && before && before->isValid()) {
        if (const QString took = OrderDetailBoard::took(*before, *at); !took.isEmpty()) {
            auto *t = ui::label(QStringLiteral("(%1 걸림)").arg(took), st.tookFont, st.hint, w);
            t->setObjectName(QStringLiteral("stepTook"));
            line->addWidget(t);
        }
    }
    line->addStretch(1);
    return w;
}

// ---------------------------------------------------------------- actions

void OrderDetail::_actions() {
    const auto &st = detailStyle();
    if (!order())
        return;
    const RadaOrder &o = *order();
    const bool live = !o.finished();
    const bool busy = _board->busy();
    _cancelButton->setVisible(live);
    _cancelButton->setText(OrderDetailBoard::cancelLabel(o));
    _cancelButton->setEnabled(!busy);
    if (!live || !OrderDetailBoard::nextStatus(o)) {
        _main->setLook(st.endedButton);
        _main->setText(OrderDetailBoard::mainLabel(o));
        _main->setEnabled(false);
        return;
    }
    _main->setLook(st.mainButton[int(o.status)]);
    _main->setText(busy ? QStringLiteral("보내는 중…") : OrderDetailBoard::mainLabel(o));
    _main->setEnabled(!busy);
}

QCoro::Task<> OrderDetail::_confirmMove(OrderStatus target, QString label) {
    QPointer self(this);
    if (!order())
        co_return;
    const RadaOrder o = *order();
    if (target == OrderStatus::delivering) {
        if (const qsizetype left = _board->leftUnpicked(o)) {
            Dialog::Spec spec{QStringLiteral("아직 안 담은 것이 있어요"),
                              QStringLiteral("%1가지가 표가 안 되어 있습니다.\n그대로 보내시겠어요?").arg(left)};
            spec.buttons = {{QStringLiteral("다시 볼게요"), Dialog::Kind::text}, {label, Dialog::Kind::filled}};
            const int answer = co_await Dialog::ask(this, spec);
            if (!stillShown(self) || answer != 1 || !_board->stillShows(o))
                co_return;
        }
    }
    if (target != OrderStatus::done) {
        co_await _board->move(target);
        co_return;
    }
    Dialog::Spec spec{QStringLiteral("%1 처리할까요?").arg(label),
                      o.pickup
                          ? QStringLiteral("손님이 물건을 가져가신 게 맞나요?\n누르면 되돌릴 수 없어요.")
                          : QStringLiteral("문 앞에 두고 오셨나요?\n손님에게 도착 알림이 가고, 되돌릴 수 없어요.")};
    spec.buttons = {{QStringLiteral("아직이에요"), Dialog::Kind::text}, {label, Dialog::Kind::filled}};
    const int answer = co_await Dialog::ask(this, spec);
    if (!stillShown(self) || answer != 1 || !_board->stillShows(o))
        co_return;
    co_await _board->move(OrderStatus::done);
}

QCoro::Task<> OrderDetail::_cancel() {
    QPointer self(this);
    if (!order())
        co_return;
    const RadaOrder asked = *order();
    const bool rejecting = asked.status == OrderStatus::newOrder;
    const auto &st = detailStyle();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!rejecting) {
        auto *note = ui::label(QStringLiteral("손님에게 이미 접수 알림이 갔어요. 되돌릴 수 없습니다."),
                               st.cancelNoteFont, st.cancelNote, body);
        note->setObjectName(QStringLiteral("cancelNote"));
        note->setWordWrap(true);
        column->addWidget(note);
    }
    auto *field = new TextField(QStringLiteral("사유 (손님에게 그대로 보여요)"), Rada::theme().textField, body);
    field->setObjectName(QStringLiteral("cancelReason"));
    field->edit()->setPlaceholderText(QStringLiteral("예: 재고가 없어요"));
    column->addWidget(field);
    Dialog::Spec spec{rejecting ? QStringLiteral("주문을 거절할까요?") : QStringLiteral("주문을 취소할까요?"),
                      QString()};
    spec.body = body;
    spec.buttons = {{QStringLiteral("닫기"), Dialog::Kind::text},
                    {rejecting ? QStringLiteral("거절하기") : QStringLiteral("취소하기"), Dialog::Kind::dangerText}};
    QPointer<Dialog> dialog = Dialog::open(this, spec);
    if (!dialog)
        co_return;
    connect(field->edit(), &QLineEdit::returnPressed, dialog, [d = dialog.data()] { d->finish(1); });
    field->edit()->setFocus(Qt::OtherFocusReason); // the reason is typed at once
    QPointer<TextField> reasonField(field);
    const int answer = co_await qCoro(dialog.data(), &Dialog::answered);
    const QString reason = reasonField ? reasonField->text().trimmed() : QString();
    if (!stillShown(self) || answer != 1 || !_board->stillShows(asked))
        co_return;
    co_await _board->move(OrderStatus::canceled, reason);
}

// ---------------------------------------------------------------- courier and maps

void OrderDetail::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    _watchCourier(); // shown again: asked at once, then every period
}

void OrderDetail::hideEvent(QHideEvent *e) {
    QWidget::hideEvent(e);
    _courierTimer->stop();
}

void OrderDetail::_watchCourier() {
    _courierTimer->stop();
    if (isVisible() && order() && order()->status == OrderStatus::delivering) {
        detach(_board->pollCourier(), "the courier poll");
        _courierTimer->start();
    }
}

void OrderDetail::_zoom(int step) {
    if (!_maps->zoom(step))
        return;
    _redraw();
    const QSize big = _maps->bigSize();
    _warm(_maps->level() + step, big.height(), big.width()); // the next level in the same direction, ahead
}

void OrderDetail::_warm(int level, int h, int w) {
    const std::optional<RadaOrder> &o = order();
    if (!o || !o->hasSpot() || level < OrderMaps::minLevel || level > OrderMaps::maxLevel)
        return;
    ImageLoader::i().warm(QUrl(links::orderMapUrl(*o->lat, *o->lng, w, h, level)), w);
}

void OrderDetail::_bigMap(const RadaOrder &o) {
    const auto &st = detailStyle();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("bigMap"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    auto *header = row(8);
    header->setContentsMargins(20, 14, 12, 14);
    auto *title = ui::label(o.address.isEmpty() ? QStringLiteral("배달 장소") : o.address, st.bigMapTitleFont,
                            Rada::theme().text, body);
    title->setObjectName(QStringLiteral("bigMapTitle"));
    header->addWidget(title, 1);
    auto *close = new Button(QString(), Rada::theme().textButton, body);
    close->setObjectName(QStringLiteral("bigMapClose"));
    close->setIconShape(Icon::close);
    close->setToolTip(QStringLiteral("닫기"));
    header->addWidget(close);
    column->addLayout(header);
    QPointer<OrderDetail> self(this);
    // The zoom callback: the step, then the dialog's map asks for the image of the new level.
    auto area = std::make_shared<QPointer<MapArea>>();
    auto *zoomable = new MapArea(
        _maps, _board, o, st.bigMapHeight,
        [self, area](int step) {
            if (!stillShown(self))
                return;
            const int before = self->_maps->level();
            self->_zoom(step);
            if (self->_maps->level() != before && *area)
                (*area)->refresh(); // the dialog drawn again only when the level changed
        },
        body);
    *area = zoomable;
    connect(zoomable, &MapArea::routePressed, this, [this, o] { _openMap(o); });
    column->addWidget(zoomable);
    Dialog::Spec spec;
    spec.body = body;
    spec.width = 1100;
    spec.windowMargin = 24; // the window's width less 48, at most 1100, also when the window changes
    spec.padding = QMargins(0, 0, 0, 0);
    Dialog *dialog = Dialog::open(this, spec);
    if (!dialog)
        return;
    dialog->setObjectName(QStringLiteral("bigMapDialog"));
    connect(close, &QAbstractButton::clicked, dialog, [dialog] { dialog->finish(Dialog::noAnswer); });
}

void OrderDetail::_openMap(const RadaOrder &o) {
    const QString who = o.recipientLine();
    const QString name = who.isEmpty() ? QStringLiteral("배달지") : who;
    bool opened = false;
    try {
        opened = platform::urlOpener().open(QUrl(links::kakaoRouteUrl(name, o.lat.value_or(0), o.lng.value_or(0))));
    } catch (const std::exception &) {
        swallowed(lcApp(), "opening the route");
    }
    if (!opened && isVisible())
        Toast::show(this, QStringLiteral("지도를 열 수 없어요."));
}

QWidget *OrderDetail::_courierLine(const RadaOrder &o) {
    const auto &st = detailStyle();
    const bool done = o.status == OrderStatus::done;
    const QColor color = done ? st.courierDone : st.courierOnWay;
    auto *w = new QWidget;
    auto *line = row(6);
    w->setLayout(line);
    line->addWidget(new IconView(done ? Icon::checkCircle : Icon::scooter, 18, color, w));
    auto *text = ui::label(OrderDetailBoard::courierText(o), st.courierLineFont, color, w);
    text->setObjectName(QStringLiteral("courierLine"));
    text->setWordWrap(true);
    line->addWidget(text, 1);
    return w;
}
