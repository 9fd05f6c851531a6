/*
 * Reads a catalogue product from the server's JSON, writes the request body back, and makes
 * changed copies without touching the original.
 */
#include "Product.h"

#include "Json.h"

using namespace Qt::StringLiterals;

MartProduct MartProduct::fromJson(const json::Object &o) {
    MartProduct p;
    p.id = json::integer(o, "id"_L1);
    p.name = json::text(o, "name"_L1);
    p.size = json::text(o, "size"_L1);
    p.price = json::integer(o, "price"_L1);
    p.inStock = json::flagDefaultYes(o, "in_stock"_L1);
    p.photoUrl = json::text(o, "photo_url"_L1);
    p.sort = json::integer(o, "sort"_L1);
    p.photoStatus = json::text(o, "photo_status"_L1);
    p.photoSource = json::text(o, "photo_source"_L1);
    p.photoPending = json::text(o, "photo_pending"_L1);
    p.salePrice = json::integer(o, "sale_price"_L1);
    p.saleFrom = json::dateTime(o, "sale_from"_L1);
    p.saleTo = json::dateTime(o, "sale_to"_L1);
    p.onSale = json::flag(o, "on_sale"_L1);
    // Needs `price` to be read already: a price of 5000 without `price_now` gives 5000 here.
    p.priceNow = json::maybeInteger(o, "price_now"_L1).value_or(p.price);
    return p;
}

// Only these six members go out; the id, the sale and the photo's review state are left out.
QByteArray MartProduct::toJson() const {
    return json::OrderedObject()
        .text("name"_L1, name)
        .text("size"_L1, size)
        .integer("price"_L1, price)
        .boolean("in_stock"_L1, inStock)
        .text("photo_url"_L1, photoUrl)
        .integer("sort"_L1, sort)
        .toJson();
}

// The parameters hide the members of the same name. Being optional, they tell "set to false" or
// "set to 0" from "not given".
MartProduct MartProduct::copyWith(std::optional<bool> inStock, std::optional<qint64> price) const {
    MartProduct p = *this;
    if (inStock)
        p.inStock = *inStock;
    if (price)
        p.price = *price;
    return p;
}
