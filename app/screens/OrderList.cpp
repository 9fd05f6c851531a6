/*
 * Shows orders as painted rows: `setOrders` turns the records into `OrderRow` values for the
 * model, and the delegate reads each one back to measure and paint it. Taps leave the list as
 * order ids, not row numbers, so they stay meaningful when a reload moves the rows.
 */
#include "OrderList.h"

#include "theme/Theme.h"

#include <QPainter>

void OrderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const bool hovered = option.state & QStyle::State_MouseOver;
    const auto *view = qobject_cast<const TapList *>(option.widget);
    // Without a TapList as the option's widget, or with no row held down, `pressed` is simply
    // false.
    const bool pressed = view && view->pressedRow().isValid() && view->pressedRow() == index;
    // Only the sides are padded; the height stays as given, so it still matches what `sizeHint`
    // returned for the row.
    const QMargins &pad = theme::current().orders.listPadding;
    rowAt<OrderRow>(index).paint(*painter, option.rect.adjusted(pad.left(), 0, -pad.right(), 0),
                                 QDateTime::currentDateTime(), hovered, pressed);
}

QSize OrderRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    return {option.rect.width(), rowAt<OrderRow>(index).height()};
}

OrderList::OrderList(QWidget *parent)
    : TapList(theme::current().orders.listPadding, theme::current().orders.row.gapBelow, theme::current().background,
              true, parent) {
    setObjectName(QStringLiteral("orderList"));
    _model = new RowModel<OrderRow>(this);
    _delegate = new OrderRowDelegate(this);
    setModel(_model);
    setItemDelegate(_delegate);
    connect(this, &TapList::tappedRow, this,
            [this](const QModelIndex &at) { Q_EMIT tapped(rowAt<OrderRow>(at).order.id); });
}

void OrderList::setOrders(const QList<RadaOrder> &orders, std::optional<qint64> selectedId, bool showDate) {
    QList<OrderRow> rows;
    rows.reserve(orders.size());
    // Without a selected id no row is marked as selected.
    for (const RadaOrder &o : orders)
        rows << OrderRow{o, selectedId && o.id == *selectedId, showDate};
    // The layout is redone only when `setRows` returns true.
    if (_model->setRows(rows))
        relayout();
}

int OrderList::_rowOf(qint64 orderId) const {
    const QList<OrderRow> &rows = _model->rows();
    for (qsizetype k = 0; k < rows.size(); ++k)
        if (rows[k].order.id == orderId)
            return int(k);
    return -1;
}

void OrderList::reveal(qint64 orderId) {
    if (const int row = _rowOf(orderId); row >= 0)
        scrollTo(_model->index(row), QAbstractItemView::EnsureVisible);
}

bool OrderList::isChosen(const QModelIndex &index) const { return rowAt<OrderRow>(index).selected; }
