#pragma once
// One product of the catalogue, drawn as a card: thumbnail, name and size, the "사진 확인 중" and
// "타임세일" tags, the price column, the stock switch with its label, the sale button and "고치기".
// The row is a value painted by the products list's delegate (ProductList.h), not a widget: a
// catalogue of thousands of products holds no widget per product. Presses are found by `partAt`.

#include "AppExport.h"
#include "models/Product.h"
#include "theme/Theme.h"

#include <QColor>
#include <QPixmap>
#include <QRectF>

class QPainter;

struct APP_EXPORT ProductRow {
    MartProduct product;
    bool editing = false; // the price is open for editing in this row

    qint64 key() const { return product.id; }
    bool operator==(const ProductRow &) const = default;
    // The name and the size, and whether it is sold out, for accessibility.
    QString text() const;

    // The parts of a row that take a press.
    enum class Part { none, price, stock, sale, edit };
    // Where the parts lie in a row painted into `box`.
    struct Layout {
        QRectF card, thumb, text, price, stock, stockSwitch, sale, edit;
    };
    // The thumbnail as the list holds it.
    struct Thumb {
        enum class State { none, loading, loaded } state = State::none; // none: the placeholder
        QPixmap picture;                                                // rounded, at the screen's pixel ratio
    };
    // How a row is drawn at a moment.
    struct Paint {
        Thumb thumb;
        Part hovered = Part::none;
        Part pressed = Part::none;
        Part focused = Part::none; // the part the keyboard is on (a ring around it)
        qreal dpr = 1;
    };

    // A tag of the row: its text and its colour.
    struct Tag {
        QString text;
        QColor color;
    };
    QList<Tag> tags() const;
    // The price column's lines: the struck-through regular price (during a sale only) and the price
    // customers pay now.
    QString regularText() const;
    QString priceText() const;
    QColor priceColor() const;
    QString saleLabel() const { return product.onSale ? QStringLiteral("세일 중") : QStringLiteral("세일"); }
    QString stockLabel() const { return product.inStock ? QStringLiteral("판매") : QStringLiteral("품절"); }

    // The height of every row, the space below the card included.
    static int height();
    Layout layout(const QRect &box) const;
    Part partAt(const QRect &box, QPointF at) const;
    void paint(QPainter &p, const QRect &box, const Paint &how) const;
};
