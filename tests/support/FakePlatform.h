#pragma once
// Recording fakes of the ten platform services, for tests of the library.
//
//   FakePlatform fakes = FakePlatform::install(); // fresh fakes, registered in the host's order
//   fakes.speech->failOn << "setLanguage";        // from now on that call throws ServiceFailure
//   ... run the code under test ...
//   QCOMPARE(fakes.speech->calls, (QStringList{"speech.setLanguage ko-KR"}));
//   QCOMPARE(fakes.log->calls.filter("windowManager."), ...); // every fake's calls, in one order
//   fakes.tray->press();                          // the owner presses the tray icon
//   QCOMPARE(fakes.audio->player()->plays, (QStringList{"sounds/new_order.wav"}));
//
// Calls are recorded as "<service>.<method>" followed, when the call has arguments, by a space and
// the arguments; <service> is the name of the accessor in platform:: (audio, filePicker, speech,
// notifications, versionInfo, screenInfo, preferences, tray, urlOpener, windowManager). Argument
// forms: texts as they are, several texts joined by " | ", numbers by QString::number (0.45, 1,
// -0.1), sizes "1280x820", points "(12,34)", colours "#fff4f4f6" (#aarrggbb), booleans true/false,
// addresses QUrl::toString(), a listener "on" or "off". Queries (isFullScreen, text, cursor, ...)
// are recorded like every other call. Examples:
//   "audio.newPlayer"  "audio.setVolume 0.5"  "audio.play sounds/new_order.wav"  "audio.release"
//   "speech.setRate 0.45"  "speech.speak 새 주문이 들어왔습니다."
//   "notifications.setup 핀두마트 사장님"  "notifications.show 새 주문 1건 | 핀두마트 사장님에서 확인해 주세요."
//   "preferences.flag watch.sound"  "preferences.setReal watch.volume 0.5"  "preferences.remove rada.token"
//   "tray.setToolTip 핀두마트 사장님"  "tray.setListener on"
//   "windowManager.setSize 1280x820"  "windowManager.setBackgroundColor #fff4f4f6"  "windowManager.show"
//
// Failing calls: a fake throws platform::ServiceFailure from every method named in its `failOn`
// ("*" names them all). The call is recorded first, then it throws, so a test sees what was tried.
// The audio fake's `failOn` covers its players' methods too (play, setVolume, stop, release).

#include "platform/Platform.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// The calls of every fake sharing it, in the order they were made.
struct FakeLog {
    QStringList calls;
};

// What every fake has: its own calls, the shared log and the switch that makes calls fail.
class FakeService {
public:
    FakeService(QString prefix, std::shared_ptr<FakeLog> log);

    QStringList calls;  // this fake's calls, in order (the same texts as in the shared log)
    QStringList failOn; // method names whose calls throw platform::ServiceFailure; "*" for all
    const std::shared_ptr<FakeLog> log;

    // Empties this fake's own call list (not the shared log).
    void clearCalls() { calls.clear(); }

protected:
    // Records "<prefix>.<method>[ <args>]" here and in the shared log, then throws when failing.
    void record(const QString &method, const QString &args = {});
    // True when `method` is switched to fail.
    bool fails(const QString &method) const;

private:
    const QString _prefix;
};

// Make it with std::make_shared (FakePlatform does): its players then outlive it safely, throwing
// ServiceFailure when used after the fake that made them is gone.
class FakeAudio final : public platform::Audio, public FakeService, public std::enable_shared_from_this<FakeAudio> {
public:
    // What one player made by newPlayer() was asked; kept here after the library drops the player.
    struct Player {
        int number = 0; // 1 for the first player made, 2 for the next, ...
        double volume = 1.0;
        QStringList plays; // assets played, in order
        int stops = 0;
        bool released = false;  // release() was called (later calls throw ServiceFailure)
        bool destroyed = false; // the library deleted the player
    };

    explicit FakeAudio(std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>());

    QList<std::shared_ptr<Player>> players; // every player made, in order
    // What a play that asks is told, on the next turn of the event loop: heard (true), not heard
    // (false, no audio device), or nothing at all (a helper that never answers).
    std::optional<bool> heard = true;
    static void tellLater(platform::Heard heard, bool ok);
    // The most recently made player, or null when none was made.
    Player *player() const { return players.isEmpty() ? nullptr : players.last().get(); }
    // Every asset played by every player, in order.
    QStringList plays() const;

    std::unique_ptr<platform::AudioPlayer> newPlayer() override;

private:
    friend class FakeAudioPlayer;
    void playerCall(Player &player, const QString &method, const QString &args = {});
};

class FakeFilePicker final : public platform::FilePicker, public FakeService {
public:
    explicit FakeFilePicker(std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>());
    std::optional<QString> picked; // what pickImage answers; nothing (the owner cancels) by default
    std::optional<QString> pickImage() override;
};

class FakeSpeech final : public platform::Speech, public FakeService {
public:
    explicit FakeSpeech(std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>());
    QString language; // the last accepted language
    double rate = 0.5;
    double volume = 1.0;
    QStringList spoken; // sentences spoken, in order
    int stops = 0;
    std::optional<bool> heard = true; // as FakeAudio::heard

    void setLanguage(const QString &tag) override;
    void setRate(double rate) override;
    void setVolume(double volume) override;
    void speak(const QString &text, platform::Heard heard = {}) override;
    void stop() override;
};

