#include "Watcher.h"

#include "Log.h"
#include "RadaApi.h"
#include "Tasks.h"
#include "models/Json.h"

#include <QList>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

const QString soundKey = QStringLiteral("watch.sound");
const QString volumeKey = QStringLiteral("watch.volume");
const QString repeatKey = QStringLiteral("watch.repeat");
const QString popKey = QStringLiteral("watch.pop");
const QString speakKey = QStringLiteral("watch.speak");

const QString notificationBody = QStringLiteral("핀두마트 사장님에서 확인해 주세요.");
const QString offlineSentence = QStringLiteral("인터넷이 끊겼습니다. 새 주문을 받지 못하고 있습니다.");
const QString onlineSentence = QStringLiteral("인터넷이 다시 연결됐습니다.");
const QString testSentence = QStringLiteral("새 주문이 들어왔습니다. 소리가 들리면 잘 되고 있는 거예요.");

// What one successful watch answer says.
struct WatchAnswer {
    qint64 latestId = 0;
    qint64 live = 0;
    QList<qint64> newIds;
};

// The new order ids: a list of numbers (missing or null gives the empty list).
QList<qint64> idsOf(const json::Object &answer) {
    const json::Array a = json::list(answer, QLatin1StringView("new_ids"));
    QList<qint64> ids;
    ids.reserve(a.size());
    for (const json::Value v : a) {
        if (!v.isNumber())
            throw std::runtime_error("new_ids holds something that is not a number");
        ids.append(json::toInteger(v));
    }
    return ids;
}

} // namespace

Watcher &Watcher::i() {
    // Made on first use and alive for the whole run.
    static Watcher *instance = new Watcher();
    return *instance;
}

Watcher::Watcher(Periods periods) : periods(periods) {
    _pollTimer = new QTimer(this);
    _pollTimer->setSingleShot(false);
    _pollTimer->setTimerType(Qt::PreciseTimer);
    _pollTimer->setInterval(periods.poll);
    // Each tick is started and left to run: the timer never waits for a tick still in progress.
    connect(_pollTimer, &QTimer::timeout, this, [this] { detach(_tick(), "a poll"); });

    _ringTimer = new QTimer(this);
    _ringTimer->setSingleShot(true);
    _ringTimer->setTimerType(Qt::PreciseTimer);
    _ringTimer->setInterval(periods.ringSpacing);
    connect(_ringTimer, &QTimer::timeout, this, [this] { detach(_ringOnce(), "a ring"); });

    _makePlayer();
}

Watcher::~Watcher() {
    if (_trayListening) {
        try {
            platform::tray().setListener({});
        } catch (...) {
            swallowed(lcWatcher(), "letting go of the tray");
        }
    }
}

void Watcher::_makePlayer() {
    try {
        _player = platform::audio().newPlayer();
    } catch (...) {
        swallowed(lcWatcher(), "making the audio player");
        _player.reset();
    }
}

// ---------------------------------------------------------------- start and stop

QCoro::Task<> Watcher::start() {
    QPointer self(this);
    const quint64 stops = _stops;

    // 1. Exactly one poll: a running poll timer is cancelled first.
    _pollTimer->stop();

    // 2. Settings, read afresh.
    co_await _loadPrefs();
    if (!self)
        co_return;

    // The player released by an earlier stop is replaced by a live one.
    if (!_player)
        _makePlayer();

    // 3. Notifications under the application's name.
    try {
        platform::notifications().setup(appName);
    } catch (...) {
        swallowed(lcWatcher(), "setting up notifications");
    }

    // 4. Speech: language first, then the rate; ready only when both were accepted.
    _voiceReady = false;
    try {
        auto &speech = platform::speech();
        speech.setLanguage(language);
        speech.setRate(rate);
        _voiceReady = true;
    } catch (...) {
        swallowed(lcWatcher(), "preparing the voice");
    }

    // 5. The tray icon, its events and the tooltip for no orders.
    try {
        auto &tray = platform::tray();
        tray.setIcon(trayAsset);
        tray.setListener([this](platform::TrayEvent event) {
            if (event == platform::TrayEvent::leftPress)
                _bringForward();
        });
        _trayListening = true;
        co_await _setTrayTip(0);
    } catch (...) {
        swallowed(lcWatcher(), "putting up the tray icon");
    }
    if (!self)
        co_return;

    // 6. The first poll brings `_latestId` up to date without alerting.
    co_await _tick(true);
    if (!self)
        co_return;

    // 7. Polling every period, unless the watcher was stopped while the first poll was out.
    if (stops == _stops)
        _pollTimer->start();
}

