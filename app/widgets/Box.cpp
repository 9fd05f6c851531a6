/*
 * Fills the widget with its surface colour, the corners rounded by 10.
 */
#include "Box.h"

#include <QPainter>

void Box::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color());
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}
