/*
 * Shows the products as rows of equal height, paints them through the delegate and reports a
 * tapped part together with its product. Painting, hit testing, the keyboard's parts and the price
 * field all take their geometry from `ProductRow::layout` over the same padded box, so they agree
 * on where a part lies. `setProducts` swaps the rows and then places the field; scrolling,
 * resizing and a new layout place it again. Thumbnails come on demand: painting a row asks for its
 * picture, and a change of the image ticket repaints the viewport.
 */
#include "ProductList.h"

#include "config/Links.h"
#include "theme/Theme.h"
#include "widgets/Cover.h"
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

// ---------------------------------------------------------------- delegate

ProductRowDelegate::ProductRowDelegate(ProductList *list) : QStyledItemDelegate(list), _list(list) {}

// Gathers what the row cannot know by itself (thumbnail, pixel ratio, hovered, pressed and focused
// part) and lets the row draw. Hover and press are set only on the row they belong to; the other
// rows keep the defaults of `Paint`.
void ProductRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const ProductRow row = rowAt<ProductRow>(index);
    ProductRow::Paint how;
    how.thumb = _list->thumb(row.product.shownPhoto());
    how.dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (_list->hoveredRow() == index)
        how.hovered = ProductRow::Part(_list->hoveredPart());
    if (_list->pressedRow() == index)
        how.pressed = ProductRow::Part(_list->pressedPart());
    if (const int focused = _list->focusedPart(index); focused > 0)
        how.focused = ProductRow::Part(focused);
    const QMargins &pad = theme::current().products.listPadding;
    // The same inset as `ProductList::_box`. If the two differed, clicks and the price field would
    // miss the painted parts.
    row.paint(*painter, option.rect.adjusted(pad.left(), 0, -pad.right(), 0), how);
}

// The height already includes the gap below the card, so the view needs no spacing for it.
QSize ProductRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    return {option.rect.width(), ProductRow::height()};
}

// ---------------------------------------------------------------- view

ProductList::ProductList(QWidget *parent)
    : TapList(theme::current().products.listPadding, theme::current().products.row.gapBelow,
              theme::current().background, true, parent) {
    setObjectName(QStringLiteral("productList"));
    _model = new RowModel<ProductRow>(this);
    setModel(_model);
    setItemDelegate(new ProductRowDelegate(this));
    // Every row has the same height: the view lays out a catalogue of any size without asking
    // each row, and paints only the rows in view.
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    verticalScrollBar()->setSingleStep(ProductRow::height() / 2);
    viewport()->setCursor(Qt::ArrowCursor); // a hand over the parts only
    // Reached by Tab: ↑/↓ choose a product, ←/→ its price, switch and buttons, Space or Enter press.
    setTakesKeyboard(true);
    // Turns an index and a part number into a product and a `Part`, so listeners need not know the
    // model. The product is read from the row at the moment of the tap.
    connect(this, &TapList::tappedPart, this, [this](const QModelIndex &index, int part) {
        Q_EMIT partPressed(rowAt<ProductRow>(index).product, ProductRow::Part(part));
    });
}

// `editId == p.id` is false for every product when `editId` is empty, so then no row is marked as
// editing. `_editId` is stored before `_placeEditor` reads it, and the relayout comes first
// because the field's place depends on the rows' positions. The field is placed even when
// `setRows` returns false.
void ProductList::setProducts(const QList<MartProduct> &products, std::optional<qint64> editId) {
    QList<ProductRow> rows;
    rows.reserve(products.size());
    for (const MartProduct &p : products)
        rows.append(ProductRow{p, editId == p.id});
    _editId = editId;
    if (_model->setRows(rows))
        relayout();
    _placeEditor();
}

void ProductList::setEditor(QWidget *editor) {
    _editor = editor;
    // The field must be a child of the viewport, since `_placeEditor` sets its geometry in
    // viewport coordinates. Changing the parent hides a widget in Qt; `_placeEditor` shows it
    // again once its price column is in view.
    if (editor && editor->parentWidget() != viewport())
        editor->setParent(viewport());
    _placeEditor();
}

QRect ProductList::_box(const QModelIndex &index) const {
    const QMargins &pad = theme::current().products.listPadding;
    return visualRect(index).adjusted(pad.left(), 0, -pad.right(), 0);
}

QRect ProductList::rowRect(qint64 productId) const {
    const int row = _model->rowOf(productId);
    return row < 0 ? QRect() : _box(_model->index(row));
}

