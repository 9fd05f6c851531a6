#pragma once

#include "Records.h"
#include "Sqlite.h"

#include <QByteArray>
#include <QJsonObject>

#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

// All of the service's data in one SQLite database (a file in WAL mode, or ":memory:" for tests).
// One connection, guarded by a mutex: every public operation is safe to call from any thread.
class Store final {
public:
    explicit Store(const QString &path);

    // Runs fn inside one transaction, holding the lock throughout (fn may call other operations).
    template <class F> auto transaction(F &&fn) {
        std::lock_guard lock(_mutex);
        _db.exec("BEGIN IMMEDIATE");
        struct Depth {
            Store &store;
            explicit Depth(Store &s) : store(s) { ++store._depth; }
            Depth(const Depth &) = delete;
            Depth &operator=(const Depth &) = delete;
            ~Depth() {
                --store._depth;
                try {
                    store._settle();
                } catch (...) {
                    store._ordersDirty = true; // retried after the next change
                }
            }
        } depth(*this);
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                _db.exec("COMMIT");
            } else {
                auto result = fn();
                _db.exec("COMMIT");
                return result;
            }
        } catch (...) {
            _db.exec("ROLLBACK");
            _ordersDirty = true;
            throw;
        }
    }

    bool seeded();
    void markSeeded();

    // Mart and its settings.
    Mart mart();
    void putMart(const Mart &mart);
    QJsonObject settings();
    void putSettings(const QJsonObject &settings);

    // Accounts and session tokens (only the SHA-256 of a token is stored).
    struct Account {
        QByteArray salt;
        QByteArray hash;
        int iterations = 0;
    };
    std::optional<Account> account(const QString &loginId);
    void putAccount(const QString &loginId, const Account &account);
    struct Token {
        QString loginId;
        std::int64_t expiresAt = 0;
    };
    std::optional<Token> token(const QByteArray &tokenHash);
    void putToken(const QByteArray &tokenHash, const QString &loginId, std::int64_t expiresAt);
    void setTokenExpiry(const QByteArray &tokenHash, std::int64_t expiresAt);
    void purgeTokens(std::int64_t expiredBefore);
    // Every session ends (test control): the number of tokens that were alive.
    int deleteTokens();
    // The mart as one that never had an order: every order gone, the next id 1 again (test control).
    int deleteOrders();

    // Orders.
    std::int64_t insertOrder(const Order &order); // id 0 takes the next id
    std::optional<Order> order(std::int64_t id);
    void updateOrder(const Order &order);
    std::vector<Order> orders(int limit, std::optional<std::int64_t> beforeId);
    bool hasOrdersBefore(std::int64_t id);
    struct Watch {
        std::int64_t latestId = 0;
        std::int64_t live = 0;
        std::vector<std::int64_t> newIds;
    };
    // Answered from memory (kept in step with every change of the orders), so that the frequent
    // new-order polls never wait for the database.
    Watch watch(std::int64_t since, int maxIds);
    std::int64_t liveCount();
    std::vector<Order> couriersOut(); // delivery orders on the way, with a destination
    void moveCourier(std::int64_t id, double lat, double lng, std::int64_t at);
    struct StatRow {
        std::int64_t createdAt = 0;
        QString status;
        std::int64_t total = 0;
    };
    std::vector<StatRow> statRows();

    // Products and photos.
    std::vector<Product> products();
    std::optional<Product> product(std::int64_t id);
    std::int64_t insertProduct(const Product &product);
    void updateProduct(const Product &product);
    bool deleteProduct(std::int64_t id);
    std::int64_t maxSort();
    std::vector<Product> photosDue(std::int64_t enteredBefore);
    void putPhoto(const QString &name, const QByteArray &data);
    std::optional<QByteArray> photo(const QString &name);

private:
    void _changedOrders();
    void _settle();
    void _reloadWatch();

    std::recursive_mutex _mutex;
    Db _db;
    int _depth = 0;
    bool _ordersDirty = false;

    std::shared_mutex _watchMutex;
    std::vector<std::int64_t> _ids; // every order id, ascending
    std::int64_t _live = 0;
};
