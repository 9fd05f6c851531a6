#include "ProductList.h"

#include "config/Links.h"
#include "theme/Theme.h"
#include "widgets/ImageLoader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace {

// Thumbnails are decoded at twice the box's width.
constexpr int thumbDecodeWidth = 96;
// Thumbnails held by the list before it lets go of those out of view (the image loader keeps the
// decoded pictures, so a row scrolled back into view shows its picture at once).
constexpr int thumbsKept = 400;

} // namespace

// ---------------------------------------------------------------- model

bool ProductListModel::setProducts(const QList<MartProduct> &products, std::optional<qint64> editId) {
    bool sameRows = products.size() == _products.size();
    for (qsizetype k = 0; sameRows && k < products.size(); ++k)
        sameRows = products[k].id == _products[k].id;
    if (sameRows) {
        // Repaint only the rows that changed.
        const std::optional<qint64> editBefore = _editId;
        _editId = editId;
        for (qsizetype k = 0; k < products.size(); ++k) {
            const bool editChanged = (editBefore == products[k].id) != (editId == products[k].id);
            if (!(products[k] == _products[k]) || editChanged) {
                _products[k] = products[k];
                Q_EMIT dataChanged(index(int(k)), index(int(k)));
            }
        }
        return false;
    }
    beginResetModel();
    _products = products;
    _editId = editId;
    endResetModel();
    return true;
}

int ProductListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(_products.size()); }

QVariant ProductListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= _products.size())
        return {};
    const MartProduct &p = _products[index.row()];
    switch (role) {
    case ProductIdRole:
        return p.id;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return p.size.isEmpty() ? p.name : p.name + u' ' + p.size;
    default:
        return {};
    }
}

ProductRow ProductListModel::rowAt(int row) const {
    ProductRow r;
    r.product = _products.value(row);
    r.editing = _editId && *_editId == r.product.id;
    return r;
}

int ProductListModel::rowOf(qint64 productId) const {
    for (qsizetype k = 0; k < _products.size(); ++k)
        if (_products[k].id == productId)
            return int(k);
    return -1;
}

// ---------------------------------------------------------------- delegate

ProductRowDelegate::ProductRowDelegate(ProductList *list) : QStyledItemDelegate(list), _list(list) {}

void ProductRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const ProductRow row = _list->_model->rowAt(index.row());
    ProductRow::Paint how;
    how.thumb = _list->thumb(row.product.shownPhoto());
    how.dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (_list->_hoveredRow == index)
        how.hovered = _list->_hoveredPart;
    if (_list->_pressedRow == index)
        how.pressed = _list->_pressedPart;
    const QMargins &pad = Rada::theme().products.listPadding;
    row.paint(*painter, option.rect.adjusted(pad.left(), 0, -pad.right(), 0), how);
}

QSize ProductRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    return {option.rect.width(), ProductRow::height()};
}

// ---------------------------------------------------------------- view

