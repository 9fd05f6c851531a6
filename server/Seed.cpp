/*
 * Fills an unseeded store inside one store transaction, in an order the steps depend on. The mart
 * and its settings go in first, then the products; past and live orders are built afterwards from
 * the products and settings read back out of the store. Every timestamp is derived from the `now`
 * passed in, and one random generator is handed from the history step to the live step, so an
 * extra draw in the first changes the second. The seeded mark is set last and makes a later run
 * return at once.
 */
#include "Seed.h"

#include "Orders.h"
#include "Pictures.h"
#include "Store.h"
#include "TimeText.h"

#include <QDate>
#include <QJsonArray>

#include <random>

namespace seed {

namespace {

// One catalogue row, with its texts as UTF-8 literals that seedProducts decodes. A row's position
// matters: its 1-based index decides whether the product is sold out, has a photo or is on sale,
// so inserting or moving rows shifts all of these.
struct Item {
    const char *name;
    const char *size;
    int price;
};

// The demo catalogue: everyday goods of a neighbourhood mart.
const Item kCatalogue[] = {
    {"매운 라면 5개입", "120g×5", 4480},
    {"순한 라면 5개입", "120g×5", 3980},
    {"즉석밥", "210g×3", 4200},
    {"흰 우유", "1L", 2990},
    {"검은콩 두유", "190ml×16", 12800},
    {"부침 두부", "300g", 2300},
    {"무항생제 달걀 30구", "대란", 7990},
    {"국내산 삼겹살", "500g", 15900},
    {"한우 불고기", "300g", 18900},
    {"닭가슴살", "1kg", 9900},
    {"손질 고등어 2마리", "600g", 6900},
    {"생오징어", "1마리", 5500},
    {"양파", "1.5kg", 3490},
    {"대파", "1단", 2490},
    {"감자", "1kg", 3980},
    {"밤고구마", "1kg", 4980},
    {"흙당근", "500g", 1990},
    {"애호박", "1개", 1490},
    {"백오이", "3개", 2480},
    {"포기김치", "1kg", 8900},
    {"깍두기", "500g", 5400},
    {"부사 사과", "1.5kg", 12900},
    {"바나나", "1송이", 3980},
    {"설향 딸기", "500g", 9900},
    {"제주 감귤", "1.5kg", 7900},
    {"방울토마토", "500g", 5900},
    {"성주 참외", "3입", 9800},
    {"새우 과자", "90g", 1500},
    {"초코 파이 12개입", "420g", 4800},
    {"감자칩 오리지널", "66g", 1700},
    {"초코 막대과자", "54g", 1700},
    {"버터 감자칩", "60g", 1800},
    {"콜라", "1.5L", 3300},
    {"사이다", "1.5L", 3100},
    {"생수", "2L×6", 6480},
    {"이온 음료", "620ml", 2000},
    {"바나나맛 우유", "240ml×4", 5600},
    {"커피믹스 100개입", "1.2kg", 15800},
    {"캔맥주", "500ml", 2900},
    {"소주", "360ml", 1950},
    {"카레 약간 매운맛", "100g", 1600},
    {"고추장", "500g", 6900},
    {"진간장", "930ml", 6480},
    {"백설탕", "1kg", 2980},
    {"콩기름", "900ml", 5980},
    {"부침가루", "1kg", 3200},
    {"참치 통조림", "150g×3", 7980},
    {"햄 통조림", "200g", 4980},
    {"냉동 왕교자", "1.05kg", 10980},
    {"멜론 아이스바", "70ml", 800},
    {"바닐라 아이스크림", "473ml", 14900},
    {"냉동 새우", "300g", 11900},
    {"사각 어묵", "400g", 3500},
    {"떡볶이 떡", "500g", 2980},
    {"깐마늘", "200g", 3980},
    {"콩나물", "300g", 1200},
    {"시금치", "1단", 2980},
    {"두루마리 휴지", "30m×30롤", 19900},
    {"주방 세제", "1.2L", 5900},
    {"종량제 봉투", "10L×10매", 2500},
};

// seedLive reads `bag_price` and `ice_price` back from here as integers, and a missing key would
// count as 0 there.
QJsonObject defaultSettings() {
    QJsonArray hours;
    for (int day = 0; day < 7; ++day)
        hours.append(QJsonObject{{"day", day},
                                 {"open", day == 6 ? "10:00" : "09:00"},
                                 {"close", day == 6 ? "20:00" : "22:00"},
                                 {"closed", false}});
    return QJsonObject{{"min_order", 10000},
                       {"delivery_fee", 3000},
                       {"delivers", true},
                       {"order_hours", hours},
                       {"dongs", QJsonArray{"망원동", "합정동", "서교동", "연남동"}},
                       {"prep_min", 20},
                       {"prep_extra_min", 0},
                       {"auto_accept", false},
                       {"bag_offer", true},
                       {"bag_price", 500},
                       {"ice_offer", true},
                       {"ice_price", 1000}};
}

// Spreads the special cases over the catalogue by remainders of `sort` instead of random draws, so
// each product gets the same features whenever the store is seeded.
void seedProducts(Store &store, std::int64_t now) {
    int sort = 0;
    for (const Item &item : kCatalogue) {
        Product p;
        p.name = QString::fromUtf8(item.name);
        p.size = QString::fromUtf8(item.size);
        p.price = item.price;
        p.sort = ++sort;
        // Remainder 5 falls on 5, 16, 27, 38, 49 and 60, so six of the sixty rows are sold out.
        p.inStock = sort % 11 != 5; // a handful sold out
        if (sort % 5 == 1 || sort % 7 == 3) {
            const QString name = QStringLiteral("seed-%1.png").arg(sort);
            // The store gets the picture under its bare name while the product refers to it with
            // the /uploads/ prefix, so both must be built from the same `name`.
            store.putPhoto(name, pictures::productPhoto(p.name, sort));
            p.photoUrl = QStringLiteral("/uploads/") + name;
            p.photoStatus = QStringLiteral("approved");
            p.photoSource = QStringLiteral("mart");
        }
        // Row 4 fails both tests above (4 % 5 and 4 % 7 are both 4), so the approved and pending
        // branches never overwrite each other's status. `pendingAt` is not set here.
        if (sort == 4) { // a photo waiting for review, without an approved one (reviewed by hand only)
            const QString name = QStringLiteral("seed-pending-%1.png").arg(sort);
            store.putPhoto(name, pictures::productPhoto(p.name, sort + 100));
            p.photoPending = QStringLiteral("/uploads/") + name;
            p.photoStatus = QStringLiteral("pending");
            p.photoSource = QStringLiteral("upload");
        }
        if (sort % 9 == 2) { // on sale: most for a few hours, one without an end
            // Takes 20% off and rounds down to a multiple of 10 by integer division: 3980 becomes
            // 3184, then 318, then 3180.
            p.salePrice = (item.price * 8 / 10) / 10 * 10;
            // Starting an hour back means the sale is already running. The end times are staggered
            // by a minute per row, from 3 h 2 min ahead for row 2 to 3 h 56 min for row 56.
            p.saleFrom = now - 3600;
            if (sort != 11)
                p.saleTo = now + 3 * 3600 + sort * 60;
        }
        store.insertProduct(p);
    }
}

// Takes a newly created order to its final state, each time building on the previous one. It
// relies on orders::move filling in `acceptedAt` and `deliveringAt`, which are dereferenced
// unchecked. A completed order takes at most 5 + 20 + 25 = 50 minutes, so one created over two
// hours ago also ends in the past.
void finishLike(Order &o, std::mt19937 &rng, const Mart &mart, bool cancel) {
    // Draws whole minutes, both bounds included, and returns them as seconds.
    auto minutes = [&](int lo, int hi) { return 60 * std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const QStringList reasons = {"재료가 다 떨어졌어요", "고객 요청으로 취소", "배달 지역이 아니에요",
                                        "가게 사정으로 취소"};
    // About half of the cancelled orders stop before acceptance, the rest shortly after it. The
    // coin is drawn only when `cancel` is set.
    if (cancel && std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
        orders::move(o, status::canceled, reasons[std::uniform_int_distribution<int>(0, 3)(rng)],
                     o.createdAt + minutes(1, 6), mart);
        return;
    }
    orders::move(o, status::accepted, {}, o.createdAt + minutes(1, 5), mart);
    if (cancel) {
        orders::move(o, status::canceled, reasons[std::uniform_int_distribution<int>(0, 3)(rng)],
                     *o.acceptedAt + minutes(2, 8), mart);
        return;
    }
    // `picked` holds indices into `items`; all of them are entered before the order leaves.
    for (int i = 0; i < int(o.items.size()); ++i)
        o.picked.push_back(i);
    orders::move(o, status::delivering, {}, *o.acceptedAt + minutes(8, 20), mart);
    orders::move(o, status::done, {}, *o.deliveringAt + minutes(10, 25), mart);
}

// Needs products and settings already in the store. Covers 57 calendar days, from 56 days ago up
// to and including today.
void seedHistory(Store &store, std::mt19937 &rng, std::int64_t now, const Mart &mart) {
    const auto products = store.products();
    const QJsonObject settings = store.settings();
    const auto today = timetext::local(now);
    const QDate first = QDate(today.year, today.month, today.day).addDays(-56);
    std::int64_t nextId = 4001;
    for (QDate day = first; day <= QDate(today.year, today.month, today.day); day = day.addDays(1)) {
        // Qt numbers the days from Monday as 1, so 6 and 7 are Saturday and Sunday, which get more
        // orders.
        const bool weekend = day.dayOfWeek() >= 6;
        const int count = std::uniform_int_distribution<int>(weekend ? 14 : 8, weekend ? 26 : 18)(rng);
        std::vector<std::int64_t> times;
        for (int i = 0; i < count; ++i) {
            // Minutes since midnight, from 540 (09:00) to 1290 (21:30); 1290 splits into hour 21
            // and minute 30.
            const int minute = std::uniform_int_distribution<int>(9 * 60, 21 * 60 + 30)(rng);
            times.push_back(timetext::fromLocal(day.year(), day.month(), day.day(), minute / 60, minute % 60,
                                                std::uniform_int_distribution<int>(0, 59)(rng)));
        }
        // Sorting makes the ids rise with creation time and lets the loop below stop at the first
        // time that is too recent.
        std::sort(times.begin(), times.end());
        for (std::int64_t at : times) {
            // With `now` at 15:00, today's orders after 13:00 are dropped, so today usually ends
            // up with fewer than `count`.
            if (at > now - 2 * 3600)
                break; // the last two hours belong to the live orders
            Order o = orders::makeRandom(rng, products, settings, mart, at);
            o.id = nextId++;
            // Values 0 to 7 out of 0 to 99 cancel the order, a chance of 8%.
            finishLike(o, rng, mart, std::uniform_int_distribution<int>(0, 99)(rng) < 8);
            store.insertOrder(o);
        }
    }
}

// Builds one order per row of a fixed table, leaving the contents to chance but forcing status,
// age, kind and extras. No id is assigned here, unlike in seedHistory.
void seedLive(Store &store, std::mt19937 &rng, std::int64_t now, const Mart &mart) {
    const auto products = store.products();
    const QJsonObject settings = store.settings();
    struct Shape {
        const char *status;
        bool pickup;
        int minutesAgo;
        bool bag;
        bool ice;
    };
    // The oldest row is 95 minutes old, inside the two hours seedHistory leaves free, so these
    // orders are newer than all the history.
    const Shape shapes[] = {
        {"done", false, 95, false, false},      {"canceled", false, 80, false, false},
        {"delivering", false, 42, true, false}, {"delivering", false, 35, false, true},
        {"delivering", true, 30, false, false}, {"accepted", false, 22, true, true},
        {"accepted", true, 15, false, false},   {"new", false, 6, true, true},
        {"new", true, 4, false, false},         {"new", false, 2, false, false},
    };
    for (const Shape &s : shapes) {
        const std::int64_t created = now - s.minutesAgo * 60;
        Order o = orders::makeRandom(rng, products, settings, mart, created);
        if (s.pickup != o.pickup) { // make the order the wanted kind, keeping the money consistent
            Order other = o;
            // Flipping `pickup` alone would leave the other fields as drawn for the wrong kind, so
            // whole orders are redrawn. The loop relies on makeRandom yielding both kinds with
            // these settings.
            while (other.pickup != s.pickup)
                other = orders::makeRandom(rng, products, settings, mart, created);
            o = other;
        }
        o.wantBag = s.bag;
        o.wantIce = s.ice;
        // Bag and ice were just overridden, so the fee and the total must be worked out again;
        // with both taken the default fee is 500 + 1000 = 1500.
        o.extraFee = (s.bag ? settings["bag_price"].toInteger() : 0) + (s.ice ? settings["ice_price"].toInteger() : 0);
        o.total = o.itemsTotal() + o.deliveryFee + o.extraFee;
        const QString target = QString::fromLatin1(s.status);
        // A quarter of the order's age, so that up to three moves fit before `now`. At 42 minutes
        // a step is 630 seconds: accepted after 10.5 minutes, on its way after 21.
        const std::int64_t step = std::max<std::int64_t>(60, s.minutesAgo * 60 / 4);
        if (target != status::fresh) {
            if (target == status::canceled) {
                orders::move(o, status::canceled, QStringLiteral("고객 요청으로 취소"), created + step, mart);
            } else {
                orders::move(o, status::accepted, {}, created + step, mart);
                // Only the first item is marked, which shows an order whose picking has begun; an
                // empty order has no index 0 to mark.
                if (target == status::accepted && !o.items.empty())
                    o.picked = {0};
                // A done order passes through delivering as well, so it carries the same
                // intermediate steps.
                if (target == status::delivering || target == status::done) {
                    for (int i = 0; i < int(o.items.size()); ++i)
                        o.picked.push_back(i);
                    orders::move(o, status::delivering, {}, created + 2 * step, mart);
                    // Tests that coordinates are present, not that they are non-zero. The courier
                    // is put 40% along the way, 600 m into a 1500 m trip, and Simulator::_tick
                    // skips orders without such a position.
                    if (o.lat && o.lng) { // the courier is part of the way there
                        const auto p =
                            orders::stepTowards({mart.lat, mart.lng}, {*o.lat, *o.lng},
                                                orders::distanceMetres({mart.lat, mart.lng}, {*o.lat, *o.lng}) * 0.4);
                        o.courierLat = p.lat;
                        o.courierLng = p.lng;
                        o.courierAt = now - 20;
                    }
                }
                if (target == status::done)
                    orders::move(o, status::done, {}, created + 3 * step, mart);
            }
        }
        store.insertOrder(o);
    }
}

} // namespace

void run(Store &store, std::int64_t now) {
    if (store.seeded())
        return;
    store.transaction([&] {
        // The fixed seed gives the same sequence of draws in each run.
        std::mt19937 rng(20240517);
        const auto today = timetext::local(now);
        const QDate start = QDate(today.year, today.month, today.day).addDays(-300);
        // The last day of a one-year term: a start on 1 March gives an end on the last day of the
        // next February. With the start 300 days back, the term is still running.
        const QDate end = start.addYears(1).addDays(-1);
        Mart mart{QStringLiteral("한울 동네마트 망원점"),
                  QStringLiteral("02-3144-0000"),
                  QStringLiteral("서울 마포구 망원로 52"),
                  start.toString(Qt::ISODate),
                  end.toString(Qt::ISODate),
                  37.5563,
                  126.9056};
        store.putMart(mart);
        store.putSettings(defaultSettings());
        seedProducts(store, now);
        seedHistory(store, rng, now, mart);
        seedLive(store, rng, now, mart);
        store.markSeeded();
    });
}

} // namespace seed