QCoro::Task<> Watcher::stop() {
    ++_stops;
    try {
        platform::speech().stop();
    } catch (...) {
        swallowed(lcWatcher(), "stopping the speech");
    }
    _pollTimer->stop();
    _ringTimer->stop();
    try {
        if (_trayListening)
            platform::tray().setListener({});
    } catch (...) {
        swallowed(lcWatcher(), "letting go of the tray");
    }
    _trayListening = false;
    // The one unguarded call: a failing release reaches the caller. The player is not used again
    // either way; the next start makes a new one.
    const std::unique_ptr<platform::AudioPlayer> player = std::move(_player);
    if (player)
        player->release();
    co_return;
}

// ---------------------------------------------------------------- polling

QCoro::Task<> Watcher::_tick(bool first) {
    RadaApi &api = RadaApi::i();
    // 1. No session: nothing is sent and nothing changes.
    if (!api.signedIn())
        co_return;

    QPointer self(this);
    const quint64 stops = _stops;
    try {
        // 2-3. The request, with the session headers and its own time limit; the answer object.
        // Network trouble, a status other than 200 or a body that is no object fails the poll.
        const json::Document document = co_await api.watch(_latestId, periods.pollLimit);
        if (!self || stops != _stops)
            co_return; // discarded or stopped meanwhile: the answer changes nothing
        const json::Object answer = document.object();

        // 4. Watching again.
        _misses = 0;
        const bool wasCantWatch = _cantWatch;
        _setCantWatch(false);
        if (!self)
            co_return;
        if (wasCantWatch) {
            _saidOffline = false;
            _say(onlineSentence);
        }

        // 5. `latest_id` held, `live` published, `new_ids` read, and only then `_latestId` replaced.
        const qint64 latestId = json::integer(answer, QLatin1StringView("latest_id"));
        _setLive(json::clampToInt(json::integer(answer, QLatin1StringView("live"))));
        if (!self)
            co_return;
        const QList<qint64> newIds = idsOf(answer);
        _latestId = latestId;

        // 6. The first poll after start only catches up.
        if (first || newIds.isEmpty())
            co_return;

        // 7. New orders.
        _setArrivals(_arrivals + 1);
        if (!self)
            co_return;
        co_await _alert(json::clampToInt(newIds.size()));
    } catch (...) {
        if (self && stops == _stops) {
            swallowed(lcWatcher(), "a poll");
            _miss();
        }
    }
}

void Watcher::_miss() {
    ++_misses;
    if (_misses < missesBeforeCantWatch)
        return;
    const bool wasCantWatch = _cantWatch;
    _setCantWatch(true);
    if (!wasCantWatch && !_saidOffline) {
        _saidOffline = true;
        _say(offlineSentence);
    }
}

void Watcher::_setLive(int v) {
    if (std::exchange(_live, v) != v)
        Q_EMIT liveChanged(v);
}

void Watcher::_setArrivals(int v) {
    if (std::exchange(_arrivals, v) != v)
        Q_EMIT arrivalsChanged(v);
}

void Watcher::_setCantWatch(bool v) {
    if (std::exchange(_cantWatch, v) != v)
        Q_EMIT cantWatchChanged(v);
}

// ---------------------------------------------------------------- alerting

