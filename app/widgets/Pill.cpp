/*
 * Paints centred text on a rounded ground and takes its size from that text; nothing is drawn
 * until set has given it a tone.
 */
#include "Pill.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

// Only the address of look is kept, so it must outlive the pill.
Pill::Pill(const theme::PillStyle &look, QWidget *parent) : QWidget(parent), _look(&look) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::set(const QString &text, const theme::Tone &tone) {
    if (text == _text && &tone == _tone)
        return;
    _text = text;
    _tone = &tone;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize Pill::sizeHint() const {
    const QFontMetricsF fm(_look->font);
    // Rounded up so that the text fits: 41.3 wide with a padding of 10 gives 42 + 20 = 62.
    return {int(std::ceil(fm.horizontalAdvance(_text))) + 2 * _look->paddingH, _look->height};
}

void Pill::paintEvent(QPaintEvent *) {
    if (!_tone)
        return; // nothing set yet
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_tone->background);
    const qreal r = qMin<qreal>(_look->radius, height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), r, r);
    p.setFont(_look->font);
    p.setPen(_tone->foreground);
    p.drawText(rect(), Qt::AlignCenter, _text);
}
