/*
 * Drives a repeating angle from 0 to 360 with an animation that runs between the show and hide
 * events, and repaints at each step.
 */
#include "Spinner.h"

#include <QPainter>
#include <QVariantAnimation>

Spinner::Spinner(const theme::SpinnerStyle &look, QWidget *parent) : QWidget(parent), _look(&look) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _turn = new QVariantAnimation(this);
    _turn->setStartValue(0.0);
    _turn->setEndValue(360.0);
    _turn->setDuration(look.periodMs);
    _turn->setLoopCount(-1);
    connect(_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _angle = v.toReal();
        update();
    });
}

bool Spinner::turning() const { return _turn->state() == QAbstractAnimation::Running; }

void Spinner::showEvent(QShowEvent *) { _turn->start(); }

void Spinner::hideEvent(QHideEvent *) { _turn->stop(); }

void Spinner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the ring's line: size 40 and width 4 give a side of 36, so the stroke ends
    // at 40.
    const qreal side = _look->size - _look->width;
    const QRectF ring(QPointF(width() / 2.0 - side / 2, height() / 2.0 - side / 2), QSizeF(side, side));
    p.setPen(QPen(_look->track, _look->width));
    p.drawEllipse(ring);
    QPen arc(_look->color, _look->width);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Qt counts sixteenths of a degree counterclockwise from three o'clock, so 90 - _angle starts
    // at the top and turns clockwise.
    p.drawArc(ring, int((90 - _angle) * 16), -100 * 16);
}
