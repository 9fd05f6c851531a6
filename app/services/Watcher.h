#pragma once
// The order watcher: while a session exists it asks the server every 5 seconds for orders that
// arrived since the last one it knows, and alerts the owner (window to the front, notification, tray
// tooltip, repeated sound, spoken sentence). Two failed polls in a row raise `cantWatch`, and so does
// a keychain that keeps the session locked away.
//
// Trust rules beyond the plain poll:
// - A poll counts as answered only when `latest_id`, `live` and `new_ids` could all be read; any
//   other answer is a failed poll like a network failure (a renamed member, a captive portal's JSON
//   never keeps the bar calm).
// - The first *successful* poll of a watching period only catches up (however many polls failed
//   before it): a start during an outage never announces old orders as new.
// - Every order alerted for is remembered per account (`watch.alerted`): a poll that overlaps
//   another never announces an order twice. After the catching-up poll the orders still waiting to
//   be accepted that no alert has covered (they came while the program was closed, starting or
//   signed out) are read from the order list and announced once; so are the older ones when an
//   answer's `new_ids` is full. That read is tried again after every answered poll until it
//   succeeds in this watching period.
// - A watching period ends with every sign-out, the owner's or the service's: polls, rings and the
//   renewal stop and answers still out change nothing; a sign-in begins a new one.
// - A poll refused with 401 or 403 renews the session once; a renewal refused too signs out, and the
//   owner is told to sign in again (notification and speech). A renewal that cannot reach the
//   service counts as a failed poll; a poll refused again soon after a renewal signs out as well.
// - Rings that fail (no audio device, a sound server gone) are counted; two in a row raise
//   `soundFails`, which the shell shows, until a ring plays again.

#include "CoreExport.h"
#include "LocalSettings.h"
#include "RememberedIds.h"
#include "models/Order.h"
#include "platform/Platform.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

class QTimer;

class CORE_EXPORT Watcher : public QObject {
    Q_OBJECT
    // Observable values: each change signal fires on a change only (setting an equal value notifies
    // nobody); listeners connect with a context object, so a destroyed screen is disconnected by Qt.
    Q_PROPERTY(int live READ live NOTIFY liveChanged)
    Q_PROPERTY(int arrivals READ arrivals NOTIFY arrivalsChanged)
    Q_PROPERTY(bool cantWatch READ cantWatch NOTIFY cantWatchChanged)
    Q_PROPERTY(Why why READ why NOTIFY cantWatchChanged)
    Q_PROPERTY(bool soundFails READ soundFails NOTIFY soundFailsChanged)
public:
    // Why new orders cannot be watched: the network, a locked keychain, or another start of the
    // program that may be watching already (the one-program lock could not be used).
    enum class Why { network, keychain, elsewhere };
    Q_ENUM(Why)
    // What a test of the sound or the voice came to.
    enum class Heard { yes, off, failed };
    Q_ENUM(Heard)

    struct Periods {
        std::chrono::milliseconds poll{5000};
        std::chrono::milliseconds pollLimit{6000};
        std::chrono::milliseconds ringSpacing{10000};
        std::chrono::milliseconds sayDelay{1400};
        std::chrono::milliseconds renewal{24h};        // the session renewed while the program stays open
        std::chrono::milliseconds testLimit{10000};    // a test sound or sentence unanswered this long failed
        std::chrono::milliseconds refusedAgain{60000}; // a refusal this soon after a renewal is not cured by one
    };

    static Watcher &i();
    // Tests may make their own watcher with shorter periods and settings of their own; the program
    // uses i(), with this computer's settings.
    explicit Watcher(Periods periods, LocalSettings *settings = nullptr);
    Watcher() : Watcher(Periods{}) {}
    ~Watcher() override;

    // Orders still to handle, as the last successful poll reported them.
    int live() const { return _live; }
    // Raised by one for every poll (but the first after start) that reported new orders.
    int arrivals() const { return _arrivals; }
    // Two or more polls in a row failed, or the keychain keeps the session locked: new orders
    // cannot be noticed. `why` tells which (the keychain when both).
    bool cantWatch() const { return _cantWatch; }
    Why why() const { return _why; }
    // Two or more rings in a row could not be heard (no audio device); cleared by a ring that played.
    bool soundFails() const { return _soundFails; }
    // A poll of this watching period was answered: `live` is the service's count.
    bool liveKnown() const { return _liveKnown; }

    // The alert settings it follows (sound, volume, repeat, pop, speak): read afresh at every start,
    // stored with savePrefs. The sound turned off quiets it at once.
    LocalSettings &settings() const { return *_settings; }

