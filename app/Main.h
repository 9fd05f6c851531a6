#pragma once
// The library's one entry. The host makes the QApplication and the main window, registers the ten
// platform services, calls appMain and then runs the event loop.

#include "AppExport.h"

class QMainWindow;

// How the host starts the program.
struct AppStart {
    // The one-program lock could not be used: another start may be watching already, so this one
    // neither watches nor prints by itself, and says why.
    bool unguarded = false;
};

// Starts the start-up sequence in `window` and returns at once; the rest runs on the event loop.
APP_EXPORT void appMain(QMainWindow *window, AppStart start = {});
