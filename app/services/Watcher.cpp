#include "Watcher.h"

#include "Failure.h"
#include "Log.h"
#include "RadaApi.h"
#include "Tasks.h"
#include "config/Config.h"
#include "models/Json.h"

#include <QCoroSignal>
#include <QList>
#include <QNetworkInformation>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

QString notificationBody() { return config::productName() + QStringLiteral("에서 확인해 주세요."); }
const QString offlineSentence = QStringLiteral("인터넷이 끊겼습니다. 새 주문을 받지 못하고 있습니다.");
const QString onlineSentence = QStringLiteral("인터넷이 다시 연결됐습니다.");
const QString testSentence = QStringLiteral("새 주문이 들어왔습니다. 소리가 들리면 잘 되고 있는 거예요.");
const QString signInAgain = QStringLiteral("다시 로그인해 주세요");
const QString signedOutBody = QStringLiteral("로그인이 풀려서 새 주문을 받을 수 없어요.");
const QString signedOutSentence = QStringLiteral("로그인이 풀렸습니다. 다시 로그인해 주세요.");
const QString lockedTitle = QStringLiteral("키체인이 잠겨 있어요");
const QString soundFailsTitle = QStringLiteral("소리가 안 나요");
const QString soundFailsBody =
    QStringLiteral("스피커나 소리 장치를 확인해 주세요. 새 주문은 화면과 알림으로 알려 드려요.");

// The one answer of something that ends later (a test sound, a test sentence), to wait for.
class Outcome final : public QObject {
    Q_OBJECT
public:
    std::optional<bool> result;
    void tell(bool ok) {
        if (result)
            return;
        result = ok;
        Q_EMIT told(ok);
    }

Q_SIGNALS:
    void told(bool ok);
};

// Waits for `outcome` at most `limit`: true only when it told that it went well.
QCoro::Task<bool> waitFor(std::shared_ptr<Outcome> outcome, std::chrono::milliseconds limit) {
    if (!outcome->result)
        co_await qCoro(outcome.get(), &Outcome::told, limit);
    co_return outcome->result.value_or(false);
}

// A poll's answer, read whole: `latest_id` and `live` numbers, `new_ids` a list of numbers (null
// reads as the empty list). Anything else throws: the poll counts as failed.
struct Answer {
    qint64 latestId = 0;
    int live = 0;
    QList<qint64> newIds;
};

Answer answerOf(const json::Object &o) {
    Answer a;
    const json::Value latest = o.value(QLatin1StringView("latest_id"));
    const json::Value live = o.value(QLatin1StringView("live"));
    const json::Value ids = o.value(QLatin1StringView("new_ids"));
    if (!latest.isNumber() || !live.isNumber() || !(ids.isArray() || ids.isNull()))
        throw BadAnswer(QStringLiteral("watch"));
    a.latestId = json::toInteger(latest);
    a.live = json::clampToInt(json::toInteger(live));
    if (ids.isArray()) {
        const json::Array list = ids.toArray();
        a.newIds.reserve(list.size());
        for (const json::Value v : list) {
            if (!v.isNumber())
                throw BadAnswer(QStringLiteral("watch"));
            a.newIds.append(json::toInteger(v));
        }
    }
    return a;
}

} // namespace

Watcher &Watcher::i() {
    // Made on first use and alive for the whole run.
    static Watcher *instance = new Watcher();
    return *instance;
}

