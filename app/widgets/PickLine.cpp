/*
 * Turns a left-button release inside the line, or Space or Enter, into one call of the callback.
 * Both ways go through press(), which does nothing on a line that is not pressable or has no
 * callback.
 */
#include "PickLine.h"

#include "Accessible.h"
#include "FocusRing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

PickLine::PickLine(bool pressable, std::function<void()> onPress, QWidget *parent)
    : QWidget(parent), _onPress(std::move(onPress)), _pressable(pressable) {
    accessible::install();
    if (pressable) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus); // by Tab: a click leaves the keyboard with the orders screen
    }
}

void PickLine::press() {
    if (_pressable && _onPress)
        _onPress();
}

void PickLine::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        press();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void PickLine::paintEvent(QPaintEvent *) {
    QPainter p(this);
    focusRing::paint(p, *this, 10);
}

// Accepted so that the press stops here and the matching release comes to this line, not to its
// parent.
void PickLine::mousePressEvent(QMouseEvent *e) { e->accept(); }

void PickLine::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        press();
}
