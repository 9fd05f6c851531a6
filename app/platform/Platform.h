#pragma once
// The ten platform services that the host registers and the library calls. Only interfaces live
// here; the host has the Qt implementations and the tests register recording fakes. Every call may
// throw std::exception (a failing platform); callers swallow such failures where the system says so.

#include "CoreExport.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class CORE_EXPORT Service {
public:
    virtual ~Service();
};

// A failing platform service (a call that could not be carried out).
class CORE_EXPORT ServiceFailure : public std::exception {
public:
    explicit ServiceFailure(QString what);
    const char *what() const noexcept override;

private:
    QByteArray _what;
};

// Told once, later, whether a sound or a sentence was heard: true when it played or was spoken to
// its end (or was stopped), false when the device or engine could not do it.
using Heard = std::function<void(bool)>;

// One player of a short sound asset.
class CORE_EXPORT AudioPlayer {
public:
    virtual ~AudioPlayer();
    virtual void setVolume(double volume) = 0; // 0.0 to 1.0
    // From the start, e.g. "sounds/new_order.wav". `heard`, if given, is told the outcome once
    // (not when the call throws).
    virtual void play(const QString &asset, Heard heard = {}) = 0;
    virtual void stop() = 0;
    virtual void release() = 0; // frees the device; the player is not used afterwards
};

class CORE_EXPORT Audio : public Service {
public:
    virtual std::unique_ptr<AudioPlayer> newPlayer() = 0;
};

class CORE_EXPORT FilePicker : public Service {
public:
    // One image file ("사진": jpg jpeg png webp heic bmp); nothing when the owner cancels.
    virtual std::optional<QString> pickImage() = 0;
};

class CORE_EXPORT Speech : public Service {
public:
    virtual void setLanguage(const QString &tag) = 0; // "ko-KR"; throws when the engine refuses it
    virtual void setRate(double rate) = 0;            // 0 to 1, 0.5 is the platform's normal rate
    virtual void setVolume(double volume) = 0;        // 0 to 1
    // `heard`, if given, is told the outcome once (not when the call throws).
    virtual void speak(const QString &text, Heard heard = {}) = 0;
    virtual void stop() = 0;
};

class CORE_EXPORT Notifications : public Service {
public:
    virtual void setup(const QString &appName) = 0;
    virtual void show(const QString &title, const QString &body) = 0;
};

class CORE_EXPORT VersionInfo : public Service {
public:
    virtual QString version() = 0;     // "1.0.0"
    virtual QString buildNumber() = 0; // "1"
};

struct ScreenArea {
    QRect frame;   // the whole screen
    QRect visible; // without panels and docks
    bool primary = false;
};

class CORE_EXPORT ScreenInfo : public Service {
public:
    virtual QList<ScreenArea> screens() = 0;
    virtual QPoint cursor() = 0;
};

class CORE_EXPORT Preferences : public Service {
public:
    virtual std::optional<QString> text(const QString &key) = 0;
    virtual std::optional<bool> flag(const QString &key) = 0;
    virtual std::optional<qint64> integer(const QString &key) = 0;
    virtual std::optional<double> real(const QString &key) = 0;
    virtual void setText(const QString &key, const QString &value) = 0;
    virtual void setFlag(const QString &key, bool value) = 0;
    virtual void setInteger(const QString &key, qint64 value) = 0;
    virtual void setReal(const QString &key, double value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual QStringList keys() = 0;
};

enum class TrayEvent { leftPress, leftRelease, rightPress, rightRelease, menuItem };

class CORE_EXPORT Tray : public Service {
public:
    virtual void setIcon(const QString &asset) = 0; // "assets/images/tray.png"
    virtual void setToolTip(const QString &text) = 0;
    // One listener at a time; an empty function unregisters.
    virtual void setListener(std::function<void(TrayEvent)> listener) = 0;
};

class CORE_EXPORT UrlOpener : public Service {
public:
    virtual bool open(const QUrl &url) = 0; // false when the system did not open it
};

class CORE_EXPORT WindowManager : public Service {
public:
    virtual void ensureInitialized() = 0;
    virtual void setTitleBarNormal() = 0; // normal title bar with its buttons shown
    virtual bool isFullScreen() = 0;
    virtual void leaveFullScreen() = 0;
    virtual bool isMaximized() = 0;
    virtual void unmaximize() = 0;
    virtual bool isMinimized() = 0;
    virtual void restore() = 0;
    virtual void setSize(QSize size) = 0;
    virtual void centerOnCursorScreen() = 0;
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setBackgroundColor(quint32 argb) = 0; // 0xAARRGGBB
    virtual void setTitle(const QString &title) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
};

// Registered names, in the order in which the host registers them.
namespace names {
inline const QString audio = QStringLiteral("audio");
inline const QString filePicker = QStringLiteral("file_picker");
inline const QString speech = QStringLiteral("speech");
inline const QString notifications = QStringLiteral("notifications");
inline const QString versionInfo = QStringLiteral("version_info");
inline const QString screenInfo = QStringLiteral("screen_info");
inline const QString preferences = QStringLiteral("preferences");
inline const QString tray = QStringLiteral("tray");
inline const QString urlOpener = QStringLiteral("url_opener");
inline const QString windowManager = QStringLiteral("window_manager");
} // namespace names

// The services by name. The host fills it before the library's entry runs; tests fill it with fakes.
class CORE_EXPORT Registry {
public:
    static void add(const QString &name, std::shared_ptr<Service> service);
    static Service *find(const QString &name);
    static QStringList names(); // in the order added
    static void clear();

    // The service, or a ServiceFailure when none of that kind is registered.
    template <class T> static T &need(const QString &name) {
        if (auto *t = dynamic_cast<T *>(find(name)))
            return *t;
        throw ServiceFailure(QStringLiteral("no platform service ") + name);
    }
};

inline Audio &audio() { return Registry::need<Audio>(names::audio); }
inline FilePicker &filePicker() { return Registry::need<FilePicker>(names::filePicker); }
inline Speech &speech() { return Registry::need<Speech>(names::speech); }
inline Notifications &notifications() { return Registry::need<Notifications>(names::notifications); }
inline VersionInfo &versionInfo() { return Registry::need<VersionInfo>(names::versionInfo); }
inline ScreenInfo &screenInfo() { return Registry::need<ScreenInfo>(names::screenInfo); }
inline Preferences &preferences() { return Registry::need<Preferences>(names::preferences); }
inline Tray &tray() { return Registry::need<Tray>(names::tray); }
inline UrlOpener &urlOpener() { return Registry::need<UrlOpener>(names::urlOpener); }
inline WindowManager &windowManager() { return Registry::need<WindowManager>(names::windowManager); }

} // namespace platform
