/*
 * Measures and paints buttons from a style. The work sits in two free functions, buttonSize() and
 * paintButton(), which need no widget; Button passes them its text, icon and momentary state. Both
 * work out the icon's share of the width in the same way, so a change to one must be made in the
 * other or the content no longer fits its padding.
 */
#include "Button.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

Button::Button(const QString &text, const theme::ButtonStyle &look, QWidget *parent)
    : QAbstractButton(parent), _look(&look) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Button::setLook(const theme::ButtonStyle &look) {
    // Styles are compared by address, not by content, since only the pointer is held.
    if (_look == &look)
        return;
    _look = &look;
    updateGeometry();
    update();
}

void Button::setIconShape(std::optional<Icon> icon) {
    _icon = icon;
    updateGeometry();
    update();
}

QSize buttonSize(const theme::ButtonStyle &look, const QString &text, std::optional<Icon> icon) {
    const QFontMetricsF fm(look.font);
    // A text 40.2 wide with an icon of 18, a spacing of 8 and a padding of 16 gives 66.2, rounded
    // up to 67, plus 32: 99.
    qreal w = fm.horizontalAdvance(text);
    if (icon)
        w += look.iconSize + (text.isEmpty() ? 0 : look.iconSpacing);
    // An icon alone makes a square button.
    const int width = text.isEmpty() ? look.minHeight : int(std::ceil(w)) + 2 * look.paddingH;
    return {width, look.minHeight};
}

void paintButton(QPainter &p, const QRectF &rect, const theme::ButtonStyle &look, const QString &text,
                 std::optional<Icon> icon, ButtonState state, qreal dpr) {
    // The painter may belong to a caller that goes on drawing with it, so its pen, brush, font and
    // hints are put back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the shape moves in by half the border to keep the stroke
    // inside the rectangle: a border of 2 insets it by 1.
    const qreal half = look.borderWidth / 2;
    const QRectF box = rect.adjusted(half, half, -half, -half);
    QPainterPath shape;
    shape.addRoundedRect(box, look.radius, look.radius);

    const QColor ground = state.enabled ? look.background : look.disabledBackground;
    if (ground.alpha() > 0)
        p.fillPath(shape, ground);
    // The tint lies over the ground and under the label. Pressed wins over hovered, and a disabled
    // button gets neither.
    if (state.enabled && (state.pressed || state.hovered))
        p.fillPath(shape, state.pressed ? look.pressOverlay : look.hoverOverlay);
    if (state.focusRing) {
        p.setPen(QPen(look.focus, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(rect.adjusted(1.5, 1.5, -1.5, -1.5), look.radius, look.radius);
    }
    if (look.borderWidth > 0 && look.border.alpha() > 0) {
        p.setPen(QPen(look.border, look.borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }

    const QColor fg = state.enabled ? look.foreground : look.disabledForeground;
    const QFontMetricsF fm(look.font);
    const qreal textWidth = fm.horizontalAdvance(text);
    const qreal iconPart = icon ? look.iconSize + (text.isEmpty() ? 0 : look.iconSpacing) : 0;
    // Icon and text are centred as one block: in a width of 100, a text of 40 with an icon part of
    // 26 starts at 17, and the text itself at 43.
    qreal x = rect.left() + (rect.width() - textWidth - iconPart) / 2;
    if (icon) {
        p.drawPixmap(QPointF(x, rect.top() + (rect.height() - look.iconSize) / 2.0),
                     icons::pixmap(*icon, look.iconSize, fg, dpr));
        x += iconPart;
    }
    if (!text.isEmpty()) {
        p.setFont(look.font);
        p.setPen(fg);
        // The 2 extra units keep rounding in the text's measure from clipping the last letter.
        p.drawText(QRectF(x, rect.top(), textWidth + 2, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    p.restore();
}

QSize Button::sizeHint() const { return buttonSize(*_look, text(), _icon); }

void Button::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintButton(p, QRectF(rect()), *_look, text(), _icon,
                {isEnabled(), underMouse(), isDown(), _keyboardFocus && hasFocus()}, devicePixelRatioF());
}

void Button::focusInEvent(QFocusEvent *e) {
    // Only focus that came by Tab or Backtab shows the ring. Focus given for another reason, as a
    // dialog gives it to its last button, leaves it off.
    _keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(e);
}

void Button::focusOutEvent(QFocusEvent *e) {
    _keyboardFocus = false;
    QAbstractButton::focusOutEvent(e);
}

bool Button::event(QEvent *e) {
    // The tip replaces only an empty name or one taken from an earlier tip; a name set by other
    // code stands. _namedByTip is what tells the two apart.
    if (e->type() == QEvent::ToolTipChange && text().isEmpty() &&
        (accessibleName().isEmpty() || accessibleName() == _namedByTip)) {
        _namedByTip = toolTip();
        setAccessibleName(_namedByTip);
    }
    return QAbstractButton::event(e);
}
