/*
 * Keeps the service's records in SQLite tables and turns rows into record types and back.
 * Operations that touch the database lock _mutex, which is recursive so that they can also run
 * inside transaction(). Operations that change which orders exist or their status end in
 * _changedOrders, which reloads the order ids and the live count into memory, or leaves that to
 * the end of an open transaction. watch and liveCount read only this copy, under _watchMutex.
 * Where both mutexes are held, _mutex is taken first.
 */
#include "Store.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

const char *const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS mart (
  id INTEGER PRIMARY KEY CHECK (id = 1), name TEXT NOT NULL, tel TEXT NOT NULL, address TEXT NOT NULL,
  contract_start TEXT NOT NULL, contract_end TEXT NOT NULL, lat REAL NOT NULL, lng REAL NOT NULL,
  settings TEXT NOT NULL DEFAULT '{}');
CREATE TABLE IF NOT EXISTS accounts (
  login_id TEXT PRIMARY KEY, salt BLOB NOT NULL, hash BLOB NOT NULL, iterations INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tokens (
  hash BLOB PRIMARY KEY, login_id TEXT NOT NULL, expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS orders (
  id INTEGER PRIMARY KEY AUTOINCREMENT, status TEXT NOT NULL, pickup INTEGER NOT NULL, items TEXT NOT NULL,
  total INTEGER NOT NULL, delivery_fee INTEGER NOT NULL, extra_fee INTEGER NOT NULL, address TEXT NOT NULL,
  recipient TEXT NOT NULL, phone TEXT NOT NULL, memo TEXT NOT NULL, created_at INTEGER NOT NULL,
  accepted_at INTEGER, delivering_at INTEGER, done_at INTEGER, canceled_at INTEGER,
  cancel_reason TEXT NOT NULL, want_bag INTEGER NOT NULL, want_ice INTEGER NOT NULL, lat REAL, lng REAL,
  picked TEXT NOT NULL, courier_lat REAL, courier_lng REAL, courier_at INTEGER);
CREATE INDEX IF NOT EXISTS orders_status ON orders (status);
CREATE TABLE IF NOT EXISTS products (
  id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, size TEXT NOT NULL, price INTEGER NOT NULL,
  in_stock INTEGER NOT NULL, photo_url TEXT NOT NULL, sort INTEGER NOT NULL, photo_status TEXT NOT NULL,
  photo_source TEXT NOT NULL, photo_pending TEXT NOT NULL, pending_at INTEGER,
  sale_price INTEGER NOT NULL, sale_from INTEGER, sale_to INTEGER);
CREATE TABLE IF NOT EXISTS photos (name TEXT PRIMARY KEY, data BLOB NOT NULL);
)SQL";

// A macro rather than a constant, so that it joins the SQL literals around it at compile time. The
// order is a contract: column n, counted from 0, is index n in readOrder and parameter n in
// bindOrder, for example total is 4 in both. A new column belongs at the end, with both functions,
// the table, the INSERT and the UPDATE changed along with it.
#define ORDER_COLUMNS                                                                                                  \
    "id, status, pickup, items, total, delivery_fee, extra_fee, address, recipient, phone, memo, "                     \
    "created_at, accepted_at, delivering_at, done_at, canceled_at, cancel_reason, want_bag, want_ice, "                \
    "lat, lng, picked, courier_lat, courier_lng, courier_at"

// Follows the same rule as ORDER_COLUMNS: position n here is index n in readProduct and parameter
// n in bindProduct, so sale_price is 11 in both.
#define PRODUCT_COLUMNS                                                                                                \
    "id, name, size, price, in_stock, photo_url, sort, photo_status, photo_source, photo_pending, "                    \
    "pending_at, sale_price, sale_from, sale_to"

// Text that is not JSON, or JSON that is not an array, gives an empty array rather than an error.
QJsonArray arrayOf(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).array(); }
QString textOf(const QJsonArray &array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The statement must stand on a row, after a step() that returned true, and must have selected
// ORDER_COLUMNS. Columns that may be NULL are read with the opt calls, so a missing time or
// position stays apart from 0.
Order readOrder(const Stmt &q) {
    Order o;
    o.id = q.i64(0);
    o.status = q.text(1);
    o.pickup = q.i64(2) != 0;
    o.items = linesFromJson(arrayOf(q.text(3)));
    o.total = q.i64(4);
    o.deliveryFee = q.i64(5);
    o.extraFee = q.i64(6);
    o.address = q.text(7);
    o.recipient = q.text(8);
    o.phone = q.text(9);
    o.memo = q.text(10);
    o.createdAt = q.i64(11);
    o.acceptedAt = q.optI64(12);
    o.deliveringAt = q.optI64(13);
    o.doneAt = q.optI64(14);
    o.canceledAt = q.optI64(15);
    o.cancelReason = q.text(16);
    o.wantBag = q.i64(17) != 0;
    o.wantIce = q.i64(18) != 0;
    o.lat = q.optReal(19);
    o.lng = q.optReal(20);
    o.picked = intsFromJson(arrayOf(q.text(21)));
    o.courierLat = q.optReal(22);
    o.courierLng = q.optReal(23);
    o.courierAt = q.optI64(24);
    return o;
}

// Binds every column but the id, from index 1 on; returns the next free index.
int bindOrder(Stmt &q, const Order &o) {
    q.bind(1, o.status).bind(2, o.pickup).bind(3, textOf(linesToJson(o.items))).bind(4, o.total);
    q.bind(5, o.deliveryFee).bind(6, o.extraFee).bind(7, o.address).bind(8, o.recipient).bind(9, o.phone);
    q.bind(10, o.memo).bind(11, o.createdAt).bind(12, o.acceptedAt).bind(13, o.deliveringAt);
    q.bind(14, o.doneAt).bind(15, o.canceledAt).bind(16, o.cancelReason).bind(17, o.wantBag);
    q.bind(18, o.wantIce).bind(19, o.lat).bind(20, o.lng).bind(21, textOf(intsToJson(o.picked)));
    q.bind(22, o.courierLat).bind(23, o.courierLng).bind(24, o.courierAt);
    // The UPDATE puts the id of its WHERE clause at 25. The INSERT does not use this value and
    // binds its id at 26.
    return 25;
}

// Needs a current row selected with PRODUCT_COLUMNS, as the fields are fetched by position.
Product readProduct(const Stmt &q) {
    Product p;
    p.id = q.i64(0);
    p.name = q.text(1);
    p.size = q.text(2);
    p.price = q.i64(3);
    p.inStock = q.i64(4) != 0;
    p.photoUrl = q.text(5);
    p.sort = q.i64(6);
    p.photoStatus = q.text(7);
    p.photoSource = q.text(8);
    p.photoPending = q.text(9);
    p.pendingAt = q.optI64(10);
    p.salePrice = q.i64(11);
    p.saleFrom = q.optI64(12);
    p.saleTo = q.optI64(13);
    return p;
}

// Binds all columns but the id from index 1 on and returns the next free index, 14, which
// updateProduct uses for the id.
int bindProduct(Stmt &q, const Product &p) {
    q.bind(1, p.name).bind(2, p.size).bind(3, p.price).bind(4, p.inStock).bind(5, p.photoUrl).bind(6, p.sort);
    q.bind(7, p.photoStatus).bind(8, p.photoSource).bind(9, p.photoPending).bind(10, p.pendingAt);
    q.bind(11, p.salePrice).bind(12, p.saleFrom).bind(13, p.saleTo);
    return 14;
}

} // namespace

