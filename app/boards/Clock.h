#pragma once
// The wall clock a board reads: the real one, or a test's fixed one given to the board.

#include <QDateTime>

#include <functional>

using Clock = std::function<QDateTime()>;

// `given` when there is one, else the real wall clock.
inline Clock wallClockOr(Clock given) {
    return given ? std::move(given) : Clock([] { return QDateTime::currentDateTime(); });
}
