#include "Switch.h"

#include <QPainter>
#include <QVariantAnimation>

Switch::Switch(const theme::SwitchStyle &look, QWidget *parent) : QAbstractButton(parent), _look(&look) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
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

void Switch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal r = track.height() / 2;
    const bool enabled = isEnabled();
    QColor ground = theme::mix(_look->trackOff, _look->trackOn, _pos);
    if (!enabled)
        ground = _look->disabled;
    p.setPen(_pos < 0.5 ? QPen(_look->outlineOff, 2) : Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(track, r, r);

    const qreal knobR = (8 + 4 * _pos) * track.height() / 32.0;
    const qreal left = track.left() + r;
    const qreal right = track.right() - r;
    const QPointF centre(left + (right - left) * _pos, track.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(enabled ? theme::mix(_look->knobOff, _look->knobOn, _pos) : _look->knobDisabled);
    p.drawEllipse(centre, knobR, knobR);
}
