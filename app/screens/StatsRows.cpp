/*
 * Draws the rows of the two statistics lists directly with a QPainter and works out their texts,
 * colours, heights and bar shares. Both kinds of row paint along the same path: the card is the
 * given box less the gap below it, paintCard lays the ground, overlay and border, then the texts
 * go on, and paintBar gets the row's share and colour. Fonts, colours and measures are read from
 * the current theme at each call, so a row holds nothing but its data. A month's height() and
 * paint() add up the same measures and have to be changed together.
 */
#include "StatsRows.h"

#include "models/Money.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const theme::StatsStyle &style() { return theme::current().stats; }

qreal lineHeight(const QFont &f) { return QFontMetricsF(f).height(); }

// The height of a month row's text line: its tallest font.
qreal monthLine(const theme::MonthRowStyle &st) {
    return std::max({lineHeight(st.monthFont), lineHeight(st.amountFont), lineHeight(st.countFont)});
}

qreal textWidth(const QFont &f, const QString &s) { return QFontMetricsF(f).horizontalAdvance(s); }

// A rounded track, filled from the left to `share` of its width in `fill`.
void paintBar(QPainter &p, const QRectF &box, const theme::BarStyle &bar, qreal share, const QColor &fill) {
    // Half the height as radius makes the ends half circles: a track 8 high gets a radius of 4.
    const qreal r = box.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(bar.track);
    p.drawRoundedRect(box, r, r);
    // A share of zero leaves the bare track, so a month without sales still shows where its bar
    // would be.
    if (share <= 0)
        return;
    // Clipped to the track: a short fill keeps the track's rounded start.
    QPainterPath track;
    track.addRoundedRect(box, r, r);
    // The clip has to end with the bar. A day row draws its amount after this, to the right of the
    // track, and a clip left in place would cut that text away.
    p.save();
    p.setClipPath(track);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(box.left(), box.top(), box.width() * share, box.height()), r, r);
    p.restore();
}

// The part of `max` that `amount` makes up, held within 0 to 1. Raising `max` to at least 1 avoids
// a division by zero when nothing was sold: 0 of 0 becomes 0 / 1 = 0. Otherwise 30000 of 120000
// gives 0.25, a negative amount gives 0 and an amount above the maximum gives 1.
qreal shareOf(qint64 amount, qint64 max) {
    if (max < 1)
        max = 1;
    return qBound<qreal>(0, qreal(amount) / qreal(max), 1);
}

// The card of a row: its ground, the press or hover feedback, its border.
void paintCard(QPainter &p, const QRectF &card, qreal radius, const QColor &ground, const theme::Edge &edge,
               const QColor &overlay) {
    QPainterPath shape;
    // A pen strokes half its width to each side of the path, so the path is drawn in by that half
    // to keep the border within the card. A border 2 wide moves the path in by 1 and covers the
    // outermost 2 of the card.
    shape.addRoundedRect(card.adjusted(edge.width / 2, edge.width / 2, -edge.width / 2, -edge.width / 2), radius,
                         radius);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawPath(shape);
    // A default-made QColor is invalid and stands for no feedback. The overlay goes over the
    // ground and under the border, which keeps its own colour while the row is pressed.
    if (overlay.isValid() && overlay.alpha() > 0) {
        p.setBrush(overlay);
        p.drawPath(shape);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(edge.color, edge.width));
    p.drawPath(shape);
}

} // namespace

// ---------------------------------------------------------------- month row

QString MonthRow::text() const {
    return QStringLiteral("%1월 %2건 %3").arg(month.month).arg(month.count).arg(money::won(month.amount));
}

qreal MonthRow::share() const { return shareOf(month.amount, maxAmount); }

const QColor &MonthRow::barColor() const { return chosen ? style().month.barChosen : style().month.barOther; }

theme::Edge MonthRow::edge() const { return chosen ? style().month.chosen : style().month.plain; }

// Font heights can be fractions, so the sum is rounded up to keep the card from being shorter than
// its content. With paddings of 10, a line of 18.4, a line gap of 6 and a bar of 6 the card needs
// 50.4 and gets 51; the gap below is added after that.
int MonthRow::height() const {
    const auto &st = style().month;
    const qreal line = monthLine(st);
    return int(std::ceil(st.padding.top() + line + st.lineGap + st.bar.height + st.padding.bottom())) + st.gapBelow;
}

