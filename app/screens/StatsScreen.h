#pragma once
// The statistics pane of the shell: the mart's sales of one year. Across the top the year choices
// and the year's sums; under them the month column (newest month on top, each with a bar of its
// amount) and, beside it, the days of the chosen month. It draws its board (`StatsBoard`: the
// loads, the chosen month, their rules) and forwards the owner's clicks to it; the board loads the
// server's default year when the screen is made.

#include "AppExport.h"

#include <QWidget>

class ChipRow;
class StatsBoard;
class LoadError;
class LoadStack;
class QLabel;
class QStackedWidget;
class TapList;
struct DayRow;
struct MonthRow;
template <class Row> class RowModel;

class APP_EXPORT StatsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit StatsScreen(QWidget *parent = nullptr);

    StatsBoard *board() const { return _board; }

    // Parts (for tests).
    QWidget *current() const; // the spinner, the failure pane, the empty message or the content
    QWidget *dayPane() const; // what the day pane shows: its spinner, its rows or its message
    LoadError *loadError() const;
    QLabel *emptyText() const { return _empty; }
    QList<QWidget *> yearChips() const;
    QLabel *sumValue(int k) const { return _sumValues[k]; } // 0 orders, 1 amount, 2 cancelled
    TapList *months() const { return _monthList; }
    TapList *days() const { return _dayList; }
    RowModel<MonthRow> *monthModel() const { return _monthModel; }
    RowModel<DayRow> *dayModel() const { return _dayModel; }
    QLabel *dayHead() const { return _dayHead; }
    QLabel *daySum(int k) const { return _daySums[k]; } // 0 busy days, 1 daily average
    QLabel *noDays() const { return _noDays; }

private:
    void _redraw();
    QWidget *_yearBar();
    QWidget *_sum(const QString &label, QLabel **value, const QColor *color = nullptr);
    QWidget *_months();
    QWidget *_dayPane();
    void _redrawYears();

    StatsBoard *_board = nullptr;
    LoadStack *_stack = nullptr;
    QLabel *_empty = nullptr;
    QWidget *_content = nullptr;
    ChipRow *_chipRow = nullptr;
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
