#include "GeneratedPlugins.h"

#include "platform/HelperAudio.h"
#include "platform/HelperSpeech.h"
#include "platform/Platform.h"
#include "platform/QtFilePicker.h"
#include "platform/QtNotifications.h"
#include "platform/QtPreferences.h"
#include "platform/QtScreenInfo.h"
#include "platform/QtTray.h"
#include "platform/QtUrlOpener.h"
#include "platform/QtVersionInfo.h"
#include "platform/QtWindowManager.h"

#include <QMainWindow>

#include <memory>

void RegisterGeneratedPlugins(QMainWindow *window) {
    using namespace platform;
    // Made first because others use them: the window management centres by the screen
    // information, and notifications fall back to the tray icon's messages.
    auto screens = std::make_shared<QtScreenInfo>();
    auto tray = std::make_shared<QtTray>();

    // One sound helper rings and speaks: the new-order sound and the sentences share its process.
    auto sound = std::make_shared<SoundHelper>(SoundHelper::besideProgram(), QStringList{}, SoundHelper::Limits{});

    Registry::add(names::audio, std::make_shared<HelperAudio>(sound));
    Registry::add(names::filePicker, std::make_shared<QtFilePicker>(window));
    Registry::add(names::speech, std::make_shared<HelperSpeech>(sound));
    Registry::add(names::notifications, std::make_shared<QtNotifications>(tray));
    Registry::add(names::versionInfo, std::make_shared<QtVersionInfo>());
    Registry::add(names::screenInfo, screens);
    Registry::add(names::preferences, std::make_shared<QtPreferences>());
    Registry::add(names::tray, tray);
    Registry::add(names::urlOpener, std::make_shared<QtUrlOpener>());
    Registry::add(names::windowManager, std::make_shared<QtWindowManager>(window, screens));
}
