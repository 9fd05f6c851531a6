#include "SettingsBoard.h"

#include "services/Failure.h"
#include "services/Log.h"
#include "services/RadaApi.h"
#include "services/Tasks.h"
#include "services/Watcher.h"

#include <QEventLoopLocker>
#include <QPointer>
#include <QTimer>

#include <cmath>

SettingsBoard::SettingsBoard(QObject *parent, LocalSettings *local)
    : QObject(parent), _local(local ? local : &LocalSettings::i()) {
    // A change made elsewhere (the shell's sound switch) shows here.
    connect(_local, &LocalSettings::changed, this, &SettingsBoard::changed);
    _volumeSettle = new QTimer(this);
    _volumeSettle->setObjectName(QStringLiteral("volumeSettle"));
    _volumeSettle->setSingleShot(true);
    _volumeSettle->setInterval(volumeSettleMs);
    connect(_volumeSettle, &QTimer::timeout, this, [this] { detach(_storeVolume(), "storing the volume"); });
}

QCoro::Task<> SettingsBoard::load() {
    QPointer self(this);
    QCoro::Task<MartSettings> request = RadaApi::i().settings();
    // An answer older than settings already shown is dropped, a failure as well as a success. The
    // settings are shown only with the mart's account that follows them.
    const Loaded<MartSettings> loaded = co_await _loads.take(this, std::move(request), LoadOrder::Shown::byBoard);
    if (!self || loaded.end == Loaded<MartSettings>::End::dropped)
        co_return;
    if (loaded.end == Loaded<MartSettings>::End::failed) {
        _error = loaded.failure;
        _loading = false;
        Q_EMIT changed();
        co_return;
    }
    std::optional<MartInfo> mart;
    try {
        mart = co_await RadaApi::i().me();
    } catch (const std::exception &) {
        swallowed(lcApp(), "loading the mart's profile"); // the card shows the stored name only
    }
    if (!self || _loads.stale(loaded.number))
        co_return;
    _loads.shown(loaded.number);
    _settings = loaded.value;
    _mart = mart;
    _error = nullptr;
    _loading = false;
    Q_EMIT changed();
}

QCoro::Task<> SettingsBoard::save(MartSettings settings) {
    QPointer self(this);
    // The program does not end before the server has the change (the window closed meanwhile):
    // it ends when the save does, its time limit included.
    const QEventLoopLocker untilSaved;
    // Shown at once; the server's answer follows.
    const quint64 mine = ++_savesStarted;
    ++_savesRunning;
    _settings = settings;
    _saving = true;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        const MartSettings stored = co_await RadaApi::i().saveSettings(settings);
        if (!self)
            co_return;
        --_savesRunning;
        // Saves overlap: only the answer of the newest one is shown (an older answer arriving last
        // would put back a value the server no longer holds).
        if (mine == _savesStarted)
            _settings = stored;
        _saving = _savesRunning > 0;
        Q_EMIT changed();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    --_savesRunning;
    _saving = _savesRunning > 0;
    Q_EMIT changed();
    Q_EMIT saveFailed(failureText(failure));
    if (!self)
        co_return;
    co_await load(); // the page shows what the server holds
}

QCoro::Task<> SettingsBoard::logout() {
    // Nothing goes to the server: the sign-out works without a network. A failure of either step
    // (the audio player's release, the keychain) does not keep the owner signed in.
    try {
        co_await Watcher::i().stop();
    } catch (const std::exception &) {
        swallowed(lcApp(), "stopping the watcher");
    }
    try {
        // The session ends at once: the app replaces every page with the sign-in screen.
        co_await RadaApi::i().logout();
    } catch (const std::exception &) {
        swallowed(lcApp(), "forgetting the session");
    }
}

void SettingsBoard::setSound(bool on) {
    _local->setSound(on); // off: the watcher stops a ringing series and any speech at once
    _local->save(LocalSettings::Group::alerts);
}

QCoro::Task<> SettingsBoard::setSpeak(bool on) {
    _local->setSpeak(on);
    _local->save(LocalSettings::Group::alerts);
    if (on)
        co_await Watcher::i().testVoice();
}

