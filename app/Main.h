#pragma once
// The library's one entry. The host makes the QApplication and the main window, registers the ten
// platform services, calls appMain and then runs the event loop.

#include "AppExport.h"

class QMainWindow;

// Starts the start-up sequence in `window` and returns at once; the rest runs on the event loop.
APP_EXPORT void appMain(QMainWindow *window);
