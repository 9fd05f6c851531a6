#pragma once
// Shared set-up of the app frame's screen tests: fresh recording fakes, no keychain, a signed-out
// client pointed at a scriptable server, a watcher at rest, and where screenshots go.

#include "Await.h"
#include "FakePlatform.h"
#include "HttpFixture.h"
#include "RadaApiProbe.h"
#include "WatcherProbe.h"

#include "TolvaneApp.h"
#include "config/Config.h"
#include "services/RadaApi.h"
#include "services/TokenVault.h"
#include "services/Watcher.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace frame {

// Once per test programme: test paths, no keychain.
inline void setUpOnce() {
    QStandardPaths::setTestModeEnabled(true);
    TokenVault::setKeychain(nullptr);
}

// Stops the shared watcher and lets go of its audio player (made with an earlier test's fakes; its
// release may fail for that reason, which the next start does not mind: it makes a new player).
inline void stopWatcher() {
    try {
        await::run(Watcher::i().stop(), 10000);
    } catch (const std::exception &) {
    }
    probe(Watcher::i()).ringsLeft() = 0;
}

// Fresh fakes and a signed-out client that talks to `server`; the watcher stopped, this computer's
// settings at their defaults.
inline FakePlatform reset(const HttpFixture &server) {
    FakePlatform fakes = FakePlatform::install();
    stopWatcher();
    config::setApiBaseUrlForTesting(server.baseUrl());
    RadaApiProbe::setToken({});
    RadaApiProbe::setMartName({});
    // This computer's settings at their defaults (nothing stored in the fresh fakes).
    LocalSettings::i().load(LocalSettings::Group::alerts);
    LocalSettings::i().load(LocalSettings::Group::printing);
    probe(Watcher::i()).setCantWatch(false);
    fakes.clearCalls();
    return fakes;
}

// The navigation stack of the app root shown in a window, if any.
inline NavStack *nav() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *app = w->findChild<TolvaneApp *>())
            return app->navigator();
    return nullptr;
}

// A main window holding the app root, as the host's window would after start-up.
inline std::unique_ptr<QMainWindow> appWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->setCentralWidget(new TolvaneApp);
    window->resize(1280, 820);
    return window;
}

// Shows the window and waits until it is active (focus needs an active window).
inline bool showActive(QWidget *window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Where the screenshot tests put their pictures (under the build tree).
inline QString screenshotPath(const QString &name) {
    QDir().mkpath(QStringLiteral(TOLVANE_SCREENSHOT_DIR));
    return QStringLiteral(TOLVANE_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
}

} // namespace frame
