#include "StatsBoard.h"

#include "services/Log.h"
#include "services/RadaApi.h"
#include "services/Tasks.h"

#include <QDate>
#include <QPointer>

StatsBoard::StatsBoard(QObject *parent, Clock now)
    : QObject(parent), _month(wallClockOr(std::move(now))().date().month()) {}

qint64 StatsBoard::average(const MonthDays &days) {
    const int busy = days.busyDays();
    return busy > 0 ? days.amount / busy : 0;
}

QCoro::Task<> StatsBoard::load(int year) {
    QPointer self(this);
    _loading = true;
    Q_EMIT changed();
    QCoro::Task<OrderStats> request = RadaApi::i().stats(year);
    // A late answer for a discarded board changes nothing; neither does one older than a year
    // already shown (the year clicked first would replace the one clicked last).
    const Loaded<OrderStats> loaded = co_await _loads.take(this, std::move(request));
    if (!self || loaded.end == Loaded<OrderStats>::End::dropped)
        co_return;
    if (loaded.end == Loaded<OrderStats>::End::failed) {
        _error = loaded.failure; // the year shown so far stays, for the retry
        _loading = false;
        Q_EMIT changed();
        co_return;
    }
    const OrderStats &stats = *loaded.value;
    _stats = stats;
    _error = nullptr;
    _loading = false;
    if (!stats.months.isEmpty())
        _month = stats.months.last().month;
    Q_EMIT changed();
    if (!self)
        co_return;
    co_await _loadDays();
}

QCoro::Task<> StatsBoard::retry() {
    const int year = _stats ? _stats->year : 0;
    co_await load(year);
}

QCoro::Task<> StatsBoard::_loadDays() {
    if (!_stats)
        co_return;
    QPointer self(this);
    const int year = _stats->year;
    const int month = _month;
    const quint64 mine = ++_daysAsked;
    _loadingDays = true;
    Q_EMIT changed();
    std::optional<MonthDays> days;
    try {
        days = co_await RadaApi::i().statsDays(year, month);
    } catch (const std::exception &) {
        swallowed(lcApp(), "loading the days of a month"); // silent: the pane keeps what it held
    }
    if (!self)
        co_return;
    // Only the days of the month chosen now are taken (an answer for a month chosen before would
    // stand under the heading of another), and only the newest request ends the pane's waiting.
    if (days && _stats && year == _stats->year && month == _month)
        _days = days;
    if (mine == _daysAsked)
        _loadingDays = false;
    Q_EMIT changed();
}

void StatsBoard::chooseMonth(int month) {
    _month = month; // shown chosen at once
    Q_EMIT changed();
    detach(_loadDays(), "loading the days of a month");
}
