#pragma once
// ISO 8601 date-times as the server writes them (a date, or a date and time with T or a blank;
// optional seconds and fraction; Z, an offset, or nothing for local time), read as local time: the
// same instant, carrying the local offset from UTC in force at that moment (Qt::OffsetFromUTC, not
// Qt::LocalTime, whose every conversion asks the C library for the zone again).
//
// The offset is looked up once per day (instant days and wall-clock days kept apart) and kept for a
// minute, so a page of hundreds of times costs a handful of look-ups; on a day whose offset changes
// (daylight saving) each time is converted on its own by Qt.

#include "CoreExport.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

namespace isotime {

// The date-time `text` stands for, or nothing when it is not one.
CORE_EXPORT std::optional<QDateTime> read(const QString &text);
// The same from UTF-8 text (ASCII text is read in place).
CORE_EXPORT std::optional<QDateTime> readUtf8(QByteArrayView text);
// Local time in extended form with milliseconds and no zone (2025-03-01T09:15:02.123).
CORE_EXPORT QString localIso(const QDateTime &t);

} // namespace isotime
