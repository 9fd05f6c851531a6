#pragma once
// The orders list as a list model painted by a delegate: the model holds the shown orders as rows
// (`RowModel<OrderRow>`: each order with its selected and "show the date" flags); the delegate
// paints each row as an OrderRow, read through the model's row role. A reload changes the model in
// place: the same orders in the same places repaint the rows that changed only, any other change
// resets the rows while the view keeps its scroll position.

#include "AppExport.h"
#include "screens/OrderRow.h"
#include "widgets/RowModel.h"
#include "widgets/TapList.h"

#include <QStyledItemDelegate>

#include <optional>

class APP_EXPORT OrderRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The view: a list of tapped cards (the board owns the selection, the screen the keyboard) that reports a
// tapped order.
class APP_EXPORT OrderList final : public TapList {
    Q_OBJECT
public:
    explicit OrderList(QWidget *parent = nullptr);

    RowModel<OrderRow> *rows() const { return _model; }
    // Replaces the rows, keeping the scroll position.
    void setOrders(const QList<RadaOrder> &orders, std::optional<qint64> selectedId, bool showDate);
    // Scrolls so that the order's row is in view.
    void reveal(qint64 orderId);

    // The order shown beside the list.
    bool isChosen(const QModelIndex &index) const override;

Q_SIGNALS:
    void tapped(qint64 orderId);

private:
    // The place of order `orderId`'s row, or -1.
    int _rowOf(qint64 orderId) const;

    RowModel<OrderRow> *_model = nullptr;
    OrderRowDelegate *_delegate = nullptr;
};
