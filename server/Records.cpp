/*
 * Converts the service's records to the JSON that the API answers, reads order lines and number
 * lists back from JSON, and works out the two figures that a record does not store: an order's
 * item sum and whether a sale is running. Absent optional values are written as JSON null, so
 * their keys stay in the answer. Whatever depends on the clock uses the `now` handed in by the
 * caller, so the fields of one answer agree with each other.
 */
#include "Records.h"

#include "TimeText.h"

#include <QDate>

namespace {
QJsonValue orNull(const std::optional<double> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
QJsonValue timeOrNull(const std::optional<std::int64_t> &v) {
    return v ? QJsonValue(timetext::iso(*v)) : QJsonValue(QJsonValue::Null);
}
} // namespace

// Adds unit price times quantity in 64 bits: two at 1500 and one at 700 give 3700. An order
// without lines gives 0, and neither fee is included.
std::int64_t Order::itemsTotal() const {
    std::int64_t sum = 0;
    for (const auto &line : items)
        sum += line.price * line.qty;
    return sum;
}

// The window is half open: with saleFrom 100 and saleTo 200 the sale runs at 100 and at 199 but no
// longer at 200. Without saleTo it has no end; without saleFrom, or with a sale price of 0 or
// less, there is no sale at all.
bool Product::onSale(std::int64_t now) const {
    if (salePrice <= 0 || !saleFrom)
        return false;
    return *saleFrom <= now && (!saleTo || now < *saleTo);
}

QJsonArray linesToJson(const std::vector<OrderLine> &lines) {
    QJsonArray out;
    for (const auto &l : lines)
        out.append(QJsonObject{
            {"name", l.name}, {"size", l.size}, {"qty", l.qty}, {"price", qint64(l.price)}, {"image", l.image}});
    return out;
}

std::vector<OrderLine> linesFromJson(const QJsonArray &array) {
    std::vector<OrderLine> out;
    for (const auto &v : array) {
        const QJsonObject o = v.toObject();
        // A qty that is missing or not a whole number reads as 1; a missing text becomes empty and
        // a missing price 0. The price passes through a double, which is exact for whole numbers
        // up to 2^53.
        out.push_back(OrderLine{o["name"].toString(), o["size"].toString(), o["qty"].toInt(1),
                                qint64(o["price"].toDouble()), o["image"].toString()});
    }
    return out;
}

QJsonArray intsToJson(const std::vector<int> &values) {
    QJsonArray out;
    for (int v : values)
        out.append(v);
    return out;
}

std::vector<int> intsFromJson(const QJsonArray &array) {
    std::vector<int> out;
    for (const auto &v : array)
        out.push_back(v.toInt());
    return out;
}

QJsonObject toJson(const Order &o, const Mart &mart) {
    return QJsonObject{
        {"id", qint64(o.id)},
        {"status", o.status},
        {"pickup", o.pickup},
        {"items", linesToJson(o.items)},
        {"total", qint64(o.total)},
        {"delivery_fee", qint64(o.deliveryFee)},
        {"extra_fee", qint64(o.extraFee)},
        {"address", o.address},
        {"recipient", o.recipient},
        {"phone", o.phone},
        {"memo", o.memo},
        {"created_at", timetext::iso(o.createdAt)},
        {"accepted_at", timeOrNull(o.acceptedAt)},
        {"delivering_at", timeOrNull(o.deliveringAt)},
        {"done_at", timeOrNull(o.doneAt)},
        {"canceled_at", timeOrNull(o.canceledAt)},
        {"cancel_reason", o.cancelReason},
        {"want_bag", o.wantBag},
        {"want_ice", o.wantIce},
        {"lat", orNull(o.lat)},
        {"lng", orNull(o.lng)},
        {"picked", intsToJson(o.picked)},
        {"courier_lat", orNull(o.courierLat)},
        {"courier_lng", orNull(o.courierLng)},
        {"courier_at", timeOrNull(o.courierAt)},
        {"mart_lat", mart.lat},
        {"mart_lng", mart.lng},
    };
}

QJsonObject toJson(const Product &p, std::int64_t now) {
    return QJsonObject{
        {"id", qint64(p.id)},
        {"name", p.name},
        {"size", p.size},
        {"price", qint64(p.price)},
        {"in_stock", p.inStock},
        {"photo_url", p.photoUrl},
        {"sort", qint64(p.sort)},
        {"photo_status", p.photoStatus},
        {"photo_source", p.photoSource},
        {"photo_pending", p.photoPending},
        {"sale_price", qint64(p.salePrice)},
        {"sale_from", timeOrNull(p.saleFrom)},
        {"sale_to", timeOrNull(p.saleTo)},
        {"on_sale", p.onSale(now)},
        {"price_now", qint64(p.priceNow(now))},
    };
}

QJsonObject toJson(const Mart &m, std::int64_t now) {
    // Stays null when the contract's end does not parse as a date. Otherwise calendar days are
    // counted from the local date: 3 when today is the 1st and the end is the 4th, 0 on the last
    // day and negative afterwards.
    QJsonValue daysLeft = QJsonValue::Null;
    const QDate end = QDate::fromString(m.contractEnd, Qt::ISODate);
    if (end.isValid()) {
        const auto today = timetext::local(now);
        daysLeft = qint64(QDate(today.year, today.month, today.day).daysTo(end));
    }
    return QJsonObject{
        {"name", m.name},
        {"tel", m.tel},
        {"address", m.address},
        {"contract_start", m.contractStart},
        {"contract_end", m.contractEnd},
        {"contract_days_left", daysLeft},
        {"lat", m.lat},
        {"lng", m.lng},
    };
}
