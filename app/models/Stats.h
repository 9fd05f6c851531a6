#pragma once
// Sales statistics as the server computes them: one year with its months, one month with its days.

#include "CoreExport.h"

#include "Json.h"
#include <QList>

struct CORE_EXPORT MonthStat {
    int month = 0; // 1 to 12
    qint64 count = 0;
    qint64 amount = 0; // won
    qint64 canceled = 0;

    static MonthStat fromJson(const json::Object &o);
    bool operator==(const MonthStat &) const = default;
};

// One year.
struct CORE_EXPORT OrderStats {
    int year = 0;     // the current local year when the server gives none
    QList<int> years; // the years with figures
    qint64 count = 0;
    qint64 amount = 0; // won
    qint64 canceled = 0;
    QList<MonthStat> months;

    // `years` must hold numbers only: any other entry throws BadAnswer.
    static OrderStats fromJson(const json::Object &o);
    // The largest month amount, at least 1 (the month bars are sized by it).
    qint64 maxAmount() const;
    bool operator==(const OrderStats &) const = default;
};

struct CORE_EXPORT DayStat {
    int day = 0;     // day of the month
    int weekday = 0; // 0 is Monday, 6 is Sunday
    qint64 count = 0;
    qint64 amount = 0; // won

    static DayStat fromJson(const json::Object &o);
    // The weekday as Qt numbers it (Monday = 1 ... Sunday = 7).
    Qt::DayOfWeek dayOfWeek() const { return Qt::DayOfWeek(weekday + 1); }
    bool operator==(const DayStat &) const = default;
};

// One month, by day.
struct CORE_EXPORT MonthDays {
    qint64 count = 0;
    qint64 amount = 0; // won
    QList<DayStat> days;

    static MonthDays fromJson(const json::Object &o);
    // The largest day amount, at least 1.
    qint64 maxAmount() const;
    // The days with at least one order.
    int busyDays() const;
    bool operator==(const MonthDays &) const = default;
};
