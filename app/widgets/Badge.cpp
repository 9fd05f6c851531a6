/*
 * Paints a short text centred on a pill and sizes itself to fit. setText() drives it all: it
 * stores the text, announces the new size, then asks for a repaint.
 */
#include "Badge.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

Badge::Badge(const theme::BadgeStyle &look, QWidget *parent) : QWidget(parent), _look(&look) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Badge::setText(const QString &text) {
    if (text == _text)
        return;
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    // Resizes at once, for a badge that is placed by hand and has no layout to do it.
    adjustSize();
    update();
}

QSize Badge::sizeHint() const {
    const QFontMetricsF fm(_look->font);
    // With a padding of 6 and a least width of 20, a text 7.3 wide gives 8 + 12 = 20, and one 15.2
    // wide gives 28.
    const int w = int(std::ceil(fm.horizontalAdvance(_text))) + 2 * _look->paddingH;
    return {qMax(_look->minWidth, w), _look->height};
}

void Badge::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_look->background);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setFont(_look->font);
    p.setPen(_look->foreground);
    p.drawText(rect(), Qt::AlignCenter, _text);
}
