/*
 * Builds a text field around an inner line edit: the widget paints the box, and the edit, which is
 * also its focus proxy, takes the typing. Focus changes of the edit reach the field through an
 * event filter, which asks for a repaint and then calls the subclass hook. The frame style is kept
 * as a pointer, so it must outlive the field.
 */
#include "FieldFrame.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

FieldFrame::FieldFrame(const theme::FieldFrameStyle &frame, const QFont &font, const QColor &text, const QColor &hint,
                       QWidget *parent)
    : QWidget(parent), _frame(&frame), _edit(new QLineEdit(this)) {
    setCursor(Qt::IBeamCursor);
    theme::styleLineEdit(_edit); // the field paints the box
    _edit->setFont(font);
    QPalette pal = _edit->palette();
    pal.setColor(QPalette::Text, text);
    if (hint.isValid())
        pal.setColor(QPalette::PlaceholderText, hint);
    _edit->setPalette(pal);
    _edit->installEventFilter(this);
    setFocusProxy(_edit);
}

QRectF FieldFrame::paintFrame(QPainter &p, const QRectF &area, const QRect &notch) const {
    const bool focused = _edit->hasFocus();
    const qreal bw = focused ? _frame->focusBorderWidth : _frame->borderWidth;
    // A stroke lies half on each side of its path: with a border of 2, an area from 0 to 100 gives
    // a box from 1 to 99, and nothing is painted outside the area.
    const QRectF box = area.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, _frame->radius, _frame->radius);
    p.fillPath(shape, !isEnabled() && _frame->fillDisabled.isValid() ? _frame->fillDisabled : _frame->fill);
    // The notch is clipped out, not cut out of the path (a path subtraction costs a millisecond per
    // paint).
    if (!notch.isEmpty())
        p.setClipRegion(QRegion(rect()).subtracted(QRegion(notch)));
    p.strokePath(shape, QPen(focused ? _frame->focusBorder : _frame->border, bw));
    // Clipping is off on return, even when the caller had set a clip.
    p.setClipping(false);
    return box;
}

void FieldFrame::mousePressEvent(QMouseEvent *e) {
    _edit->setFocus(Qt::MouseFocusReason);
    e->accept();
}

bool FieldFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        update();
        editFocusChanged(static_cast<QFocusEvent *>(event));
    }
    return QWidget::eventFilter(watched, event);
}
