#pragma once
// The two lists of the statistics screen, models painted by a delegate in a TapList: the month
// column (one `MonthRow` per month, the chosen one pale green, a tap chooses a month) and the days
// of the chosen month (one `DayRow` per day, weekends and rest days marked). A row is a value, not a
// widget (the list recipe of widgets/RowModel.h).

#include "AppExport.h"
#include "models/Stats.h"
#include "theme/Theme.h"
#include "widgets/RowModel.h"
#include "widgets/TapList.h"

#include <QPainter>
#include <QStyledItemDelegate>

// One month of the month column: "{month}월", "{count}건", "취소 {canceled}" when there were
// cancellations, "{amount}원", and under it a bar of the amount against the year's largest.
struct APP_EXPORT MonthRow {
    MonthStat month;
    qint64 maxAmount = 1; // never below 1
    bool chosen = false;

    int key() const { return month.month; }
    QString text() const;
    bool operator==(const MonthRow &) const = default;
    // The filled share of the bar, 0 to 1.
    qreal share() const;
    const QColor &barColor() const;
    theme::Edge edge() const;

    int height() const; // the space below the card included
    void paint(QPainter &p, const QRect &box, bool hovered, bool pressed) const;
};

// One day of the chosen month: "{day}일", the weekday's name, "{count}건" or "쉼", a bar of the
// amount against the month's largest, and "{amount}원" or "—". A day without orders is a rest day.
struct APP_EXPORT DayRow {
    DayStat day;
    qint64 maxAmount = 1;

    int key() const { return day.day; }
    QString text() const;
    bool operator==(const DayRow &) const = default;
    bool rest() const { return day.count == 0; }
    // "월" to "일" for 0 (Monday) to 6 (Sunday); empty for any other number.
    static QString weekdayName(int weekday);
    QColor weekdayColor() const;
    // The bar's colour: green Monday to Friday, blue on the weekend; none on a rest day or for a
    // weekday outside 0 to 6.
    std::optional<QColor> barColor() const;
    qreal share() const;

    int height() const;
    void paint(QPainter &p, const QRect &box, bool hovered, bool pressed) const;
};

// Paints the rows of a RowModel<Row>, inset by the list's padding.
template <class Row> class StatsRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        const auto *view = qobject_cast<const TapList *>(option.widget);
        const bool pressed = view && view->pressedRow().isValid() && view->pressedRow() == index;
        const QMargins &pad = theme::current().stats.listPadding;
        rowAt<Row>(index).paint(*painter, option.rect.adjusted(pad.left(), 0, -pad.right(), 0),
                                bool(option.state & QStyle::State_MouseOver), pressed);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        return {option.rect.width(), rowAt<Row>(index).height()};
    }
};
