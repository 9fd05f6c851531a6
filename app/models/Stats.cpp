/*
 * Reads the server's sales figures for a year and for a month, and derives the few values the
 * charts need from them. Totals are taken as the server sends them, not summed from the months or
 * days. Both maxima go through one template, which accepts any entry type with an `amount`.
 */
#include "Stats.h"

#include "Json.h"
#include "models/Failure.h"

#include <QDate>
#include <algorithm>

using namespace Qt::StringLiterals;

MonthStat MonthStat::fromJson(const json::Object &o) {
    MonthStat m;
    m.month = json::smallInteger(o, "month"_L1);
    m.count = json::integer(o, "count"_L1);
    m.amount = json::integer(o, "amount"_L1);
    m.canceled = json::integer(o, "canceled"_L1);
    return m;
}

OrderStats OrderStats::fromJson(const json::Object &o) {
    OrderStats s;
    s.year = json::smallInteger(o, "year"_L1, QDate::currentDate().year());
    const json::Array years = json::list(o, "years"_L1);
    s.years.reserve(years.size());
    for (const json::Value y : years) {
        // Stricter than the picked lines of an order: one entry that is not a number rejects the
        // whole answer instead of being skipped.
        if (!y.isNumber())
            throw BadAnswer(u"years"_s);
        s.years.append(json::clampToInt(json::toInteger(y)));
    }
    s.count = json::integer(o, "count"_L1);
    s.amount = json::integer(o, "amount"_L1);
    s.canceled = json::integer(o, "canceled"_L1);
    s.months = json::records<MonthStat>(o, "months"_L1);
    return s;
}

namespace {
template <class T> qint64 largestAmount(const QList<T> &entries) {
    // Starting at 1 keeps the result usable as a divisor when the list is empty or every amount is
    // zero.
    qint64 most = 1;
    for (const T &e : entries)
        most = std::max(most, e.amount);
    return most;
}
} // namespace

qint64 OrderStats::maxAmount() const { return largestAmount(months); }

DayStat DayStat::fromJson(const json::Object &o) {
    DayStat d;
    d.day = json::smallInteger(o, "day"_L1);
    d.weekday = json::smallInteger(o, "weekday"_L1);
    d.count = json::integer(o, "count"_L1);
    d.amount = json::integer(o, "amount"_L1);
    return d;
}

MonthDays MonthDays::fromJson(const json::Object &o) {
    MonthDays m;
    m.count = json::integer(o, "count"_L1);
    m.amount = json::integer(o, "amount"_L1);
    m.days = json::records<DayStat>(o, "days"_L1);
    return m;
}

qint64 MonthDays::maxAmount() const { return largestAmount(days); }

int MonthDays::busyDays() const {
    // Days listed with a count of zero are passed over: counts 0, 3, 1 give 2.
    return int(std::count_if(days.begin(), days.end(), [](const DayStat &d) { return d.count > 0; }));
}
