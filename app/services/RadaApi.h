#pragma once
// The one client of the delivery service's API, a façade over its four parts: the transport
// (ApiTransport: requests, the network managers, time limits, refusal texts), the stored copies for
// use offline (StoredCopies), the session (Session: token, mart, account, keychain, sign-in and out,
// renewal) and the operations on the mart (ApiOperations). It owns them, passes the app's calls on
// and says their signals. Tests reach its insides through RadaApiProbe (tests/support) only.

#include "ApiOperations.h"
#include "ApiTransport.h"
#include "CoreExport.h"
#include "Session.h"
#include "StoredCopies.h"

#include <QObject>

class CORE_EXPORT RadaApi : public QObject {
    Q_OBJECT
public:
    static RadaApi &i();

    // --- session (see Session)
    const QString &token() const { return _session.token(); }
    const QString &martName() const { return _session.martName(); }
    bool signedIn() const { return _session.signedIn(); }
    QString account() const { return _session.account(); }
    bool keychainLocked() const { return _session.keychainLocked(); }
    static inline const QString &keychainLockedLine = Session::keychainLockedLine;
    ApiTransport::Headers headers() const { return _session.headers(); }
    QCoro::Task<> restore() { return _session.restore(); }
    QCoro::Task<> login(QString id, QString password) { return _session.login(std::move(id), std::move(password)); }
    QCoro::Task<> refresh() { return _session.refresh(); }
    QCoro::Task<> logout() { return _session.logout(); }
    QCoro::Task<bool> renewAfterRefusal(QString sentWith) { return _session.renewAfterRefusal(std::move(sentWith)); }
    void signOutRefused(const QString &sentWith) { _session.signOutRefused(sentWith); }

    // --- orders, products, mart, statistics (see ApiOperations)
    QCoro::Task<json::Document> watch(qint64 since, std::chrono::milliseconds limit) {
        return _operations.watch(since, limit);
    }
    QCoro::Task<OrderPage> orders() { return _operations.orders(); }
    QCoro::Task<OrderPage> ordersBefore(qint64 beforeId) { return _operations.ordersBefore(beforeId); }
    QCoro::Task<RadaOrder> setStatus(RadaOrder order, OrderStatus status, QString reason = {}) {
        return _operations.setStatus(std::move(order), status, std::move(reason));
    }
    QCoro::Task<QSet<int>> setPicked(qint64 orderId, QSet<int> picked) {
        return _operations.setPicked(orderId, std::move(picked));
    }
    QCoro::Task<std::optional<CourierSpot>> courierSpot(qint64 orderId) { return _operations.courierSpot(orderId); }
    QCoro::Task<QList<MartProduct>> products() { return _operations.products(); }
    QCoro::Task<MartProduct> addProduct(MartProduct product) { return _operations.addProduct(std::move(product)); }
    QCoro::Task<MartProduct> saveProduct(MartProduct product) { return _operations.saveProduct(std::move(product)); }
    QCoro::Task<> deleteProduct(qint64 productId) { return _operations.deleteProduct(productId); }
    QCoro::Task<MartProduct> setSale(qint64 productId, std::optional<QDateTime> end, qint64 price) {
        return _operations.setSale(productId, std::move(end), price);
    }
    QCoro::Task<MartProduct> uploadProductPhoto(qint64 productId, QString filePath) {
        return _operations.uploadProductPhoto(productId, std::move(filePath));
    }
    QCoro::Task<MartInfo> me() { return _operations.me(); }
    QCoro::Task<MartSettings> settings() { return _operations.settings(); }
    QCoro::Task<MartSettings> saveSettings(MartSettings settings) {
        return _operations.saveSettings(std::move(settings));
    }
    QCoro::Task<OrderStats> stats(int year) { return _operations.stats(year); }
    QCoro::Task<MonthDays> statsDays(int year, int month) { return _operations.statsDays(year, month); }

    // --- stored copies for use offline (see StoredCopies)
    std::optional<QPair<QDateTime, OrderPage>> cachedOrders() { return _copies.cachedOrders(); }
    std::optional<QPair<QDateTime, QList<MartProduct>>> cachedProducts() { return _copies.cachedProducts(); }

    // --- transport (see ApiTransport)
    using Answer = ApiTransport::Answer;
    // A GET of the API base URL followed by `pathAndQuery`, sent without the session and waited for
    // at most `limit` (the update check's question): its answer. Network trouble throws NoNetwork.
    QCoro::Task<Answer> fetch(QString pathAndQuery, std::chrono::milliseconds limit) {
        return _transport.fetch(std::move(pathAndQuery), limit);
    }
    // Both network managers go (each once the requests still out on it have ended): the next requests
    // connect afresh instead of riding a pooled connection that a change of network may have left dead.
    void dropConnections() { _transport.dropConnections(); }

Q_SIGNALS:
    // The session's changes, which the app root (pages) and the watcher follow:
    // a sign-in succeeded;
    void sessionBegan();
    // the session ended, by the owner's sign-out or by the server's refusal (the fields are empty
    // by then; the stored keys may still be going);
    void sessionEnded();
    // the keychain answered after `restore` had given up on it, and its session is now restored
    // (nothing signed in or out in between).
    void restoredLate();
    void keychainLockedChanged(bool locked);
    // The server refused the session and the client signed out by itself (the owner did not).
    void signedOutByServer();
    // A read of the order list (the screen's, the watcher's): the orders it brought. Not said for an
    // answer that lands after a sign-out.
    void ordersListed(const QList<RadaOrder> &orders);
    // A new network manager for the polls was made (tests follow the polls through it).
    void pollNetworkMade(QNetworkAccessManager *network);
    // A new network manager for the other requests was made.
    void networkMade(QNetworkAccessManager *network);

private:
    friend class RadaApiProbe; // the tests' access (tests/support/RadaApiProbe.h)

    RadaApi();

    ApiTransport _transport;
    StoredCopies _copies;
    Session _session{_transport, _copies};
    ApiOperations _operations{_transport, _session, _copies};
};