void MonthRow::paint(QPainter &p, const QRect &box, bool hovered, bool pressed) const {
    const auto &st = style().month;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(box).adjusted(0, 0, 0, -st.gapBelow);
    // A press wins over a hover, since the pointer is usually over the row it presses.
    paintCard(p, card, st.radius, chosen ? st.groundChosen : st.ground, edge(),
              pressed   ? st.pressOverlay
              : hovered ? st.hoverOverlay
                        : QColor());

    const qreal left = card.left() + st.padding.left();
    const qreal right = card.right() - st.padding.right();
    const qreal line = monthLine(st);
    const qreal top = card.top() + st.padding.top();
    // Each text gets the full line height and is centred in it, so texts in different fonts share
    // one middle line.
    auto text = [&](qreal x, qreal width, const QFont &f, const QColor &c, const QString &s, Qt::Alignment a) {
        p.setFont(f);
        p.setPen(c);
        p.drawText(QRectF(x, top, width, line), a | Qt::AlignVCenter, s);
    };

    // 1. "{month}월", "{count}건", "취소 {canceled}" when there were any, then the amount on the right.
    qreal x = left;
    const QString name = QStringLiteral("%1월").arg(month.month);
    text(x, right - x, st.monthFont, st.month, name, Qt::AlignLeft);
    x += textWidth(st.monthFont, name) + st.textGap;
    const QString count = QStringLiteral("%1건").arg(month.count);
    text(x, right - x, st.countFont, st.count, count, Qt::AlignLeft);
    x += textWidth(st.countFont, count) + st.textGap;
    // `x` moves on only when the text is drawn, so a month without cancellations has no hole in
    // its line.
    if (month.canceled > 0) {
        const QString canceled = QStringLiteral("취소 %1").arg(month.canceled);
        text(x, right - x, st.canceledFont, st.canceled, canceled, Qt::AlignLeft);
        x += textWidth(st.canceledFont, canceled) + st.textGap;
    }
    // Right-aligned in what is left of the line, so the amounts of all months end at the same
    // edge.
    text(x, right - x, st.amountFont, st.amount, money::won(month.amount), Qt::AlignRight);

    // 2. The bar of the amount against the year's largest.
    paintBar(p, QRectF(left, top + line + st.lineGap, right - left, st.bar.height), st.bar, share(), barColor());
    p.restore();
}

// ---------------------------------------------------------------- day row

QString DayRow::text() const {
    // A rest day's text leaves out count and amount and says "쉼" instead, as its painted row does.
    return rest() ? QStringLiteral("%1일 %2 쉼").arg(day.day).arg(weekdayName(day.weekday))
                  : QStringLiteral("%1일 %2 %3건 %4")
                        .arg(day.day)
                        .arg(weekdayName(day.weekday))
                        .arg(day.count)
                        .arg(money::won(day.amount));
}

QString DayRow::weekdayName(int weekday) {
    static const QString names[7] = {QStringLiteral("월"), QStringLiteral("화"), QStringLiteral("수"),
                                     QStringLiteral("목"), QStringLiteral("금"), QStringLiteral("토"),
                                     QStringLiteral("일")};
    // The range is tested before the array is read, so an odd number gives an empty name, not a
    // read past the end.
    return weekday >= 0 && weekday < 7 ? names[weekday] : QString();
}

// A weekday outside 0 to 6 gets the ordinary weekday colour here, while barColor() gives no colour
// for it.
QColor DayRow::weekdayColor() const {
    const auto &st = style().day;
    return day.weekday == 6 ? st.sunday : day.weekday == 5 ? st.saturday : st.weekday;
}

std::optional<QColor> DayRow::barColor() const {
    if (rest() || day.weekday < 0 || day.weekday > 6)
        return std::nullopt;
    return day.weekday >= 5 ? style().day.barWeekend : style().day.barWeekday;
}

qreal DayRow::share() const { return shareOf(day.amount, maxAmount); }

// The theme fixes this height; it does not follow the fonts as a month row's height does.
int DayRow::height() const { return style().day.height + style().day.gapBelow; }

// The hover and press flags are left unused: a day row gives no feedback, and paintCard gets an
// invalid overlay.
void DayRow::paint(QPainter &p, const QRect &box, bool, bool) const {
    const auto &st = style().day;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(box).adjusted(0, 0, 0, -st.gapBelow);
    const bool restDay = rest();
    paintCard(p, card, st.radius, restDay ? st.groundRest : st.ground, {st.border, 1}, QColor());

    const qreal top = card.top();
    const qreal h = card.height();
    qreal x = card.left() + st.padding.left();
    const qreal right = card.right() - st.padding.right();
    // Moves `x` on by the column's width, not the text's, so the columns line up from row to row.
    // With a day column of 40 and a weekday column of 30, the count starts 70 from the left
    // padding whatever the texts are.
    auto text = [&](qreal width, const QFont &f, const QColor &c, const QString &s, Qt::Alignment a) {
        p.setFont(f);
        p.setPen(c);
        p.drawText(QRectF(x, top, width, h), a | Qt::AlignVCenter, s);
        x += width;
    };
    text(st.dayWidth, st.dayFont, restDay ? st.dayRest : st.day, QStringLiteral("%1일").arg(day.day), Qt::AlignLeft);
    text(st.weekdayWidth, st.weekdayFont, weekdayColor(), weekdayName(day.weekday), Qt::AlignLeft);
    text(st.countWidth, st.countFont, restDay ? st.countRest : st.count,
         restDay ? QStringLiteral("쉼") : QStringLiteral("%1건").arg(day.count), Qt::AlignLeft);

    // The bar between the count and the amount column; nothing on a rest day.
    const qreal barLeft = x + st.barGap;
    // By now `x` stands at the end of the count column. With the right edge at 400, an amount
    // column of 100 and a gap of 10, the bar ends at 290. In a row too narrow for both columns the
    // end falls before the start, and the bar is left out.
    const qreal barRight = right - st.amountWidth - st.barGap;
    if (const auto color = barColor(); color && barRight > barLeft)
        paintBar(p, QRectF(barLeft, top + (h - st.bar.height) / 2, barRight - barLeft, st.bar.height), st.bar, share(),
                 *color);

    // Set from the right edge, so the amount keeps its place whether or not a bar was drawn.
    x = right - st.amountWidth;
    if (restDay)
        text(st.amountWidth, st.amountFont, st.dash, QStringLiteral("—"), Qt::AlignRight);
    else
        text(st.amountWidth, st.amountFont, st.amount, money::won(day.amount), Qt::AlignRight);
    p.restore();
}
