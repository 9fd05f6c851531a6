/*
 * Wraps a SQLite connection whose prepared statements are cached by their SQL text. Callers
 * prepare, bind, step and read columns through a Stmt, which only borrows the cached statement and
 * resets it when destroyed. Two handles for the same SQL therefore share one cursor and one set of
 * bindings and must not be in use together. Failures in opening, preparing, binding and stepping
 * surface as SqliteError.
 */
#include "Sqlite.h"

#include <sqlite3.h>

namespace {
[[noreturn]] void fail(sqlite3 *db, const char *what) {
    throw SqliteError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}
} // namespace

Stmt::Stmt(sqlite3_stmt *stmt) : _stmt(stmt) {}

// Emptying the source leaves a single handle to do the reset.
Stmt::Stmt(Stmt &&other) noexcept : _stmt(other._stmt) { other._stmt = nullptr; }

Stmt::~Stmt() {
    if (_stmt) {
        sqlite3_reset(_stmt);
        // sqlite3_reset keeps bound values, so they are cleared separately or they would leak into
        // the next use.
        sqlite3_clear_bindings(_stmt);
    }
}

static void check(sqlite3_stmt *stmt, int rc) {
    if (rc != SQLITE_OK)
        fail(sqlite3_db_handle(stmt), "bind");
}

Stmt &Stmt::bind(int index, std::int64_t value) {
    check(_stmt, sqlite3_bind_int64(_stmt, index, value));
    return *this;
}

Stmt &Stmt::bind(int index, double value) {
    check(_stmt, sqlite3_bind_double(_stmt, index, value));
    return *this;
}

Stmt &Stmt::bind(int index, const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `utf8` dies on return.
    check(_stmt, sqlite3_bind_text(_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

Stmt &Stmt::bindBlob(int index, const QByteArray &value) {
    check(_stmt, sqlite3_bind_blob(_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT));
    return *this;
}

Stmt &Stmt::bindNull(int index) {
    check(_stmt, sqlite3_bind_null(_stmt, index));
    return *this;
}

bool Stmt::step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(sqlite3_db_handle(_stmt), "step");
}

void Stmt::run() {
    while (step()) {
    }
}

bool Stmt::isNull(int col) const { return sqlite3_column_type(_stmt, col) == SQLITE_NULL; }
std::int64_t Stmt::i64(int col) const { return sqlite3_column_int64(_stmt, col); }
double Stmt::real(int col) const { return sqlite3_column_double(_stmt, col); }

QString Stmt::text(int col) const {
    // The text is fetched before its length, since the fetch may convert the value and change its
    // byte count. SQL NULL becomes a null QString.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(_stmt, col)) : QString();
}

QByteArray Stmt::blob(int col) const {
    const void *p = sqlite3_column_blob(_stmt, col);
    return p ? QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(_stmt, col)) : QByteArray();
}

std::optional<std::int64_t> Stmt::optI64(int col) const {
    if (isNull(col))
        return std::nullopt;
    return i64(col);
}

std::optional<double> Stmt::optReal(int col) const {
    if (isNull(col))
        return std::nullopt;
    return real(col);
}

Db::Db(const QString &path) {
    // NOMUTEX drops SQLite's own locking on the connection, so callers must serialise access.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.toUtf8().constData(), &_db, flags, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle, and the destructor will not run after a throw,
        // so the message is copied and the handle closed here.
        const std::string why = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw SqliteError("cannot open database " + path.toStdString() + ": " + why);
    }
    sqlite3_busy_timeout(_db, 5000);
}

Db::~Db() {
    // Statements go first, because sqlite3_close refuses to close a connection that still has any.
    for (auto &[sql, stmt] : _cache)
        sqlite3_finalize(stmt);
    sqlite3_close(_db);
}

Stmt Db::prepare(const char *sql) {
    auto it = _cache.find(sql);
    if (it == _cache.end()) {
        sqlite3_stmt *stmt = nullptr;
        // A statement that fails to compile throws before it reaches the cache.
        if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            fail(_db, "prepare");
        it = _cache.emplace(sql, stmt).first;
    }
    return Stmt(it->second);
}

void Db::exec(const char *sql) {
    char *err = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message belongs to the caller, so it is copied before being freed.
        const std::string why = err ? err : "unknown";
        sqlite3_free(err);
        throw SqliteError("exec: " + why);
    }
}

std::int64_t Db::lastInsertId() const { return sqlite3_last_insert_rowid(_db); }
int Db::changes() const { return sqlite3_changes(_db); }
