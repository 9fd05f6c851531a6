/*
 * Turns one product into a painted row and answers where its parts are. `layout` is the single
 * source of geometry: `paint` draws into its rectangles and `partAt` tests a point against them,
 * so a change there moves both together. Texts, tags and colours are derived from the product on
 * each call and nothing is stored in the row for them. The row height and the fixed column widths
 * do not depend on the product, which keeps the columns of all rows in line.
 */
#include "ProductRow.h"

#include "models/Money.h"
#include "widgets/Button.h"
#include "widgets/Icons.h"
#include "widgets/StatusChip.h"
#include "widgets/Switch.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const theme::ProductRowStyle &style() { return theme::current().products.row; }

// The widths of the columns that never change with the product.
struct Columns {
    qreal sale, edit, stock;
};

// Measured on the first call and kept for the rest of the run. The sale column takes the wider of
// its two labels, so a row does not shift when a sale starts or ends.
const Columns &columns() {
    static const Columns c = [] {
        const auto &st = style();
        const qreal sale = qMax(buttonSize(st.saleButton, QStringLiteral("세일"), std::nullopt).width(),
                                buttonSize(st.saleOnButton, QStringLiteral("세일 중"), std::nullopt).width());
        const qreal edit = buttonSize(st.editButton, QStringLiteral("고치기"), std::nullopt).width();
        const qreal stock = st.stockSwitch.size.width() + st.stockGap + st.stockLabelWidth;
        return Columns{sale, edit, stock};
    }();
    return c;
}

} // namespace

// The order counts: `paint` draws the tags from left to right and `text` names them in this order.
// A product can have both, one or none.
QList<ProductRow::Tag> ProductRow::tags() const {
    QList<Tag> out;
    if (product.photoWaiting())
        out.append({QStringLiteral("사진 확인 중"), style().tagWaiting});
    if (product.onSale)
        out.append({QStringLiteral("타임세일"), style().tagSale});
    return out;
}

// The struck price pair in numbers: with `price` 5000 and `priceNow` 3900, a sale gives 5000 here
// and 3900 in `priceText`. Without a sale this is empty and `priceText` gives 5000.
QString ProductRow::regularText() const { return product.onSale ? money::won(product.price) : QString(); }

QString ProductRow::priceText() const { return money::won(product.onSale ? product.priceNow : product.price); }

// The sale is tested first, so a product that is both on sale and sold out keeps the sale colour.
QColor ProductRow::priceColor() const {
    const auto &st = style();
    if (product.onSale)
        return st.salePrice;
    return product.inStock ? st.price : st.priceSoldOut;
}

// The tallest of thumbnail, two text lines and button sets the height; the size line is counted
// even for products without one, so that rows stay equal. The sum is rounded up before the gap is
// added: padding 10 and 10 around 48.5 gives 68.5, so 69, and a gap of 8 makes 77.
int ProductRow::height() {
    const auto &st = style();
    const qreal text = QFontMetricsF(st.nameFont).height() + st.nameGap + QFontMetricsF(st.sizeFont).height();
    const qreal inner = std::max({qreal(st.thumb), text, qreal(st.saleButton.minHeight)});
    return int(std::ceil(st.padding.top() + inner + st.padding.bottom())) + st.gapBelow;
}

// Places the columns from the right edge inwards: edit, sale, stock, price. Each one starts from
// the left edge of the one before, so their order in the code matters. The thumbnail sits at the
// left and the text gets what remains.
ProductRow::Layout ProductRow::layout(const QRect &box) const {
    const auto &st = style();
    const Columns &c = columns();
    Layout l;
    l.card = QRectF(box).adjusted(0, 0, 0, -st.gapBelow);
    const QRectF inner = l.card.marginsRemoved(st.padding);
    const qreal mid = inner.center().y();
    // Takes the right edge, not the left, and centres on the card's middle. With the inner right
    // edge at 600, an edit column 70 wide starts at 530; a button gap of 8 then puts the right
    // edge of the sale column at 522.
    auto column = [&](qreal right, qreal width, qreal height) {
        return QRectF(right - width, mid - height / 2, width, height);
    };
    const qreal buttonH = st.saleButton.minHeight;
    l.edit = column(inner.right(), c.edit, buttonH);
    l.sale = column(l.edit.left() - st.buttonGap, c.sale, buttonH);
    l.stock = column(l.sale.left() - st.columnGap, c.stock, st.stockSwitch.size.height());
    l.stockSwitch = QRectF(l.stock.topLeft(), QSizeF(st.stockSwitch.size));
    l.price = column(l.stock.left() - st.columnGap, st.priceWidth, inner.height());
    l.thumb = QRectF(inner.left(), mid - st.thumb / 2.0, st.thumb, st.thumb);
    const qreal textLeft = l.thumb.right() + st.thumbGap;
    // In a narrow window the fixed columns may leave no room; the width then stops at 0 instead of
    // turning negative.
    l.text = QRectF(textLeft, inner.top(), qMax<qreal>(0, l.price.left() - st.columnGap - textLeft), inner.height());
    return l;
}

