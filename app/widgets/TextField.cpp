/*
 * Lays out and paints a field whose label moves between the middle of the box and its top border.
 * Focus and text changes both end in _settle(), which picks the label's target and moves
 * _liftValue there, at once or through the animation. paintEvent() derives the label's size, place
 * and colour and the gap in the border from that one value. resizeEvent() places the inner edit
 * and leaves room at its right for the unit.
 */
#include "TextField.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

// `look` is kept by address, so the style must outlive the field.
TextField::TextField(const QString &label, const theme::TextFieldStyle &look, QWidget *parent)
    : FieldFrame(look, look.textFont, look.text, look.hint, parent), _label(label), _look(&look) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    edit()->setAccessibleName(label);

    _lift = new QVariantAnimation(this);
    _lift->setDuration(150);
    _lift->setEasingCurve(QEasingCurve::OutCubic);
    connect(_lift, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _liftValue = v.toReal();
        update();
    });
    // Also fires when the text is set by code, so a filled field lifts its label without having
    // the focus.
    connect(edit(), &QLineEdit::textChanged, this, [this] { _settle(true); });
    // Comes last because _settle() uses _lift.
    _settle(false);
}

QString TextField::text() const { return edit()->text(); }

void TextField::setUnit(const QString &unit) {
    _unit = unit;
    // Called directly because the unit changes the edit's width while the field's own size stays;
    // the handler does not use its event, so null will do.
    resizeEvent(nullptr);
    update();
}

void TextField::setHint(const QString &hint) {
    _hint = hint;
    // Refreshes the placeholder; a running label animation jumps to its end.
    _settle(false);
}

bool TextField::_floating() const { return edit()->hasFocus() || !edit()->text().isEmpty(); }

void TextField::_settle(bool animate) {
    const qreal target = _floating() ? 1.0 : 0.0;
    edit()->setPlaceholderText(target > 0 ? _hint : QString());
    // A field that is not on screen takes its final state at once, so it does not start to move
    // when first shown.
    if (!animate || !isVisible()) {
        _lift->stop();
        _liftValue = target;
        update();
        return;
    }
    // qFuzzyCompare() is unreliable near 0, so both sides are shifted by 1. Each typed letter
    // comes through here, and a label already at its target is left alone.
    if (qFuzzyCompare(_liftValue + 1, target + 1) && _lift->state() != QAbstractAnimation::Running)
        return;
    _lift->stop();
    // Starts from the current value, so a label turned round halfway moves back without a jump.
    _lift->setStartValue(_liftValue);
    _lift->setEndValue(target);
    _lift->start();
}

// Room above the box for the upper half of the floating label.
int TextField::_inset() const {
    const qreal floatScale = theme::pixelsOf(_look->floatingFont) / theme::pixelsOf(_look->labelFont);
    return int(std::ceil(QFontMetricsF(_look->labelFont).height() * floatScale / 2));
}

QSize TextField::sizeHint() const {
    const QFontMetrics fm(_look->textFont);
    return {240, _inset() + 2 * _look->paddingV + qMax(fm.height(), 22)};
}

QSize TextField::minimumSizeHint() const { return {120, sizeHint().height()}; }

void TextField::resizeEvent(QResizeEvent *) {
    const int h = edit()->sizeHint().height();
    const int top = _inset();
    const int unitWidth =
        _unit.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(_look->textFont).horizontalAdvance(_unit))) + 6;
    // Centres the edit in the box below the inset: for a height of 50, an inset of 8 and an edit
    // 22 high, its top is at 8 + 10 = 18. A unit takes its text width plus 6 from the right.
    edit()->setGeometry(_look->paddingH, top + (height() - top - h) / 2, width() - 2 * _look->paddingH - unitWidth, h);
}

void TextField::editFocusChanged(QFocusEvent *) { _settle(true); }

void TextField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = edit()->hasFocus();
    const qreal bw = focused ? _look->focusBorderWidth : _look->borderWidth;
    const int inset = _inset();

    // The label: from resting inside the field to a smaller one sitting on the top border, which
    // opens a gap in the border.
    const qreal t = _liftValue;
    const QFontMetricsF restFm(_look->labelFont);
    // Runs from 1 at rest to the ratio of the two fonts: with a ratio of 0.75, halfway gives
    // 0.875. Scaling the painter avoids a new font size for each frame.
    const qreal scale = 1 + (theme::pixelsOf(_look->floatingFont) / theme::pixelsOf(_look->labelFont) - 1) * t;
    const qreal labelWidth = restFm.horizontalAdvance(_label) * scale;
    const qreal x = _look->paddingH; // the label keeps its left edge
    const qreal gap = 4;
    // The gap widens with t and is rounded outwards to whole pixels; at rest the border stays
    // closed.
    const QRect notch =
        t > 0 ? QRectF(x - gap, inset - bw / 2, (labelWidth + 2 * gap) * t, 2 * bw).toAlignedRect() : QRect();
    const QRectF box = paintFrame(p, QRectF(rect()).adjusted(0, inset, 0, 0), notch);
    const qreal restY = box.center().y();
    const qreal floatY = box.top();
    const qreal centreY = restY + (floatY - restY) * t;

    QColor labelColor = focused ? theme::mix(_look->label, _look->focusBorder, t) : _look->label;
    p.save();
    // The origin moves to the label's left edge and centre line before scaling, so that the label
    // shrinks about that point and does not drift.
    p.translate(x, centreY);
    p.scale(scale, scale);
    p.setFont(_look->labelFont);
    p.setPen(labelColor);
    // Distance from the centre line down to the baseline: an ascent of 15 and a descent of 5 give
    // 5.
    const qreal ascentMid = (restFm.ascent() - restFm.descent()) / 2;
    p.drawText(QPointF(0, ascentMid), _label);
    p.restore();

    if (!_unit.isEmpty() && t > 0.5) { // the unit shows once the label has left the box
        p.setFont(_look->textFont);
        p.setPen(_look->label);
        // Uses the edit's vertical extent so that the unit lines up with the typed text, in the
        // strip resizeEvent() left free.
        p.drawText(QRectF(box.left(), edit()->geometry().top(), box.width() - _look->paddingH, edit()->height()),
                   Qt::AlignRight | Qt::AlignVCenter, _unit);
    }
}
