#include "OrderDetail.h"

#include "config/Links.h"
#include "platform/Platform.h"
#include "screens/Shell.h"
#include "services/Failure.h"
#include "services/Log.h"
#include "services/RadaApi.h"
#include "theme/Theme.h"
#include "widgets/Button.h"
#include "widgets/Icons.h"
#include "widgets/NetImage.h"
#include "widgets/Pill.h"
#include "widgets/StatusChip.h"
#include "widgets/Surface.h"
#include "widgets/Text.h"
#include "widgets/Toast.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const theme::OrderDetailStyle &detailStyle() { return Rada::theme().orders.detail; }

QString won(qint64 amount) { return Shell::_won(amount) + QStringLiteral("원"); }

// A white card with a thin border holding a column of lines.
class Card final : public QWidget {
public:
    explicit Card(QWidget *parent = nullptr) : QWidget(parent) {
        column = new QVBoxLayout(this);
        const int pad = detailStyle().cardPadding;
        column->setContentsMargins(pad, pad, pad, pad);
        column->setSpacing(detailStyle().lineGap);
    }
    QVBoxLayout *column;

protected:
    void paintEvent(QPaintEvent *) override {
        const auto &st = detailStyle();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(st.cardBorder, 1));
        p.setBrush(st.cardGround);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), st.cardRadius, st.cardRadius);
    }
};

// A rounded box of one colour (the request note, the extras).
class Box final : public Surface {
public:
    Box(const QColor &ground, QWidget *parent = nullptr) : Surface(ground, parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color());
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// One picking line: pressed anywhere when it can be.
class PickLine final : public QWidget {
public:
    PickLine(bool pressable, std::function<void()> onPress, QWidget *parent = nullptr)
        : QWidget(parent), _onPress(std::move(onPress)) {
        if (pressable)
            setCursor(Qt::PointingHandCursor);
        _pressable = pressable;
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (_pressable && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onPress)
            _onPress();
    }
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }

private:
    std::function<void()> _onPress;
    bool _pressable = false;
};

// The check box of a picking line: a rounded square, filled green with a white tick while ticked.
class CheckMark final : public QWidget {
public:
    CheckMark(bool ticked, QWidget *parent = nullptr) : QWidget(parent), _ticked(ticked) {
        setFixedSize(detailStyle().checkSize, detailStyle().checkSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(ticked ? QStringLiteral("담음") : QStringLiteral("안 담음"));
    }
    bool ticked() const { return _ticked; }

protected:
    void paintEvent(QPaintEvent *) override {
        const auto &st = detailStyle();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (_ticked) {
            p.setPen(Qt::NoPen);
            p.setBrush(st.check);
            p.drawRoundedRect(box, 6, 6);
            p.drawPixmap(QPoint(2, 2),
                         icons::pixmap(Icon::check, width() - 4, Rada::theme().onBrand, devicePixelRatioF()));
        } else {
            p.setPen(QPen(st.checkBorder, 1.6));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, 6, 6);
        }
    }

private:
    bool _ticked;
};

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

OrderDetail::OrderDetail(std::function<QCoro::Task<>()> onChanged, QWidget *parent)
    : QWidget(parent), onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("orderDetail"));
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

    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    Rada::styleScrollBars(_scroll);
    _stack->addWidget(_scroll);
    _redraw();
}

void OrderDetail::setOrder(std::optional<RadaOrder> order) {
    _order = std::move(order);
    _redraw();
}

bool OrderDetail::_canPick(const RadaOrder &o) { return !o.items.isEmpty() && !o.finished(); }

QSet<int> OrderDetail::_pickedOf(const RadaOrder &o) const {
    if (_state._ticked && _state._tickedFor == o.id)
        return *_state._ticked;
    return QSet<int>(o.picked.begin(), o.picked.end());
}

QString OrderDetail::_took(const QDateTime &from, const QDateTime &to) {
    const qint64 m = from.secsTo(to) / 60;
    if (m < 1)
        return {};
    return m < 60 ? QStringLiteral("%1분").arg(m) : QStringLiteral("%1시간 %2분").arg(m / 60).arg(m % 60);
}

