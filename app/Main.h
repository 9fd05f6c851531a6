#pragma once
// The library's one entry. The host makes the QApplication and the main window, registers the ten
// platform services, calls appMain and then runs the event loop.

#include "AppExport.h"

#include <functional>

class QMainWindow;
class QWidget;

// Starts the start-up sequence in `window` and returns at once; the rest runs on the event loop.
APP_EXPORT void appMain(QMainWindow *window);

// Runs `then` once, on the event loop, right after the first paint of a widget inside `root` (that
// frame is out by then): for work the first frame does not need. Nothing runs when `root` goes first.
APP_EXPORT void afterFirstPaint(QWidget *root, std::function<void()> then);
