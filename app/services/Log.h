#pragma once
// Logging categories of the areas of the program, and the one way to note a failure that is
// swallowed for the owner (the sound, speech, a notification, the tray, the window, the keychain, the
// stored copies): the owner never sees it, a maintainer can. Every category shows warnings and worse
// by default; the notes of swallowed failures are info lines, shown with
// QT_LOGGING_RULES="tolvane.*.info=true" (or "tolvane.*=true" for everything).
//
//     try {
//         platform::notifications().show(title, body);
//     } catch (...) {
//         swallowed(lcWatcher(), "the notification");
//     }

#include "CoreExport.h"

#include <QLoggingCategory>

CORE_EXPORT const QLoggingCategory &lcApi();      // tolvane.api: the client of the API
CORE_EXPORT const QLoggingCategory &lcWatcher();  // tolvane.watcher: polls and alerts
CORE_EXPORT const QLoggingCategory &lcUpdate();   // tolvane.update: the update check
CORE_EXPORT const QLoggingCategory &lcApp();      // tolvane.app: start-up and screens
CORE_EXPORT const QLoggingCategory &lcStartup();  // tolvane.startup: the start-up trace (debug level)
CORE_EXPORT const QLoggingCategory &lcKeychain(); // tolvane.keychain: where the session token is kept

// One line of the start-up trace: milliseconds since the program's libraries were loaded, and what
// was just done. Shown with QT_LOGGING_RULES="tolvane.startup.debug=true"; costs nothing otherwise.
CORE_EXPORT void startupMark(const char *what);

// Notes, at info level under `category`, that `what` failed with the failure being handled (call it
// inside a catch block).
CORE_EXPORT void swallowed(const QLoggingCategory &category, const char *what);
