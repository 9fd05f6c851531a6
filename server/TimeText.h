#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Times are kept as seconds since the epoch and written as ISO 8601 local time with the zone
// offset, e.g. 2026-12-15T10:00:00+09:00 (the offset is always written, +00:00 for UTC).
namespace timetext {

std::int64_t now();

QString iso(std::int64_t secs);
QString isoOrNull(const std::optional<std::int64_t> &secs); // the empty text for none

struct LocalDay {
    int year = 0;
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int weekday = 0; // 0 = Monday .. 6 = Sunday
    int hour = 0;
    int minute = 0;
};
LocalDay local(std::int64_t secs);

// Seconds since the epoch of a local wall time (the zone's rules decide the offset).
std::int64_t fromLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Reads a local date-time such as 2025-03-05T19:05 (seconds and a zone designator allowed).
std::optional<std::int64_t> parse(const QString &text);

} // namespace timetext
