/*
 * Turns the server's JSON into order records and builds the short Korean texts that describe them.
 * A page reads its orders through RadaOrder, which reads its lines through OrderItem. Status words
 * pass through one table in both directions. Picked lines are put in order by one routine, both
 * for whole orders and for answers read with pickedFrom, and isPicked relies on that order.
 */
#include "Order.h"

#include "Json.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Indexed by the value of OrderStatus, so the texts must stand in the order of the enum; a new
// status needs its text at the same position.
const QString wireNames[] = {u"new"_s, u"accepted"_s, u"delivering"_s, u"done"_s, u"canceled"_s, u"unknown"_s};
} // namespace

OrderStatus orderStatusFrom(const QString &wire) {
    // Stops before `unknown`, which is therefore the result of falling through, whatever the
    // unmatched text was.
    for (int i = 0; i < int(OrderStatus::unknown); ++i)
        if (wire == wireNames[i])
            return OrderStatus(i);
    return OrderStatus::unknown;
}

QString wireName(OrderStatus s) { return wireNames[int(s)]; }

OrderItem OrderItem::fromJson(const json::Object &o) {
    OrderItem it;
    it.name = json::text(o, "name"_L1);
    const json::Value size = o.value("size"_L1);
    // `spec` is read only when `size` is absent; a `size` that is present but empty still wins.
    it.size = json::absent(size) ? json::text(o, "spec"_L1) : json::textOf(size);
    it.qty = json::integer(o, "qty"_L1, 1);
    it.price = json::integer(o, "price"_L1);
    it.image = json::text(o, "image"_L1);
    return it;
}

std::optional<QDateTime> RadaOrder::_at(const json::Value &v) { return json::dateTimeOf(v); }

namespace {
// Entries 3, "x", 1, 3 become 1, 3: the text is skipped, the rest sorted, and the repeated 3
// removed.
QList<int> readPicked(const json::Object &o) {
    const json::Array a = json::list(o, "picked"_L1);
    QList<int> out;
    out.reserve(a.size());
    for (const json::Value e : a)
        if (e.isNumber())
            out.append(json::clampToInt(json::toInteger(e)));
    // Sorting has to come first, because std::unique removes only equal neighbours.
    std::sort(out.begin(), out.end());
    out.resize(std::unique(out.begin(), out.end()) - out.begin());
    return out;
}
} // namespace

QList<int> pickedFrom(const json::Object &o) { return readPicked(o); }

RadaOrder RadaOrder::fromJson(const json::Object &o) {
    RadaOrder r;
    r.id = json::integer(o, "id"_L1);
    const json::Value status = o.value("status"_L1);
    // An absent status counts as a new order, while a status text missing from the table becomes
    // `unknown`.
    r.status = json::absent(status) ? OrderStatus::newOrder : orderStatusFrom(json::textOf(status));
    r.pickup = json::flag(o, "pickup"_L1);
    r.items = json::records<OrderItem>(o, "items"_L1);
    r.total = json::integer(o, "total"_L1);
    r.deliveryFee = json::integer(o, "delivery_fee"_L1);
    r.address = json::text(o, "address"_L1);
    r.recipient = json::text(o, "recipient"_L1);
    r.phone = json::text(o, "phone"_L1);
    r.memo = json::text(o, "memo"_L1);
    // createdAt is not optional, so the time of reading stands in; two reads of the same answer
    // may then compare unequal.
    if (auto created = _at(o.value("created_at"_L1)))
        r.createdAt = std::move(*created);
    else
        r.createdAt = QDateTime::currentDateTime();
    r.acceptedAt = _at(o.value("accepted_at"_L1));
    r.deliveringAt = _at(o.value("delivering_at"_L1));
    r.doneAt = _at(o.value("done_at"_L1));
    r.cancelReason = json::text(o, "cancel_reason"_L1);
    r.wantBag = json::flag(o, "want_bag"_L1);
    r.wantIce = json::flag(o, "want_ice"_L1);
    r.extraFee = json::integer(o, "extra_fee"_L1);
    r.lat = json::real(o, "lat"_L1);
    r.lng = json::real(o, "lng"_L1);
    r.picked = readPicked(o);
    r.courierLat = json::real(o, "courier_lat"_L1);
    r.courierLng = json::real(o, "courier_lng"_L1);
    r.courierAt = _at(o.value("courier_at"_L1));
    r.martLat = json::real(o, "mart_lat"_L1);
    r.martLng = json::real(o, "mart_lng"_L1);
    return r;
}

