#pragma once
// The products list as a list model painted by a delegate: the model holds the shown products and
// the id of the product whose price is open for editing; the delegate paints each row as a
// ProductRow, only for the rows in view, with its thumbnail from the image loader. The view finds
// the part of a row under a press (price, switch, sale, "고치기") and reports it, and lays the open
// price field over its row's price column.

#include "AppExport.h"
#include "screens/ProductRow.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>
#include <optional>

class ImageTicket;

class APP_EXPORT ProductListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { ProductIdRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // Replaces the rows; returns true when they were reset (products added, removed or moved).
    bool setProducts(const QList<MartProduct> &products, std::optional<qint64> editId);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    ProductRow rowAt(int row) const;
    int rowOf(qint64 productId) const; // -1 when not listed
    const QList<MartProduct> &products() const { return _products; }
    std::optional<qint64> editId() const { return _editId; }

private:
    QList<MartProduct> _products;
    std::optional<qint64> _editId;
};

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

class APP_EXPORT ProductList final : public QListView {
    Q_OBJECT
public:
    explicit ProductList(QWidget *parent = nullptr);

    ProductListModel *productModel() const { return _model; }
    // Replaces the rows, keeping the scroll position.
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

Q_SIGNALS:
    void partPressed(MartProduct product, ProductRow::Part part);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *e) override;
    void updateGeometries() override;

private:
    friend class ProductRowDelegate;
    struct Held {
        std::shared_ptr<ImageTicket> ticket;
        QPixmap rounded;
    };
    // The row and part under `p`.
    std::pair<QModelIndex, ProductRow::Part> _at(const QPoint &p) const;
    void _hover(const QPoint &p);
    void _placeEditor();

    ProductListModel *_model = nullptr;
    ProductRowDelegate *_delegate = nullptr;
    QPointer<QWidget> _editor;
    QPersistentModelIndex _pressedRow;
    ProductRow::Part _pressedPart = ProductRow::Part::none;
    QPersistentModelIndex _hoveredRow;
    ProductRow::Part _hoveredPart = ProductRow::Part::none;
    mutable QHash<QString, Held> _thumbs;
};