QCoro::Task<> Watcher::_alert(int n) {
    QPointer self(this);
    // 1. Window to the front; a failure skips the focus.
    if (pop)
        _bringForward();

    // 2. The notification, whatever the settings.
    try {
        platform::notifications().show(QStringLiteral("새 주문 %1건").arg(n), notificationBody);
    } catch (...) {
        swallowed(lcWatcher(), "the notification");
    }

    // 3. The tooltip from the orders still to handle.
    co_await _setTrayTip(_live);
    if (!self)
        co_return;

    // 4-5. A new ring series; an earlier one still ringing starts over.
    _ringsLeft = sound ? repeat : 0;
    co_await _ringOnce();
    if (!self)
        co_return;

    // 6. The sentence, a little after the first ring.
    const QString sentence =
        n == 1 ? QStringLiteral("새 주문이 들어왔습니다.") : QStringLiteral("새 주문 %1건이 들어왔습니다.").arg(n);
    const quint64 stops = _stops;
    QTimer::singleShot(periods.sayDelay, this, [this, sentence, stops] {
        if (stops == _stops)
            _say(sentence);
    });
}

QCoro::Task<> Watcher::_ringOnce() {
    _ringTimer->stop();
    if (_ringsLeft <= 0)
        co_return;
    --_ringsLeft;
    _playSound();
    if (_ringsLeft > 0)
        _ringTimer->start();
}

void Watcher::_playSound() {
    // At the set loudness, from the start; a failure (or no live player) skips the play.
    try {
        if (!_player)
            throw platform::ServiceFailure(QStringLiteral("no audio player"));
        _player->setVolume(volume);
        _player->play(soundAsset);
    } catch (...) {
        swallowed(lcWatcher(), "the ring");
    }
}

void Watcher::_say(const QString &sentence) {
    if (!_voiceReady || !sound || !speak)
        return;
    try {
        auto &speech = platform::speech();
        speech.setVolume(volume);
        speech.speak(sentence);
    } catch (...) {
        swallowed(lcWatcher(), "a sentence");
    }
}

QCoro::Task<> Watcher::_setTrayTip(int k) {
    try {
        platform::tray().setToolTip(k < 1 ? appName : QStringLiteral("%1 · 처리할 주문 %2건").arg(appName).arg(k));
    } catch (...) {
        swallowed(lcWatcher(), "the tray tooltip");
    }
    co_return;
}

void Watcher::_bringForward() {
    try {
        auto &window = platform::windowManager();
        window.show();
        window.focus();
    } catch (...) {
        swallowed(lcWatcher(), "bringing the window forward");
    }
}

// ---------------------------------------------------------------- owner's controls

QCoro::Task<> Watcher::quiet() {
    _ringsLeft = 0;
    _ringTimer->stop();
    try {
        if (_player)
            _player->stop();
    } catch (...) {
        swallowed(lcWatcher(), "stopping the sound");
    }
    try {
        platform::speech().stop();
    } catch (...) {
        swallowed(lcWatcher(), "stopping the speech");
    }
    co_return;
}

QCoro::Task<> Watcher::_loadPrefs() {
    // In order; the first failure ends the reading and leaves the later fields as they are.
    try {
        auto &prefs = platform::preferences();
        sound = prefs.flag(soundKey).value_or(true);
        volume = std::clamp(prefs.real(volumeKey).value_or(1.0), 0.0, 1.0);
        repeat = json::clampToInt(prefs.integer(repeatKey).value_or(5));
        pop = prefs.flag(popKey).value_or(true);
        speak = prefs.flag(speakKey).value_or(true);
    } catch (...) {
        swallowed(lcWatcher(), "reading the alert settings");
    }
    Q_EMIT settingsChanged();
    co_return;
}

QCoro::Task<> Watcher::savePrefs() {
    try {
        auto &prefs = platform::preferences();
        prefs.setFlag(soundKey, sound);
        prefs.setReal(volumeKey, volume);
        prefs.setInteger(repeatKey, repeat);
        prefs.setFlag(popKey, pop);
        prefs.setFlag(speakKey, speak);
    } catch (...) {
        swallowed(lcWatcher(), "saving the alert settings");
    }
    Q_EMIT settingsChanged();
    co_return;
}

QCoro::Task<> Watcher::testSound() {
    _playSound();
    co_return;
}

QCoro::Task<> Watcher::testVoice() {
    _say(testSentence);
    co_return;
}