    QCoro::Task<> start();
    QCoro::Task<> stop();
    // A start sends its first poll at once and prepares the alerts (the player and its helper,
    // notifications, the voice, the tray icon) right after it. Held, that preparation waits until it
    // is released (the window's first frame first: a start with a stored session shows the shell
    // sooner); an alert that comes meanwhile waits for it. Whoever holds it releases it.
    void holdPreparation();
    void releasePreparation();
    // This program cannot tell whether another start of it watches already: it neither polls nor
    // rings (nothing is announced, so nothing prints by itself), and shows why.
    void holdOff();
    bool heldOff() const { return _heldOff; }
    static inline const QString heldOffLine =
        QStringLiteral("이 컴퓨터에서 프로그램이 이미 켜져 있는지 알 수 없어 이 창은 새 주문을 알리지 않아요. 창을 "
                       "모두 닫고 다시 켜 주세요.");
    QCoro::Task<> quiet();
    QCoro::Task<> savePrefs();
    // The sound once, and whether it was heard (played out on an audio device) within the limit.
    QCoro::Task<Heard> testSound();
    // The test sentence, and whether it was spoken; `off` when sound, speech or the voice is off.
    QCoro::Task<Heard> testVoice();

    const Periods periods;

Q_SIGNALS:
    void liveChanged(int live);
    void arrivalsChanged(int arrivals);
    void cantWatchChanged(bool cantWatch);
    void soundFailsChanged(bool soundFails);
    // Orders were announced (new ones, or ones found waiting after a start), each once; `known`
    // holds the records of those the watcher read from the order list (the waiting ones).
    void announced(const QList<qint64> &ids, const QList<RadaOrder> &known);
    // A poll of this watching period was answered and read: the service can be reached.
    void polled();
    // The held preparation of a start may go on; it ended (the alerts prepared, or the start's
    // watching period over).
    void preparationReleased();
    void preparationEnded();

public:
    // Fixed values.
    static inline const QString soundAsset = QStringLiteral("sounds/new_order.wav");
    static inline const QString trayAsset = QStringLiteral("assets/images/tray.png");
    static inline const QString language = QStringLiteral("ko-KR");
    static constexpr double rate = 0.45;
    static constexpr int missesBeforeCantWatch = 2;
    static constexpr int failedRingsBeforeWarning = 2;
    // The preferences key of the orders alerted for, per mart.
    static inline const QString alertedKey = QStringLiteral("watch.alerted");

private:
    friend class WatcherProbe; // the tests' one way in (tests/support)

    // Steps (a test drives them by hand through its probe).
    QCoro::Task<> _tick();
    // Alerts for `n` orders: new ones, or (`waiting`) ones found waiting unaccepted after a start.
    QCoro::Task<> _alert(int n, bool waiting = false);
    QCoro::Task<> _ringOnce();
    void _say(const QString &sentence);
    void _miss();
    void _setLive(int live);
    void _setArrivals(int arrivals);
    void _setCantWatch(bool cantWatch);
    QCoro::Task<> _setTrayTip(int k);
    QCoro::Task<> _loadPrefs();

    // State.
    qint64 _latestId = 0;
    bool _caughtUp = false; // a poll of this watching period succeeded: new ids are new
    int _misses = 0;
    int _ringsLeft = 0;
    bool _voiceReady = false;
    bool _saidOffline = false;
    QTimer *_pollTimer = nullptr;  // periodic; "none" while it is not active
    QTimer *_ringTimer = nullptr;  // one-shot; "none" while it is not active
    QTimer *_renewTimer = nullptr; // periodic while watching
    int _ringFailures = 0;         // rings in a row that could not be heard

    void _bringForward();
    // Plays the sound once; `heard` (if given) learns whether it played.
    void _playSound(std::function<void(bool)> heard = {});
    void _ringEnded(bool played);
    void _makePlayer();
    void _notify(const QString &title, const QString &body);
    void _updateCantWatch();
    void _keychainLocked(bool locked);
    void _signedOutByServer();
    // Orders still waiting to be accepted that no alert covered: read from the order list (owed once
    // per watching period, again after an answer with a full `new_ids`), announced once.
    QCoro::Task<> _alertWaiting(qint64 upTo);
    void _oweWaitingRead(qint64 upTo);
    void _readWaitingIfOwed();
    void _followNetworkChanges();

    LocalSettings *const _settings;
    int _live = 0;
    int _arrivals = 0;
    bool _cantWatch = false;
    bool _offline = false; // the misses in a row reached the limit
    Why _why = Why::network;
    bool _soundFails = false;
    bool _watching = false;   // between start and stop
    bool _saidLocked = false; // the locked keychain was told in this lock
    RememberedIds _alerted{alertedKey};
    std::unique_ptr<platform::AudioPlayer> _player;
    // Raised by every start and stop: a poll answer or a scheduled sentence from an earlier watching
    // period that arrives after the watcher stopped (or started again) changes nothing.
    quint64 _period = 0;
    bool _trayListening = false;
    bool _liveKnown = false;
    bool _heldOff = false;
    bool _preparationHeld = false;
    bool _prepared = true;              // this start's alerts were prepared (false only while a held start waits)
    std::optional<qint64> _waitingOwed; // a read of the waiting orders is owed, up to this id
    bool _waitingReading = false;
    QElapsedTimer _renewed; // valid after a renewal that followed a refused poll
public:
    // An answer's `new_ids` with this many ids may leave older ones out (the service lists the
    // newest 200).
    static constexpr int fullNewIds = 200;
    // Pages of the order list read at most for the orders waiting.
    static constexpr int waitingPages = 5;
};
