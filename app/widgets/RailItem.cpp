/*
 * Paints a rail entry and keeps its badge in place. RailItem hands its state to paintRailItem,
 * which keeps none, and adds the focus ring. The badge is a child widget outside that painting,
 * moved by _placeBadge when it is set, when the entry is resized and on a layout request.
 */
#include "RailItem.h"

#include "widgets/Badge.h"
#include "widgets/FocusRing.h"

#include <QEvent>
#include <QPainter>

void paintRailItem(QPainter &p, const QRect &box, const theme::RailItemStyle &st, bool selected, bool hovered,
                   Icon icon, Icon iconSelected, const QString &label, qreal dpr) {
    // Saved and restored so that a caller's painter, such as a list delegate's, comes back with
    // its pen, brush and font unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (selected || hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(selected ? st.ground : st.hover);
        p.drawRoundedRect(QRectF(box), st.radius, st.radius);
    }
    if (selected) {
        const qreal h = st.markHeight;
        // The pen is still off from the block above, which a selected entry has also been through.
        // In a box 48 high, a mark of 20 starts 14 below the top.
        p.setBrush(st.textSelected);
        p.drawRoundedRect(QRectF(box.left(), box.top() + (box.height() - h) / 2, st.markWidth, h), st.markWidth / 2.0,
                          st.markWidth / 2.0);
    }
    const QColor fg = selected ? st.textSelected : st.text;
    const int x = box.left() + st.indent;
    p.drawPixmap(QPointF(x, box.top() + (box.height() - st.iconSize) / 2.0),
                 icons::pixmap(selected ? iconSelected : icon, st.iconSize, fg, dpr));
    p.setPen(fg);
    p.setFont(selected ? st.fontSelected : st.font);
    p.drawText(QRectF(x + st.iconSize + st.labelGap, box.top(), box.width(), box.height()),
               Qt::AlignLeft | Qt::AlignVCenter, label);
    p.restore();
}

RailItem::RailItem(Icon icon, Icon iconSelected, const QString &label, const theme::RailItemStyle &st, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _iconSelected(iconSelected), _st(&st) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab (Space opens its screen), never focused by a click.
    setFocusPolicy(Qt::TabFocus);
    // Repaints the entry as the mouse enters and leaves, which underMouse() in paintEvent relies
    // on.
    setAttribute(Qt::WA_Hover);
    setFixedHeight(st.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RailItem::setSelected(bool on) {
    if (on == _selected)
        return;
    _selected = on;
    update();
}

void RailItem::setBadge(Badge *badge) {
    _badge = badge;
    _badge->setParent(this);
    _placeBadge();
}

void RailItem::resizeEvent(QResizeEvent *) { _placeBadge(); }

bool RailItem::event(QEvent *e) {
    // Posted when the badge's size hint changes (updateGeometry), as the entry has no layout to
    // move it.
    if (e->type() == QEvent::LayoutRequest)
        _placeBadge();
    return QAbstractButton::event(e);
}

void RailItem::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintRailItem(p, rect(), *_st, _selected, underMouse(), _icon, _iconSelected, text(), devicePixelRatioF());
    focusRing::paint(p, *this, _st->radius);
}

void RailItem::_placeBadge() {
    if (!_badge)
        return;
    const QSize s = _badge->sizeHint();
    _badge->setGeometry(width() - s.width() - _st->badgeInset, (height() - s.height()) / 2, s.width(), s.height());
}
