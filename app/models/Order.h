#pragma once
// The orders as the server sends them: an order, its lines, its status, a page of the order list and
// the courier's position. Records are immutable values read with the common reading rules (Json.h);
// a wrongly typed member throws BadAnswer.

#include "CoreExport.h"

#include "Json.h"
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Where an order stands. The order of the values is used for comparisons by index. `unknown` is a
// status this program does not know (the service added one): shown as such, never taken for a new
// order (it would ring as one waiting to be accepted) and offered no move.
enum class OrderStatus : quint8 { newOrder, accepted, delivering, done, canceled, unknown };

// The status whose wire name equals `wire` exactly (case matters); `unknown` when none does.
CORE_EXPORT OrderStatus orderStatusFrom(const QString &wire);
// "new", "accepted", "delivering", "done", "canceled" ("unknown" for a status not known here).
CORE_EXPORT QString wireName(OrderStatus s);
// done or canceled; every other status is live.
constexpr bool isFinished(OrderStatus s) { return s == OrderStatus::done || s == OrderStatus::canceled; }

// One line of an order.
struct CORE_EXPORT OrderItem {
    QString name;
    QString size; // `size`, else `spec` when `size` is missing or null
    qint64 qty = 1;
    qint64 price = 0; // unit price in won
    QString image;    // the product's photo address as the server gives it

    static OrderItem fromJson(const json::Object &o);
    qint64 amount() const { return qty * price; }
    bool operator==(const OrderItem &) const = default;
};

struct CORE_EXPORT RadaOrder {
    qint64 id = 0;
    OrderStatus status = OrderStatus::newOrder;
    bool pickup = false;
    QList<OrderItem> items; // a line is identified by its index here
    qint64 total = 0;
    qint64 deliveryFee = 0;
    QString address;
    QString recipient;
    QString phone;
    QString memo;
    QDateTime createdAt; // the moment of reading when the server gave none
    std::optional<QDateTime> acceptedAt;
    std::optional<QDateTime> deliveringAt;
    std::optional<QDateTime> doneAt;
    QString cancelReason;
    bool wantBag = false;
    bool wantIce = false;
    qint64 extraFee = 0;
    std::optional<double> lat;
    std::optional<double> lng;
    QList<int> picked; // indexes of the picked lines, ascending, each once
    std::optional<double> courierLat;
    std::optional<double> courierLng;
    std::optional<QDateTime> courierAt;
    std::optional<double> martLat;
    std::optional<double> martLng;

    static RadaOrder fromJson(const json::Object &o);
    // The date-time reading rule used for every date-time member: none when missing or unreadable.
    static std::optional<QDateTime> _at(const json::Value &v);

    // "O-" and the id padded with zeros to at least 8 digits: O-00004127.
    QString no() const;
    // "{name} {size}" of the first line (blank parts left out), then " 외 {n}건" for the other lines.
    QString itemsLine() const;
    qint64 totalQty() const;
    // "{count}종류 {total}개" with several lines, else "{total}개".
    QString qtyLine() const;
    // "봉투" and "아이스팩" as asked for, joined with " · ".
    QString extrasLine() const;
    // recipient and phone, blank ones left out, joined with " · ".
    QString recipientLine() const;
    // A delivery with a destination away from (0, 0).
    bool hasSpot() const;
    bool isPicked(int index) const;
    bool finished() const { return isFinished(status); }

    bool operator==(const RadaOrder &) const = default;
};

// The `picked` member of an answer as a set: numbers cut to integers, other entries skipped,
// ascending and each once; missing gives the empty set; a member that is not a list throws.
CORE_EXPORT QList<int> pickedFrom(const json::Object &o);

// The answer of the order list.
struct CORE_EXPORT OrderPage {
    QList<RadaOrder> items;
    qint64 live = 0; // orders still to be handled, as the server counts them
    // Older orders follow on another page (`has_more`), asked for with `before_id` = `nextBeforeId`.
    bool hasMore = false;
    std::optional<qint64> nextBeforeId;

    static OrderPage fromJson(const json::Object &o);
    bool operator==(const OrderPage &) const = default;
};

// The courier's current position in degrees.
struct CORE_EXPORT CourierSpot {
    double lat = 0;
    double lng = 0;

    // The answer of the courier position: a position only when `live` is the JSON value true and
    // both `lat` and `lng` are numbers; nothing otherwise. A coordinate that is not a number throws.
    static std::optional<CourierSpot> fromJson(const json::Object &o);
    bool operator==(const CourierSpot &) const = default;
};
