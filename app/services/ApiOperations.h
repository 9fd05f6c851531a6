#pragma once
// The API client's operations on the signed-in mart: its orders (with the new-order poll), products,
// details and settings, and statistics. Each is sent through the transport with the session's
// headers; the order and product lists are kept as stored copies.

#include "ApiTransport.h"
#include "CoreExport.h"
#include "models/Mart.h"
#include "models/Order.h"
#include "models/Product.h"
#include "models/Stats.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

class Session;
class StoredCopies;

class CORE_EXPORT ApiOperations : public QObject {
    Q_OBJECT
public:
    ApiOperations(ApiTransport &transport, Session &session, StoredCopies &copies);

    // --- orders
    // The new-order poll, GET "/marts/me/orders/watch?since={since}", with its own time limit, on a
    // connection of its own (the transport's `pollNetwork`): the answer object. Network trouble throws
    // NoNetwork and drops that connection, so that the next poll connects afresh (a pooled HTTP/2
    // connection left dead by a change of network would otherwise carry every poll until the system
    // gives it up); 401 and 403 throw SessionRefused, without signing out; any other status but 200
    // throws Refused; a body that is not a JSON object throws BadAnswer.
    QCoro::Task<json::Document> watch(qint64 since, std::chrono::milliseconds limit);
    QCoro::Task<OrderPage> orders();
    // An older page of the list: the orders before `beforeId` (`OrderPage::nextBeforeId` of the page
    // before it). Neither stored as the copy for use offline nor said as `ordersListed`.
    QCoro::Task<OrderPage> ordersBefore(qint64 beforeId);
    QCoro::Task<RadaOrder> setStatus(RadaOrder order, OrderStatus status, QString reason = {});
    QCoro::Task<QSet<int>> setPicked(qint64 orderId, QSet<int> picked);
    QCoro::Task<std::optional<CourierSpot>> courierSpot(qint64 orderId);

    // --- products
    QCoro::Task<QList<MartProduct>> products();
    QCoro::Task<MartProduct> addProduct(MartProduct product);
    QCoro::Task<MartProduct> saveProduct(MartProduct product);
    QCoro::Task<> deleteProduct(qint64 productId);
    QCoro::Task<MartProduct> setSale(qint64 productId, std::optional<QDateTime> end, qint64 price);
    QCoro::Task<MartProduct> uploadProductPhoto(qint64 productId, QString filePath);

    // --- mart
    QCoro::Task<MartInfo> me();
    QCoro::Task<MartSettings> settings();
    QCoro::Task<MartSettings> saveSettings(MartSettings settings);

    // --- statistics
    QCoro::Task<OrderStats> stats(int year);
    QCoro::Task<MonthDays> statsDays(int year, int month);

Q_SIGNALS:
    // A read of the order list: the orders it brought. Not said for an answer that lands after a
    // sign-out.
    void ordersListed(const QList<RadaOrder> &orders);

private:
    // The operation pattern: send, decode, 200 gives the answer, anything else fails with `_detail`.
    QCoro::Task<json::Document> _call(QByteArray verb, QString pathAndQuery, std::optional<QByteArray> body = {});
    static json::Object _item(const json::Object &answer);

    ApiTransport &_transport;
    Session &_session;
    StoredCopies &_copies;
};
