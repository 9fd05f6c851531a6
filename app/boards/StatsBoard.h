#pragma once
// What the statistics screen shows, without a widget: the mart's sales of one year, the chosen
// month and its days, and the rules between them. It loads the server's default year first, and
// again only when the owner picks a year, picks a month (its days) or retries.
//
// - Year loads overlap (clicks on two years): each takes a number, and once a year is shown the
//   answers of older loads are dropped; a failed load keeps the year shown so far, for the retry.
// - A year shown chooses its newest month and loads that month's days.
// - Month choices overlap too: only the days of the month chosen now are taken, and only the newest
//   request ends the day pane's waiting. A failed day load keeps what the pane held (silently).
//
// The statistics screen draws it (`changed`) and forwards the owner's clicks.

#include "CoreExport.h"
#include "boards/Clock.h"
#include "models/Stats.h"
#include "services/LoadOrder.h"

#include <QCoroTask>
#include <QObject>

#include <exception>
#include <optional>

class CORE_EXPORT StatsBoard final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadingDays READ loadingDays NOTIFY changed)
    Q_PROPERTY(int month READ month NOTIFY changed)
public:
    // `now`: the wall clock (its month is chosen before any year is shown).
    explicit StatsBoard(QObject *parent = nullptr, Clock now = {});

    // The year shown (none before the first success).
    const std::optional<OrderStats> &stats() const { return _stats; }
    // The days of the chosen month, as last loaded.
    const std::optional<MonthDays> &days() const { return _days; }
    // The chosen month, 1 to 12 (this month before any year was shown).
    int month() const { return _month; }
    // A year is loading.
    bool loading() const { return _loading; }
    bool loadingDays() const { return _loadingDays; }
    // The failure of the last year load, while it is to be shown.
    std::exception_ptr error() const { return _error; }

    // The day pane's average: the month's amount over its busy days, remainder dropped; 0 without
    // a busy day.
    static qint64 average(const MonthDays &days);

    // Loads `year` (0: the server's newest year with orders), then the chosen month's days.
    QCoro::Task<> load(int year = 0);
    // The retry of the failure pane: the year shown, or the server's default.
    QCoro::Task<> retry();
    // Chooses `month` at once and loads its days.
    void chooseMonth(int month);

Q_SIGNALS:
    // Something shown changed: the screen draws the board again.
    void changed();

private:
    QCoro::Task<> _loadDays();

    std::optional<OrderStats> _stats;
    std::optional<MonthDays> _days;
    int _month = 1;
    bool _loading = true;
    bool _loadingDays = false;
    std::exception_ptr _error;
    LoadOrder _loads;       // overlapping year loads
    quint64 _daysAsked = 0; // numbers the day loads; only the newest one ends the waiting
};
