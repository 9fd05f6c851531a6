#pragma once
// The tests' one way into the order watcher's insides: its steps driven by hand (a poll, a series
// of rings, the settings read again) and the state they leave (the latest id, the misses in a row,
// the timers). Everything else goes through the watcher's public face.

#include "services/Watcher.h"

#include <QTimer>

class WatcherProbe {
public:
    explicit WatcherProbe(Watcher &watcher) : _w(watcher) {}

    // Steps.
    QCoro::Task<> tick() { return _w._tick(); }
    QCoro::Task<> loadPrefs() { return _w._loadPrefs(); }
    void setArrivals(int arrivals) { _w._setArrivals(arrivals); }
    void setCantWatch(bool cantWatch) { _w._setCantWatch(cantWatch); }

    // State.
    qint64 latestId() const { return _w._latestId; }
    bool caughtUp() const { return _w._caughtUp; }
    int misses() const { return _w._misses; }
    int &ringsLeft() { return _w._ringsLeft; } // a test may start or end a series by hand
    int ringFailures() const { return _w._ringFailures; }
    bool voiceReady() const { return _w._voiceReady; }
    QTimer *pollTimer() const { return _w._pollTimer; }
    QTimer *ringTimer() const { return _w._ringTimer; }
    QTimer *renewTimer() const { return _w._renewTimer; }

private:
    Watcher &_w;
};

inline WatcherProbe probe(Watcher &watcher) { return WatcherProbe(watcher); }
