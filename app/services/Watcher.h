#pragma once
// The order watcher: while a session exists it asks the server every 5 seconds for orders that
// arrived since the last one it knows, and alerts the owner (window to the front, notification, tray
// tooltip, repeated sound, spoken sentence). Two failed polls in a row raise `cantWatch`.

#include "CoreExport.h"
#include "platform/Platform.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class QTimer;

class CORE_EXPORT Watcher : public QObject {
    Q_OBJECT
    // Observable values: each change signal fires on a change only (setting an equal value notifies
    // nobody); listeners connect with a context object, so a destroyed screen is disconnected by Qt.
    Q_PROPERTY(int live READ live NOTIFY liveChanged)
    Q_PROPERTY(int arrivals READ arrivals NOTIFY arrivalsChanged)
    Q_PROPERTY(bool cantWatch READ cantWatch NOTIFY cantWatchChanged)
public:
    struct Periods {
        std::chrono::milliseconds poll{5000};
        std::chrono::milliseconds pollLimit{6000};
        std::chrono::milliseconds ringSpacing{10000};
        std::chrono::milliseconds sayDelay{1400};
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
    // Two or more polls in a row failed: new orders cannot be noticed.
    bool cantWatch() const { return _cantWatch; }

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
    QCoro::Task<> testSound();
    QCoro::Task<> testVoice();

    // Steps, public for tests.
    QCoro::Task<> _tick(bool first = false);
    QCoro::Task<> _alert(int n);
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
    int _misses = 0;
    int _ringsLeft = 0;
    bool _voiceReady = false;
    bool _saidOffline = false;
    QTimer *_pollTimer = nullptr; // periodic; "none" while it is not active
    QTimer *_ringTimer = nullptr; // one-shot; "none" while it is not active

    const Periods periods;

Q_SIGNALS:
    void liveChanged(int live);
    void arrivalsChanged(int arrivals);
    void cantWatchChanged(bool cantWatch);
    // The settings were read from the preferences or saved: whoever shows them draws them again.
    void settingsChanged();

public:
    // Fixed values.
    static inline const QString soundAsset = QStringLiteral("sounds/new_order.wav");
    static inline const QString trayAsset = QStringLiteral("assets/images/tray.png");
    static inline const QString appName = QStringLiteral("핀두마트 사장님");
    static inline const QString language = QStringLiteral("ko-KR");
    static constexpr double rate = 0.45;
    static constexpr int missesBeforeCantWatch = 2;

private:
    void _bringForward();
    void _playSound();
    void _makePlayer();

    int _live = 0;
    int _arrivals = 0;
    bool _cantWatch = false;
    std::unique_ptr<platform::AudioPlayer> _player;
    // Raised by every stop: a poll answer or a scheduled sentence from an earlier watching period
    // that arrives after the watcher stopped changes nothing.
    quint64 _stops = 0;
    bool _trayListening = false;
};
