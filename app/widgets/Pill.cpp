#include "Pill.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

Pill::Pill(const theme::PillStyle &look, QWidget *parent) : QWidget(parent), _look(look) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::set(const QString &text, const QColor &foreground, const QColor &background) {
    if (text == _text && foreground == _fg && background == _bg)
        return;
    _text = text;
    _fg = foreground;
    _bg = background;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize Pill::sizeHint() const {
    const QFontMetricsF fm(_look.font);
    return {int(std::ceil(fm.horizontalAdvance(_text))) + 2 * _look.paddingH, _look.height};
}

void Pill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_bg);
    const qreal r = qMin<qreal>(_look.radius, height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), r, r);
    p.setFont(_look.font);
    p.setPen(_fg);
    p.drawText(rect(), Qt::AlignCenter, _text);
}
