#pragma once
// Styles of the statistics screen: the year bar with its chips and sums, the month rows with their
// bars, and the day pane with its head and day rows (weekdays, weekends and rest days).

#include "theme/Controls.h"
#include "theme/OrdersStyle.h" // Edge

namespace theme {

// A horizontal bar: a rounded track, filled from the left to a share of its width.
struct BarStyle {
    int height = 7;
    QColor track;
};

// A sum: a small grey label above a large bold value.
struct SumStyle {
    QFont labelFont;
    QColor label;
    QFont valueFont;
    QColor value; // when no colour is given
    int gap = 2;  // between label and value
};

// One month of the month column.
struct MonthRowStyle {
    QMargins padding{14, 11, 14, 12};
    int radius = 12;
    int gapBelow = 8;
    int lineGap = 9; // between the text line and the bar
    int textGap = 8; // between the texts of the top line
    Edge plain;      // white row, grey border 1
    Edge chosen;     // green border 1.6
    QColor ground;
    QColor groundChosen; // pale green
    QColor hoverOverlay;
    QColor pressOverlay;
    QFont monthFont;
    QColor month;
    QFont countFont;
    QColor count; // grey
    QFont canceledFont;
    QColor canceled; // red
    QFont amountFont;
    QColor amount;
    BarStyle bar;
    QColor barChosen; // full green
    QColor barOther;  // green at 45 %
};

// One day of the day pane.
struct DayRowStyle {
    int height = 44;
    QMargins padding{14, 0, 14, 0};
    int radius = 10;
    int gapBelow = 6;
    int dayWidth = 40;
    int weekdayWidth = 24;
    int countWidth = 56;
    int amountWidth = 110;
    int barGap = 12; // around the bar
    QColor ground;
    QColor groundRest; // a day without orders
    QColor border;
    QFont dayFont;
    QColor day;
    QColor dayRest;
    QFont weekdayFont;
    QColor weekday; // Monday to Friday
    QColor saturday;
    QColor sunday;
    QFont countFont;
    QColor count;
    QColor countRest;
    QFont amountFont;
    QColor amount;
    QColor dash; // "—" on a rest day
    BarStyle bar;
    QColor barWeekday; // green
    QColor barWeekend; // blue
};

struct StatsStyle {
    QColor ground; // the whole screen
    QMargins yearBarPadding{20, 14, 20, 14};
    ChipStyle yearChip;
    int sumGap = 28; // between the sums
    SumStyle sum;
    QColor canceled; // the year's "취소" value
    int monthWidth = 340;
    QMargins listPadding{14, 14, 14, 8}; // around the rows of both lists
    QMargins headPadding{18, 16, 18, 12};
    QFont headFont; // "{year}년 {month}월"
    QColor head;
    QFont emptyFont; // "아직 볼 것이 없어요.", "{month}월에는 주문이 없어요."
    QColor empty;
    MonthRowStyle month;
    DayRowStyle day;
};

} // namespace theme