// Points in the gaps, on the thumbnail or on the text give `none`. The stock part covers the
// switch and its label, so a click on the label counts too.
ProductRow::Part ProductRow::partAt(const QRect &box, QPointF at) const {
    const Layout l = layout(box);
    if (l.edit.contains(at))
        return Part::edit;
    if (l.sale.contains(at))
        return Part::sale;
    if (l.stock.contains(at))
        return Part::stock;
    if (l.price.contains(at))
        return Part::price;
    return Part::none;
}

// For example, a product "A" of size "500g" that is on sale and sold out reads "A 500g, 타임세일, 품절".
QString ProductRow::text() const {
    QString t = product.size.isEmpty() ? product.name : product.name + u' ' + product.size;
    for (const Tag &tag : tags())
        t += QStringLiteral(", ") + tag.text;
    if (!product.inStock)
        t += QStringLiteral(", 품절");
    return t;
}

void ProductRow::paint(QPainter &p, const QRect &box, const Paint &how) const {
    const auto &st = style();
    const Layout l = layout(box);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    // The card.
    const theme::Edge edge = editing ? st.editing : st.border;
    // A pen is centred on its outline, so the rectangle shrinks by half the edge width; otherwise
    // the border would spill over the card's box.
    const QRectF card = l.card.adjusted(edge.width / 2, edge.width / 2, -edge.width / 2, -edge.width / 2);
    p.setPen(QPen(edge.color, edge.width));
    p.setBrush(product.inStock ? st.ground : st.groundSoldOut);
    p.drawRoundedRect(card, st.radius, st.radius);

    // The thumbnail: the picture, nothing while it loads, else the placeholder.
    QPainterPath thumbBox;
    thumbBox.addRoundedRect(l.thumb, st.thumbRadius, st.thumbRadius);
    p.fillPath(thumbBox, st.thumbGround);
    if (how.thumb.state == Thumb::State::loaded)
        p.drawPixmap(l.thumb.topLeft(), how.thumb.picture);
    else if (how.thumb.state == Thumb::State::none)
        p.drawPixmap(
            QPointF(l.thumb.center().x() - st.thumbIconSize / 2.0, l.thumb.center().y() - st.thumbIconSize / 2.0),
            icons::pixmap(Icon::image, st.thumbIconSize, st.thumbIcon, how.dpr));

    // Name and size, then the tags at the column's end.
    const QList<Tag> shownTags = tags();
    // Each tag is counted with one gap. The text loses this width, so a long name is elided before
    // it reaches the tags.
    qreal tagsWidth = 0;
    for (const Tag &t : shownTags)
        tagsWidth += tagSize(t.text, {t.color}).width() + st.tagGap;
    const QFontMetricsF nameFm(st.nameFont);
    const QFontMetricsF sizeFm(st.sizeFont);
    const bool hasSize = !product.size.isEmpty();
    // Without a size the name alone is centred in the row; the row's height does not change.
    const qreal textH = nameFm.height() + (hasSize ? st.nameGap + sizeFm.height() : 0);
    const qreal textTop = l.text.center().y() - textH / 2;
    const qreal textWidth = qMax<qreal>(0, l.text.width() - tagsWidth);
    p.setFont(st.nameFont);
    p.setPen(product.inStock ? st.name : st.nameSoldOut);
    p.drawText(QRectF(l.text.left(), textTop, textWidth, nameFm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nameFm.elidedText(product.name, Qt::ElideRight, textWidth));
    if (hasSize) {
        p.setFont(st.sizeFont);
        p.setPen(st.size);
        p.drawText(QRectF(l.text.left(), textTop + nameFm.height() + st.nameGap, textWidth, sizeFm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, sizeFm.elidedText(product.size, Qt::ElideRight, textWidth));
    }
    // The first gap falls between text and tags, not at the right end. Tags of 60 and 50 with a
    // gap of 6 make 122: with the right edge at 400 the first runs from 284 to 344 and the second
    // from 350 to 400.
    qreal x = l.text.right() - tagsWidth + st.tagGap;
    for (const Tag &t : shownTags) {
        const QSize ts = tagSize(t.text, {t.color});
        paintTag(p, QPointF(x, l.text.center().y() - ts.height() / 2.0), t.text, {t.color});
        x += ts.width() + st.tagGap;
    }

    // The price column (the open price field is a widget of the list laid over it).
    if (!editing) {
        // The highlight reaches 6 beyond the column at both sides and is drawn before the price,
        // so the digits stay on top. A pressed price takes the press colour even while it is
        // hovered.
        if (how.hovered == Part::price || how.pressed == Part::price) {
            p.setPen(Qt::NoPen);
            p.setBrush(how.pressed == Part::price ? st.pricePress : st.priceHover);
            p.drawRoundedRect(l.price.adjusted(-6, 2, 6, -2), 8, 8);
        }
        const QFontMetricsF priceFm(st.priceFont);
        if (product.onSale) {
            const QFontMetricsF regularFm(st.regularFont);
            // The two lines are centred as one block, the regular price above the sale price, both
            // aligned right.
            const qreal h = regularFm.height() + priceFm.height();
            const qreal top = l.price.center().y() - h / 2;
            p.setFont(st.regularFont);
            p.setPen(st.regular);
            p.drawText(QRectF(l.price.left(), top, l.price.width(), regularFm.height()),
                       Qt::AlignRight | Qt::AlignVCenter, regularText());
            p.setFont(st.priceFont);
            p.setPen(priceColor());
            p.drawText(QRectF(l.price.left(), top + regularFm.height(), l.price.width(), priceFm.height()),
                       Qt::AlignRight | Qt::AlignVCenter, priceText());
        } else {
            p.setFont(st.priceFont);
            p.setPen(priceColor());
            p.drawText(l.price, Qt::AlignRight | Qt::AlignVCenter, priceText());
        }
    }

    // The stock switch and its label.
    paintSwitch(p, l.stockSwitch, st.stockSwitch, product.inStock ? 1 : 0, true);
    p.setFont(st.stockFont);
    p.setPen(product.inStock ? st.inStock : st.soldOut);
    p.drawText(QRectF(l.stockSwitch.right() + st.stockGap, l.stock.top(), st.stockLabelWidth, l.stock.height()),
               Qt::AlignLeft | Qt::AlignVCenter, stockLabel());

    // The buttons.
    paintButton(p, l.sale, product.onSale ? st.saleOnButton : st.saleButton, saleLabel(), std::nullopt,
                {true, how.hovered == Part::sale, how.pressed == Part::sale, false}, how.dpr);
    paintButton(p, l.edit, st.editButton, QStringLiteral("고치기"), std::nullopt,
                {true, how.hovered == Part::edit, how.pressed == Part::edit, false}, how.dpr);

    // The keyboard's ring around the part it is on.
    if (how.focused != Part::none) {
        // The price ring follows the same widened box as the hover highlight, and the others
        // follow their part's rectangle. Each is then widened by 3, so the ring stands clear of
        // what it surrounds. It is drawn last, over the finished row.
        const QRectF around = how.focused == Part::price   ? l.price.adjusted(-6, 2, 6, -2)
                              : how.focused == Part::stock ? l.stock
                              : how.focused == Part::sale  ? l.sale
                                                           : l.edit;
        p.setPen(QPen(theme::current().focusRing, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(around.adjusted(-3, -3, 3, 3), 10, 10);
    }
    // Restores the pen, brush, font and render hints saved at the start, so that nothing leaks
    // into whatever the caller paints next.
    p.restore();
}