class FakeNotifications final : public platform::Notifications, public FakeService {
public:
    struct Shown {
        QString title;
        QString body;
        bool operator==(const Shown &) const = default;
    };
    explicit FakeNotifications(std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>());
    QString appName;    // given to setup
    QList<Shown> shown; // notifications shown, in order

    void setup(const QString &appName) override;
    void show(const QString &title, const QString &body) override;
};

class FakeVersionInfo final : public platform::VersionInfo, public FakeService {
public:
    explicit FakeVersionInfo(std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>());
    QString versionText = QStringLiteral("1.0.0"); // what version() answers
    QString buildText = QStringLiteral("1");       // what buildNumber() answers

    QString version() override;
    QString buildNumber() override;
};

class FakeScreenInfo final : public platform::ScreenInfo, public FakeService {
public:
    explicit FakeScreenInfo(std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>());
    // One primary 1920x1080 screen with a 40 px panel at the bottom, the pointer on it.
    QList<platform::ScreenArea> screenList{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), true}};
    QPoint cursorAt{100, 100};

    QList<platform::ScreenArea> screens() override;
    QPoint cursor() override;
};

// An in-memory store. `values` may be filled before the test and read after it. Reads follow the
// host's store: a value is kept as given and read back by its text form where the types differ
// (flag: true/false; integer: whole number; real: any number; text: any value). A value that does
// not read as the asked type throws ServiceFailure, as the host's store does.
class FakePreferences final : public platform::Preferences, public FakeService {
public:
    explicit FakePreferences(std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>());
    QMap<QString, QVariant> values;

    std::optional<QString> text(const QString &key) override;
    std::optional<bool> flag(const QString &key) override;
    std::optional<qint64> integer(const QString &key) override;
    std::optional<double> real(const QString &key) override;
    void setText(const QString &key, const QString &value) override;
    void setFlag(const QString &key, bool value) override;
    void setInteger(const QString &key, qint64 value) override;
    void setReal(const QString &key, double value) override;
    void remove(const QString &key) override;
    QStringList keys() override;
};

class FakeTray final : public platform::Tray, public FakeService {
public:
    explicit FakeTray(std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>());
    QString icon; // the asset of the last setIcon; empty while the icon is not up
    QString toolTip;
    std::function<void(platform::TrayEvent)> listener;

    // The owner's action on the icon: calls the listener (not recorded as a call). Returns false
    // when no listener is registered.
    bool press(platform::TrayEvent event = platform::TrayEvent::leftPress);

    void setIcon(const QString &asset) override;
    void setToolTip(const QString &text) override;
    void setListener(std::function<void(platform::TrayEvent)> listener) override;
};

class FakeUrlOpener final : public platform::UrlOpener, public FakeService {
public:
    explicit FakeUrlOpener(std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>());
    bool result = true; // what open() answers
    QList<QUrl> opened; // every address asked for, in order

    bool open(const QUrl &url) override;
};

// A window that keeps the options it was given; its state flags may be set before the test.
class FakeWindowManager final : public platform::WindowManager, public FakeService {
public:
    explicit FakeWindowManager(std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>());
    bool initialized = false;
    bool titleBarNormal = false;
    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false;
    QSize size;
    QSize minimumSize;
    quint32 backgroundColor = 0; // 0xAARRGGBB
    QString title;
    bool centered = false; // centerOnCursorScreen was called
    bool visible = false;  // show was called
    bool focused = false;  // focus was called

    void ensureInitialized() override;
    void setTitleBarNormal() override;
    bool isFullScreen() override;
    void leaveFullScreen() override;
    bool isMaximized() override;
    void unmaximize() override;
    bool isMinimized() override;
    void restore() override;
    void setSize(QSize size) override;
    void centerOnCursorScreen() override;
    void setMinimumSize(QSize size) override;
    void setBackgroundColor(quint32 argb) override;
    void setTitle(const QString &title) override;
    void show() override;
    void focus() override;
};

// All ten fakes sharing one log.
struct FakePlatform {
    std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();
    std::shared_ptr<FakeAudio> audio = std::make_shared<FakeAudio>(log);
    std::shared_ptr<FakeFilePicker> filePicker = std::make_shared<FakeFilePicker>(log);
    std::shared_ptr<FakeSpeech> speech = std::make_shared<FakeSpeech>(log);
    std::shared_ptr<FakeNotifications> notifications = std::make_shared<FakeNotifications>(log);
    std::shared_ptr<FakeVersionInfo> versionInfo = std::make_shared<FakeVersionInfo>(log);
    std::shared_ptr<FakeScreenInfo> screenInfo = std::make_shared<FakeScreenInfo>(log);
    std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>(log);
    std::shared_ptr<FakeTray> tray = std::make_shared<FakeTray>(log);
    std::shared_ptr<FakeUrlOpener> urlOpener = std::make_shared<FakeUrlOpener>(log);
    std::shared_ptr<FakeWindowManager> windowManager = std::make_shared<FakeWindowManager>(log);

    // Empties the registry and registers a fresh set of fakes, in the host's order and under the
    // names of platform::names. The registry keeps them alive until the next install or clear.
    static FakePlatform install();

    // Every call of every fake, in order (the shared log).
    const QStringList &calls() const { return log->calls; }
    // Empties the shared log and every fake's own call list; the fakes' state stays.
    void clearCalls();
};
