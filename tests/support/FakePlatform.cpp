/*
 * Stands in for ten platform services, noting what the library asks of them and answering from
 * plain fields a test can preset. A service method goes through FakeService::record first, which
 * notes the call in the fake's own list and the shared log and may throw ServiceFailure. Only then
 * does the method read or change the fake's state, so a failed call shows in the lists but leaves
 * the state as it was. Audio players send their calls back through the FakeAudio that made them,
 * and playback answers come later, from the Qt event loop. FakePlatform::install puts one
 * connected set into the registry.
 */
#include "FakePlatform.h"

#include <QTimer>

#include <utility>

using platform::ServiceFailure;
using platform::TrayEvent;

namespace {
// QString::number keeps six significant digits, so 0.123456789 is recorded as "0.123457". Only the
// recorded text is shortened; the fakes store the full value.
QString number(double value) { return QString::number(value); }
QString sizeText(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }
QString boolean(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

// --- FakeService

FakeService::FakeService(QString prefix, std::shared_ptr<FakeLog> log)
    : log(std::move(log)), _prefix(std::move(prefix)) {}

// Names are compared whole, with case and without the service prefix: "setVolume" matches,
// "audio.setVolume" does not.
bool FakeService::fails(const QString &method) const {
    return failOn.contains(method) || failOn.contains(QStringLiteral("*"));
}

void FakeService::record(const QString &method, const QString &args) {
    QString call = _prefix + u'.' + method;
    // Without arguments there is no trailing space, and an empty argument looks the same as none:
    // speak("") is recorded as "speech.speak".
    if (!args.isEmpty())
        call += u' ' + args;
    calls << call;
    log->calls << call;
    // The throw must stay after both appends, and callers must change their state only after
    // record returns; tests of failures rely on both.
    if (fails(method))
        throw ServiceFailure(QStringLiteral("fake failure: ") + call);
}

// --- Audio

class FakeAudioPlayer final : public platform::AudioPlayer {
public:
    // weak_from_this() is empty when no shared_ptr owns the fake, for example one on the stack;
    // only then is the raw pointer set. _raw is computed from _weak, so _weak must stay declared
    // before it.
    FakeAudioPlayer(FakeAudio &audio, std::shared_ptr<FakeAudio::Player> state)
        : _weak(audio.weak_from_this()), _raw(_weak.expired() ? &audio : nullptr), _state(std::move(state)) {}
    // The state is shared with FakeAudio::players, so the mark can still be read after this object
    // is gone. Deletion is not recorded as a call.
    ~FakeAudioPlayer() override { _state->destroyed = true; }

    void setVolume(double volume) override {
        call(QStringLiteral("setVolume"), number(volume));
        _state->volume = volume;
    }
    void play(const QString &asset, platform::Heard heard) override {
        call(QStringLiteral("play"), asset);
        _state->plays << asset;
        // call() has already thrown if the owner was gone; it is looked up again here to read its
        // `heard` setting.
        const std::shared_ptr<FakeAudio> owner = _weak.lock();
        FakeAudio *audio = owner ? owner.get() : _raw;
        // The answer is copied now, so changing audio->heard afterwards does not alter an answer
        // already on its way. With no value set, the callback is dropped and never runs.
        if (heard && audio && audio->heard)
            FakeAudio::tellLater(std::move(heard), *audio->heard);
    }
    void stop() override {
        call(QStringLiteral("stop"));
        ++_state->stops;
    }
    void release() override {
        call(QStringLiteral("release"));
        // Reached only when the call succeeded: a release that fails leaves the player usable,
        // while a second release after a good one throws.
        _state->released = true;
    }

private:
    // Every player method comes through here before touching its state. The locked pointer keeps a
    // shared fake alive for the length of the call; with no fake left there is no log to write to,
    // so this failure is thrown without being recorded.
    void call(const QString &method, const QString &args = {}) {
        const std::shared_ptr<FakeAudio> owner = _weak.lock();
        FakeAudio *audio = owner ? owner.get() : _raw;
        if (!audio)
            throw ServiceFailure(
                QStringLiteral("fake failure: audio player %1 outlived its audio service").arg(_state->number));
        audio->playerCall(*_state, method, args);
    }

    std::weak_ptr<FakeAudio> _weak; // set when the audio fake is owned by a shared_ptr
    FakeAudio *_raw;                // otherwise the fake itself, which must outlive the player
    std::shared_ptr<FakeAudio::Player> _state;
};

FakeAudio::FakeAudio(std::shared_ptr<FakeLog> log) : FakeService(QStringLiteral("audio"), std::move(log)) {}

std::unique_ptr<platform::AudioPlayer> FakeAudio::newPlayer() {
    // A failure here throws before a player is made, so it uses up no number: after one failed and
    // one good call the only player is number 1.
    record(QStringLiteral("newPlayer"));
    auto state = std::make_shared<Player>();
    state->number = int(players.size()) + 1;
    players << state;
    return std::make_unique<FakeAudioPlayer>(*this, state);
}

// Players record under the audio fake's prefix, so calls of different players look alike in the
// log; look at the Player entries to tell them apart. A call after release is recorded too, and
// only then refused.
void FakeAudio::playerCall(Player &player, const QString &method, const QString &args) {
    record(method, args);
    if (player.released)
        throw ServiceFailure(QStringLiteral("fake failure: audio player %1 used after release").arg(player.number));
}

void FakeAudio::tellLater(platform::Heard heard, bool ok) {
    // A zero timer runs the callback from the event loop, never inside play or speak, so a test
    // must let the loop run. The lambda owns all it needs and still fires if the fake or the
    // player is gone by then.
    QTimer::singleShot(0, [heard = std::move(heard), ok] { heard(ok); });
}

// Grouped by player, not by time: if player 1 plays a, player 2 plays b and player 1 plays c, this
// gives a, c, b. The call log has the true order.
QStringList FakeAudio::plays() const {
    QStringList out;
    for (const auto &p : players)
        out << p->plays;
    return out;
}

// --- File picker

FakeFilePicker::FakeFilePicker(std::shared_ptr<FakeLog> log)
    : FakeService(QStringLiteral("filePicker"), std::move(log)) {}

std::optional<QString> FakeFilePicker::pickImage() {
    record(QStringLiteral("pickImage"));
    return picked;
}

// --- Speech

FakeSpeech::FakeSpeech(std::shared_ptr<FakeLog> log) : FakeService(QStringLiteral("speech"), std::move(log)) {}

void FakeSpeech::setLanguage(const QString &tag) {
    record(QStringLiteral("setLanguage"), tag);
    language = tag;
}
void FakeSpeech::setRate(double value) {
    // The value is kept as given, without clamping, so a test sees exactly what was asked for.
    record(QStringLiteral("setRate"), number(value));
    rate = value;
}
void FakeSpeech::setVolume(double value) {
    record(QStringLiteral("setVolume"), number(value));
    volume = value;
}
void FakeSpeech::speak(const QString &text, platform::Heard done) {
    record(QStringLiteral("speak"), text);
    spoken << text;
    // `heard` here is the fake's setting, `done` the caller's callback. A later stop() only counts
    // itself and does not cancel an answer already queued.
    if (done && heard)
        FakeAudio::tellLater(std::move(done), *heard);
}
void FakeSpeech::stop() {
    record(QStringLiteral("stop"));
    ++stops;
}

// --- Notifications

FakeNotifications::FakeNotifications(std::shared_ptr<FakeLog> log)
    : FakeService(QStringLiteral("notifications"), std::move(log)) {}

void FakeNotifications::setup(const QString &name) {
    record(QStringLiteral("setup"), name);
    appName = name;
}
void FakeNotifications::show(const QString &title, const QString &body) {
    record(QStringLiteral("show"), title + QStringLiteral(" | ") + body);
    shown << Shown{title, body};
}

// --- Version

FakeVersionInfo::FakeVersionInfo(std::shared_ptr<FakeLog> log)
    : FakeService(QStringLiteral("versionInfo"), std::move(log)) {}

QString FakeVersionInfo::version() {
    record(QStringLiteral("version"));
    return versionText;
}
QString FakeVersionInfo::buildNumber() {
    record(QStringLiteral("buildNumber"));
    return buildText;
}

// --- Screens

FakeScreenInfo::FakeScreenInfo(std::shared_ptr<FakeLog> log)
    : FakeService(QStringLiteral("screenInfo"), std::move(log)) {}

QList<platform::ScreenArea> FakeScreenInfo::screens() {
    record(QStringLiteral("screens"));
    return screenList;
}
QPoint FakeScreenInfo::cursor() {
    record(QStringLiteral("cursor"));
    return cursorAt;
}

// --- Preferences

namespace {
ServiceFailure wrongType(const QString &key, const char *type) {
    // The two-argument arg() fills both places in one pass, so a key that itself contains "%2" is
    // not filled in again.
    return ServiceFailure(QStringLiteral("preference %1 is not %2").arg(key, QLatin1String(type)));
}
} // namespace

FakePreferences::FakePreferences(std::shared_ptr<FakeLog> log)
    : FakeService(QStringLiteral("preferences"), std::move(log)) {}

std::optional<QString> FakePreferences::text(const QString &key) {
    record(QStringLiteral("text"), key);
    // A missing key gives nullopt and a stored empty text gives an empty string, so callers can
    // tell the two apart.
    if (!values.contains(key))
        return std::nullopt;
    return values.value(key).toString();
}

std::optional<bool> FakePreferences::flag(const QString &key) {
    record(QStringLiteral("flag"), key);
    if (!values.contains(key))
        return std::nullopt;
    const QVariant v = values.value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Values of other types are judged by their text, ignoring case: "TRUE" reads as true, while
    // the number 1 becomes "1" and throws.
    const QString s = v.toString().toLower();
    if (s == u"true" || s == u"false")
        return s == u"true";
    throw wrongType(key, "a flag");
}

std::optional<qint64> FakePreferences::integer(const QString &key) {
    record(QStringLiteral("integer"), key);
    if (!values.contains(key))
        return std::nullopt;
    bool ok = false;
    // Parsing goes through text so that nothing is rounded: a stored 2.5 becomes "2.5" and throws,
    // while "12" and 3.0, whose text is "3", are accepted.
    const qint64 n = values.value(key).toString().toLongLong(&ok);
    if (!ok)
        throw wrongType(key, "a whole number");
    return n;
}

std::optional<double> FakePreferences::real(const QString &key) {
    record(QStringLiteral("real"), key);
    if (!values.contains(key))
        return std::nullopt;
    const QVariant v = values.value(key);
    bool ok = false;
    // A stored double is read directly, without a trip through text; an integer 3 or the text
    // "0.5" is parsed from its text, and a flag throws.
    const double d = v.typeId() == QMetaType::Double ? v.toDouble(&ok) : v.toString().toDouble(&ok);
    if (!ok)
        throw wrongType(key, "a number");
    return d;
}

void FakePreferences::setText(const QString &key, const QString &value) {
    // The key and value are joined by a space, so an empty value leaves the recorded call ending
    // in a space.
    record(QStringLiteral("setText"), key + u' ' + value);
    values[key] = value;
}
void FakePreferences::setFlag(const QString &key, bool value) {
    record(QStringLiteral("setFlag"), key + u' ' + boolean(value));
    values[key] = value;
}
void FakePreferences::setInteger(const QString &key, qint64 value) {
    record(QStringLiteral("setInteger"), key + u' ' + QString::number(value));
    values[key] = value;
}
void FakePreferences::setReal(const QString &key, double value) {
    record(QStringLiteral("setReal"), key + u' ' + number(value));
    values[key] = value;
}
void FakePreferences::remove(const QString &key) {
    record(QStringLiteral("remove"), key);
    values.remove(key);
}
QStringList FakePreferences::keys() {
    record(QStringLiteral("keys"));
    // QMap keeps its keys sorted, so the list is in key order, not in the order they were set.
    return values.keys();
}

// --- Tray

FakeTray::FakeTray(std::shared_ptr<FakeLog> log) : FakeService(QStringLiteral("tray"), std::move(log)) {}

bool FakeTray::press(TrayEvent event) {
    if (!listener)
        return false;
    // The listener runs directly, before press returns, so a test can check its effects on the
    // next line.
    listener(event);
    return true;
}

void FakeTray::setIcon(const QString &asset) {
    record(QStringLiteral("setIcon"), asset);
    icon = asset;
}
void FakeTray::setToolTip(const QString &text) {
    record(QStringLiteral("setToolTip"), text);
    toolTip = text;
}
void FakeTray::setListener(std::function<void(TrayEvent)> f) {
    // Must come before the move below, which empties f. An empty function is recorded as "off" and
    // makes press() return false.
    record(QStringLiteral("setListener"), f ? QStringLiteral("on") : QStringLiteral("off"));
    listener = std::move(f);
}

// --- URL opener

FakeUrlOpener::FakeUrlOpener(std::shared_ptr<FakeLog> log) : FakeService(QStringLiteral("urlOpener"), std::move(log)) {}

bool FakeUrlOpener::open(const QUrl &url) {
    record(QStringLiteral("open"), url.toString());
    // The address is listed even when `result` is false; only a call that throws is left out.
    opened << url;
    return result;
}

// --- Window

FakeWindowManager::FakeWindowManager(std::shared_ptr<FakeLog> log)
    : FakeService(QStringLiteral("windowManager"), std::move(log)) {}

void FakeWindowManager::ensureInitialized() {
    record(QStringLiteral("ensureInitialized"));
    initialized = true;
}
void FakeWindowManager::setTitleBarNormal() {
    record(QStringLiteral("setTitleBarNormal"));
    titleBarNormal = true;
}
bool FakeWindowManager::isFullScreen() {
    record(QStringLiteral("isFullScreen"));
    return fullScreen;
}
void FakeWindowManager::leaveFullScreen() {
    record(QStringLiteral("leaveFullScreen"));
    fullScreen = false;
}
bool FakeWindowManager::isMaximized() {
    record(QStringLiteral("isMaximized"));
    return maximized;
}
void FakeWindowManager::unmaximize() {
    record(QStringLiteral("unmaximize"));
    // Only the flag changes; `size` stays as setSize left it.
    maximized = false;
}
bool FakeWindowManager::isMinimized() {
    record(QStringLiteral("isMinimized"));
    return minimized;
}
void FakeWindowManager::restore() {
    record(QStringLiteral("restore"));
    minimized = false;
}
void FakeWindowManager::setSize(QSize value) {
    record(QStringLiteral("setSize"), sizeText(value));
    this->size = value;
}
void FakeWindowManager::centerOnCursorScreen() {
    record(QStringLiteral("centerOnCursorScreen"));
    centered = true;
}
void FakeWindowManager::setMinimumSize(QSize value) {
    record(QStringLiteral("setMinimumSize"), sizeText(value));
    minimumSize = value;
}
void FakeWindowManager::setBackgroundColor(quint32 argb) {
    // Eight hex digits padded with zeros, so a transparent 0x00ff0000 is recorded as "#00ff0000"
    // and keeps its alpha digits.
    record(QStringLiteral("setBackgroundColor"), QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0')));
    backgroundColor = argb;
}
void FakeWindowManager::setTitle(const QString &value) {
    record(QStringLiteral("setTitle"), value);
    title = value;
}
void FakeWindowManager::show() {
    record(QStringLiteral("show"));
    // Showing also ends the minimized state, whereas restore() leaves `visible` alone.
    minimized = false;
    visible = true;
}
void FakeWindowManager::focus() {
    record(QStringLiteral("focus"));
    focused = true;
}

// --- All ten

FakePlatform FakePlatform::install() {
    FakePlatform fakes;
    using namespace platform;
    // Clearing first keeps services from an earlier test out of this one.
    Registry::clear();
    Registry::add(names::audio, fakes.audio);
    Registry::add(names::filePicker, fakes.filePicker);
    Registry::add(names::speech, fakes.speech);
    Registry::add(names::notifications, fakes.notifications);
    Registry::add(names::versionInfo, fakes.versionInfo);
    Registry::add(names::screenInfo, fakes.screenInfo);
    Registry::add(names::preferences, fakes.preferences);
    Registry::add(names::tray, fakes.tray);
    Registry::add(names::urlOpener, fakes.urlOpener);
    Registry::add(names::windowManager, fakes.windowManager);
    // The returned struct holds the same shared objects that were registered, so settings made
    // through it reach the code under test.
    return fakes;
}

void FakePlatform::clearCalls() {
    log->calls.clear();
    // A fake added to FakePlatform has to be added to this list and to install(). The failOn
    // switches are not reset here.
    for (FakeService *f : std::initializer_list<FakeService *>{
             audio.get(), filePicker.get(), speech.get(), notifications.get(), versionInfo.get(), screenInfo.get(),
             preferences.get(), tray.get(), urlOpener.get(), windowManager.get()})
        f->clearCalls();
}
