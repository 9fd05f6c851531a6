/*
 * Maps an order's status to its colour and label, and paints rounded labels for statuses and tags.
 * Sizes and painting read the current theme at each call, and the paint functions take their box
 * from the matching size function, so measured and painted labels agree. The two widgets only hold
 * the values and hand them to these functions.
 */
#include "StatusChip.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace status {

// The enum's value is the index, so the theme's `looks` must have an entry for each status in the
// enum's order.
QColor color(OrderStatus s) { return theme::current().statusChip.looks[int(s)].color; }

// Pickup changes the wording of two statuses only, delivering and done.
QString label(OrderStatus s, bool pickup) {
    switch (s) {
    case OrderStatus::newOrder:
        return QStringLiteral("새 주문");
    case OrderStatus::accepted:
        return QStringLiteral("담는 중");
    case OrderStatus::delivering:
        return pickup ? QStringLiteral("준비 완료") : QStringLiteral("배달 중");
    case OrderStatus::done:
        return pickup ? QStringLiteral("수령 완료") : QStringLiteral("배달 완료");
    case OrderStatus::canceled:
        return QStringLiteral("취소됨");
    case OrderStatus::unknown:
        return QStringLiteral("알 수 없음");
    }
    // Reached only by a value that matches no case; the label is then empty.
    return {};
}

} // namespace status

namespace {

// A rounded label: ground, then the text centred in `font` and `color`.
void paintLabel(QPainter &p, const QRectF &box, qreal radius, const QColor &ground, const QString &text,
                const QFont &font, const QColor &color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(box, radius, radius);
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
}

int textWidth(const QFont &font, const QString &text) {
    // Rounded up so that a fraction of a pixel is not lost: an advance of 41.2 gives 42, and with
    // a paddingH of 10 the chip is 62 wide.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

} // namespace

QSize statusChipSize(OrderStatus s, bool pickup) {
    const auto &st = theme::current().statusChip;
    return {textWidth(st.font, status::label(s, pickup)) + 2 * st.paddingH, st.height};
}

void paintStatusChip(QPainter &p, QPointF at, OrderStatus s, bool pickup) {
    const auto &st = theme::current().statusChip;
    const theme::StatusLook &look = st.looks[int(s)];
    paintLabel(p, QRectF(at, statusChipSize(s, pickup)), st.radius, look.chipGround, status::label(s, pickup), st.font,
               look.color);
}

QSize tagSize(const QString &text, const TagLook &look) {
    const auto &st = theme::current().tag;
    return {textWidth(look.strong ? st.strongFont : st.font, text) + 2 * st.paddingH, st.height};
}

void paintTag(QPainter &p, QPointF at, const QString &text, const TagLook &look) {
    const auto &st = theme::current().tag;
    // An invalid colour means "use the theme's grey", chosen by `finished`. A colour that was
    // given is kept on finished rows too; only the ground's opacity changes there.
    const QColor color = look.color.isValid() ? look.color : (look.finished ? st.greyFinished : st.greyLive);
    const QColor ground = theme::withAlpha(color, look.finished ? st.groundAlphaFinished : st.groundAlphaLive);
    paintLabel(p, QRectF(at, tagSize(text, look)), st.radius, ground, text, look.strong ? st.strongFont : st.font,
               color);
}

StatusChip::StatusChip(OrderStatus status, bool pickup, QWidget *parent)
    : QWidget(parent), _status(status), _pickup(pickup) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void StatusChip::set(OrderStatus status, bool pickup) {
    if (status == _status && pickup == _pickup)
        return;
    _status = status;
    _pickup = pickup;
    setAccessibleName(text());
    // The new label may have another width, and with a fixed size policy the layout follows only
    // when told to ask sizeHint() again.
    updateGeometry();
    update();
}

void StatusChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintStatusChip(p, QPointF(0, 0), _status, _pickup);
}

Tag::Tag(const QString &text, const TagLook &look, QWidget *parent) : QWidget(parent), _text(text), _look(look) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

// Unlike StatusChip::set, this does not compare with the old values, so each call asks for a new
// layout and a repaint.
void Tag::set(const QString &text, const TagLook &look) {
    _text = text;
    _look = look;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void Tag::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintTag(p, QPointF(0, 0), _text, _look);
}
