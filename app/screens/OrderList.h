#pragma once
// The orders list as a list model painted by a delegate: the model holds the shown orders, the
// selected order's id and the "show the date" flag; the delegate paints each row as an OrderRow.
// A reload changes the model in place: the same orders in the same places repaint their rows only,
// any other change resets the rows while the view keeps its scroll position.

#include "AppExport.h"
#include "screens/OrderRow.h"

#include <QAbstractListModel>
#include <QListView>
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

    QPersistentModelIndex pressed; // the row under a pressed mouse button
};

// The view: scrolls by pixels, keeps no selection or keyboard focus of its own (the screen owns
// both), tracks the pointer for the rows' hover and press feedback and reports a tapped order.
class APP_EXPORT OrderList final : public QListView {
    Q_OBJECT
public:
    explicit OrderList(QWidget *parent = nullptr);

    OrderListModel *orderModel() const { return _model; }
    // Replaces the rows, keeping the scroll position.
    void show(const QList<RadaOrder> &orders, std::optional<qint64> selectedId, bool showDate);
    // Scrolls so that the order's row is in view.
    void reveal(qint64 orderId);
    // The row whose card (not the space around it) holds `p`, in the viewport's coordinates.
    QModelIndex cardAt(const QPoint &p) const;

Q_SIGNALS:
    void tapped(qint64 orderId);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    OrderListModel *_model = nullptr;
    OrderRowDelegate *_delegate = nullptr;
};
