// A model that reaches for a widget. Built against the core library alone it must not build: the
// core has no Qt Widgets (nor Qt Gui) to include or link.
#include "models/Order.h"

#include <QWidget>

QWidget *orderView(const RadaOrder &) { return new QWidget; }
