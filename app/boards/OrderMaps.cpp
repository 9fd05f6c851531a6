/*
 * Level changes and first map failures are stored before their signal goes out; repeats signal
 * nothing.
 */
#include "OrderMaps.h"

#include "config/Links.h"

#include <cmath>

bool OrderMaps::zoom(int step) {
    const int next = qBound(minLevel, _level + step, maxLevel);
    if (next == _level)
        return false;
    setLevel(next);
    return true;
}

void OrderMaps::setLevel(int level) {
    if (level == _level)
        return;
    _level = level;
    Q_EMIT levelChanged(_level);
}

bool OrderMaps::markDead(const RadaOrder &o) {
    const QString key = keyOf(o);
    if (_dead.contains(key))
        return false;
    _dead.insert(key);
    Q_EMIT died();
    return true;
}

bool OrderMaps::wheelStep(const QDateTime &now) {
    if (_lastWheel.msecsTo(now) < 180)
        return false; // at most one level per 180 ms
    // Refused steps leave this time alone, so steady spinning still zooms.
    _lastWheel = now;
    return true;
}

int OrderMaps::snap(int step, int lo, int hi, qreal x) {
    // With step 100 and hi 450, x = 420 rounds up to 500, then returns 450.
    const int up = step * int(std::ceil(x / step));
    return qBound(lo, up, hi);
}

// Orders without coordinates share one key, so one failure marks them all.
QString OrderMaps::keyOf(const RadaOrder &o) { return links::orderMapUrl(o.lat.value_or(0), o.lng.value_or(0)); }
