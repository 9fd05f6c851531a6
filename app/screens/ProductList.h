#pragma once
// The products list on the list recipe (widgets/RowModel.h): the model holds the shown products as
// rows (a row knows whether its price is open for editing); the delegate paints each row as a
// ProductRow, only for the rows in view, with its thumbnail from the image loader. The view, a
// TapList whose cards have parts, reports a tap on a part of a row (price, switch, sale, "고치기")
// and lays the open price field over its row's price column.

#include "AppExport.h"
#include "screens/ProductRow.h"
#include "widgets/RowModel.h"
#include "widgets/TapList.h"

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>
#include <optional>

class ImageTicket;
class ProductList;

class APP_EXPORT ProductRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ProductRowDelegate(ProductList *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ProductList *_list;
};

class APP_EXPORT ProductList final : public TapList {
    Q_OBJECT
public:
    explicit ProductList(QWidget *parent = nullptr);

    RowModel<ProductRow> *productModel() const { return _model; }
    // Replaces the rows, keeping the scroll position; `editId`: the product whose price is open.
    void setProducts(const QList<MartProduct> &products, std::optional<qint64> editId);
    // The widget laid over the price column of the product `editId` while that row is in the list
    // (the list does not own it).
    void setEditor(QWidget *editor);
    // The box of the product's row in the viewport (empty when it is not listed).
    QRect rowRect(qint64 productId) const;
    // The box of a part of the product's row in the viewport.
    QRect partRect(qint64 productId, ProductRow::Part part) const;

    // The thumbnail of `url` as the rows paint it; asks the image loader on first use.
    ProductRow::Thumb thumb(const QString &url) const;
    // Thumbnails held (for tests and benchmarks).
    int thumbsHeld() const { return int(_thumbs.size()); }

    // The price (an editable text, unless it is open), the stock switch (a check box), "세일" and
    // "고치기", in the keyboard's order.
    QList<PartInfo> partsOf(const QModelIndex &index) const override;

Q_SIGNALS:
    void partPressed(MartProduct product, ProductRow::Part part);

protected:
    int partAt(const QModelIndex &index, const QPoint &p) const override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *e) override;
    void updateGeometries() override;

private:
    struct Held {
        std::shared_ptr<ImageTicket> ticket;
        QPixmap rounded;
    };
    // The box that a row is painted into.
    QRect _box(const QModelIndex &index) const;
    void _placeEditor();

    RowModel<ProductRow> *_model = nullptr;
    std::optional<qint64> _editId;
    QPointer<QWidget> _editor;
    mutable QHash<QString, Held> _thumbs;
};
