/*
 * Measures, words and paints one order's card from the order and the current theme. Whether the
 * order is live picks the look, the strip and the kind of time shown. `height()` and `paint()`
 * both take their line heights from `linesOf()`, so the space a view reserves matches what is
 * drawn. Nothing is cached, so a theme change shows at the next call.
 */
#include "OrderRow.h"

#include "models/Money.h"
#include "models/When.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

const theme::OrderRowStyle &style() { return theme::current().orders.row; }

qreal lineHeight(const QFont &f) { return QFontMetricsF(f).height(); }

// The heights of the three lines.
struct Lines {
    qreal status, items, qty;
};

// Each line is as tall as its tallest part. The status line is measured with the new order's time
// font whatever the status, so a row keeps its height when the order goes from new to accepted.
// The tag's height counts in the third line even when the total's font is smaller.
Lines linesOf(const theme::OrderRowLook &look) {
    const auto &st = style();
    const qreal chip = theme::current().statusChip.height;
    const qreal tag = theme::current().tag.height;
    return {qMax(chip, lineHeight(st.timeNewFont)), lineHeight(look.itemsFont), qMax(tag, lineHeight(look.totalFont))};
}

} // namespace

QColor OrderRow::statusColor() const { return status::color(order.status); }

// The first match wins: a new order that is selected gets the selected border, not the new one.
theme::Edge OrderRow::edge() const {
    const auto &st = style();
    if (selected)
        return st.selected;
    if (order.status == OrderStatus::newOrder)
        return st.newOrder;
    if (order.finished())
        return st.finishedEdge;
    return st.plain;
}

QColor OrderRow::strip() const { return live() ? statusColor() : style().finishedStrip; }

const theme::OrderRowLook &OrderRow::look() const { return live() ? style().live : style().finished; }

TagLook OrderRow::tag(const QColor &color, bool strong) const { return {color, strong, order.finished()}; }

// Takes the clock itself, unlike `paint()`, which is handed `now`; the two can therefore differ by
// a moment in a live order's time.
QString OrderRow::text() const {
    return QStringList{status::label(order.status, order.pickup), order.itemsLine(),
                       timeText(QDateTime::currentDateTime()), money::won(order.total)}
        .join(QStringLiteral(", "));
}

// `now` matters to live rows only; a finished row's text stays the same however late it is
// painted.
QString OrderRow::timeText(const QDateTime &now) const {
    if (live())
        return when::ago(order.createdAt, now, when::Largest::days);
    return showDate ? when::shortDayTime(order.createdAt) : when::clock(order.createdAt);
}

int OrderRow::height() const {
    const auto &st = style();
    const theme::OrderRowLook &rowLook = look();
    const Lines l = linesOf(rowLook);
    // The sum follows the steps of `y` in `paint()`; a gap or line added there has to be added
    // here too. Rounding up keeps the last fraction of a pixel: a card of 95.2 with 8 below it
    // makes a row of 104.
    const qreal card = st.padding.top() + l.status + rowLook.gapAfterStatus + l.items + rowLook.gapAfterItems + l.qty +
                       st.padding.bottom();
    return int(std::ceil(card)) + st.gapBelow;
}

void OrderRow::paint(QPainter &p, const QRect &box, const QDateTime &now, bool hovered, bool pressed) const {
    const auto &st = style();
    const theme::OrderRowLook &rowLook = look();
    const Lines l = linesOf(rowLook);
    const theme::Edge cardEdge = edge();

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(box).adjusted(0, 0, 0, -st.gapBelow);
    QPainterPath shape;
    // The path is drawn in by half the border's width because a pen is centred on its path: a
    // border of 2 is inset by 1 and so covers exactly the card's outer 2 pixels.
    shape.addRoundedRect(
        card.adjusted(cardEdge.width / 2, cardEdge.width / 2, -cardEdge.width / 2, -cardEdge.width / 2), st.radius,
        st.radius);
    p.setPen(Qt::NoPen);
    p.setBrush(selected ? rowLook.backgroundSelected : rowLook.background);
    p.drawPath(shape);

    // The strip and the press feedback, clipped to the rounded card.
    p.save();
    // The clip lasts until the inner restore. The border has to come after that, or the outer half
    // of its stroke would be cut away; drawing it last also keeps it above the strip and the
    // overlay.
    p.setClipPath(shape);
    p.fillRect(QRectF(card.left(), card.top(), st.stripWidth, card.height()), strip());
    // A pressed row is usually hovered as well, so the press is tested first and the two overlays
    // never add up.
    if (pressed)
        p.fillRect(card, st.pressOverlay);
    else if (hovered)
        p.fillRect(card, st.hoverOverlay);
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(cardEdge.color, cardEdge.width));
    p.drawPath(shape);

    const qreal left = card.left() + st.padding.left();
    const qreal right = card.right() - st.padding.right();
    qreal y = card.top() + st.padding.top();

    // 1. Status line: chip, "직접 수령" for a pickup order, the time on the right.
    const QSize chip = statusChipSize(order.status, order.pickup);
    // Parts lower than their line are centred in it: a chip of 20 in a line of 24 starts 2 below
    // `y`.
    paintStatusChip(p, QPointF(left, y + (l.status - chip.height()) / 2), order.status, order.pickup);
    // From here `x` is the right end of what has been drawn, and the time gets the space between
    // it and `right`.
    qreal x = left + chip.width();
    if (order.pickup) {
        const QString pickupText = QStringLiteral("직접 수령");
        const TagLook plain = tag();
        x += st.pickupGap;
        paintTag(p, QPointF(x, y + (l.status - tagSize(pickupText, plain).height()) / 2), pickupText, plain);
        x += tagSize(pickupText, plain).width();
    }
    const bool isNew = order.status == OrderStatus::newOrder;
    p.setFont(isNew ? st.timeNewFont : st.timeFont);
    p.setPen(isNew ? st.timeNew : st.time);
    p.drawText(QRectF(x, y, right - x, l.status), Qt::AlignRight | Qt::AlignVCenter, timeText(now));
    y += l.status + rowLook.gapAfterStatus;

    // 2. Items line, cut with an ellipsis.
    p.setFont(rowLook.itemsFont);
    p.setPen(rowLook.items);
    const QFontMetricsF items(rowLook.itemsFont);
    p.drawText(QRectF(left, y, right - left, l.items), Qt::AlignLeft | Qt::AlignVCenter,
               items.elidedText(order.itemsLine(), Qt::ElideRight, right - left));
    y += l.items + rowLook.gapAfterItems;

    // 3. Quantity (strong while live), extras in blue, the total on the right.
    const TagLook qty = tag({}, live());
    const QSize qtySize = tagSize(order.qtyLine(), qty);
    paintTag(p, QPointF(left, y + (l.qty - qtySize.height()) / 2), order.qtyLine(), qty);
    x = left + qtySize.width();
    // Without extras the gap is dropped too, so the total may use all the space after the
    // quantity.
    if (const QString extras = order.extrasLine(); !extras.isEmpty()) {
        const TagLook blue = tag(st.extras);
        x += st.extrasGap;
        paintTag(p, QPointF(x, y + (l.qty - tagSize(extras, blue).height()) / 2), extras, blue);
        x += tagSize(extras, blue).width();
    }
    p.setFont(rowLook.totalFont);
    p.setPen(rowLook.total);
    p.drawText(QRectF(x, y, right - x, l.qty), Qt::AlignRight | Qt::AlignVCenter, money::won(order.total));
    p.restore();
}