QString RadaOrder::no() const { return u"O-"_s + QString::number(id).rightJustified(8, u'0'); }

namespace {
// The texts that are not blank, joined with `sep` (the texts themselves are kept untrimmed).
QString joinShown(std::initializer_list<const QString *> parts, QStringView sep) {
    QString out;
    for (const QString *p : parts) {
        // Trimming serves only this test; the text is appended as it came.
        if (p->trimmed().isEmpty())
            continue;
        // The separator waits until something has been written, so a blank first part leaves none
        // in front: "" and "500g" give "500g".
        if (!out.isEmpty())
            out += sep;
        out += *p;
    }
    return out;
}
} // namespace

QString RadaOrder::itemsLine() const {
    if (items.isEmpty())
        return {};
    const OrderItem &first = items.first();
    QString line = joinShown({&first.name, &first.size}, u" ");
    // Three lines starting with "Milk", "1L" give "Milk 1L 외 2건". The number is filled into the
    // literal before it is appended, so a "%1" inside a product name stays untouched.
    if (items.size() > 1)
        line += u" 외 %1건"_s.arg(items.size() - 1);
    return line;
}

qint64 RadaOrder::totalQty() const {
    qint64 sum = 0;
    for (const OrderItem &it : items)
        sum += it.qty;
    return sum;
}

QString RadaOrder::qtyLine() const {
    // Two lines with quantities 2 and 3 give "2종류 5개". An order without lines takes the short form
    // below and gives "0개".
    if (items.size() > 1)
        return u"%1종류 %2개"_s.arg(items.size()).arg(totalQty());
    return u"%1개"_s.arg(totalQty());
}

QString RadaOrder::extrasLine() const {
    QStringList parts;
    if (wantBag)
        parts << u"봉투"_s;
    if (wantIce)
        parts << u"아이스팩"_s;
    return parts.join(u" · ");
}

QString RadaOrder::recipientLine() const { return joinShown({&recipient, &phone}, u" · "); }

bool RadaOrder::hasSpot() const { return !pickup && lat && lng && std::abs(*lat) > 0.01 && std::abs(*lng) > 0.01; }

// The binary search needs `picked` in ascending order, as readPicked leaves it; code that fills
// the list another way must sort it too.
bool RadaOrder::isPicked(int index) const { return std::binary_search(picked.begin(), picked.end(), index); }

OrderPage OrderPage::fromJson(const json::Object &o) {
    OrderPage p;
    p.items = json::records<RadaOrder>(o, "items"_L1);
    p.live = json::integer(o, "live"_L1);
    // Read leniently: a page that says nothing usable of older orders is the last one.
    p.hasMore = json::flag(o, "has_more"_L1);
    // Stays empty for anything but a number, even when hasMore is true, so the two have to be
    // checked separately.
    const json::Value before = o.value("next_before_id"_L1);
    if (before.isNumber())
        p.nextBeforeId = json::toInteger(before);
    return p;
}

std::optional<CourierSpot> CourierSpot::fromJson(const json::Object &o) {
    // Checked before the coordinates are read, so a wrongly typed coordinate cannot throw while
    // the position is not live.
    if (!json::flag(o, "live"_L1))
        return std::nullopt;
    const auto lat = json::real(o, "lat"_L1);
    const auto lng = json::real(o, "lng"_L1);
    if (!lat || !lng)
        return std::nullopt;
    return CourierSpot{*lat, *lng};
}
