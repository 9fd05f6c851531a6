#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <shared_mutex>

class Store;

// Accounts and session tokens. Passwords are kept as salted PBKDF2-HMAC-SHA256; tokens are 256 random
// bits given to the client in hex, of which only the SHA-256 is stored.
class Auth final {
public:
    Auth(Store &store, std::int64_t tokenTtl, int refreshGrace);

    // Creates the account, or sets its password when the stored one differs.
    void ensureAccount(const QString &loginId, const QString &password);

    // A new token for a matching id and password; none otherwise.
    std::optional<QString> login(const QString &loginId, const QString &password);

    enum class Verdict { ok, missing, unknown, expired };
    struct Session {
        Verdict verdict = Verdict::missing;
        QString loginId;
        QByteArray tokenHash;
    };
    // Reads an Authorization header ("Bearer {token}").
    Session check(const std::string &authorization);

    // A new token for a valid session; the old one then lives for the grace period at most.
    QString refresh(const Session &session);

    // Every session ends at once (a test control): the number of tokens that were stored.
    int revokeAll();

    static QByteArray hashPassword(const QString &password, const QByteArray &salt, int iterations);
    static constexpr int kIterations = 120000;

private:
    QString issue(const QString &loginId);

    std::optional<std::int64_t> _expiry(const QByteArray &tokenHash, QString *loginId);
    void _remember(const QByteArray &tokenHash, const QString &loginId, std::int64_t expiresAt);

    Store &_store;
    std::int64_t _tokenTtl;
    int _refreshGrace;

    // Tokens already looked up, so that the frequent polls do not wait for the database. Every change
    // of a token goes through this class, which keeps the copy in step.
    struct Known {
        QString loginId;
        std::int64_t expiresAt;
    };
    std::shared_mutex _knownMutex;
    QHash<QByteArray, Known> _known;
};