ProductList::ProductList(QWidget *parent) : QListView(parent) {
    setObjectName(QStringLiteral("productList"));
    _model = new ProductListModel(this);
    _delegate = new ProductRowDelegate(this);
    setModel(_model);
    setItemDelegate(_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    // Every row has the same height: the view lays out a catalogue of any size without asking
    // each row, and paints only the rows in view.
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    verticalScrollBar()->setSingleStep(ProductRow::height() / 2);
    const QMargins &pad = Rada::theme().products.listPadding;
    setViewportMargins(0, pad.top(), 0, pad.bottom());
    Rada::styleScrollBars(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Rada::theme().background);
    pal.setColor(QPalette::Window, Rada::theme().background);
    setPalette(pal);
    setAutoFillBackground(true);
}

void ProductList::setProducts(const QList<MartProduct> &products, std::optional<qint64> editId) {
    const int scroll = verticalScrollBar()->value();
    if (_model->setProducts(products, editId)) {
        _hoveredRow = QPersistentModelIndex();
        _pressedRow = QPersistentModelIndex();
        doItemsLayout();
        verticalScrollBar()->setValue(scroll);
    }
    _placeEditor();
}

void ProductList::setEditor(QWidget *editor) {
    _editor = editor;
    if (editor && editor->parentWidget() != viewport())
        editor->setParent(viewport());
    _placeEditor();
}

QRect ProductList::rowRect(qint64 productId) const {
    const int row = _model->rowOf(productId);
    if (row < 0)
        return {};
    const QMargins &pad = Rada::theme().products.listPadding;
    return visualRect(_model->index(row)).adjusted(pad.left(), 0, -pad.right(), 0);
}

QRect ProductList::partRect(qint64 productId, ProductRow::Part part) const {
    const QRect box = rowRect(productId);
    if (box.isEmpty())
        return {};
    const ProductRow::Layout l = _model->rowAt(_model->rowOf(productId)).layout(box);
    switch (part) {
    case ProductRow::Part::price:
        return l.price.toAlignedRect();
    case ProductRow::Part::stock:
        return l.stock.toAlignedRect();
    case ProductRow::Part::sale:
        return l.sale.toAlignedRect();
    case ProductRow::Part::edit:
        return l.edit.toAlignedRect();
    case ProductRow::Part::none:
        break;
    }
    return l.card.toAlignedRect();
}

void ProductList::_placeEditor() {
    if (!_editor)
        return;
    const std::optional<qint64> id = _model->editId();
    const QRect price = id ? partRect(*id, ProductRow::Part::price) : QRect();
    if (price.isEmpty() || !price.intersects(viewport()->rect())) {
        // Not listed (the search hides it) or scrolled away: the field waits out of sight, keeping
        // its text and its focus.
        _editor->move(-10000, -10000);
        return;
    }
    const int h = Rada::theme().products.priceField.height;
    _editor->setGeometry(price.left(), price.center().y() - h / 2, price.width(), h);
    _editor->show();
    _editor->raise();
}

ProductRow::Thumb ProductList::thumb(const QString &url) const {
    ProductRow::Thumb t;
    if (url.isEmpty())
        return t; // the placeholder
    auto it = _thumbs.find(url);
    if (it == _thumbs.end()) {
        if (_thumbs.size() >= thumbsKept)
            _thumbs.clear();
        Held held;
        held.ticket = ImageLoader::i().get(QUrl(links::thumbUrl(url, thumbDecodeWidth)), thumbDecodeWidth);
        QPointer<QWidget> view = viewport();
        connect(held.ticket.get(), &ImageTicket::changed, viewport(), [view] {
            if (view)
                view->update();
        });
        it = _thumbs.insert(url, held);
    }
    switch (it->ticket->state()) {
    case ImageTicket::State::loading:
        t.state = ProductRow::Thumb::State::loading;
        return t;
    case ImageTicket::State::failed:
        return t;
    case ImageTicket::State::loaded:
        break;
    }
    if (it->rounded.isNull()) {
        // The picture cropped to fill the box and rounded once, at the screen's pixel ratio.
        const auto &st = Rada::theme().products.row;
        const qreal dpr = devicePixelRatioF();
        QPixmap rounded(QSize(st.thumb, st.thumb) * dpr);
        rounded.setDevicePixelRatio(dpr);
        rounded.fill(Qt::transparent);
        QPainter p(&rounded);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath box;
        box.addRoundedRect(QRectF(0, 0, st.thumb, st.thumb), st.thumbRadius, st.thumbRadius);
        p.setClipPath(box);
        const QImage &image = it->ticket->image();
        const QSizeF scaled = QSizeF(image.size()).scaled(QSizeF(st.thumb, st.thumb), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(QPointF((st.thumb - scaled.width()) / 2, (st.thumb - scaled.height()) / 2), scaled), image);
        p.end();
        it->rounded = rounded;
    }
    t.state = ProductRow::Thumb::State::loaded;
    t.picture = it->rounded;
    return t;
}

std::pair<QModelIndex, ProductRow::Part> ProductList::_at(const QPoint &p) const {
    const QModelIndex at = indexAt(p);
    if (!at.isValid())
        return {QModelIndex(), ProductRow::Part::none};
    const QMargins &pad = Rada::theme().products.listPadding;
    const QRect box = visualRect(at).adjusted(pad.left(), 0, -pad.right(), 0);
    return {at, _model->rowAt(at.row()).partAt(box, p)};
}

void ProductList::_hover(const QPoint &p) {
    const auto [row, part] = _at(p);
    if (row == _hoveredRow && part == _hoveredPart)
        return;
    if (_hoveredRow.isValid())
        update(_hoveredRow);
    _hoveredRow = row;
    _hoveredPart = part;
    if (row.isValid())
        update(row);
    viewport()->setCursor(part == ProductRow::Part::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void ProductList::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton) {
        const auto [row, part] = _at(e->position().toPoint());
        _pressedRow = part == ProductRow::Part::none ? QPersistentModelIndex() : QPersistentModelIndex(row);
        _pressedPart = part;
        if (row.isValid())
            update(row);
    }
    e->accept();
}

void ProductList::mouseReleaseEvent(QMouseEvent *e) {
    const auto [row, part] = _at(e->position().toPoint());
    const QPersistentModelIndex was = _pressedRow;
    const ProductRow::Part wasPart = _pressedPart;
    _pressedRow = QPersistentModelIndex();
    _pressedPart = ProductRow::Part::none;
    if (was.isValid())
        update(was);
    if (e->button() == Qt::LeftButton && was.isValid() && was == row && wasPart == part)
        Q_EMIT partPressed(_model->products().value(row.row()), part);
    e->accept();
}

void ProductList::mouseMoveEvent(QMouseEvent *e) {
    _hover(e->position().toPoint());
    e->accept();
}

void ProductList::leaveEvent(QEvent *e) {
    if (_hoveredRow.isValid())
        update(_hoveredRow);
    _hoveredRow = QPersistentModelIndex();
    _hoveredPart = ProductRow::Part::none;
    QListView::leaveEvent(e);
}

void ProductList::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    _placeEditor();
}

void ProductList::resizeEvent(QResizeEvent *e) {
    QListView::resizeEvent(e);
    _placeEditor();
}

void ProductList::updateGeometries() {
    QListView::updateGeometries();
    _placeEditor();
}
