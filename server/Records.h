/*
 * Plain value types for orders, products and the mart, with the functions that carry them to and
 * from JSON. An empty optional means that a moment, a position or a sale bound is not set. Sale
 * state is worked out from the stored bounds at each reading, so nothing has to run when a sale
 * begins or ends.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The service's records as stored, and their JSON form as the API answers them.

namespace status {
// These texts go out unchanged in an order's JSON and are compared with the status of stored
// orders, so altering one affects both clients and existing data.
inline const QString fresh = QStringLiteral("new");
inline const QString accepted = QStringLiteral("accepted");
inline const QString delivering = QStringLiteral("delivering");
inline const QString done = QStringLiteral("done");
inline const QString canceled = QStringLiteral("canceled");
} // namespace status

struct OrderLine {
    QString name;
    QString size;
    int qty = 1;
    std::int64_t price = 0;
    QString image;
};

struct Order {
    std::int64_t id = 0;
    // A name before :: is looked up only among namespaces and types, so the member called status
    // does not hide the namespace here or in live().
    QString status = status::fresh;
    bool pickup = false;
    std::vector<OrderLine> items;
    std::int64_t total = 0;
    std::int64_t deliveryFee = 0;
    std::int64_t extraFee = 0;
    QString address;
    QString recipient;
    QString phone;
    QString memo;
    std::int64_t createdAt = 0;
    std::optional<std::int64_t> acceptedAt;
    std::optional<std::int64_t> deliveringAt;
    std::optional<std::int64_t> doneAt;
    std::optional<std::int64_t> canceledAt;
    QString cancelReason;
    bool wantBag = false;
    bool wantIce = false;
    std::optional<double> lat;
    std::optional<double> lng;
    // Zero-based positions in items. The route that saves them keeps them sorted and without
    // duplicates.
    std::vector<int> picked;
    std::optional<double> courierLat;
    std::optional<double> courierLng;
    std::optional<std::int64_t> courierAt;

    // Done, canceled and any unknown text count as not live.
    bool live() const { return status == status::fresh || status == status::accepted || status == status::delivering; }
    std::int64_t itemsTotal() const;
};

struct Product {
    std::int64_t id = 0;
    QString name;
    QString size;
    std::int64_t price = 0;
    bool inStock = true;
    QString photoUrl;
    std::int64_t sort = 0;
    QString photoStatus;
    QString photoSource;
    QString photoPending;
    std::optional<std::int64_t> pendingAt; // when the pending photo entered review; none = never reviewed
    // At 0 or below there is no sale, whatever the two bounds say.
    std::int64_t salePrice = 0;
    std::optional<std::int64_t> saleFrom;
    // The first moment at which the sale is over; none = open end.
    std::optional<std::int64_t> saleTo;

    bool onSale(std::int64_t now) const;
    std::int64_t priceNow(std::int64_t now) const { return onSale(now) ? salePrice : price; }
};

struct Mart {
    QString name;
    QString tel;
    QString address;
    QString contractStart; // yyyy-MM-dd
    QString contractEnd;   // yyyy-MM-dd
    double lat = 0;
    double lng = 0;
};

QJsonObject toJson(const Order &order, const Mart &mart);
QJsonObject toJson(const Product &product, std::int64_t now);
QJsonObject toJson(const Mart &mart, std::int64_t now);

QJsonArray linesToJson(const std::vector<OrderLine> &lines);
std::vector<OrderLine> linesFromJson(const QJsonArray &array);
QJsonArray intsToJson(const std::vector<int> &values);
std::vector<int> intsFromJson(const QJsonArray &array);