Watcher::Watcher(Periods periods, LocalSettings *settings)
    : periods(periods), _settings(settings ? settings : &LocalSettings::i()) {
    // The sound turned off, wherever: a ringing series and any speech stop at once.
    connect(_settings, &LocalSettings::soundChanged, this, [this](bool on) {
        if (!on)
            detach(quiet(), "quieting the alerts");
    });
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

    _renewTimer = new QTimer(this);
    _renewTimer->setSingleShot(false);
    _renewTimer->setInterval(periods.renewal);
    connect(_renewTimer, &QTimer::timeout, this, [] { detach(RadaApi::i().refresh(), "the daily renewal"); });

    RadaApi &api = RadaApi::i();
    connect(&api, &RadaApi::keychainLockedChanged, this, [this](bool locked) { _keychainLocked(locked); });
    connect(&api, &RadaApi::signedOutByServer, this, [this] { _signedOutByServer(); });
    // Every sign-out, the owner's or the service's, ends the watching period: no poll, ring or
    // renewal goes on with the old session's state, and answers still out change nothing.
    connect(&api, &RadaApi::sessionEnded, this, [this] { detach(stop(), "ending the watching period"); });
    // A session that begins (a sign-in, a session the keychain gave late) is watched.
    connect(&api, &RadaApi::sessionBegan, this, [this] { detach(start(), "starting the watcher"); });
    connect(&api, &RadaApi::restoredLate, this, [this] { detach(start(), "starting the watcher"); });
    // The player (and with it the sound helper) is made when watching starts: the sign-in screen
    // needs no sound, and a helper started there competes with its first frame.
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

void Watcher::holdOff() {
    _heldOff = true;
    _updateCantWatch();
}

QCoro::Task<> Watcher::start() {
    if (_heldOff)
        co_return; // another start of the program may be watching: this one never does
    QPointer self(this);
    // A new watching period: answers of an earlier one change nothing from now on.
    const quint64 period = ++_period;

    startupMark("watcher starting");
    // 1. Exactly one poll: a running poll timer is cancelled first.
    _pollTimer->stop();
    // Its first successful poll catches up; the orders waiting are read after it.
    _caughtUp = false;
    _liveKnown = false;
    _waitingOwed.reset();
    _waitingReading = false;
    _renewed.invalidate();

    // 2. Settings, read afresh.
    co_await _loadPrefs();
    if (!self)
        co_return;
    // What this computer remembered of the account under its mart's name moves to the account's key.
    _alerted.carryOver(RadaApi::i().martName(), RadaApi::i().account());

    // 6. The first poll, which brings `_latestId` up to date without alerting, goes out now: the steps
    // below need no answer. Unless the preparation is held (a window's first frame comes first), none
    // is read before they end (they never wait for the event loop); an alert that would come before
    // them waits for them.
    _prepared = !_preparationHeld;
    QCoro::Task<> firstPoll = _tick();
    if (_preparationHeld) {
        co_await qCoro(this, &Watcher::preparationReleased);
        if (!self)
            co_return;
        if (period != _period) { // stopped meanwhile: an alert that waits for this start ends too
            Q_EMIT preparationEnded();
            co_return;
        }
    }

    // A live player (the first, or one replacing the player an earlier stop released): its helper
    // warms up while the first poll is out, so the first ring plays at once.
    if (!_player)
        _makePlayer();

    // 3. Notifications under the application's name.
    try {
        platform::notifications().setup(config::productName());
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

    // A session that a locked keychain keeps away: said at once, and shown until it answers.
    _watching = true;
    _prepared = true;
    Q_EMIT preparationEnded();
    if (RadaApi::i().keychainLocked())
        _keychainLocked(true);

    co_await std::move(firstPoll);
    if (!self)
        co_return;

    // 7. Polling every period, unless the watcher was stopped (or started again) while the first
    // poll was out.
    if (period == _period) {
        _pollTimer->start();
        _renewTimer->start();
        _followNetworkChanges();
    }
}

QCoro::Task<> Watcher::stop() {
    ++_period;
    _watching = false;
    _ringsLeft = 0;
    _waitingOwed.reset();
    _waitingReading = false;
    try {
        platform::speech().stop();
    } catch (...) {
        swallowed(lcWatcher(), "stopping the speech");
    }
    _pollTimer->stop();
    _ringTimer->stop();
    _renewTimer->stop();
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

void Watcher::_followNetworkChanges() {
    // Once per run, where the system tells about its network: a network that comes back (a cable
    // plugged in, a wake-up on another network) is polled at once, on a fresh connection, and every
    // other request of the client connects afresh too.
    static bool following = false;
    if (std::exchange(following, true))
        return;
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                if (!_pollTimer->isActive())
                    return;
                qCInfo(lcWatcher) << "the network changed:" << reachability;
                RadaApi::i().dropConnections();
                if (reachability == QNetworkInformation::Reachability::Online ||
                    reachability == QNetworkInformation::Reachability::Site)
                    detach(_tick(), "a poll after a change of the network");
            });
}

// ---------------------------------------------------------------- polling

QCoro::Task<> Watcher::_tick() {
    RadaApi &api = RadaApi::i();
    // 1. No session: nothing is sent and nothing changes.
    if (!api.signedIn())
        co_return;

    QPointer self(this);
    const quint64 period = _period;
    // Whether this poll only catches up is decided when it is sent: a poll sent before the first
    // success of this period may bring every order the mart has.
    const bool catchUp = !_caughtUp;
    const QString sentWith = api.token();
    bool refused = false;
    try {
        // 2-3. The request, with the session headers and its own time limit; the answer object.
        // Network trouble, a status other than 200 or a body that is no object fails the poll, and
        // so does an object whose `latest_id`, `live` or `new_ids` cannot be read.
        const json::Document document = co_await api.watch(_latestId, periods.pollLimit);
        if (!self || period != _period)
            co_return; // discarded or stopped meanwhile: the answer changes nothing
        const Answer answer = answerOf(document.object());

        // 4. Watching again.
        _misses = 0;
        const bool wasOffline = _offline;
        _offline = false;
        _updateCantWatch();
        if (!self)
            co_return;
        if (wasOffline) {
            _saidOffline = false;
            _say(onlineSentence);
        }

        // 5. `live` published, then `_latestId` replaced.
        _liveKnown = true;
        _setLive(answer.live);
        if (!self || period != _period)
            co_return;
        _latestId = answer.latestId;
        Q_EMIT polled();
        if (!self || period != _period)
            co_return;

        // 6. A poll sent before the period's first success only catches up: the orders waiting
        // unaccepted since before the start are then read from the order list and announced once.
        if (catchUp) {
            if (!_caughtUp) {
                _caughtUp = true;
                if (_live > 0)
                    _oweWaitingRead(answer.latestId);
            }
            _readWaitingIfOwed();
            co_return;
        }

        // A full list of new ids may leave older new orders out: they are read as at a catch-up.
        if (answer.newIds.size() >= fullNewIds)
            _oweWaitingRead(answer.latestId);

        // 7. New orders, each announced once whatever polls overlap.
        const QString account = api.account();
        QList<qint64> fresh;
        for (const qint64 id : answer.newIds)
            if (!_alerted.contains(account, id) && !fresh.contains(id))
                fresh << id;
        if (!fresh.isEmpty()) {
            _alerted.add(account, fresh);
            Q_EMIT announced(fresh, {});
            if (!self)
                co_return;
            _setArrivals(_arrivals + 1);
            if (!self)
                co_return;
        }
        _readWaitingIfOwed();
        if (!fresh.isEmpty())
            co_await _alert(json::clampToInt(fresh.size()));
    } catch (const SessionRefused &) {
        refused = true; // renewed below (no co_await in a handler)
    } catch (...) {
        if (self && period == _period) {
            swallowed(lcWatcher(), "a poll");
            _miss();
        }
        co_return;
    }
    if (!refused || !self || period != _period)
        co_return;
    // Refused again right after a renewal kept a session: a renewal does not cure this refusal (a
    // suspended mart), and renewing every 5 s would only write a new token each time.
    if (_renewed.isValid() && _renewed.elapsed() < periods.refusedAgain.count()) {
        api.signOutRefused(sentWith);
        co_return;
    }
    // The session was refused: renewed once; a renewal refused too signs out (and tells the owner).
    try {
        const bool renewed = co_await api.renewAfterRefusal(sentWith);
        if (!self || period != _period)
            co_return;
        if (renewed)
            _renewed.start();
        else if (api.signedIn())
            _miss(); // the renewal did not reach the service (it answered 5xx): nothing is watched
    } catch (...) {
        if (self && period == _period) {
            swallowed(lcWatcher(), "renewing a refused session");
            _miss();
        }
    }
}

void Watcher::_oweWaitingRead(qint64 upTo) { _waitingOwed = std::max(upTo, _waitingOwed.value_or(upTo)); }

void Watcher::_readWaitingIfOwed() {
    if (_waitingOwed && !_waitingReading)
        detach(_alertWaiting(*_waitingOwed), "reading the orders waiting to be accepted");
}

QCoro::Task<> Watcher::_alertWaiting(qint64 upTo) {
    // Orders still new that arrived while nothing watched (the program closed, starting, signed
    // out) or that a full answer left out, and that no alert has covered: announced once, as new
    // orders are, and handed to the printer with the records this read brought.
    QPointer self(this);
    const quint64 period = _period;
    RadaApi &api = RadaApi::i();
    const QString account = api.account();
    _waitingReading = true;
    QList<RadaOrder> waiting;
    try {
        OrderPage page = co_await api.orders();
        for (int pages = 1;; ++pages) {
            if (!self || period != _period)
                co_return;
            bool anyNew = false;
            for (const RadaOrder &o : std::as_const(page.items)) {
                if (o.status != OrderStatus::newOrder)
                    continue;
                anyNew = true;
                if (o.id <= upTo && !_alerted.contains(account, o.id) &&
                    std::none_of(waiting.cbegin(), waiting.cend(), [&o](const RadaOrder &w) { return w.id == o.id; }))
                    waiting << o;
            }
            // Older pages only while this one still holds orders waiting to be accepted.
            if (!anyNew || !page.hasMore || !page.nextBeforeId || pages >= waitingPages)
                break;
            page = co_await api.ordersBefore(*page.nextBeforeId);
        }
    } catch (...) {
        if (self && period == _period) {
            // Still owed: read again after the next answered poll.
            swallowed(lcWatcher(), "reading the orders waiting to be accepted");
            _waitingReading = false;
        }
        co_return;
    }
    _waitingReading = false;
    if (_waitingOwed && *_waitingOwed <= upTo)
        _waitingOwed.reset();
    if (waiting.isEmpty() || api.account() != account)
        co_return;
    QList<qint64> ids;
    for (const RadaOrder &o : std::as_const(waiting))
        ids << o.id;
    _alerted.add(account, ids);
    Q_EMIT announced(ids, waiting);
    if (!self)
        co_return;
    co_await _alert(json::clampToInt(ids.size()), true);
}

void Watcher::_miss() {
    ++_misses;
    if (_misses < missesBeforeCantWatch)
        return;
    const bool wasCantWatch = _cantWatch;
    _offline = true;
    _updateCantWatch();
    if (!wasCantWatch && !_saidOffline) {
        _saidOffline = true;
        _say(offlineSentence);
    }
}

void Watcher::_updateCantWatch() {
    const bool locked = RadaApi::i().keychainLocked();
    const bool cant = _heldOff || _offline || locked;
    const Why why = _heldOff ? Why::elsewhere : locked ? Why::keychain : Why::network;
    const bool changed = cant != _cantWatch || (cant && why != _why);
    _cantWatch = cant;
    _why = why;
    if (changed)
        Q_EMIT cantWatchChanged(cant);
}

void Watcher::_keychainLocked(bool locked) {
    _updateCantWatch();
    if (!locked) {
        _saidLocked = false;
        return;
    }
    // Told once per lock, aloud as well (nobody may be looking at the screen), once watching has
    // prepared the voice.
    if (!_watching || std::exchange(_saidLocked, true))
        return;
    _notify(lockedTitle, RadaApi::keychainLockedLine);
    _say(RadaApi::keychainLockedLine);
}

void Watcher::_signedOutByServer() {
    // The session ended without the owner: nothing is watched until they sign in again.
    _notify(signInAgain, signedOutBody);
    _say(signedOutSentence);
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
    _offline = v;
    _updateCantWatch();
}

// ---------------------------------------------------------------- alerting

void Watcher::_notify(const QString &title, const QString &body) {
    try {
        platform::notifications().show(title, body);
    } catch (...) {
        swallowed(lcWatcher(), "a notification");
    }
}

void Watcher::holdPreparation() { _preparationHeld = true; }

void Watcher::releasePreparation() {
    if (!std::exchange(_preparationHeld, false))
        return;
    Q_EMIT preparationReleased();
}

QCoro::Task<> Watcher::_alert(int n, bool waiting) {
    QPointer self(this);
    if (!_prepared) { // the start's preparation is held back: the alert waits for the player and the tray
        const quint64 period = _period;
        co_await qCoro(this, &Watcher::preparationEnded);
        if (!self || period != _period)
            co_return;
    }
    // 1. Window to the front; a failure skips the focus.
    if (_settings->pop())
        _bringForward();

    // 2. The notification, whatever the settings.
    _notify(waiting ? QStringLiteral("접수하지 않은 주문 %1건").arg(n) : QStringLiteral("새 주문 %1건").arg(n),
            notificationBody());

    // 3. The tooltip from the orders still to handle.
    co_await _setTrayTip(_live);
    if (!self)
        co_return;

    // 4-5. A new ring series; an earlier one still ringing starts over.
    _ringsLeft = _settings->sound() ? _settings->repeat() : 0;
    co_await _ringOnce();
    if (!self)
        co_return;

    // 6. The sentence, a little after the first ring.
    const QString sentence = waiting  ? QStringLiteral("접수하지 않은 주문이 %1건 있습니다").arg(n)
                             : n == 1 ? QStringLiteral("새 주문이 들어왔습니다.")
                                      : QStringLiteral("새 주문 %1건이 들어왔습니다.").arg(n);
    const quint64 period = _period;
    QTimer::singleShot(periods.sayDelay, this, [this, sentence, period] {
        if (period == _period)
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

void Watcher::_playSound(std::function<void(bool)> heard) {
    // At the set loudness, from the start; a failure (or no live player) skips the play, and counts
    // as a ring that was not heard.
    QPointer self(this);
    auto ended = [self, heard](bool played) {
        if (self)
            self->_ringEnded(played);
        if (heard)
            heard(played);
    };
    if (!_player)
        _makePlayer(); // a test of the sound before watching ever started
    try {
        if (!_player)
            throw platform::ServiceFailure(QStringLiteral("no audio player"));
        _player->setVolume(_settings->volume());
        _player->play(soundAsset, ended);
    } catch (...) {
        swallowed(lcWatcher(), "the ring");
        ended(false);
    }
}

void Watcher::_ringEnded(bool played) {
    if (played) {
        _ringFailures = 0;
        if (std::exchange(_soundFails, false))
            Q_EMIT soundFailsChanged(false);
        return;
    }
    if (++_ringFailures < failedRingsBeforeWarning || _soundFails)
        return;
    _soundFails = true;
    Q_EMIT soundFailsChanged(true);
    _notify(soundFailsTitle, soundFailsBody);
}

void Watcher::_say(const QString &sentence) {
    if (!_voiceReady || !_settings->sound() || !_settings->speak())
        return;
    try {
        auto &speech = platform::speech();
        speech.setVolume(_settings->volume());
        speech.speak(sentence);
    } catch (...) {
        swallowed(lcWatcher(), "a sentence");
    }
}

QCoro::Task<> Watcher::_setTrayTip(int k) {
    try {
        platform::tray().setToolTip(k < 1 ? config::productName()
                                          : QStringLiteral("%1 · 처리할 주문 %2건").arg(config::productName()).arg(k));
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
    _settings->load(LocalSettings::Group::alerts);
    co_return;
}

QCoro::Task<> Watcher::savePrefs() {
    _settings->save(LocalSettings::Group::alerts);
    co_return;
}

QCoro::Task<Watcher::Heard> Watcher::testSound() {
    auto outcome = std::make_shared<Outcome>();
    _playSound([outcome](bool played) { outcome->tell(played); });
    const bool heard = co_await waitFor(outcome, periods.testLimit);
    co_return heard ? Heard::yes : Heard::failed;
}

QCoro::Task<Watcher::Heard> Watcher::testVoice() {
    if (!_voiceReady || !_settings->sound() || !_settings->speak())
        co_return Heard::off;
    auto outcome = std::make_shared<Outcome>();
    try {
        auto &speech = platform::speech();
        speech.setVolume(_settings->volume());
        speech.speak(testSentence, [outcome](bool spoken) { outcome->tell(spoken); });
    } catch (...) {
        swallowed(lcWatcher(), "the test sentence");
        outcome->tell(false);
    }
    const bool heard = co_await waitFor(outcome, periods.testLimit);
    co_return heard ? Heard::yes : Heard::failed;
}

#include "Watcher.moc"
