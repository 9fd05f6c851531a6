#pragma once
// The one colour helper of the theme: a colour at another opacity, and a colour between two. Screens
// and paint code never do colour arithmetic of their own: a colour that a state needs is a named
// field of that control's style, worked out here once when the theme is built.

#include <QColor>

namespace theme {

inline QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(alpha);
    return c;
}

// `t` of the way from `a` to `b` (0 gives a, 1 gives b), every channel alike.
inline QColor mix(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

} // namespace theme
