#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over SQLite. Every value reaches SQL through a bound parameter; statements are
// prepared once and kept for the life of the connection. Not thread-safe: the owner serialises use.

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Stmt final {
public:
    explicit Stmt(sqlite3_stmt *stmt);
    Stmt(Stmt &&other) noexcept;
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    ~Stmt();

    Stmt &bind(int index, std::int64_t value);
    Stmt &bind(int index, int value) { return bind(index, std::int64_t(value)); }
    Stmt &bind(int index, bool value) { return bind(index, std::int64_t(value ? 1 : 0)); }
    Stmt &bind(int index, double value);
    Stmt &bind(int index, const QString &value);
    Stmt &bind(int index, const char *value) { return bind(index, QString::fromUtf8(value)); }
    Stmt &bindBlob(int index, const QByteArray &value);
    Stmt &bindNull(int index);
    template <class T> Stmt &bind(int index, const std::optional<T> &value) {
        return value ? bind(index, *value) : bindNull(index);
    }

    // Runs one step: true while a row is available.
    bool step();
    // Runs the statement to its end (for statements without rows).
    void run();

    bool isNull(int col) const;
    std::int64_t i64(int col) const;
    double real(int col) const;
    QString text(int col) const;
    QByteArray blob(int col) const;
    std::optional<std::int64_t> optI64(int col) const;
    std::optional<double> optReal(int col) const;

private:
    sqlite3_stmt *_stmt;
};

class Db final {
public:
    explicit Db(const QString &path);
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;
    ~Db();

    // A cached prepared statement; the returned handle resets it when it goes out of scope.
    Stmt prepare(const char *sql);
    void exec(const char *sql);
    std::int64_t lastInsertId() const;
    int changes() const;

private:
    sqlite3 *_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt *> _cache;
};