QString OrderDetail::_pickCountText(int picked, int lines) {
    return picked >= lines ? QStringLiteral("다 담았어요") : QStringLiteral("%1/%2 담음").arg(picked).arg(lines);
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

QCoro::Task<> OrderDetail::_togglePick(RadaOrder order, int index) {
    QPointer self(this);
    const QSet<int> base = _pickedOf(order);
    QSet<int> next = base;
    if (!next.remove(index))
        next.insert(index);
    // At once, before the server answers: the tick changes under the owner's finger.
    _state._ticked = next;
    _state._tickedFor = order.id;
    _redraw();
    QString failure;
    try {
        const QSet<int> stored = co_await RadaApi::i().setPicked(order.id, next);
        if (!self)
            co_return;
        _state._ticked = stored;
        _state._tickedFor = order.id;
        _redraw();
        if (onChanged)
            co_await onChanged();
        co_return;
    } catch (const Failure &f) {
        failure = f.text();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    _state._ticked = base;
    _state._tickedFor = order.id;
    _redraw();
    Toast::show(this, failure);
}

// ---------------------------------------------------------------- drawing

void OrderDetail::_redraw() {
    if (!_order) {
        _stack->setCurrentWidget(_empty);
        if (_content) {
            _content->deleteLater();
            _scroll->takeWidget();
            _content = nullptr;
        }
        return;
    }
    const auto &st = detailStyle();
    const int scrolled = _scroll->verticalScrollBar()->value();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("detailContent"));
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(st.padding);
    column->setSpacing(st.blockGap);
    const RadaOrder &o = *_order;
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
    _stack->setCurrentWidget(_scroll);
    _scroll->verticalScrollBar()->setValue(scrolled);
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
    return head;
}

QWidget *OrderDetail::_who(const RadaOrder &o) {
    const auto &st = detailStyle();
    auto *card = new Card;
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
    card->column->addLayout(top);
    return card;
}

QWidget *OrderDetail::_items(const RadaOrder &o) {
    const auto &st = detailStyle();
    auto *card = new Card;
    card->setObjectName(QStringLiteral("detailItems"));
    card->column->setSpacing(0);
    const bool canPick = _canPick(o);
    const QSet<int> picked = _pickedOf(o);
    if (canPick) {
        auto *header = row(10);
        header->addWidget(ui::label(QStringLiteral("담을 것"), st.itemsTitleFont, Rada::theme().text, card));
        header->addWidget(ui::label(QStringLiteral("봉투에 넣은 줄을 눌러 표를 하세요"), st.hintFont, st.hint, card));
        header->addStretch(1);
        const bool all = picked.size() >= o.items.size();
        const theme::Tone &tone = all ? st.allPicked : st.somePicked;
        auto *count = badge(_pickCountText(int(picked.size()), int(o.items.size())), tone, card);
        count->setObjectName(QStringLiteral("detailPickCount"));
        header->addWidget(count);
        card->column->addLayout(header);
        card->column->addSpacing(12);
    }
    for (int k = 0; k < o.items.size(); ++k) {
        if (k > 0)
            card->column->addWidget(Surface::divider(Rada::theme().divider, Qt::Horizontal, card));
        card->column->addWidget(_item(o, k, canPick, picked.contains(k)));
    }
    if (const QString extras = o.extrasLine(); !extras.isEmpty()) {
        card->column->addSpacing(12);
        auto *box = new Box(st.extrasGround, card);
        auto *inside = new QHBoxLayout(box);
        inside->setContentsMargins(12, 10, 12, 10);
        inside->setSpacing(8);
        inside->addWidget(new IconView(Icon::plusCircle, 20, st.extras, box));
        auto *text = ui::label(QStringLiteral("%1 함께 넣어 주세요").arg(extras), st.extrasFont, st.extras, box);
        text->setObjectName(QStringLiteral("detailExtras"));
        inside->addWidget(text, 1);
        card->column->addWidget(box);
    }
    return card;
}

QWidget *OrderDetail::_item(const RadaOrder &o, int index, bool canPick, bool ticked) {
    const auto &st = detailStyle();
    const OrderItem &item = o.items[index];
    QPointer self(this);
    const RadaOrder order = o;
    auto *line = new PickLine(canPick, [self, order, index] {
        if (self)
            self->_togglePick(order, index);
    });
    line->setObjectName(QStringLiteral("detailLine%1").arg(index));
    auto *r = row(12);
    r->setContentsMargins(0, st.lineSpacing / 2, 0, st.lineSpacing / 2);
    line->setLayout(r);
    if (canPick)
        r->addWidget(new CheckMark(ticked, line));
    auto *thumb = new NetImage(st.thumb, st.thumbRadius, Icon::basket, line);
    thumb->setObjectName(QStringLiteral("detailThumb%1").arg(index));
    thumb->setUrl(links::thumbUrl(item.image, 160), 176);
    r->addWidget(thumb);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = ui::label(item.name, st.nameFont, ticked ? st.namePicked : st.name, line);
    name->setObjectName(QStringLiteral("detailName%1").arg(index));
    QFont f = st.nameFont;
    f.setStrikeOut(ticked);
    name->setFont(f);
    name->setWordWrap(true);
    texts->addStretch(1);
    texts->addWidget(name);
    if (!item.size.isEmpty())
        texts->addWidget(ui::label(item.size, st.sizeFont, st.size, line));
    texts->addStretch(1);
    r->addLayout(texts, 1);
    r->addWidget(badge(QStringLiteral("%1개").arg(item.qty), st.qty, line));
    auto *amount = ui::label(won(item.amount()), st.amountFont, Rada::theme().text, line);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setFixedWidth(st.amountWidth);
    r->addWidget(amount);
    return line;
}

QWidget *OrderDetail::_money(const RadaOrder &o) {
    const auto &st = detailStyle();
    auto *card = new Card;
    card->setObjectName(QStringLiteral("detailMoney"));
    auto addRow = [&](const QString &label, qint64 amount, const QString &name) {
        auto *r = row();
        auto *l = ui::label(label, st.moneyLabelFont, st.moneyLabel, card);
        l->setObjectName(name + QStringLiteral("Label"));
        r->addWidget(l);
        r->addStretch(1);
        auto *a = ui::label(won(amount), st.moneyFont, Rada::theme().text, card);
        a->setObjectName(name);
        r->addWidget(a);
        card->column->addLayout(r);
    };
    addRow(QStringLiteral("상품 가격"), o.total - o.deliveryFee - o.extraFee, QStringLiteral("moneyGoods"));
    if (o.extraFee > 0)
        addRow(o.extrasLine(), o.extraFee, QStringLiteral("moneyExtras"));
    if (!o.pickup)
        addRow(QStringLiteral("배달비"), o.deliveryFee, QStringLiteral("moneyDelivery"));
    card->column->addWidget(Surface::divider(Rada::theme().divider, Qt::Horizontal, card));
    auto *total = row();
    total->addWidget(ui::label(QStringLiteral("합계"), st.totalLabelFont, Rada::theme().text, card));
    total->addWidget(ui::label(QStringLiteral("만나서 결제"), st.payNoteFont, st.hint, card));
    total->addStretch(1);
    auto *sum = ui::label(won(o.total), st.totalFont, Rada::theme().text, card);
    sum->setObjectName(QStringLiteral("moneyTotal"));
    total->addWidget(sum);
    card->column->addLayout(total);
    return card;
}

QWidget *OrderDetail::_timeline(const RadaOrder &o) {
    const auto &st = detailStyle();
    auto *card = new Card;
    card->setObjectName(QStringLiteral("detailTimeline"));
    card->column->setSpacing(st.stepGap);
    card->column->addWidget(ui::label(QStringLiteral("진행"), st.timelineTitleFont, Rada::theme().text, card));
    card->column->addWidget(_step(QStringLiteral("주문 들어옴"), o.createdAt, false, std::nullopt));
    card->column->addWidget(_step(QStringLiteral("접수"), o.acceptedAt, false, o.createdAt));
    card->column->addWidget(_step(o.pickup ? QStringLiteral("준비 완료") : QStringLiteral("배송 시작"), o.deliveringAt,
                                  false, o.acceptedAt));
    card->column->addWidget(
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
        card->column->addWidget(r);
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
        if (const QString took = _took(*before, *at); !took.isEmpty()) {
            auto *t = ui::label(QStringLiteral("(%1 걸림)").arg(took), st.tookFont, st.hint, w);
            t->setObjectName(QStringLiteral("stepTook"));
            line->addWidget(t);
        }
    }
    line->addStretch(1);
    return w;
}
