#include "PickLine.h"

#include <QMouseEvent>

PickLine::PickLine(bool pressable, std::function<void()> onPress, QWidget *parent)
    : QWidget(parent), _onPress(std::move(onPress)), _pressable(pressable) {
    if (pressable)
        setCursor(Qt::PointingHandCursor);
}

void PickLine::mousePressEvent(QMouseEvent *e) { e->accept(); }

void PickLine::mouseReleaseEvent(QMouseEvent *e) {
    if (_pressable && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onPress)
        _onPress();
}
