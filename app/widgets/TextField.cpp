#include "TextField.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

TextField::TextField(const QString &label, const theme::TextFieldStyle &look, QWidget *parent)
    : QWidget(parent), _label(label), _look(&look) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
    _edit = new QLineEdit(this);
    _edit->setStyleSheet(Rada::theme().lineEditSheet()); // the field paints the box
    _edit->setFrame(false);
    _edit->setFont(look.textFont);
    _edit->setAccessibleName(label);
    QPalette pal = _edit->palette();
    pal.setColor(QPalette::Text, look.text);
    pal.setColor(QPalette::PlaceholderText, look.hint);
    _edit->setPalette(pal);
    _edit->installEventFilter(this);
    setFocusProxy(_edit);

    _lift = new QVariantAnimation(this);
    _lift->setDuration(150);
    _lift->setEasingCurve(QEasingCurve::OutCubic);
    connect(_lift, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _liftValue = v.toReal();
        update();
    });
    connect(_edit, &QLineEdit::textChanged, this, [this] { _settle(true); });
    _settle(false);
}

QString TextField::text() const { return _edit->text(); }

void TextField::setUnit(const QString &unit) {
    _unit = unit;
    resizeEvent(nullptr);
    update();
}

bool TextField::_floating() const { return _edit->hasFocus() || !_edit->text().isEmpty(); }

void TextField::_settle(bool animate) {
    const qreal target = _floating() ? 1.0 : 0.0;
    if (!animate || !isVisible()) {
        _lift->stop();
        _liftValue = target;
        update();
        return;
    }
    if (qFuzzyCompare(_liftValue + 1, target + 1) && _lift->state() != QAbstractAnimation::Running)
        return;
    _lift->stop();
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
    const int h = _edit->sizeHint().height();
    const int top = _inset();
    const int unitWidth =
        _unit.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(_look->textFont).horizontalAdvance(_unit))) + 6;
    _edit->setGeometry(_look->paddingH, top + (height() - top - h) / 2, width() - 2 * _look->paddingH - unitWidth, h);
}

void TextField::mousePressEvent(QMouseEvent *e) {
    _edit->setFocus(Qt::MouseFocusReason);
    e->accept();
}

bool TextField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        _settle(true);
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void TextField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = _edit->hasFocus();
    const qreal bw = focused ? _look->focusBorderWidth : _look->borderWidth;
    const int inset = _inset();
    const QRectF box = QRectF(rect()).adjusted(bw / 2, inset + bw / 2, -bw / 2, -bw / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, _look->radius, _look->radius);
    p.fillPath(shape, isEnabled() ? _look->fill : _look->fillDisabled);

    // The label: from resting inside the field to a smaller one sitting on the top border.
    const qreal t = _liftValue;
    const QFontMetricsF restFm(_look->labelFont);
    const qreal scale = 1 + (theme::pixelsOf(_look->floatingFont) / theme::pixelsOf(_look->labelFont) - 1) * t;
    const qreal labelWidth = restFm.horizontalAdvance(_label) * scale;
    const qreal restY = box.center().y();
    const qreal floatY = box.top();
    const qreal centreY = restY + (floatY - restY) * t;
    const qreal x = _look->paddingH; // the label keeps its left edge

    // The border, with a gap where the floating label sits: clipped out, not cut out of the path
    // (a path subtraction costs a millisecond per paint).
    if (t > 0) {
        const qreal gap = 4;
        const QRectF notch(x - gap, box.top() - bw, (labelWidth + 2 * gap) * t, 2 * bw);
        p.setClipRegion(QRegion(rect()).subtracted(QRegion(notch.toAlignedRect())));
    }
    p.strokePath(shape, QPen(focused ? _look->focusBorder : _look->border, bw));
    p.setClipping(false);

    QColor labelColor = focused ? theme::mix(_look->label, _look->focusBorder, t) : _look->label;
    p.save();
    p.translate(x, centreY);
    p.scale(scale, scale);
    p.setFont(_look->labelFont);
    p.setPen(labelColor);
    const qreal ascentMid = (restFm.ascent() - restFm.descent()) / 2;
    p.drawText(QPointF(0, ascentMid), _label);
    p.restore();

    if (!_unit.isEmpty() && t > 0.5) { // the unit shows once the label has left the box
        p.setFont(_look->textFont);
        p.setPen(_look->label);
        p.drawText(QRectF(box.left(), _edit->geometry().top(), box.width() - _look->paddingH, _edit->height()),
                   Qt::AlignRight | Qt::AlignVCenter, _unit);
    }
}
