/*
 * Fills its whole rectangle with one colour and repaints only when that colour changes.
 */
#include "Surface.h"

#include <QPainter>

Surface::Surface(const QColor &color, QWidget *parent) : QWidget(parent), _color(color) {}

void Surface::setColor(const QColor &color) {
    if (color == _color)
        return;
    _color = color;
    update();
}

// Fixes only the size across the line; its length is left to the layout or the caller.
Surface *Surface::divider(const theme::DividerStyle &look, Qt::Orientation orientation, QWidget *parent) {
    auto *d = new Surface(look.color, parent);
    if (orientation == Qt::Horizontal)
        d->setFixedHeight(qMax(look.thickness, look.space));
    else
        d->setFixedWidth(qMax(look.thickness, look.space));
    return d;
}

void Surface::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), _color);
}
