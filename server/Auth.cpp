/*
 * Checks passwords and issues, looks up, renews and revokes session tokens. login() and refresh()
 * both end in issue(), which records the new token's hash in the store and then in the map _known.
 * check() hashes the token a request carries and asks _expiry(), which tries the map before the
 * store. The map has a shared mutex, so lookups can run side by side while changes wait their
 * turn.
 */
#include "Auth.h"

#include "Store.h"
#include "TimeText.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <stdexcept>

namespace {

QByteArray randomBytes(int n) {
    QByteArray out(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), n) != 1)
        throw std::runtime_error("no random bytes");
    return out;
}

QByteArray sha256(const QByteArray &data) {
    QByteArray out(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()),
           reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

bool sameBytes(const QByteArray &a, const QByteArray &b) {
    // The sizes come first because CRYPTO_memcmp reads the same count from both; its time does not
    // depend on where the bytes differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

Auth::Auth(Store &store, std::int64_t tokenTtl, int refreshGrace)
    : _store(store), _tokenTtl(tokenTtl), _refreshGrace(refreshGrace) {
    _store.purgeTokens(timetext::now() - 24 * 3600);
}

QByteArray Auth::hashPassword(const QString &password, const QByteArray &salt, int iterations) {
    const QByteArray pw = password.toUtf8();
    QByteArray out(32, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw std::runtime_error("password hashing failed");
    return out;
}

void Auth::ensureAccount(const QString &loginId, const QString &password) {
    if (const auto a = _store.account(loginId)) {
        // Hashes with the account's own salt and iteration count, so an account stored with a
        // count other than kIterations still matches.
        if (sameBytes(hashPassword(password, a->salt, a->iterations), a->hash))
            return;
    }
    const QByteArray salt = randomBytes(16);
    _store.putAccount(loginId, Store::Account{salt, hashPassword(password, salt, kIterations), kIterations});
}

std::optional<QString> Auth::login(const QString &loginId, const QString &password) {
    const auto a = _store.account(loginId);
    if (!a || !sameBytes(hashPassword(password, a->salt, a->iterations), a->hash))
        return std::nullopt;
    return issue(loginId);
}

QString Auth::issue(const QString &loginId) {
    const QByteArray token = randomBytes(32).toHex();
    // The hash covers the 64 hex characters, not the 32 raw bytes, because check() hashes the
    // token as the client sends it.
    const QByteArray hash = sha256(token);
    const std::int64_t expiresAt = timetext::now() + _tokenTtl;
    _store.putToken(hash, loginId, expiresAt);
    _remember(hash, loginId, expiresAt);
    return QString::fromLatin1(token);
}

int Auth::revokeAll() {
    std::unique_lock lock(_knownMutex);
    _known.clear();
    return _store.deleteTokens();
}

void Auth::_remember(const QByteArray &tokenHash, const QString &loginId, std::int64_t expiresAt) {
    std::unique_lock lock(_knownMutex);
    // Dropping the whole map loses no session: the next lookup of a token finds it in the store
    // and remembers it again.
    if (_known.size() > 100000)
        _known.clear();
    _known.insert(tokenHash, Known{loginId, expiresAt});
}

std::optional<std::int64_t> Auth::_expiry(const QByteArray &tokenHash, QString *loginId) {
    {
        // This lock must end with the block: _remember() below takes the same mutex exclusively
        // and would wait for it forever.
        std::shared_lock lock(_knownMutex);
        if (auto it = _known.constFind(tokenHash); it != _known.cend()) {
            *loginId = it->loginId;
            return it->expiresAt;
        }
    }
    const auto t = _store.token(tokenHash);
    if (!t)
        return std::nullopt;
    _remember(tokenHash, t->loginId, t->expiresAt);
    *loginId = t->loginId;
    return t->expiresAt;
}

Auth::Session Auth::check(const std::string &authorization) {
    Session s;
    static const std::string bearer = "Bearer ";
    if (authorization.size() <= bearer.size() || authorization.compare(0, bearer.size(), bearer) != 0)
        return s;
    const QByteArray token = QByteArray::fromStdString(authorization.substr(bearer.size())).trimmed();
    if (token.isEmpty())
        return s;
    s.tokenHash = sha256(token);
    const auto expiresAt = _expiry(s.tokenHash, &s.loginId);
    // A token whose expiry equals the present second is already expired.
    if (!expiresAt)
        s.verdict = Verdict::unknown;
    else
        s.verdict = *expiresAt > timetext::now() ? Verdict::ok : Verdict::expired;
    return s;
}

QString Auth::refresh(const Session &session) {
    const std::int64_t now = timetext::now();
    QString loginId;
    if (const auto old = _expiry(session.tokenHash, &loginId)) {
        // The grace period can only shorten a life: with 60 seconds of grace, a token with 3600
        // left drops to 60, and one with 10 left keeps 10.
        const std::int64_t until = std::min(*old, now + _refreshGrace);
        _store.setTokenExpiry(session.tokenHash, until);
        _remember(session.tokenHash, loginId, until);
    }
    // Runs whether or not the old token was found, so the caller has to have seen Verdict::ok
    // first.
    return issue(session.loginId);
}