Store::Store(const QString &path) : _db(path) {
    std::lock_guard lock(_mutex);
    // Write-ahead logging needs a file, so an in-memory database skips both settings. With WAL,
    // synchronous=NORMAL does not sync on every commit: a power cut can cost the latest commits
    // but does not damage the database.
    if (path != QLatin1String(":memory:")) {
        _db.exec("PRAGMA journal_mode=WAL");
        _db.exec("PRAGMA synchronous=NORMAL");
    }
    _db.exec(kSchema);
    // Has to follow the schema, since it reads the orders table. It fills the in-memory figures
    // from the orders already in the file, so that the first watch() is right before any order
    // changes.
    _reloadWatch();
}

// Only the presence of the row counts; its value is not looked at.
bool Store::seeded() {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("SELECT value FROM meta WHERE key = 'seeded'");
    return q.step();
}

void Store::markSeeded() {
    std::lock_guard lock(_mutex);
    _db.prepare("INSERT OR REPLACE INTO meta (key, value) VALUES ('seeded', '1')").run();
}

Mart Store::mart() {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("SELECT name, tel, address, contract_start, contract_end, lat, lng FROM mart WHERE id = 1");
    // Without a row the caller gets a default Mart, not an error.
    Mart m;
    if (q.step()) {
        m = Mart{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.real(5), q.real(6)};
    }
    return m;
}

