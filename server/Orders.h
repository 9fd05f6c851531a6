#pragma once

#include "Records.h"

#include <QJsonObject>

#include <cstdint>
#include <random>
#include <vector>

class Store;

// The rules of an order's life: how a customer's order is made up, which status moves are allowed and
// what each move stamps.
namespace orders {

// A customer's order at `createdAt` from the in-stock products, priced by the mart's settings.
Order makeRandom(std::mt19937 &rng, const std::vector<Product> &products, const QJsonObject &settings, const Mart &mart,
                 std::int64_t createdAt);

// Moves the order to `to` and stamps the time; throws HttpError 400 for an unknown status and 409 for a
// move that is not allowed (new → accepted → delivering → done, and any live order → canceled).
void move(Order &order, const QString &to, const QString &reason, std::int64_t now, const Mart &mart);

// Places a new order now (accepted at once when the mart's auto_accept is on) and gives its id.
std::int64_t place(Store &store, std::mt19937 &rng);

// Korean label of a status, for messages.
QString label(const QString &status);

// A point `metres` towards the target, or the target when it is nearer than that.
struct Point {
    double lat;
    double lng;
};
Point stepTowards(Point from, Point to, double metres);
double distanceMetres(Point a, Point b);

} // namespace orders
