#pragma once
// The order watcher: while a session exists it asks the server every 5 seconds for orders that
// arrived since the last one it knows, and alerts the owner (window to the front, notification, tray
// tooltip, repeated sound, spoken sentence). Two failed polls in a row raise `cantWatch`.

#include "AppExport.h"
#include "platform/Platform.h"
#include "services/Observable.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class QTimer;

class APP_EXPORT Watcher : public QObject {
    Q_OBJECT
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

    // Observable values.
    Observable<int> live{0};
    Observable<int> arrivals{0};
    Observable<bool> cantWatch{false};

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
    // A poll started from the timer: a top-level task that keeps its failures to itself.
    QCoro::Task<> _timerTick();
    void _bringForward();
    void _playSound();
    void _makePlayer();

    std::unique_ptr<platform::AudioPlayer> _player;
    // Raised by every stop: a poll answer or a scheduled sentence from an earlier watching period
    // that arrives after the watcher stopped changes nothing.
    quint64 _stops = 0;
    bool _trayListening = false;
};
