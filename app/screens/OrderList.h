#pragma once
// The orders list as a list model painted by a delegate: the model holds the shown orders, the
// selected order's id and the "show the date" flag; the delegate paints each row as an OrderRow.
// A reload changes the model in place: the same orders in the same places repaint their rows only,
// any other change resets the rows while the view keeps its scroll position.

#include "AppExport.h"
#include "screens/OrderRow.h"
#include "widgets/TapList.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <optional>

class APP_EXPORT OrderListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { OrderIdRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // Replaces the rows; returns true when the rows were reset (orders added, removed or moved).
    bool setOrders(const QList<RadaOrder> &orders, std::optional<qint64> selectedId, bool showDate);
    void setSelected(std::optional<qint64> selectedId);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The row as the delegate paints it.
    OrderRow rowAt(int row) const;
    int rowOf(qint64 orderId) const; // -1 when not listed
    const QList<RadaOrder> &orders() const { return _orders; }

private:
    QList<RadaOrder> _orders;
    std::optional<qint64> _selected;
    bool _showDate = false;
};

class APP_EXPORT OrderRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The view: a list of tapped cards (the screen owns the selection and the keyboard) that reports a
// tapped order.
class APP_EXPORT OrderList final : public TapList {
    Q_OBJECT
public:
    explicit OrderList(QWidget *parent = nullptr);

    OrderListModel *orderModel() const { return _model; }
    // Replaces the rows, keeping the scroll position.
    void setOrders(const QList<RadaOrder> &orders, std::optional<qint64> selectedId, bool showDate);
    // Scrolls so that the order's row is in view.
    void reveal(qint64 orderId);

Q_SIGNALS:
    void tapped(qint64 orderId);

private:
    OrderListModel *_model = nullptr;
    OrderRowDelegate *_delegate = nullptr;
};
