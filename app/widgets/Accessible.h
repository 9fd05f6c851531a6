#pragma once
// What a screen reader (through AT-SPI) is told of the app's own controls, where Qt's defaults say
// too little: a switch is a check box with its state; a choice chip a radio button, checked while it
// is the chosen one; a picking line a check box (ticked when its goods are in the bag) named by its
// texts; a toast and the bars that warn (the cannot-watch bar) alerts, read out when they show.
// Every control can be pressed by assistive technology as by the mouse.

#include "AppExport.h"

class QWidget;

namespace accessible {

// Makes the app's controls answer assistive technology as above (once per run).
APP_EXPORT void install();
// `widget` warns: it is an alert, read out whenever it shows or its text changes.
APP_EXPORT void markAlert(QWidget *widget);
// Tells assistive technology that the name of `widget` changed (a live region: a warning's text).
APP_EXPORT void nameChanged(QWidget *widget);
// Tells assistive technology that `widget` was checked or unchecked (a picking line ticked).
APP_EXPORT void checkedChanged(QWidget *widget);

} // namespace accessible
