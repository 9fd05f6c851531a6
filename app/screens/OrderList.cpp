#include "OrderList.h"

#include "theme/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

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
    const QMargins &pad = Rada::theme().orders.listPadding;
    model->rowAt(index.row())
        .paint(*painter, option.rect.adjusted(pad.left(), 0, -pad.right(), 0), QDateTime::currentDateTime(), hovered,
               pressed.isValid() && pressed == index);
}

QSize OrderRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const auto *model = static_cast<const OrderListModel *>(index.model());
    return {option.rect.width(), model->rowAt(index.row()).height()};
}

OrderList::OrderList(QWidget *parent) : QListView(parent) {
    setObjectName(QStringLiteral("orderList"));
    _model = new OrderListModel(this);
    _delegate = new OrderRowDelegate(this);
    setModel(_model);
    setItemDelegate(_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setUniformItemSizes(false);
    setCursor(Qt::PointingHandCursor);
    const QMargins &pad = Rada::theme().orders.listPadding;
    setViewportMargins(0, pad.top(), 0, pad.bottom());
    Rada::styleScrollBars(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Rada::theme().background);
    pal.setColor(QPalette::Window, Rada::theme().background);
    setPalette(pal);
    setAutoFillBackground(true);
}

void OrderList::show(const QList<RadaOrder> &orders, std::optional<qint64> selectedId, bool showDate) {
    const int scroll = verticalScrollBar()->value();
    if (_model->setOrders(orders, selectedId, showDate)) {
        doItemsLayout();
        verticalScrollBar()->setValue(scroll);
    }
}

void OrderList::reveal(qint64 orderId) {
    if (const int row = _model->rowOf(orderId); row >= 0)
        scrollTo(_model->index(row), QAbstractItemView::EnsureVisible);
}

QModelIndex OrderList::cardAt(const QPoint &p) const {
    const QModelIndex at = indexAt(p);
    if (!at.isValid())
        return {};
    const QMargins &pad = Rada::theme().orders.listPadding;
    const QRect card = visualRect(at).adjusted(pad.left(), 0, -pad.right(), -Rada::theme().orders.row.gapBelow);
    return card.contains(p) ? at : QModelIndex();
}

void OrderList::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) {
        _delegate->pressed = cardAt(e->position().toPoint());
        viewport()->update();
    }
    e->accept();
}

void OrderList::mouseReleaseEvent(QMouseEvent *e) {
    const QModelIndex at = cardAt(e->position().toPoint());
    const QPersistentModelIndex was = _delegate->pressed;
    _delegate->pressed = QPersistentModelIndex();
    viewport()->update();
    if (e->button() == Qt::LeftButton && was.isValid() && was == at)
        Q_EMIT tapped(at.data(OrderListModel::OrderIdRole).toLongLong());
    e->accept();
}

void OrderList::leaveEvent(QEvent *e) {
    viewport()->update();
    QListView::leaveEvent(e);
}
