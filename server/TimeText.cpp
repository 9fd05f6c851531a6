/*
 * Converts between seconds since the epoch, local calendar fields and ISO 8601 text. The C
 * library's time zone of the process decides what local means, and iso and local share one
 * conversion to calendar fields.
 */
#include "TimeText.h"

#include <QDateTime>
#include <QRegularExpression>

#include <chrono>
#include <ctime>

namespace timetext {

std::int64_t now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

static std::tm toTm(std::int64_t secs) {
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

QString iso(std::int64_t secs) {
    const std::tm tm = toTm(secs);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    const long off = tm.tm_gmtoff;
    // The sign is written separately, so hours and minutes come from the absolute value: -12600
    // gives 3 and 30, written as -03:30.
    const long a = off < 0 ? -off : off;
    char zone[48];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", off < 0 ? '-' : '+', a / 3600, (a % 3600) / 60);
    return QString::fromLatin1(buf) + QString::fromLatin1(zone);
}

QString isoOrNull(const std::optional<std::int64_t> &secs) { return secs ? iso(*secs) : QString(); }

LocalDay local(std::int64_t secs) {
    const std::tm tm = toTm(secs);
    // tm_wday counts from Sunday as 0; the shift turns Sunday into 6 and Monday into 0.
    return LocalDay{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, (tm.tm_wday + 6) % 7, tm.tm_hour, tm.tm_min};
}

std::int64_t fromLocal(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime work out whether summer time applies on that date.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

std::optional<std::int64_t> parse(const QString &text) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?$)"));
    const QString t = text.trimmed();
    // The pattern checks only the shape; a month 13 passes here and fails at isValid below. It
    // also guarantees that index 10 exists.
    if (!form.match(t).hasMatch())
        return std::nullopt;
    QString normal = t;
    normal[10] = QLatin1Char('T');
    const QDateTime dt = QDateTime::fromString(normal, Qt::ISODate);
    if (!dt.isValid())
        return std::nullopt;
    return dt.toSecsSinceEpoch();
}

} // namespace timetext
