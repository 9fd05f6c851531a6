#pragma once
// The ring around a control that holds the keyboard (reached by Tab), in the theme's colour: every
// control that paints itself draws it the same way.

#include "theme/Theme.h"

#include <QPainter>
#include <QWidget>

namespace focusRing {

// Draws the ring inside `w` when it has the keyboard focus, with corners of `radius`.
inline void paint(QPainter &p, const QWidget &w, qreal radius) {
    if (!w.hasFocus())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::current().focusRing, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(w.rect()).adjusted(1, 1, -1, -1), radius, radius);
    p.restore();
}

} // namespace focusRing
