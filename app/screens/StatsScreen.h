#pragma once
// The statistics pane of the shell: the mart's sales of one year. Across the top the year choices
// and the year's sums; under them the month column (newest month on top, each with a bar of its
// amount) and, beside it, the days of the chosen month. It loads the server's default year when it
// is made, and again only when the owner picks a year or a month or presses retry.

#include "AppExport.h"
#include "models/Stats.h"
#include "services/LoadOrder.h"

#include <QCoroTask>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class ChipRow;
class LoadError;
class LoadStack;
class QLabel;
class QHBoxLayout;
class QStackedWidget;
class TapList;
struct DayRow;
struct MonthRow;
template <class Row> class RowModel;

class APP_EXPORT StatsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit StatsScreen(QWidget *parent = nullptr);

    // An amount in won: "#,###" followed by "원" (0 gives 0원).
    static QString _won(qint64 amount);

    // Operations (public for tests).
    QCoro::Task<> _load(int year = 0);
    QCoro::Task<> _loadDays();
    void _chooseMonth(int month); // a click on a month row
    void _redraw();
    // The day pane's average: the month's amount over its busy days, remainder dropped; 0 without one.
    static qint64 _average(const MonthDays &days);

    // State (readable by tests).
    std::optional<OrderStats> _stats;
    std::optional<MonthDays> _days;
    int _month = 1;
    bool _loading = true;
    bool _loadingDays = false;
    std::exception_ptr _error;
    quint64 _daysAsked = 0; // numbers the day loads; only the newest one ends the pane's spinner
    LoadOrder _loads;       // overlapping year loads: an answer older than a year shown is dropped

    // Parts (for tests).
    QWidget *current() const; // the spinner, the failure pane, the empty message or the content
    QWidget *dayPane() const; // what the day pane shows: its spinner, its rows or its message
    LoadError *loadError() const;
    QLabel *emptyText() const { return _empty; }
    QList<QWidget *> yearChips() const { return _yearChips; }
    QLabel *sumValue(int k) const { return _sumValues[k]; } // 0 orders, 1 amount, 2 cancelled
    TapList *months() const { return _monthList; }
    TapList *days() const { return _dayList; }
    RowModel<MonthRow> *monthModel() const { return _monthModel; }
    RowModel<DayRow> *dayModel() const { return _dayModel; }
    QLabel *dayHead() const { return _dayHead; }
    QLabel *daySum(int k) const { return _daySums[k]; } // 0 busy days, 1 daily average
    QLabel *noDays() const { return _noDays; }

private:
    QWidget *_yearBar();
    QWidget *_chip(const QString &text, bool selected, std::function<void()> action);
    QWidget *_sum(const QString &label, QLabel **value, const QColor *color = nullptr);
    QWidget *_months();
    QWidget *_dayPane();
    void _redrawYears();

    LoadStack *_stack = nullptr;
    QLabel *_empty = nullptr;
    QWidget *_content = nullptr;
    QHBoxLayout *_chipBox = nullptr;
    ChipRow *_chipRow = nullptr;
    QList<QWidget *> _yearChips;
    QList<int> _chipYears; // the years of the chips shown, with the year they show selected last
    QLabel *_sumValues[3] = {};
    TapList *_monthList = nullptr;
    RowModel<MonthRow> *_monthModel = nullptr;
    QStackedWidget *_dayStack = nullptr;
    QWidget *_dayWaiting = nullptr;
    QWidget *_dayContent = nullptr;
    QLabel *_dayHead = nullptr;
    QLabel *_daySums[2] = {};
    TapList *_dayList = nullptr;
    RowModel<DayRow> *_dayModel = nullptr;
    QLabel *_noDays = nullptr;
    int _daysShownMonth = 0; // the month whose days the day list holds (to scroll a new month to the top)
};