void Store::putMart(const Mart &m) {
    std::lock_guard lock(_mutex);
    // An upsert instead of INSERT OR REPLACE, because replacing would delete the row first and set
    // the settings column back to its default '{}'.
    auto q = _db.prepare("INSERT INTO mart (id, name, tel, address, contract_start, contract_end, lat, lng) "
                         "VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (id) DO UPDATE SET name = ?1, "
                         "tel = ?2, address = ?3, contract_start = ?4, contract_end = ?5, lat = ?6, lng = ?7");
    q.bind(1, m.name).bind(2, m.tel).bind(3, m.address).bind(4, m.contractStart).bind(5, m.contractEnd);
    q.bind(6, m.lat).bind(7, m.lng).run();
}

QJsonObject Store::settings() {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("SELECT settings FROM mart WHERE id = 1");
    if (!q.step())
        return {};
    // A text that does not parse as a JSON object gives an empty object, the same answer as for a
    // missing row.
    return QJsonDocument::fromJson(q.text(0).toUtf8()).object();
}

// Updates the row that putMart creates. Before that row exists this changes nothing and reports
// nothing, so putMart has to come first.
void Store::putSettings(const QJsonObject &settings) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("UPDATE mart SET settings = ?1 WHERE id = 1");
    q.bind(1, QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact))).run();
}

std::optional<Store::Account> Store::account(const QString &loginId) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("SELECT salt, hash, iterations FROM accounts WHERE login_id = ?1");
    q.bind(1, loginId);
    if (!q.step())
        return std::nullopt;
    return Account{q.blob(0), q.blob(1), int(q.i64(2))};
}

// Replaces salt, hash and iterations in one statement, so that no reader can meet the salt of one
// password with the hash of another.
void Store::putAccount(const QString &loginId, const Account &a) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("INSERT OR REPLACE INTO accounts (login_id, salt, hash, iterations) VALUES (?1, ?2, ?3, ?4)");
    q.bind(1, loginId).bindBlob(2, a.salt).bindBlob(3, a.hash).bind(4, a.iterations).run();
}

// Returns expired tokens as well; comparing expiresAt with the current time is left to the caller.
std::optional<Store::Token> Store::token(const QByteArray &tokenHash) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("SELECT login_id, expires_at FROM tokens WHERE hash = ?1");
    q.bindBlob(1, tokenHash);
    if (!q.step())
        return std::nullopt;
    return Token{q.text(0), q.i64(1)};
}

void Store::putToken(const QByteArray &tokenHash, const QString &loginId, std::int64_t expiresAt) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("INSERT OR REPLACE INTO tokens (hash, login_id, expires_at) VALUES (?1, ?2, ?3)");
    q.bindBlob(1, tokenHash).bind(2, loginId).bind(3, expiresAt).run();
}

// An unknown hash matches no row, so this never creates a token.
void Store::setTokenExpiry(const QByteArray &tokenHash, std::int64_t expiresAt) {
    std::lock_guard lock(_mutex);
    _db.prepare("UPDATE tokens SET expires_at = ?2 WHERE hash = ?1").bindBlob(1, tokenHash).bind(2, expiresAt).run();
}

// The bound itself is excluded: with expiredBefore 100, a token expiring at 99 goes and one
// expiring at 100 stays.
void Store::purgeTokens(std::int64_t expiredBefore) {
    std::lock_guard lock(_mutex);
    _db.prepare("DELETE FROM tokens WHERE expires_at < ?1").bind(1, expiredBefore).run();
}

int Store::deleteTokens() {
    std::lock_guard lock(_mutex);
    _db.prepare("DELETE FROM tokens").run();
    return _db.changes();
}

int Store::deleteOrders() {
    int deleted = 0;
    {
        std::lock_guard lock(_mutex);
        _db.prepare("DELETE FROM orders").run();
        // Read before the next statement, whose own count of changed rows would take its place.
        deleted = _db.changes();
        // SQLite keeps the highest id handed out by AUTOINCREMENT in sqlite_sequence. Without this
        // delete the next order would go on from the old number instead of 1.
        _db.prepare("DELETE FROM sqlite_sequence WHERE name = 'orders'").run();
        _changedOrders();
    }
    return deleted;
}

std::int64_t Store::insertOrder(const Order &o) {
    std::lock_guard lock(_mutex);
    // The column list starts with the id, but bindOrder fills parameters 1 to 24 with the other
    // columns, so the id is given the separate number 26.
    auto q = _db.prepare("INSERT INTO orders (" ORDER_COLUMNS ") VALUES (?26, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                         "?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24)");
    bindOrder(q, o);
    // A NULL primary key makes SQLite choose the next id. A positive id is stored as given, and
    // one that is already taken violates the key instead of replacing the order.
    if (o.id > 0)
        q.bind(26, o.id);
    else
        q.bindNull(26);
    q.run();
    const std::int64_t id = _db.lastInsertId();
    _changedOrders();
    return id;
}

