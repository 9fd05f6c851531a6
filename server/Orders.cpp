/*
 * Makes up random customer orders and moves orders through their statuses. Placing an order reads
 * the settings, the products and the mart, builds the order and inserts it inside one store
 * transaction. A status move is checked in full before the order is touched, so a refused move
 * leaves it as it was; an allowed one stamps its time and, for deliveries, the courier's position.
 * The distance helpers work on plain coordinates and need no store.
 */
#include "Orders.h"

#include "Json.h"
#include "Store.h"
#include "TimeText.h"

#include <QStringList>

#include <cmath>

namespace orders {

namespace {

const QStringList kFamilyNames = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임", "한", "오", "서", "신"};
const QStringList kGivenNames = {"민준", "서연", "도윤", "하은", "지호", "수아", "예준", "지유",
                                 "시우", "서윤", "하준", "채원", "유진", "현우", "지민", "은서"};
const QStringList kStreets = {"망원로", "포은로", "월드컵로", "성미산로", "동교로", "희우정로", "방울내로", "양화로"};
// Filled entries begin with a space because the address format puts them directly after the house
// number.
const QStringList kBuildings = {
    "", "", "", " 한빛빌라 201호", " 늘봄아파트 103동 1402호", " 3층", " 현대빌라 B01호", " 해오름오피스텔 708호"};
const QStringList kMemos = {"",
                            "",
                            "",
                            "문 앞에 두고 벨 눌러 주세요.",
                            "도착하면 전화 주세요.",
                            "아이가 자고 있어요. 노크만 해 주세요.",
                            "경비실에 맡겨 주세요.",
                            "빨리 부탁드려요!"};

// An index from 0 to n - 1; n must be at least 1.
int pick(std::mt19937 &rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
bool chance(std::mt19937 &rng, double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

// Length of a degree of latitude; a degree of longitude is this times the cosine of the latitude.
constexpr double kMetresPerDegree = 111320.0;

} // namespace

// The haversine formula, with 12742000 m as the Earth's mean diameter. Two points 0.001 degrees of
// latitude apart come out at about 111 m.
double distanceMetres(Point a, Point b) {
    const double r = M_PI / 180;
    const double h = std::pow(std::sin((a.lat - b.lat) * r / 2), 2) +
                     std::cos(a.lat * r) * std::cos(b.lat * r) * std::pow(std::sin((a.lng - b.lng) * r / 2), 2);
    return 12742000.0 * std::atan2(std::sqrt(h), std::sqrt(1 - h));
}

Point stepTowards(Point from, Point to, double metres) {
    const double d = distanceMetres(from, to);
    if (d <= metres || d <= 0)
        return to;
    // Interpolates in degrees, which is close enough to a straight path over city distances. For
    // points 400 m apart and a step of 100 m, t is 0.25. The check above also keeps d = 0 out of
    // this division.
    const double t = metres / d;
    return Point{from.lat + (to.lat - from.lat) * t, from.lng + (to.lng - from.lng) * t};
}

Order makeRandom(std::mt19937 &rng, const std::vector<Product> &products, const QJsonObject &settings, const Mart &mart,
                 std::int64_t createdAt) {
    Order o;
    o.createdAt = createdAt;
    o.pickup = chance(rng, 0.2);
    std::vector<const Product *> stock;
    for (const auto &p : products)
        if (p.inStock)
            stock.push_back(&p);
    // One to five lines, but no more than there are products in stock. With nothing in stock the
    // order has no items and its total is the fees alone.
    const int lines = stock.empty() ? 0 : 1 + pick(rng, std::min<int>(5, int(stock.size())));
    std::vector<int> used;
    for (int i = 0; i < lines; ++i) {
        int k = pick(rng, int(stock.size()));
        // A product already taken moves on to the next free index, wrapping at the end: with four
        // in stock and 3 and 0 used, a draw of 3 becomes 1. This ends because there are never more
        // lines than products.
        while (std::find(used.begin(), used.end(), k) != used.end())
            k = (k + 1) % int(stock.size());
        used.push_back(k);
        const Product &p = *stock[size_t(k)];
        // One piece in 70% of the lines, otherwise two to four.
        const int qty = chance(rng, 0.7) ? 1 : 2 + pick(rng, 3);
        o.items.push_back(OrderLine{p.name, p.size, qty, p.priceNow(createdAt), p.photoUrl});
    }
    // An extra is drawn only when the mart offers it; a missing setting reads as false, and a
    // missing price as 0.
    o.wantBag = settings["bag_offer"].toBool() && chance(rng, 0.35);
    o.wantIce = settings["ice_offer"].toBool() && chance(rng, 0.2);
    o.extraFee =
        (o.wantBag ? settings["bag_price"].toInteger() : 0) + (o.wantIce ? settings["ice_price"].toInteger() : 0);
    o.deliveryFee = o.pickup ? 0 : settings["delivery_fee"].toInteger();
    // Must follow the items and both fees, which it adds up.
    o.total = o.itemsTotal() + o.deliveryFee + o.extraFee;
    o.recipient = kFamilyNames[pick(rng, int(kFamilyNames.size()))] + kGivenNames[pick(rng, int(kGivenNames.size()))];
    // Both ranges give exactly four digits, so no padding is needed.
    o.phone = QStringLiteral("010-%1-%2").arg(2000 + pick(rng, 7000)).arg(1000 + pick(rng, 9000));
    o.memo = kMemos[pick(rng, int(kMemos.size()))];
    if (!o.pickup) {
        o.address = QStringLiteral("서울 마포구 %1 %2%3")
                        .arg(kStreets[pick(rng, int(kStreets.size()))])
                        .arg(1 + pick(rng, 180))
                        .arg(kBuildings[pick(rng, int(kBuildings.size()))]);
        // Somewhere within about 1.6 km of the mart.
        const double east = std::uniform_real_distribution<double>(-1600, 1600)(rng);
        const double north = std::uniform_real_distribution<double>(-1200, 1200)(rng);
        o.lat = mart.lat + north / kMetresPerDegree;
        // Dividing by the cosine turns metres east into degrees of longitude. At latitude 37.5 a
        // degree is about 88 km, so without it the offset would fall about a fifth short.
        o.lng = mart.lng + east / (kMetresPerDegree * std::cos(mart.lat * M_PI / 180));
    }
    return o;
}

QString label(const QString &s) {
    if (s == status::fresh)
        return QStringLiteral("새 주문");
    if (s == status::accepted)
        return QStringLiteral("접수");
    if (s == status::delivering)
        return QStringLiteral("배달 중");
    if (s == status::done)
        return QStringLiteral("완료");
    if (s == status::canceled)
        return QStringLiteral("취소");
    // An unknown status comes back unchanged, so a message can still name it.
    return s;
}

void move(Order &o, const QString &to, const QString &reason, std::int64_t now, const Mart &mart) {
    static const QStringList known = {status::fresh, status::accepted, status::delivering, status::done,
                                      status::canceled};
    if (!known.contains(to))
        throw HttpError(400, json::badValue("status"));
    // Forward moves go one step at a time, and repeating the current status is refused. Canceling
    // is open from any live status.
    const bool allowed = (o.status == status::fresh && to == status::accepted) ||
                         (o.status == status::accepted && to == status::delivering) ||
                         (o.status == status::delivering && to == status::done) || (o.live() && to == status::canceled);
    if (!allowed) {
        // A finished order gets its own message, because no other target status would be accepted
        // either.
        if (!o.live())
            throw HttpError(409, QStringLiteral("이미 %1된 주문이에요. 상태를 바꿀 수 없어요.").arg(label(o.status)));
        throw HttpError(409, QStringLiteral("%1 주문은 %2(으)로 바꿀 수 없어요.").arg(label(o.status), label(to)));
    }
    // Only a delivery with both coordinates has a courier position to keep.
    const bool travels = !o.pickup && o.lat && o.lng;
    o.status = to;
    if (to == status::accepted) {
        o.acceptedAt = now;
    } else if (to == status::delivering) {
        o.deliveringAt = now;
        // The courier starts at the mart.
        if (travels) {
            o.courierLat = mart.lat;
            o.courierLng = mart.lng;
            o.courierAt = now;
        }
    } else if (to == status::done) {
        o.doneAt = now;
        // Puts the courier at the customer's door, wherever the last recorded position was.
        // Canceling, by contrast, leaves the position as it stands.
        if (travels) {
            o.courierLat = o.lat;
            o.courierLng = o.lng;
            o.courierAt = now;
        }
    } else if (to == status::canceled) {
        o.canceledAt = now;
        o.cancelReason = reason.trimmed();
    }
}

std::int64_t place(Store &store, std::mt19937 &rng) {
    return store.transaction([&] {
        const QJsonObject settings = store.settings();
        const std::int64_t now = timetext::now();
        Order o = makeRandom(rng, store.products(), settings, store.mart(), now);
        // Sets the accepted state directly instead of calling move, with the same time for
        // creation and acceptance.
        if (settings["auto_accept"].toBool()) {
            o.status = status::accepted;
            o.acceptedAt = now;
        }
        return store.insertOrder(o);
    });
}

} // namespace orders
