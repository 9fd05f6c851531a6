/*
 * Builds the statistics pane once and from then on fills it from its board. The constructor makes
 * the widgets, connects the board's `changed` signal to _redraw(), draws the first state and
 * starts the first load. Clicks travel the other way: a year chip, a tapped month and the retry
 * each call the board, and what comes of it returns through `changed`. _redraw() picks a page of
 * the outer stack (waiting, failure, empty or content) and, within the content, a page of the day
 * stack. The screen's own drawing state is `_daysShownMonth`, which decides when the day list
 * returns to the top.
 */
#include "StatsScreen.h"

#include "boards/StatsBoard.h"
#include "models/Money.h"
#include "screens/StatsRows.h"
#include "services/Tasks.h"
#include "theme/Theme.h"
#include "widgets/Chip.h"
#include "widgets/ChipRow.h"
#include "widgets/LoadError.h"
#include "widgets/LoadStack.h"
#include "widgets/Surface.h"
#include "widgets/Text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A centred message on the screen's ground.
QLabel *message(QWidget *parent) {
    const auto &st = theme::current().stats;
    QLabel *l = ui::label({}, st.emptyFont, st.empty, parent);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

StatsScreen::StatsScreen(QWidget *parent) : QWidget(parent) {
    const Theme &t = theme::current();
    setObjectName(QStringLiteral("statsScreen"));
    // A plain child widget does not paint a background of its own; with this flag it fills itself
    // with the palette's Window colour, set below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, t.stats.ground);
    setPalette(pal);
    _board = new StatsBoard(this);

    // 1. The progress indicator while a year loads; 2. the failure pane, whose retry asks for the year
    // shown, or the server's default.
    QPointer<StatsBoard> board = _board;
    // The guarded pointer turns null once the board is destroyed, and the handler then does
    // nothing instead of calling a dead object.
    _stack = new LoadStack([board] {
        if (board)
            detach(board->retry(), "loading the statistics");
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_stack);

    // 3. Nothing to show yet.
    _empty = message(nullptr);
    _empty->setObjectName(QStringLiteral("statsEmpty"));
    _empty->setText(QStringLiteral("아직 볼 것이 없어요."));
    _stack->addWidget(_empty);

    // 4. The year bar, a line, then months | line | days.
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("statsContent"));
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The three builders called from here on make their parts with `_content` as parent and set
    // the members _redraw() writes to, so they run after `_content` exists and before the first
    // draw.
    column->addWidget(_yearBar());
    column->addWidget(Surface::divider(t.divider, Qt::Horizontal, _content));
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(_months());
    row->addWidget(Surface::divider(t.divider, Qt::Vertical, _content));
    // The stretch gives the days all the width that the fixed month column leaves.
    row->addWidget(_dayPane(), 1);
    column->addLayout(row, 1);
    _stack->addWidget(_content);

    // Connected and drawn only now because _redraw() uses the parts without testing them for null.
    // The draw before the load shows the board's starting state, whatever the load does later.
    connect(_board, &StatsBoard::changed, this, &StatsScreen::_redraw);
    _redraw();
    detach(_board->load(), "loading the statistics");
}

// ---------------------------------------------------------------- parts

QWidget *StatsScreen::_yearBar() {
    const auto &st = theme::current().stats;
    auto *bar = new QWidget(_content);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(st.yearBarPadding);
    row->setSpacing(0);
    // The chips get a layout of their own for its right margin, which keeps a full row of chips
    // `sumGap` away from the first sum.
    auto *chipBox = new QHBoxLayout;
    chipBox->setContentsMargins(0, 0, st.sumGap, 0);
    // The years' chips, made again when the years change; they wrap onto a second line when the pane
    // is narrow.
    _chipRow = new ChipRow(st.yearChip.spacing, bar);
    chipBox->addWidget(_chipRow, 1, Qt::AlignVCenter);
    row->addLayout(chipBox, 1);
    row->addWidget(_sum(QStringLiteral("올해 주문"), &_sumValues[0]));
    row->addSpacing(st.sumGap);
    row->addWidget(_sum(QStringLiteral("올해 금액"), &_sumValues[1]));
    row->addSpacing(st.sumGap);
    row->addWidget(_sum(QStringLiteral("취소"), &_sumValues[2], &st.canceled));
    return bar;
}

// Builds a small caption with a value under it and hands the value's label back through `value`,
// so that _redraw() can fill it later. The box has no parent until the caller puts it into a
// layout, which adopts it. Without a `color` the value gets the theme's common one.
QWidget *StatsScreen::_sum(const QString &label, QLabel **value, const QColor *color) {
    const auto &st = theme::current().stats.sum;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(st.gap);
    auto *name = ui::label(label, st.labelFont, st.label, box);
    name->setAlignment(Qt::AlignRight);
    column->addWidget(name);
    *value = ui::label({}, st.valueFont, color ? *color : st.value, box);
    (*value)->setAlignment(Qt::AlignRight);
    column->addWidget(*value);
    return box;
}

QWidget *StatsScreen::_months() {
    const auto &st = theme::current().stats;
    _monthList = new TapList(st.listPadding, st.month.gapBelow, st.ground, true, _content);
    _monthModel = new RowModel<MonthRow>(_monthList);
    _monthList->setModel(_monthModel);
    _monthList->setItemDelegate(new StatsRowDelegate<MonthRow>(_monthList));
    _monthList->setObjectName(QStringLiteral("monthList"));
    _monthList->setFixedWidth(st.monthWidth);
    // The month's number comes from the row's data, not from its position: the list runs newest
    // first, so in a full year row 0 is month 12.
    connect(_monthList, &TapList::tappedRow, this,
            [this](const QModelIndex &row) { _board->chooseMonth(rowAt<MonthRow>(row).month.month); });
    return _monthList;
}

// Makes the three pages of the day pane: the spinner, the heading with the day list, and the
// message for a month without orders. _redraw() chooses among them. Nothing is connected to taps
// on the day list.
QWidget *StatsScreen::_dayPane() {
    const auto &st = theme::current().stats;
    _dayStack = new QStackedWidget(_content);
    _dayStack->setObjectName(QStringLiteral("dayPane"));
    _dayWaiting = LoadStack::waiting();
    _dayStack->addWidget(_dayWaiting);

    _dayContent = new QWidget;
    auto *column = new QVBoxLayout(_dayContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *head = new QWidget(_dayContent);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(st.headPadding);
    headRow->setSpacing(0);
    _dayHead = ui::label({}, st.headFont, st.head, head);
    _dayHead->setObjectName(QStringLiteral("dayHead"));
    headRow->addWidget(_dayHead, 0, Qt::AlignBottom);
    headRow->addStretch(1);
    headRow->addWidget(_sum(QStringLiteral("장사한 날"), &_daySums[0]));
    headRow->addSpacing(st.sumGap);
    headRow->addWidget(_sum(QStringLiteral("하루 평균"), &_daySums[1]));
    column->addWidget(head);
    _dayList = new TapList(st.listPadding, st.day.gapBelow, st.ground, false, _dayContent);
    _dayModel = new RowModel<DayRow>(_dayList);
    _dayList->setModel(_dayModel);
    _dayList->setItemDelegate(new StatsRowDelegate<DayRow>(_dayList));
    _dayList->setObjectName(QStringLiteral("dayList"));
    column->addWidget(_dayList, 1);
    _dayStack->addWidget(_dayContent);

    _noDays = message(_dayStack);
    _noDays->setObjectName(QStringLiteral("noDays"));
    _dayStack->addWidget(_noDays);
    return _dayStack;
}

// ---------------------------------------------------------------- drawing

QWidget *StatsScreen::current() const { return _stack->currentWidget(); }

LoadError *StatsScreen::loadError() const { return _stack->failure(); }

QList<QWidget *> StatsScreen::yearChips() const { return _chipRow->chips(); }

QWidget *StatsScreen::dayPane() const { return _dayStack->currentWidget(); }

// Needs the board's statistics to be there; _redraw() calls it after that test.
void StatsScreen::_redrawYears() {
    const OrderStats &stats = *_board->stats();
    QStringList years;
    for (const int year : stats.years)
        years << QString::number(year);
    QPointer<StatsBoard> board = _board;
    // The factory refers to `stats` by reference, which holds only while this method runs. The
    // click handler lives as long as its chip, so it takes copies of the year and of the guarded
    // board pointer.
    _chipRow->remake(years, [&stats, board](qsizetype k) {
        const int year = stats.years[k];
        auto *chip = new Chip(QStringLiteral("%1년").arg(year), theme::current().stats.yearChip);
        chip->setObjectName(QStringLiteral("year%1").arg(year));
        connect(chip, &QAbstractButton::clicked, chip, [board, year] {
            if (board)
                detach(board->load(year), "loading the statistics");
        });
        return chip;
    });
    const QList<QWidget *> &chips = _chipRow->chips();
    // The tones are set on each redraw, since another year can be chosen while the list of years
    // stays the same. Chip k belongs to stats.years[k]: with the years 2025 and 2024 and 2024
    // shown, chip 0 is plain and chip 1 current. The cast relies on the factory above making
    // nothing but Chips.
    for (qsizetype k = 0; k < chips.size(); ++k)
        static_cast<Chip *>(chips[k])->setTone(stats.years[k] == stats.year ? Chip::Tone::current : Chip::Tone::plain);
}

void StatsScreen::_redraw() {
    const StatsBoard &b = *_board;
    // While the stack shows its spinner or failure pane the content is left as it was, and the
    // statistics are not read.
    if (!_stack->showState(b.loading(), b.error()))
        return;
    // The null test has to come first. A year that arrived without months also counts as nothing
    // to show.
    if (!b.stats() || b.stats()->months.isEmpty()) {
        _stack->setCurrentWidget(_empty);
        return;
    }
    _stack->setCurrentWidget(_content);
    const OrderStats &s = *b.stats();
    const int month = b.month();

    _redrawYears();
    _sumValues[0]->setText(QStringLiteral("%1건").arg(s.count));
    _sumValues[1]->setText(money::won(s.amount));
    _sumValues[2]->setText(QStringLiteral("%1건").arg(s.canceled));

    // The months, newest on top.
    QList<MonthRow> months;
    const qint64 max = s.maxAmount();
    // The months are walked from the back, so January to March come out as 3, 2, 1. All rows share
    // one maximum, which makes their bars comparable.
    for (qsizetype k = s.months.size() - 1; k >= 0; --k)
        months << MonthRow{s.months[k], max, s.months[k].month == month};
    if (_monthModel->setRows(months))
        _monthList->relayout();

    // The day pane: its spinner, the days, or the no-orders message.
    if (b.loadingDays()) {
        // Returns without touching `_daysShownMonth`, so when the new days arrive the change of
        // month is still noticed.
        _dayStack->setCurrentWidget(_dayWaiting);
        return;
    }
    // Missing days and a month whose count is zero get the same message.
    if (!b.days() || b.days()->count == 0) {
        _noDays->setText(QStringLiteral("%1월에는 주문이 없어요.").arg(month));
        _dayStack->setCurrentWidget(_noDays);
        return;
    }
    _dayStack->setCurrentWidget(_dayContent);
    const MonthDays &d = *b.days();
    _dayHead->setText(QStringLiteral("%1년 %2월").arg(s.year).arg(month));
    _daySums[0]->setText(QStringLiteral("%1일").arg(d.busyDays()));
    _daySums[1]->setText(money::won(StatsBoard::average(d)));
    QList<DayRow> days;
    // The largest day of this month, not of the year: a full bar here says nothing about other
    // months.
    const qint64 dayMax = d.maxAmount();
    for (qsizetype k = d.days.size() - 1; k >= 0; --k)
        days << DayRow{d.days[k], dayMax};
    // Compared before the member is overwritten. Going from month 3 to month 4 gives true once; a
    // later refresh of month 4 gives false, and the list is not sent back to the top.
    const bool otherMonth = _daysShownMonth != month;
    _daysShownMonth = month;
    // setRows() must stay on the left of the `||`. With the operands swapped, a change of month
    // would skip the call and leave the old month's days in the list.
    if (_dayModel->setRows(days) || otherMonth)
        _dayList->relayout(otherMonth); // another month's days start from the top
}
