// A widget that calls every service itself, once each (the layer test must name them all). It is
// read as text by layers.widgets_call_no_service_catches, never built.
#include "services/RadaApi.h"
#include "services/Watcher.h"

#include <QFutureWatcher> // a watcher of Qt's: not the order watcher

void ServiceCaller::press() {
    RadaApi::i().logout();                            // the client
    Watcher::i().quiet();                             // the watcher
    PrintQueue::i().setSettings({});                  // the print settings
    Autostart::set(true);                             // start with the computer
    Updater::i().check();                             // the update check
    platform::urlOpener().open(QUrl(u"https://x"_s)); // the link opener
    LocalSettings::i().setSound(false);               // this computer's settings, written here
    // RadaApi::i() in a comment is not a call
}
