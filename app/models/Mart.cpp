/*
 * Turns the server's JSON about a mart into records that own their data, and writes order hours
 * and settings back. Each fromJson starts from a default record and fills it by json's reading
 * rules, so a BadAnswer thrown on the way leaves the caller with no half-read record. Hours are
 * kept as they were received and brought to a full week by sevenDays() when settings are written.
 */
#include "Mart.h"

#include "Json.h"

using namespace Qt::StringLiterals;

MartInfo MartInfo::fromJson(const json::Object &o) {
    MartInfo m;
    m.name = json::text(o, "name"_L1);
    m.phone = json::text(o, "tel"_L1);
    m.contractStart = json::text(o, "contract_start"_L1);
    m.contractEnd = json::text(o, "contract_end"_L1);
    // Stays empty when the server sends nothing, so 0 days left remains a value of its own.
    m.contractDaysLeft = json::maybeInteger(o, "contract_days_left"_L1);
    return m;
}

namespace {
// Unlike json::text, a missing or null member gives the fallback; an empty string that was sent is
// kept.
QString textOr(const json::Object &o, QLatin1StringView key, const QString &fallback) {
    const json::Value v = o.value(key);
    return json::absent(v) ? fallback : json::textOf(v);
}
} // namespace

OrderHour OrderHour::fromJson(const json::Object &o) {
    OrderHour h;
    // Not range-checked here: a missing day reads as 0, and sevenDays() skips days outside 0 to 6.
    h.day = json::smallInteger(o, "day"_L1);
    h.open = textOr(o, "open"_L1, h.open);
    h.close = textOr(o, "close"_L1, h.close);
    h.closed = json::flag(o, "closed"_L1);
    return h;
}

QByteArray OrderHour::toJson() const {
    return json::OrderedObject()
        .integer("day"_L1, day)
        .text("open"_L1, open)
        .text("close"_L1, close)
        .boolean("closed"_L1, closed)
        .toJson();
}

MartSettings MartSettings::fromJson(const json::Object &o) {
    MartSettings s;
    s.minOrder = json::integer(o, "min_order"_L1);
    s.deliveryFee = json::integer(o, "delivery_fee"_L1);
    s.delivers = json::flagDefaultYes(o, "delivers"_L1);
    s.orderHours = json::records<OrderHour>(o, "order_hours"_L1);
    // Entries need not be strings: 12 becomes the text 12, while null and empty entries are
    // dropped.
    for (const json::Value e : json::list(o, "dongs"_L1))
        if (QString dong = json::textOf(e); !dong.isEmpty())
            s.dongs.append(std::move(dong));
    s.prepMin = json::integer(o, "prep_min"_L1);
    s.prepExtraMin = json::integer(o, "prep_extra_min"_L1);
    s.autoAccept = json::flag(o, "auto_accept"_L1);
    s.bagOffer = json::flag(o, "bag_offer"_L1);
    s.bagPrice = json::integer(o, "bag_price"_L1);
    s.iceOffer = json::flag(o, "ice_offer"_L1);
    s.icePrice = json::integer(o, "ice_price"_L1);
    return s;
}

// Each slot starts as a default hour with its own day number, then the received hours overwrite
// theirs. With entries for days 2 and 9, slot 2 is replaced, 9 is skipped and six defaults remain.
// If a day comes twice, the later entry wins.
QList<OrderHour> MartSettings::sevenDays() const {
    QList<OrderHour> week(7);
    for (int d = 0; d < 7; ++d)
        week[d].day = d;
    for (const OrderHour &h : orderHours)
        if (h.day >= 0 && h.day <= 6)
            week[h.day] = h;
    return week;
}

// Hours, dongs and the bag and ice fields come unchanged from the copy. A change to 0 or false
// still counts, because value_or asks only whether a value is set.
MartSettings MartSettings::copyWith(const Changes &c) const {
    MartSettings s = *this;
    s.minOrder = c.minOrder.value_or(minOrder);
    s.deliveryFee = c.deliveryFee.value_or(deliveryFee);
    s.delivers = c.delivers.value_or(delivers);
    s.prepMin = c.prepMin.value_or(prepMin);
    s.prepExtraMin = c.prepExtraMin.value_or(prepExtraMin);
    s.autoAccept = c.autoAccept.value_or(autoAccept);
    return s;
}

QByteArray MartSettings::toJson() const {
    QList<QByteArray> week;
    for (const OrderHour &h : sevenDays())
        week.append(h.toJson());
    // The week is already JSON text, so it goes in through raw(); text() would quote it as a
    // string.
    return json::OrderedObject()
        .integer("min_order"_L1, minOrder)
        .integer("delivery_fee"_L1, deliveryFee)
        .boolean("delivers"_L1, delivers)
        .raw("order_hours"_L1, json::array(week))
        .integer("prep_min"_L1, prepMin)
        .integer("prep_extra_min"_L1, prepExtraMin)
        .boolean("auto_accept"_L1, autoAccept)
        .boolean("bag_offer"_L1, bagOffer)
        .integer("bag_price"_L1, bagPrice)
        .boolean("ice_offer"_L1, iceOffer)
        .integer("ice_price"_L1, icePrice)
        .toJson();
}