std::optional<Order> Store::order(std::int64_t id) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("SELECT " ORDER_COLUMNS " FROM orders WHERE id = ?1");
    q.bind(1, id);
    if (!q.step())
        return std::nullopt;
    return readOrder(q);
}

// Writes every column from o, so o must be a complete order. Reading an order, changing it and
// writing it back belongs in one transaction(); otherwise a change made in between, such as a new
// position from moveCourier, is overwritten with the old values. An unknown id changes no row.
void Store::updateOrder(const Order &o) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare(
        "UPDATE orders SET status = ?1, pickup = ?2, items = ?3, total = ?4, delivery_fee = ?5, extra_fee = ?6, "
        "address = ?7, recipient = ?8, phone = ?9, memo = ?10, created_at = ?11, accepted_at = ?12, "
        "delivering_at = ?13, done_at = ?14, canceled_at = ?15, cancel_reason = ?16, want_bag = ?17, "
        "want_ice = ?18, lat = ?19, lng = ?20, picked = ?21, courier_lat = ?22, courier_lng = ?23, "
        "courier_at = ?24 WHERE id = ?25");
    bindOrder(q, o);
    q.bind(25, o.id).run();
    _changedOrders();
}

// Pages backwards from the newest order. With ids 1 to 10 and limit 3, no beforeId gives 10, 9, 8,
// and beforeId 8 then gives 7, 6, 5.
std::vector<Order> Store::orders(int limit, std::optional<std::int64_t> beforeId) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("SELECT " ORDER_COLUMNS " FROM orders WHERE id < ?1 ORDER BY id DESC LIMIT ?2");
    q.bind(1, beforeId.value_or(INT64_MAX)).bind(2, limit);
    std::vector<Order> out;
    while (q.step())
        out.push_back(readOrder(q));
    return out;
}

// Uses the same strict comparison as orders(), so the last id of a page tells whether another page
// follows.
bool Store::hasOrdersBefore(std::int64_t id) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("SELECT 1 FROM orders WHERE id < ?1 LIMIT 1");
    q.bind(1, id);
    return q.step();
}

// Call this with _mutex held after any change to the set of orders or to a status. Within a
// transaction it only leaves the mark, as _settle returns early.
void Store::_changedOrders() {
    _ordersDirty = true;
    _settle();
}

// Brings the in-memory watch figures up to date once no transaction is open any more.
void Store::_settle() {
    // Reloading now would show pollers orders that a rollback may still take back. The guard in
    // transaction() calls this again after the commit or rollback, when the depth is back to 0.
    if (_depth > 0)
        return;
    if (_ordersDirty) {
        _ordersDirty = false;
        _reloadWatch();
    }
}

// Expects _mutex to be held, as it uses the connection. Both queries run before _watchMutex is
// taken, so pollers are held up only while the results are moved in.
void Store::_reloadWatch() {
    std::vector<std::int64_t> ids;
    std::int64_t live = 0;
    {
        // The ascending order is what lets watch() use a binary search and take the last element
        // as the latest id.
        auto q = _db.prepare("SELECT id FROM orders ORDER BY id");
        while (q.step())
            ids.push_back(q.i64(0));
    }
    {
        auto q = _db.prepare("SELECT COUNT(*) FROM orders WHERE status IN ('new', 'accepted', 'delivering')");
        if (q.step())
            live = q.i64(0);
    }
    // Both figures change under one lock, so a poll cannot see the new ids with the old live
    // count.
    std::unique_lock lock(_watchMutex);
    _ids = std::move(ids);
    _live = live;
}

// Gives the ids above since, at most maxIds of them, and drops the oldest when there are more.
// With ids 1 to 10, since 4 and maxIds 3, the search stops at 5, six ids remain, and the start
// moves up to 8, giving 8, 9, 10. The id in since need not exist any more, and latestId is 0 when
// there are no orders.
Store::Watch Store::watch(std::int64_t since, int maxIds) {
    std::shared_lock lock(_watchMutex);
    Watch w;
    w.latestId = _ids.empty() ? 0 : _ids.back();
    w.live = _live;
    auto from = std::upper_bound(_ids.begin(), _ids.end(), since);
    if (_ids.end() - from > maxIds)
        from = _ids.end() - maxIds;
    w.newIds.assign(from, _ids.end());
    return w;
}

std::int64_t Store::liveCount() {
    std::shared_lock lock(_watchMutex);
    return _live;
}

