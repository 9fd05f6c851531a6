#include "DateTime.h"

#include <array>
#include <chrono>
#include <string_view>

namespace isotime {

namespace {
// Reads ISO 8601 text left to right; every step fails without moving on a mismatch. `Char` is char
// for UTF-8 text known to be ASCII, char16_t for any other text.
template <class Char> struct IsoReader {
    std::basic_string_view<Char> t;
    size_t i = 0;

    bool at(char c) const { return i < t.size() && t[i] == Char(c); }
    bool take(char c) { return at(c) ? (++i, true) : false; }
    bool digit() const { return i < t.size() && t[i] >= Char('0') && t[i] <= Char('9'); }
    bool space() const {
        if (i >= t.size())
            return false;
        if constexpr (sizeof(Char) == 1)
            return t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r');
        else
            return QChar(t[i]).isSpace();
    }
    // Exactly n ASCII digits.
    bool number(int n, int &out) {
        if (i + size_t(n) > t.size())
            return false;
        int v = 0;
        for (int k = 0; k < n; ++k) {
            const Char c = t[i + size_t(k)];
            if (c < Char('0') || c > Char('9'))
                return false;
            v = v * 10 + int(c - Char('0'));
        }
        i += size_t(n);
        out = v;
        return true;
    }
};

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (after H. Hinnant's days_from_civil).
qint64 civilDays(qint64 y, int m, int d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr qint64 dayMs = 86'400'000;

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The local offset from UTC, looked up once per day and kept for a minute. Asking the system for
// local time is slow (the C library may look at the zone file on every call), and a page of orders
// holds hundreds of times that fall on a handful of days. A day whose offset changes (daylight
// saving) is not kept: its times are converted one by one.
class LocalOffsets {
public:
    // The offset in force at the UTC instant `ms`.
    int atInstant(qint64 ms) {
        const Day d = lookup(_instantDays, floorDiv(ms, dayMs), [](qint64 day) {
            return std::pair{offsetAt(day * dayMs), offsetAt(day * dayMs + dayMs - 1)};
        });
        return d.steady ? d.offset : offsetAt(ms);
    }
    // The offset for a wall-clock time given as milliseconds from 1970-01-01 00:00 wall-clock;
    // none on a day whose offset changes.
    std::optional<int> forWallClock(qint64 wallMs) {
        const Day d = lookup(_wallDays, floorDiv(wallMs, dayMs), [](qint64 day) {
            const QDate date = QDate(1970, 1, 1).addDays(day);
            return std::pair{QDateTime(date, QTime(0, 0), Qt::LocalTime).offsetFromUtc(),
                             QDateTime(date, QTime(23, 59, 59, 999), Qt::LocalTime).offsetFromUtc()};
        });
        return d.steady ? std::optional(d.offset) : std::nullopt;
    }

private:
    struct Day {
        qint64 day = std::numeric_limits<qint64>::min();
        int offset = 0;
        bool steady = false;
    };
    using Days = std::array<Day, 8>;

    static int offsetAt(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc(); }

    template <class Ends> Day lookup(Days &days, qint64 day, Ends ends) {
        const auto now = std::chrono::steady_clock::now();
        if (now - _since > std::chrono::minutes(1)) { // the zone may have been changed meanwhile
            _instantDays.fill(Day());
            _wallDays.fill(Day());
            _since = now;
        }
        for (const Day &d : days)
            if (d.day == day)
                return d;
        const auto [first, last] = ends(day);
        Day &slot = days[_next++ % days.size()];
        slot = Day{day, first, first == last};
        return slot;
    }

    Days _instantDays;
    Days _wallDays;
    size_t _next = 0;
    std::chrono::steady_clock::time_point _since = std::chrono::steady_clock::now();
};

LocalOffsets &localOffsets() {
    thread_local LocalOffsets offsets;
    return offsets;
}

// date [(T|blank) hh:mm[:ss[(.|,)fraction]]] [blanks] [Z | ±hh[[:]mm]], already trimmed.
template <class Char> std::optional<QDateTime> readIso(std::basic_string_view<Char> text) {
    IsoReader<Char> r{text};
    int year, month, day;
    if (!r.number(4, year) || !r.take('-') || !r.number(2, month) || !r.take('-') || !r.number(2, day))
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (r.take('T') || r.take(' ')) {
        if (!r.number(2, hour) || !r.take(':') || !r.number(2, minute))
            return std::nullopt;
        if (r.take(':')) {
            if (!r.number(2, second))
                return std::nullopt;
            if (r.take('.') || r.take(',')) {
                if (!r.digit())
                    return std::nullopt;
                // The first three digits are milliseconds; finer digits are dropped.
                int k = 0;
                for (; r.digit(); ++k, ++r.i)
                    if (k < 3)
                        ms = ms * 10 + int(r.t[r.i] - Char('0'));
                for (; k < 3; ++k)
                    ms *= 10;
            }
        }
    }
    while (r.space())
        ++r.i;
    std::optional<int> offset;
    if (r.take('Z') || r.take('z')) {
        offset = 0;
    } else if (r.at('+') || r.at('-')) {
        const int sign = r.at('-') ? -1 : 1;
        ++r.i;
        int hours = 0, minutes = 0;
        if (!r.number(2, hours))
            return std::nullopt;
        if (r.take(':')) {
            if (!r.number(2, minutes))
                return std::nullopt;
        } else if (r.digit() && !r.number(2, minutes)) {
            return std::nullopt;
        }
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offset = sign * (hours * 60 + minutes) * 60;
    }
    if (r.i != r.t.size())
        return std::nullopt;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second, ms))
        return std::nullopt;
    const qint64 wallMs = (((civilDays(year, month, day) * 24 + hour) * 60 + minute) * 60 + second) * 1000 + ms;
    LocalOffsets &offsets = localOffsets();
    if (!offset) {
        // A wall-clock time: local already.
        if (const auto local = offsets.forWallClock(wallMs))
            return QDateTime::fromMSecsSinceEpoch(wallMs - *local * 1000LL, Qt::OffsetFromUTC, *local);
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::LocalTime);
    }
    // A zoned time: its instant by calendar arithmetic, then the local offset of that instant.
    const qint64 instant = wallMs - *offset * 1000LL;
    return QDateTime::fromMSecsSinceEpoch(instant, Qt::OffsetFromUTC, offsets.atInstant(instant));
}

} // namespace

std::optional<QDateTime> read(const QString &text) {
    const QString trimmed = text.trimmed();
    return readIso(std::u16string_view(reinterpret_cast<const char16_t *>(trimmed.utf16()), size_t(trimmed.size())));
}

std::optional<QDateTime> readUtf8(QByteArrayView text) {
    text = text.trimmed();
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) // not ASCII: leave it to the full reader
            return read(QString::fromUtf8(text));
    return readIso(std::string_view(text.data(), size_t(text.size())));
}

QString localIso(const QDateTime &t) { return t.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

} // namespace isotime
