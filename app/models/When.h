#pragma once
// Times as the program writes them for the owner, in Korean: how long ago something was ("방금",
// "{m}분 전", "{h}시간 전", "{d}일 전") and the date-time formats of the screens and the slip, always
// of the local time. Pure functions: no state, no failures.

#include "CoreExport.h"

#include <QDateTime>
#include <QString>

namespace when {

// The largest unit an age is told in: hours ("25시간 전") or days ("1일 전" from 24 hours on).
enum class Largest { hours, days };

// How long before `now` the moment `t` was, in whole minutes rounded toward zero: "방금" below a
// minute (also when `t` is later than `now`), "{m}분 전" below an hour, then "{h}시간 전", and with
// `Largest::days` "{d}일 전" from 24 hours on.
CORE_EXPORT QString ago(const QDateTime &t, const QDateTime &now, Largest largest = Largest::hours);

// "3월 1일 09:05": the month and the day in words, the time on the 24-hour clock.
CORE_EXPORT QString monthDayTime(const QDateTime &t);
// "3/1 09:05".
CORE_EXPORT QString shortDayTime(const QDateTime &t);
// "09:05".
CORE_EXPORT QString clock(const QDateTime &t);

} // namespace when
