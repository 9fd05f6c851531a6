#include "OrderList.h"

#include "theme/Theme.h"

#include <QPainter>

bool OrderListModel::setOrders(const QList<RadaOrder> &orders, std::optional<qint64> selectedId, bool showDate) {
    // The same orders in the same places, each keeping its look (a row that turns from live to
    // finished changes its height, which the view only takes at a new layout).
    bool sameRows = orders.size() == _orders.size();
    for (qsizetype k = 0; sameRows && k < orders.size(); ++k)
        sameRows = orders[k].id == _orders[k].id && orders[k].finished() == _orders[k].finished();
    if (sameRows) {
        _orders = orders;
        _selected = selectedId;
        _showDate = showDate;
        if (!_orders.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(_orders.size()) - 1));
        return false;
    }
    beginResetModel();
    _orders = orders;
    _selected = selectedId;
    _showDate = showDate;
    endResetModel();
    return true;
}

void OrderListModel::setSelected(std::optional<qint64> selectedId) {
    if (selectedId == _selected)
        return;
    const int before = _selected ? rowOf(*_selected) : -1;
    _selected = selectedId;
    const int after = _selected ? rowOf(*_selected) : -1;
    for (int row : {before, after})
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row));
}

int OrderListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(_orders.size()); }

QVariant OrderListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= _orders.size())
        return {};
    const RadaOrder &o = _orders[index.row()];
    switch (role) {
    case OrderIdRole:
        return o.id;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return o.itemsLine();
    default:
        return {};
    }
}

OrderRow OrderListModel::rowAt(int row) const {
    OrderRow r;
    r.order = _orders.value(row);
    r.selected = _selected && r.order.id == *_selected;
    r.showDate = _showDate;
    return r;
}

int OrderListModel::rowOf(qint64 orderId) const {
    for (qsizetype k = 0; k < _orders.size(); ++k)
        if (_orders[k].id == orderId)
            return int(k);
    return -1;
}

void OrderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const auto *model = static_cast<const OrderListModel *>(index.model());
    const bool hovered = option.state & QStyle::State_MouseOver;
    const auto *view = qobject_cast<const TapList *>(option.widget);
    const bool pressed = view && view->pressedRow().isValid() && view->pressedRow() == index;
    const QMargins &pad = Rada::theme().orders.listPadding;
    model->rowAt(index.row())
        .paint(*painter, option.rect.adjusted(pad.left(), 0, -pad.right(), 0), QDateTime::currentDateTime(), hovered,
               pressed);
}

QSize OrderRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const auto *model = static_cast<const OrderListModel *>(index.model());
    return {option.rect.width(), model->rowAt(index.row()).height()};
}

OrderList::OrderList(QWidget *parent)
    : TapList(Rada::theme().orders.listPadding, Rada::theme().orders.row.gapBelow, Rada::theme().background, true,
              parent) {
    setObjectName(QStringLiteral("orderList"));
    _model = new OrderListModel(this);
    _delegate = new OrderRowDelegate(this);
    setModel(_model);
    setItemDelegate(_delegate);
    connect(this, &TapList::tappedRow, this,
            [this](const QModelIndex &at) { Q_EMIT tapped(at.data(OrderListModel::OrderIdRole).toLongLong()); });
}

void OrderList::setOrders(const QList<RadaOrder> &orders, std::optional<qint64> selectedId, bool showDate) {
    if (_model->setOrders(orders, selectedId, showDate))
        relayout();
}

void OrderList::reveal(qint64 orderId) {
    if (const int row = _model->rowOf(orderId); row >= 0)
        scrollTo(_model->index(row), QAbstractItemView::EnsureVisible);
}