// An unlisted product gives an empty rectangle, and `Part::none` gives the whole card without the
// gap below it. `toAlignedRect` rounds outwards, so a part from 10.5 to 20.5 becomes 10 to 21 and
// nothing of it is cut off.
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
    const std::optional<qint64> id = _editId;
    const QRect price = id ? partRect(*id, ProductRow::Part::price) : QRect();
    // A price column that is only partly in view still counts as visible, so the field slides out
    // with its row instead of vanishing early.
    if (price.isEmpty() || !price.intersects(viewport()->rect())) {
        // Not listed (the search hides it) or scrolled away: the field waits out of sight, keeping
        // its text and its focus.
        _editor->move(-10000, -10000);
        return;
    }
    // Centres the field on the column at the theme's height. For a column with top 100 and height
    // 60, `center().y()` is 129; a field 40 high then starts at 109.
    const int h = theme::current().products.priceField.height;
    _editor->setGeometry(price.left(), price.center().y() - h / 2, price.width(), h);
    _editor->show();
    _editor->raise();
}

// Called while painting, so it never waits: it returns what is known now. The cache is mutable
// because the call is const for its users. A failed load returns the same untouched value as an
// empty address, and both are painted alike.
ProductRow::Thumb ProductList::thumb(const QString &url) const {
    ProductRow::Thumb t;
    if (url.isEmpty())
        return t; // the placeholder
    auto it = _thumbs.find(url);
    if (it == _thumbs.end()) {
        // With 400 entries held, the next new address empties the whole cache, rows in view
        // included; those ask again at their next paint. `it` is set anew by the insert below.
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
        const auto &st = theme::current().products.row;
        const qreal dpr = devicePixelRatioF();
        // The pixmap has real pixels, but its ratio lets the painter work in box units: a box of
        // 48 at ratio 2 gives 96 by 96 pixels, still drawn as 0 to 48. The transparent fill is
        // needed because a new pixmap is uninitialised and the corners outside the clip are not
        // painted.
        QPixmap rounded(QSize(st.thumb, st.thumb) * dpr);
        rounded.setDevicePixelRatio(dpr);
        rounded.fill(Qt::transparent);
        QPainter p(&rounded);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath box;
        box.addRoundedRect(QRectF(0, 0, st.thumb, st.thumb), st.thumbRadius, st.thumbRadius);
        p.setClipPath(box);
        paintCover(p, QRectF(0, 0, st.thumb, st.thumb), it->ticket->image());
        p.end();
        it->rounded = rounded;
    }
    t.state = ProductRow::Thumb::State::loaded;
    t.picture = it->rounded;
    return t;
}

// A row whose price is open leaves the price part out, as the field laid over it takes the input.
// The part numbers are those of `ProductRow::Part`, which the constructor's handler casts back.
QList<TapList::PartInfo> ProductList::partsOf(const QModelIndex &index) const {
    const ProductRow row = rowAt<ProductRow>(index);
    const ProductRow::Layout l = row.layout(_box(index));
    using P = ProductRow::Part;
    QList<PartInfo> parts;
    if (!row.editing)
        parts << PartInfo{int(P::price), QAccessible::EditableText, QStringLiteral("값"), row.priceText(),
                          std::nullopt,  l.price.toAlignedRect()};
    parts << PartInfo{int(P::stock),       QAccessible::CheckBox,  QStringLiteral("판매"), {},
                      row.product.inStock, l.stock.toAlignedRect()}
          << PartInfo{int(P::sale), QAccessible::Button, row.saleLabel(), {}, std::nullopt, l.sale.toAlignedRect()}
          << PartInfo{int(P::edit), QAccessible::Button, QStringLiteral("고치기"),
                      {},           std::nullopt,        l.edit.toAlignedRect()};
    return parts;
}

int ProductList::partAt(const QModelIndex &index, const QPoint &p) const {
    return int(rowAt<ProductRow>(index).partAt(_box(index), p));
}

// The base class goes first, so that `hoveredPart` already stands for the new mouse position when
// the cursor is chosen.
void ProductList::mouseMoveEvent(QMouseEvent *e) {
    TapList::mouseMoveEvent(e);
    viewport()->setCursor(hoveredPart() == int(ProductRow::Part::none) ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

// `visualRect` gives the new positions only after the base has scrolled, so the field is placed
// last.
void ProductList::scrollContentsBy(int dx, int dy) {
    TapList::scrollContentsBy(dx, dy);
    _placeEditor();
}

void ProductList::resizeEvent(QResizeEvent *e) {
    TapList::resizeEvent(e);
    _placeEditor();
}

// Catches layout changes that come without a scroll or a resize, such as rows added above the open
// one.
void ProductList::updateGeometries() {
    TapList::updateGeometries();
    _placeEditor();
}
