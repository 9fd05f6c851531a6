#include "Switch.h"

#include "Accessible.h"
#include "FocusRing.h"

#include <QPainter>
#include <QVariantAnimation>

Switch::Switch(const theme::SwitchStyle &look, QWidget *parent) : QAbstractButton(parent), _look(&look) {
    accessible::install(); // a check box with its state
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab, never focused by a click: a click on a switch leaves the keyboard where it
    // was (a number typed in a field of the same page stays there, to be saved with the switch).
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(look.size);
    _motion = new QVariantAnimation(this);
    _motion->setDuration(look.animationMs);
    _motion->setEasingCurve(QEasingCurve::OutCubic);
    connect(_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _pos = v.toReal();
        update();
    });
}

void Switch::checkStateSet() {
    // Set from code: no sliding.
    _motion->stop();
    _pos = isChecked() ? 1 : 0;
    update();
}

void Switch::nextCheckState() {
    QAbstractButton::nextCheckState();
    _slide();
}

void Switch::_slide() {
    _motion->stop();
    _motion->setStartValue(_pos);
    _motion->setEndValue(isChecked() ? 1.0 : 0.0);
    _motion->start();
}

void paintSwitch(QPainter &p, const QRectF &box, const theme::SwitchStyle &look, qreal pos, bool enabled) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = box.adjusted(1, 1, -1, -1);
    const qreal r = track.height() / 2;
    QColor ground = theme::mix(look.trackOff, look.trackOn, pos);
    if (!enabled)
        ground = look.disabled;
    p.setPen(pos < 0.5 ? QPen(look.outlineOff, 2) : Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(track, r, r);

    const qreal knobR = (8 + 4 * pos) * track.height() / 32.0;
    const qreal left = track.left() + r;
    const qreal right = track.right() - r;
    const QPointF centre(left + (right - left) * pos, track.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(enabled ? theme::mix(look.knobOff, look.knobOn, pos) : look.knobDisabled);
    p.drawEllipse(centre, knobR, knobR);
    p.restore();
}

void Switch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintSwitch(p, QRectF(rect()), *_look, _pos, isEnabled());
    focusRing::paint(p, *this, height() / 2.0 - 1); // where the keyboard is: Space turns it
}
