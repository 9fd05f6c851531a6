#pragma once
// Work that the first frame does not need, run once that frame is out.

#include "AppExport.h"

#include <functional>

class QWidget;

// Runs `then` once, on the event loop, right after the first paint of a widget inside `root` (that
// frame is out by then): for work the first frame does not need. Nothing runs when `root` goes first.
APP_EXPORT void afterFirstPaint(QWidget *root, std::function<void()> then);
