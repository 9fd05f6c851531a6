/*
 * Measures and paints short texts in three ways. TextLabel leaves the drawing to QLabel and only
 * caches its heights; FigureLabel and ElidedLabel paint themselves, one with digits in cells of
 * equal width, the other cut to the space it has. In both of these a new text asks the layout for
 * a new size as well as a repaint, while a new colour only repaints.
 */
#include "Text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

int TextLabel::heightForWidth(int width) const {
    // Checks the properties at each call instead of hooking their setters; any difference discards
    // all the cached heights.
    if (text() != _text || font() != _font || contentsMargins() != _margins || indent() != _indent ||
        margin() != _margin || wordWrap() != _wrap || textFormat() != _format) {
        _text = text();
        _font = font();
        _margins = contentsMargins();
        _indent = indent();
        _margin = margin();
        _wrap = wordWrap();
        _format = textFormat();
        // Empty entries carry the smallest int as their width, which no real request matches.
        _heights.fill({});
    }
    for (const Measured &m : _heights)
        if (m.width == width)
            return m.height;
    const int height = QLabel::heightForWidth(width);
    _heights[_next] = {width, height};
    // The four entries are used in a ring: a fifth new width overwrites the oldest.
    _next = (_next + 1) % _heights.size();
    return height;
}

namespace ui {

// With a null parent the caller owns the label until it is put into a widget.
QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent) {
    auto *l = new TextLabel(text, parent);
    l->setFont(font);
    setTextColor(l, color);
    return l;
}

void setTextColor(QWidget *w, const QColor &color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    // QLabel draws with WindowText and input widgets with Text; setting both makes this work for
    // either.
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

} // namespace ui

FigureLabel::FigureLabel(const QFont &font, const QColor &color, QWidget *parent)
    : QWidget(parent), _font(font), _color(color) {
    const QFontMetricsF fm(font);
    // The widest of the ten digits sets the cell for all of them; it is measured once, as the font
    // has no setter.
    for (char d = '0'; d <= '9'; ++d)
        _figure = qMax(_figure, fm.horizontalAdvance(QLatin1Char(d)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FigureLabel::setText(const QString &text) {
    if (text == _text)
        return;
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void FigureLabel::setColor(const QColor &color) {
    if (color == _color)
        return;
    _color = color;
    update();
}

// Digits get the common cell, other characters their own width. With cells of 10 and a colon of 4,
// "12:05" and "11:11" are both 44 wide.
qreal FigureLabel::_advance(QChar c) const { return c.isDigit() ? _figure : QFontMetricsF(_font).horizontalAdvance(c); }

QSize FigureLabel::sizeHint() const {
    qreal w = 0;
    for (const QChar c : _text)
        w += _advance(c);
    return {int(std::ceil(w)), QFontMetrics(_font).height()};
}

void FigureLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(_font);
    p.setPen(_color);
    const QFontMetricsF fm(_font);
    // Centres the line vertically: at height 30 with a line height of 20 and an ascent of 16, the
    // baseline is at 5 + 16 = 21.
    const qreal baseline = (height() - fm.height()) / 2 + fm.ascent();
    qreal x = 0;
    for (const QChar c : std::as_const(_text)) {
        const qreal a = _advance(c);
        const qreal own = fm.horizontalAdvance(c);
        // Centres a digit in its cell: a "1" of width 6 in a cell of 10 starts 2 in. For other
        // characters the shift is 0.
        p.drawText(QPointF(x + (a - own) / 2, baseline), QString(c));
        x += a;
    }
}

ElidedLabel::ElidedLabel(const QFont &font, const QColor &color, QWidget *parent)
    : QWidget(parent), _font(font), _color(color) {
    // Preferred lets a layout squeeze the label down to minimumSizeHint(); the height stays fixed.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text) {
    if (text == _text)
        return;
    _text = text;
    setAccessibleName(text);
    // Keeps the full text within reach when the painted one is cut.
    setToolTip(text);
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor &color) {
    if (color == _color)
        return;
    _color = color;
    update();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetricsF fm(_font);
    // One pixel beyond the rounded-up width, as slack against eliding a text that has the room it
    // asked for.
    return {int(std::ceil(fm.horizontalAdvance(_text))) + 1, QFontMetrics(_font).height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetricsF fm(_font);
    // Room for three wide letters and the ellipsis, but no more than a shorter text needs in full.
    return {qMin(sizeHint().width(), int(std::ceil(fm.horizontalAdvance(QStringLiteral("가나다…"))))),
            QFontMetrics(_font).height()};
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setFont(_font);
    p.setPen(_color);
    const QFontMetricsF fm(_font);
    const QString shown = fm.elidedText(_text, Qt::ElideRight, width());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
