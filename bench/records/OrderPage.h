/*
 * Fills a JSON object with orders from one pseudo-random generator and returns it as bytes. The
 * helpers inside the function draw from that generator in turn, so a drawn value depends on how
 * many draws came before it: adding, removing or moving a draw changes what follows. The orders
 * benchmark parses these bytes unchanged for a reload with the same orders; for the other kind it
 * puts an altered copy of the first order on top and drops the last.
 */
#pragma once
// A generated page of 200 orders as the server sends it, with every member filled (about 300 KB of
// JSON, Korean texts, 1 to 8 lines per order); the same page on every call. For the benchmarks.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <random>

namespace bench {

// Must stay at least 1, since the orders benchmark copies the page's first order.
constexpr int pageSize = 200;

inline QByteArray makePage() {
    using namespace Qt::StringLiterals;
    // Local and seeded with a constant, so each call starts the sequence afresh; a static
    // generator would give the second call a different page.
    std::mt19937 rng(20250301);
    auto pick = [&](const auto &list) { return list[rng() % std::size(list)]; };
    // Both ends are included and hi must not be below lo: between(1, 8) takes a remainder of 0 to
    // 7 and adds 1, while hi = lo - 1 would divide by zero.
    auto between = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };

    static const QString families[] = {u"김"_s, u"이"_s, u"박"_s, u"최"_s, u"정"_s, u"강"_s, u"조"_s, u"윤"_s};
    static const QString givens[] = {u"민지"_s, u"서연"_s, u"지훈"_s, u"도윤"_s, u"하은"_s, u"예준"_s, u"수아"_s};
    static const QString streets[] = {u"서울특별시 마포구 월드컵북로"_s, u"서울특별시 송파구 올림픽로"_s,
                                      u"경기도 성남시 분당구 판교역로"_s, u"서울특별시 관악구 봉천로"_s};
    static const QString memos[] = {u"문 앞에 두고 벨 눌러 주세요. 아이가 자고 있어요."_s,
                                    u"공동현관 비밀번호는 1234#입니다. 경비실에 맡기지 말아 주세요."_s,
                                    u"계란은 깨지지 않게 따로 담아 주시고, 두부는 유통기한 긴 걸로 부탁드려요."_s,
                                    u"도착 전에 전화 주세요. 엘리베이터가 점검 중이라 계단으로 올라오셔야 해요."_s};
    static const QString products[] = {u"국산 햇감자"_s,
                                       u"친환경 대추방울토마토"_s,
                                       u"1등급 무항생제 계란"_s,
                                       u"제주 감귤 실속형"_s,
                                       u"국내산 돼지 앞다리살 불고기용"_s,
                                       u"유기농 두부 부침용"_s,
                                       u"서울우유 흰우유"_s,
                                       u"풀무원 생수"_s};
    static const QString sizes[] = {u"1kg"_s, u"500g"_s, u"30구"_s, u"2L × 6병"_s, u"900ml"_s, u"3kg 박스"_s};
    static const QString statuses[] = {u"new"_s, u"accepted"_s, u"delivering"_s, u"done"_s, u"canceled"_s};

    QJsonArray items;
    for (int n = 0; n < pageSize; ++n) {
        QJsonArray lines;
        const int count = between(1, 8);
        qint64 total = 0;
        for (int l = 0; l < count; ++l) {
            const int qty = between(1, 5);
            const int price = between(9, 250) * 100;
            // Goods only; the delivery and extra fees further down are not added. Two at 1500 and
            // one at 900 give 3900.
            total += qty * price;
            lines.append(QJsonObject{
                {u"name"_s, pick(products) + u" 특가 기획 상품"_s},
                {u"size"_s, pick(sizes)},
                {u"qty"_s, qty},
                {u"price"_s, price},
                {u"image"_s, u"/uploads/products/2025/03/%1.jpg"_s.arg(rng(), 8, 16, QChar(u'0'))},
            });
        }
        QJsonArray picked;
        // Positions in the order's lines, every other one from the first: 5 lines give 0, 2, 4,
        // and a single line gives 0.
        for (int l = 0; l < count; l += 2)
            picked.append(l);
        // Drawn once per order, so its times lie whole hours apart: with minute 5, at(0) is 09:05
        // and at(3) is 12:05.
        const int minute = between(0, 59);
        auto at = [&](int plus) {
            return u"2025-03-01T%1:%2:07.125+09:00"_s.arg(9 + plus, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
        };
        // Members are filled whatever the status drawn, so even a new order carries done_at and
        // cancel_reason.
        items.append(QJsonObject{
            {u"id"_s, 4100 + n},
            {u"status"_s, pick(statuses)},
            {u"pickup"_s, n % 7 == 0},
            {u"items"_s, lines},
            {u"total"_s, total},
            {u"delivery_fee"_s, 3000},
            {u"address"_s, u"%1 %2, %3동 %4호"_s.arg(pick(streets))
                               .arg(between(1, 400))
                               .arg(between(101, 115))
                               .arg(between(101, 1504))},
            {u"recipient"_s, pick(families) + pick(givens)},
            {u"phone"_s, u"010-%1-%2"_s.arg(between(1000, 9999)).arg(between(1000, 9999))},
            {u"memo"_s, pick(memos)},
            {u"created_at"_s, at(0)},
            {u"accepted_at"_s, at(1)},
            {u"delivering_at"_s, at(2)},
            {u"done_at"_s, at(3)},
            {u"cancel_reason"_s, u"재고가 모두 떨어져서 죄송합니다"_s},
            {u"want_bag"_s, true},
            {u"want_ice"_s, n % 2 == 0},
            {u"extra_fee"_s, 600},
            {u"lat"_s, 37.55 + between(0, 9999) / 1e6},
            {u"lng"_s, 126.91 + between(0, 9999) / 1e6},
            {u"picked"_s, picked},
            {u"courier_lat"_s, 37.552431},
            {u"courier_lng"_s, 126.913377},
            {u"courier_at"_s, at(2)},
            {u"mart_lat"_s, 37.556512},
            {u"mart_lng"_s, 126.919874},
            {u"eta_min"_s, 25},
            {u"done_photo"_s, u"/uploads/done/2025/03/%1.jpg"_s.arg(n)},
            {u"done_note"_s, u"문 앞에 두고 사진 남겼습니다"_s},
        });
    }
    // The cursor 4099 is one below the smallest id, 4100, and has to move with it; live is a
    // constant, not a count of the statuses drawn.
    return QJsonDocument(
               QJsonObject{{u"items"_s, items}, {u"live"_s, 12}, {u"has_more"_s, true}, {u"next_before_id"_s, 4099}})
        .toJson(QJsonDocument::Compact);
}

} // namespace bench