std::vector<Order> Store::couriersOut() {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("SELECT " ORDER_COLUMNS " FROM orders WHERE status = 'delivering' AND pickup = 0 "
                         "AND lat IS NOT NULL AND lng IS NOT NULL");
    std::vector<Order> out;
    while (q.step())
        out.push_back(readOrder(q));
    return out;
}

// The status condition makes a position that arrives after the order was finished or canceled
// change nothing. No _changedOrders is needed, because neither the ids nor a status change here.
void Store::moveCourier(std::int64_t id, double lat, double lng, std::int64_t at) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("UPDATE orders SET courier_lat = ?2, courier_lng = ?3, courier_at = ?4 WHERE id = ?1 "
                         "AND status = 'delivering'");
    q.bind(1, id).bind(2, lat).bind(3, lng).bind(4, at).run();
}

// Reads just three columns of every order, whatever its status, which spares parsing the JSON of
// the items.
std::vector<Store::StatRow> Store::statRows() {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("SELECT created_at, status, total FROM orders");
    std::vector<StatRow> out;
    while (q.step())
        out.push_back(StatRow{q.i64(0), q.text(1), q.i64(2)});
    return out;
}

std::vector<Product> Store::products() {
    std::lock_guard lock(_mutex);
    // The id settles the order of products with equal sort values, so the list does not shuffle
    // between calls.
    auto q = _db.prepare("SELECT " PRODUCT_COLUMNS " FROM products ORDER BY sort, id");
    std::vector<Product> out;
    while (q.step())
        out.push_back(readProduct(q));
    return out;
}

std::optional<Product> Store::product(std::int64_t id) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("SELECT " PRODUCT_COLUMNS " FROM products WHERE id = ?1");
    q.bind(1, id);
    if (!q.step())
        return std::nullopt;
    return readProduct(q);
}

// Ignores p.id; the table assigns the id, which is returned.
std::int64_t Store::insertProduct(const Product &p) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("INSERT INTO products (name, size, price, in_stock, photo_url, sort, photo_status, "
                         "photo_source, photo_pending, pending_at, sale_price, sale_from, sale_to) VALUES "
                         "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    bindProduct(q, p);
    q.run();
    return _db.lastInsertId();
}

// Rewrites the whole row, so p must carry the fields that are to stay as they are. An unknown id
// changes nothing.
void Store::updateProduct(const Product &p) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("UPDATE products SET name = ?1, size = ?2, price = ?3, in_stock = ?4, photo_url = ?5, "
                         "sort = ?6, photo_status = ?7, photo_source = ?8, photo_pending = ?9, pending_at = ?10, "
                         "sale_price = ?11, sale_from = ?12, sale_to = ?13 WHERE id = ?14");
    bindProduct(q, p);
    q.bind(14, p.id).run();
}

bool Store::deleteProduct(std::int64_t id) {
    std::lock_guard lock(_mutex);
    _db.prepare("DELETE FROM products WHERE id = ?1").bind(1, id).run();
    // Still under the lock, so the count belongs to this delete and not to another thread's write.
    // It is 0 when the id did not exist.
    return _db.changes() > 0;
}

std::int64_t Store::maxSort() {
    std::lock_guard lock(_mutex);
    // MAX over an empty table is NULL, which COALESCE turns into 0.
    auto q = _db.prepare("SELECT COALESCE(MAX(sort), 0) FROM products");
    return q.step() ? q.i64(0) : 0;
}

// The bound is included: enteredBefore 100 selects a pending_at of 100 but not 101.
std::vector<Product> Store::photosDue(std::int64_t enteredBefore) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("SELECT " PRODUCT_COLUMNS " FROM products WHERE photo_pending <> '' AND pending_at IS NOT "
                         "NULL AND pending_at <= ?1");
    q.bind(1, enteredBefore);
    std::vector<Product> out;
    while (q.step())
        out.push_back(readProduct(q));
    return out;
}

// Storing under a name that exists replaces the earlier data.
void Store::putPhoto(const QString &name, const QByteArray &data) {
    std::lock_guard lock(_mutex);
    _db.prepare("INSERT OR REPLACE INTO photos (name, data) VALUES (?1, ?2)").bind(1, name).bindBlob(2, data).run();
}

std::optional<QByteArray> Store::photo(const QString &name) {
    std::lock_guard lock(_mutex);
    auto q = _db.prepare("SELECT data FROM photos WHERE name = ?1");
    q.bind(1, name);
    if (!q.step())
        return std::nullopt;
    return q.blob(0);
}
