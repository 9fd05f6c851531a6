#pragma once
// One order of the orders list, drawn as a card: status chip (and "직접 수령" for a pickup order)
// with the time on the right; what was ordered; the quantity, the extras and the total. Live orders
// are drawn prominent, finished ones subdued. The row is a value painted by the list's delegate
// (OrderList.h), not a widget: a list of hundreds of orders holds no widget per order.

#include "AppExport.h"
#include "models/Order.h"
#include "theme/Theme.h"
#include "widgets/StatusChip.h"

#include <QDateTime>
#include <QPair>

class QPainter;

struct APP_EXPORT OrderRow {
    RadaOrder order;
    bool selected = false;
    bool showDate = false; // finished orders show "M/d HH:mm" instead of "HH:mm"

    // What makes it the same row across reloads: the order, and whether it is finished (a row that
    // turns finished changes its height, which a view takes only at a new layout).
    QPair<qint64, bool> key() const { return {order.id, order.finished()}; }
    // What it says, for accessibility: the status, what was ordered, how long ago (or when), and
    // the amount ("새 주문, 서울우유 1L 외 1건, 3분 전, 12,500원").
    QString text() const;
    bool operator==(const OrderRow &) const = default;

    // The order is live (new, accepted, delivering).
    bool live() const { return !order.finished(); }
    // The status colour of the order.
    QColor statusColor() const;
    // The border of the card: selected, then new, then finished, then plain.
    theme::Edge edge() const;
    // The left strip: the status colour on a live row, pale grey on a finished one.
    QColor strip() const;
    // The look of the row: live or finished.
    const theme::OrderRowLook &look() const;
    // A tag of this row: grey unless `color` is given; 7 % ground on a finished row, 10 % otherwise.
    TagLook tag(const QColor &color = {}, bool strong = false) const;
    // The time text: how long ago it came in for a live order ("방금", "{m}분 전", "{h}시간 전",
    // "{d}일 전"); "M/d HH:mm" (with `showDate`) or "HH:mm" of the local creation time for a finished
    // one.
    QString timeText(const QDateTime &now) const;

    // The height of the row, the space below the card included.
    int height() const;
    // Paints the row into `box` (the card and the space below it); `hovered` and `pressed` lay the
    // feedback over the card, clipped to its rounded shape.
    void paint(QPainter &p, const QRect &box, const QDateTime &now, bool hovered = false, bool pressed = false) const;
};
