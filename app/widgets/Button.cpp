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

QSize Button::sizeHint() const {
    const QFontMetricsF fm(_look->font);
    qreal w = fm.horizontalAdvance(text());
    if (_icon)
        w += _look->iconSize + (text().isEmpty() ? 0 : _look->iconSpacing);
    // An icon alone makes a square button.
    const int width = text().isEmpty() ? _look->minHeight : int(std::ceil(w)) + 2 * _look->paddingH;
    return {width, _look->minHeight};
}

void Button::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const QRectF box = QRectF(rect()).adjusted(_look->borderWidth / 2, _look->borderWidth / 2, -_look->borderWidth / 2,
                                               -_look->borderWidth / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, _look->radius, _look->radius);

    const QColor ground = enabled ? _look->background : _look->disabledBackground;
    if (ground.alpha() > 0)
        p.fillPath(shape, ground);
    if (enabled && (isDown() || underMouse()))
        p.fillPath(shape, isDown() ? _look->pressOverlay : _look->hoverOverlay);
    if (_keyboardFocus && hasFocus()) {
        p.setPen(QPen(_look->focus, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), _look->radius, _look->radius);
    }
    if (_look->borderWidth > 0 && _look->border.alpha() > 0) {
        p.setPen(QPen(_look->border, _look->borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }

    const QColor fg = enabled ? _look->foreground : _look->disabledForeground;
    const QFontMetricsF fm(_look->font);
    const qreal textWidth = fm.horizontalAdvance(text());
    const qreal iconPart = _icon ? _look->iconSize + (text().isEmpty() ? 0 : _look->iconSpacing) : 0;
    qreal x = (width() - textWidth - iconPart) / 2;
    if (_icon) {
        p.drawPixmap(QPointF(x, (height() - _look->iconSize) / 2.0),
                     icons::pixmap(*_icon, _look->iconSize, fg, devicePixelRatioF()));
        x += iconPart;
    }
    if (!text().isEmpty()) {
        p.setFont(_look->font);
        p.setPen(fg);
        p.drawText(QRectF(x, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

void Button::focusInEvent(QFocusEvent *e) {
    _keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(e);
}

void Button::focusOutEvent(QFocusEvent *e) {
    _keyboardFocus = false;
    QAbstractButton::focusOutEvent(e);
}