void SettingsBoard::setPop(bool on) {
    _local->setPop(on);
    _local->save(LocalSettings::Group::alerts);
}

void SettingsBoard::setRepeat(int repeat) {
    _local->setRepeat(repeat);
    _local->save(LocalSettings::Group::alerts);
}

void SettingsBoard::showVolume(double volume) { _local->setVolume(volume); }

void SettingsBoard::setVolume(double volume, bool settled) {
    _local->setVolume(volume);
    if (settled)
        detach(_storeVolume(), "storing the volume");
    else
        _volumeSettle->start(); // stored and tried once the keys stop
}

bool SettingsBoard::volumeSettling() const { return _volumeSettle->isActive(); }

void SettingsBoard::storePending() {
    if (!_volumeSettle->isActive())
        return;
    _volumeSettle->stop();
    _local->save(LocalSettings::Group::alerts);
}

QCoro::Task<> SettingsBoard::_storeVolume() {
    _volumeSettle->stop();
    _local->save(LocalSettings::Group::alerts);
    co_await Watcher::i().testSound(); // once, at the new volume
}

QCoro::Task<QString> SettingsBoard::test(bool voice) {
    // A test that could not be heard says so: that is what the buttons are there to find out.
    Watcher::Heard heard = Watcher::Heard::yes;
    if (voice)
        heard = co_await Watcher::i().testVoice();
    else
        heard = co_await Watcher::i().testSound();
    if (heard == Watcher::Heard::yes)
        co_return QString();
    if (heard == Watcher::Heard::off)
        co_return QStringLiteral("새 주문 소리와 말로도 알리기가 켜져 있어야 말해요.");
    co_return voice ? QStringLiteral("말소리가 나지 않았어요. 스피커와 음성 장치를 확인해 주세요.")
                    : QStringLiteral("소리가 나지 않았어요. 스피커와 소리 장치를 확인해 주세요.");
}

QCoro::Task<> SettingsBoard::loadPrinters() {
    QPointer self(this);
    const QStringList found = co_await PrintQueue::i().printers();
    if (!self)
        co_return;
    _printers = found;
    _printersAsked = true;
    Q_EMIT changed();
}

PrintSettings SettingsBoard::printSettings() const { return PrintQueue::i().settings(); }

void SettingsBoard::setPrintSettings(const PrintSettings &settings) {
    PrintQueue::i().setSettings(settings); // stored; the page draws again on the settings' change
}

void SettingsBoard::choosePrinter(const QString &printer) {
    PrintSettings p = printSettings();
    p.printer = printer;
    setPrintSettings(p);
}

void SettingsBoard::choosePaper(Paper paper) {
    PrintSettings p = printSettings();
    p.paper = paper;
    setPrintSettings(p);
}

void SettingsBoard::setAutoPrint(bool on) {
    PrintSettings p = printSettings();
    p.autoPrint = on;
    setPrintSettings(p);
}

void SettingsBoard::readStartWithComputer() { _local->readStartWithComputer(); }

QString SettingsBoard::setStartWithComputer(bool on) {
    QString why;
    if (_local->setStartWithComputer(on, &why))
        return {};
    return why.isEmpty() ? QStringLiteral("시작 항목을 바꾸지 못했어요.") : why;
}

QCoro::Task<QString> SettingsBoard::testPrint() { co_return co_await PrintQueue::i().testPrint(); }

QString SettingsBoard::martName() const { return _mart ? _mart->name : RadaApi::i().martName(); }

QString SettingsBoard::percent(double volume) {
    return QStringLiteral("%1%").arg(std::lround(volume * 100)); // halves away from zero
}

int SettingsBoard::ringPill(int repeat) {
    if (repeat >= 99)
        return 4;
    for (int k = 0; k < 4; ++k)
        if (ringCounts[k] == repeat)
            return k;
    return -1;
}

std::optional<QString> SettingsBoard::contractLine(const MartInfo &mart) {
    if (!mart.hasContract())
        return std::nullopt;
    QString line = QStringLiteral("%1 ~ %2").arg(mart.contractStart, mart.contractEnd);
    if (mart.contractDaysLeft)
        line += QStringLiteral(" · %1일 남음").arg(*mart.contractDaysLeft);
    return line;
}
