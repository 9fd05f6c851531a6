/*
 * Paints a clickable label in one of four tones, and treats two of them as chosen. Whoever owns
 * the chip sets the tone; a click does not change it here. A change between chosen and not chosen
 * is passed on to assistive technology.
 */
#include "Chip.h"

#include "Accessible.h"
#include "FocusRing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

Chip::Chip(const QString &text, const theme::ChipStyle &look, QWidget *parent) : QAbstractButton(parent), _look(&look) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    accessible::install(); // a radio button, checked while it is the chosen one
    // Reached by Tab, never focused by a click: a click leaves the keyboard with the screen (the
    // orders screen's arrow keys). Space presses it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Chip::setTone(Tone tone) {
    if (tone == _tone)
        return;
    // Only crossing between chosen and not chosen is reported: plain to current sends an event,
    // current to currentAccent just repaints. _tone is set before the event because the chip's
    // accessible state is read from tone().
    const bool wasChosen = _tone == Tone::current || _tone == Tone::currentAccent;
    _tone = tone;
    update();
    if (wasChosen != (tone == Tone::current || tone == Tone::currentAccent))
        accessible::checkedChanged(this);
}

void Chip::setLabel(const QString &text) {
    if (text == this->text())
        return;
    setText(text);
    // A ChipRow places its chips by hand, so for a chip in one, relayout() must follow a new
    // label.
    updateGeometry();
}

QSize Chip::sizeHint() const {
    const QFontMetricsF fm(_look->font);
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 2 * _look->paddingH, _look->height};
}

void Chip::paintEvent(QPaintEvent *) {
    const theme::Tone &tone = _tone == Tone::current         ? _look->current
                              : _tone == Tone::currentAccent ? _look->currentAccent
                              : _tone == Tone::accent        ? _look->accent
                                                             : _look->plain;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The radius stops at half the height: a style radius of 99 on a chip 32 high becomes 16, a
    // full pill.
    const qreal r = qMin<qreal>(_look->radius, height() / 2.0);
    p.setBrush(tone.background);
    p.drawRoundedRect(QRectF(rect()), r, r);
    if (underMouse() && isEnabled()) {
        p.setBrush(_look->hoverOverlay);
        p.drawRoundedRect(QRectF(rect()), r, r);
    }
    p.setFont(_look->font);
    p.setPen(tone.foreground);
    p.drawText(rect(), Qt::AlignCenter, text());
    // Drawn last so that neither ground nor tint covers the ring.
    focusRing::paint(p, *this, r - 1);
}
