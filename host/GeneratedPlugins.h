#pragma once
// Registration of the ten platform services that the library calls.

class QMainWindow;

// Registers, in this order and each under its own name of platform::names: audio, file picker,
// speech, notifications, version info, screen info, preferences, tray, URL opener and window
// management. `window` is the main window that the file picker and the window management serve.
void RegisterGeneratedPlugins(QMainWindow *window);
