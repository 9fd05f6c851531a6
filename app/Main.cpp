#include "Main.h"

#include "Fonts.h"
#include "TolvaneApp.h"
#include "config/Config.h"
#include "platform/Platform.h"
#include "printing/LazyPrinting.h"
#include "services/Log.h"
#include "services/PrintQueue.h"
#include "services/RadaApi.h"
#include "services/Tasks.h"
#include "services/Watcher.h"
#include "widgets/FirstPaint.h"
#include "widgets/Toast.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

namespace {

// A window-management call whose failure is swallowed (the window then keeps what it had).
template <class F> void guarded(F &&call) {
    try {
        call();
    } catch (const std::exception &) {
        swallowed(lcApp(), "a window option");
    }
}

// Korean as the default locale, and Qt's own Korean texts for its built-in controls (context
// menus of text fields, dialog buttons and the like). Once per run.
void setUpLocale() {
    static bool done = false;
    if (done)
        return;
    done = true;
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    auto *qtTexts = new QTranslator(QCoreApplication::instance());
    if (qtTexts->load(QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    else
        delete qtTexts;
}

// The window options, applied in this order by the window management service.
void applyWindowOptions() {
    auto &wm = platform::windowManager();
    guarded([&] { wm.setTitleBarNormal(); });
    guarded([&] {
        if (wm.isFullScreen())
            wm.leaveFullScreen();
    });
    guarded([&] {
        if (wm.isMaximized())
            wm.unmaximize();
    });
    guarded([&] {
        if (wm.isMinimized())
            wm.restore();
    });
    guarded([&] { wm.setSize(QSize(1280, 820)); });
    guarded([&] { wm.centerOnCursorScreen(); });
    guarded([&] { wm.setMinimumSize(QSize(1000, 640)); });
    guarded([&] { wm.setBackgroundColor(0xFFF4F4F6u); });
    guarded([&] { wm.setTitle(config::productName()); });
}

// Shows the window (restored first when minimised) and gives it the keyboard focus.
void showAndFocus() {
    guarded([] {
        auto &wm = platform::windowManager();
        guarded([&] {
            if (wm.isMinimized())
                wm.restore();
        });
        wm.show();
        startupMark("window shown (laid out, polished)");
        wm.focus();
    });
}

// The app root fills the host's content view (or becomes the window's content when it has none).
void install(QMainWindow *window, TolvaneApp *app) {
    QWidget *view = window->centralWidget();
    if (!view) {
        window->setCentralWidget(app);
        return;
    }
    QLayout *layout = view->layout();
    if (!layout) {
        layout = new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(app);
}

QCoro::Task<> startUp(QPointer<QMainWindow> window) {
    guarded([] { platform::windowManager().ensureInitialized(); });
    guarded([] { applyWindowOptions(); });
    startupMark("window options applied");
    // Started, not awaited: start-up goes on while the window is being shown.
    QTimer::singleShot(0, QCoreApplication::instance(), showAndFocus);

    auto &api = RadaApi::i();
    try {
        co_await api.restore();
    } catch (const std::exception &) {
        swallowed(lcApp(), "restoring the session"); // an unreadable store counts as nothing stored
    }
    startupMark("session restored");
    if (!window)
        co_return;
    // With a session, or with one that a locked keychain keeps away (the watcher then says so and
    // watches as soon as the keychain answers). Before the first screen is built: the first poll
    // needs nothing of it, and the screens read the watcher's state when they are made.
    // Its first poll goes out at once; the rest of its preparation (the sound helper, notifications,
    // the voice, the tray) waits for the first frame of the window (at the latest two seconds).
    Watcher &watcher = Watcher::i();
    watcher.holdPreparation();
    if (api.signedIn() || api.keychainLocked())
        detach(watcher.start(), "starting the watcher");
    auto *app = new TolvaneApp;
    install(window, app);
    startupMark("first screen built");
    afterFirstPaint(app, [] { Watcher::i().releasePreparation(); });
    QTimer::singleShot(2000, &watcher, [] { Watcher::i().releasePreparation(); });
    if (lcStartup().isDebugEnabled())
        afterFirstPaint(app, [] { startupMark("first paint of the first screen done"); });
    // Order slips: the orders the watcher announces are printed once the order list holds them; a
    // slip that could not be printed by itself is told over the window.
    auto &print = PrintQueue::i();
    print.setPrinting(std::make_shared<LazyPrinting>());
    QObject::connect(&Watcher::i(), &Watcher::announced, &print, &PrintQueue::announced);
    QObject::connect(&api, &RadaApi::ordersListed, &print, &PrintQueue::listed);
    QObject::connect(&print, &PrintQueue::failed, app, [app](const QString &why) { Toast::show(app, why); });
    // A slip handed over as the window closes is waited for a little, and recorded: the next start
    // does not print it again.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &print, [&print] { print.finish(std::chrono::seconds(4)); });
    detach(api.refresh(), "the renewal of the session"); // does nothing without a token
}

} // namespace

void appMain(QMainWindow *window, AppStart start) {
    if (start.unguarded) {
        qCWarning(lcApp()) << "the one-program lock cannot be used: this window neither watches nor prints";
        Watcher::i().holdOff();
    }
    if (lcStartup().isDebugEnabled())
        afterFirstPaint(window, [] { startupMark("first paint of the window done"); });
    // The faces the sign-in screen does not draw are registered once the first frame is out (or when
    // the shell is built, which draws them all).
    fonts::deferLaterFaces();
    afterFirstPaint(window, fonts::registerLaterFaces);
    startupMark(fonts::registerFonts() == fonts::pretendard ? "fonts registered"
                                                            : "fonts missing: the system's Korean font stands in");
    setUpLocale();
    startupMark("locale and Qt's Korean texts");
    detach(startUp(window), "starting up");
}
