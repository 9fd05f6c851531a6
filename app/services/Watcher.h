#pragma once
// The order watcher: while a session exists it asks the server every 5 seconds for orders that
// arrived since the last one it knows, and alerts the owner (window to the front, notification, tray
// tooltip, repeated sound, spoken sentence). Two failed polls in a row raise `cantWatch`, and so does
// a keychain that keeps the session locked away.
//
// Trust rules beyond the plain poll:
// - The first *successful* poll of a watching period only catches up (however many polls failed
//   before it), and an answer without `latest_id` leaves the known id as it was: a start during an
//   outage never announces old orders as new.
// - Every order alerted for is remembered per mart (`watch.alerted`): a poll that overlaps another
//   never announces an order twice, and after a restart the catching-up poll announces once the
//   orders still waiting to be accepted that no alert has covered yet.
// - A poll refused with 401 or 403 renews the session once; a renewal refused too signs out, and the
//   owner is told to sign in again (notification and speech).
// - Rings that fail (no audio device, a sound server gone) are counted; two in a row raise
//   `soundFails`, which the shell shows, until a ring plays again.

#include "CoreExport.h"
#include "RememberedIds.h"
#include "platform/Platform.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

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
    // Why new orders cannot be watched.
    enum class Why { network, keychain };
    Q_ENUM(Why)
    // What a test of the sound or the voice came to.
    enum class Heard { yes, off, failed };
    Q_ENUM(Heard)

    struct Periods {
        std::chrono::milliseconds poll{5000};
        std::chrono::milliseconds pollLimit{6000};
        std::chrono::milliseconds ringSpacing{10000};
        std::chrono::milliseconds sayDelay{1400};
        std::chrono::milliseconds renewal{24h};     // the session renewed while the program stays open
        std::chrono::milliseconds testLimit{10000}; // a test sound or sentence unanswered this long failed
    };

    static Watcher &i();
    // Tests may make their own watcher with shorter periods; the program uses i().
    explicit Watcher(Periods periods);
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

    // Settings: plain fields, persisted with savePrefs.
    bool sound = true;
    double volume = 1.0;
    int repeat = 5;
    bool pop = true;
    bool speak = true;

    QCoro::Task<> start();
    QCoro::Task<> stop();
    QCoro::Task<> quiet();
    QCoro::Task<> savePrefs();
    // The sound once, and whether it was heard (played out on an audio device) within the limit.
    QCoro::Task<Heard> testSound();
    // The test sentence, and whether it was spoken; `off` when sound, speech or the voice is off.
    QCoro::Task<Heard> testVoice();

    // Steps, public for tests.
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

    // Internal state, readable by tests.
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

    const Periods periods;

Q_SIGNALS:
    void liveChanged(int live);
    void arrivalsChanged(int arrivals);
    void cantWatchChanged(bool cantWatch);
    void soundFailsChanged(bool soundFails);
    // Orders were announced (new ones, or ones found waiting after a start), each once.
    void announced(const QList<qint64> &ids);
    // The settings were read from the preferences or saved: whoever shows them draws them again.
    void settingsChanged();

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
    void _bringForward();
    // Plays the sound once; `heard` (if given) learns whether it played.
    void _playSound(std::function<void(bool)> heard = {});
    void _ringEnded(bool played);
    void _makePlayer();
    void _notify(const QString &title, const QString &body);
    void _updateCantWatch();
    void _keychainLocked(bool locked);
    void _signedOutByServer();
    QCoro::Task<> _alertWaiting(qint64 upTo);
    void _followNetworkChanges();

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
    // Raised by every stop: a poll answer or a scheduled sentence from an earlier watching period
    // that arrives after the watcher stopped changes nothing.
    quint64 _stops = 0;
    bool _trayListening = false;
};
