#include "Session.h"

#include "Failure.h"
#include "Log.h"
#include "StoredCopies.h"
#include "Tasks.h"
#include "TokenVault.h"
#include "models/Json.h"
#include "platform/Platform.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

const QByteArray jsonType = "application/json";

// The token and mart name as the answer of a sign-in or renewal gives them.
QPair<QString, QString> session(const json::Object &answer) {
    return {json::text(answer, QLatin1StringView("token")), json::text(answer, QLatin1StringView("name"))};
}

} // namespace

Session::Session(ApiTransport &transport, StoredCopies &copies) : _transport(transport), _copies(copies) {
    // A refusal of the session that exists now signs out (`_detail`).
    connect(&transport, &ApiTransport::sessionRefused, this,
            [this](const QString &sentWith) { signOutRefused(sentWith); });
}

ApiTransport::Headers Session::headers() const { return {{"Authorization", "Bearer " + _token.toUtf8()}}; }

void Session::_signOutRefused() {
    detach(logout(), "the sign-out"); // says `sessionEnded` before it waits for anything
    Q_EMIT signedOutByServer();
}

QCoro::Task<> Session::restore() {
    const quint64 at = ++_sessionChanges;
    auto broughtBack = std::make_shared<bool>(false);
    // A keychain that answers after its limit (or after the store said nothing was recorded) still
    // brings the session back, unless a sign-in or a sign-out came first; its answer that it holds
    // none signs out, as the questions asked later do.
    TokenVault::Late late = [this, at, broughtBack](Keychain::Result result, QString lateToken) {
        _keychainAsked.invalidate();
        if (at != _sessionChanges || !_token.isEmpty())
            return;
        if (result == Keychain::Result::ok && !lateToken.isEmpty()) {
            *broughtBack = true;
            _restoredFromKeychain(lateToken);
        } else if (result != Keychain::Result::failed && _keychainLocked) {
            _setKeychainLocked(false);
            _signOutRefused();
        }
    };
    const TokenVault::Found found =
        co_await TokenVault::read(std::move(late)); // named first: see TokenVault.cpp on GCC 12
    if (*broughtBack || at != _sessionChanges)
        co_return; // a keychain that answered at once, or a sign-in or sign-out meanwhile, decided already
    _token = found.token;
    _martName = platform::preferences().text(martNameKey).value_or(QString());
    _readAccount(!_token.isEmpty() || found.locked);
    _setKeychainLocked(found.locked);
    if (found.asking)
        _keychainAsked.start(); // the question of the start is still out: one at a time
}

void Session::_readAccount(bool hasSession) {
    _account = platform::preferences().text(accountKey).value_or(QString());
    if (!_account.isEmpty() || !hasSession || _martName.isEmpty())
        return;
    // A session stored before the sign-in id was kept: it goes on under the mart's name as it is now,
    // kept from here on so that a renamed mart stays the same account.
    _account = _martName;
    platform::preferences().setText(accountKey, _account);
}

void Session::_restoredFromKeychain(const QString &found) {
    _token = found;
    try {
        _martName = platform::preferences().text(martNameKey).value_or(QString());
        _readAccount(true);
    } catch (const std::exception &) {
        swallowed(lcApi(), "reading the mart's name");
    }
    _setKeychainLocked(false);
    Q_EMIT restoredLate();
    detach(refresh(), "the renewal of the session");
}

void Session::_setKeychainLocked(bool locked) {
    if (locked) {
        if (!_keychainTimer) {
            _keychainTimer = new QTimer(this);
            connect(_keychainTimer, &QTimer::timeout, this, [this] { _askKeychain(); });
        }
        _keychainTimer->start(keychainRetryMs);
    } else if (_keychainTimer) {
        _keychainTimer->stop();
    }
    if (std::exchange(_keychainLocked, locked) != locked)
        Q_EMIT keychainLockedChanged(locked);
}

void Session::_askKeychain() {
    if (!_keychainLocked || _keychainAsked.isValid())
        return; // one question at a time: a locked keyring answers the one waiting when it is unlocked
    _keychainAsked.start();
    const quint64 at = _sessionChanges;
    TokenVault::ask([this, at](Keychain::Result result, QString found) {
        _keychainAsked.invalidate();
        if (!_keychainLocked || at != _sessionChanges || !_token.isEmpty())
            return; // a sign-in, a sign-out or an earlier answer decided meanwhile
        if (result == Keychain::Result::ok && !found.isEmpty()) {
            _restoredFromKeychain(found);
        } else if (result != Keychain::Result::failed) {
            // The keychain holds no session: the owner signs in again.
            _setKeychainLocked(false);
            _signOutRefused();
        }
    });
}

QCoro::Task<bool> Session::_keep(QString newToken, QString newName, std::optional<QString> account) {
    const quint64 at = ++_sessionChanges;
    const quint64 signOuts = _signOuts;
    _token = newToken;
    _martName = newName;
    if (account)
        _account = *account;
    _setKeychainLocked(false);
    co_await TokenVault::write(newToken);
    // A sign-out (or another session) while the token was being stored is not undone by what
    // follows it.
    if (signOuts != _signOuts || at != _sessionChanges)
        co_return false;
    auto &prefs = platform::preferences();
    prefs.setText(martNameKey, newName);
    if (account)
        prefs.setText(accountKey, *account);
    co_return true;
}

QCoro::Task<> Session::login(QString id, QString password) {
    QNetworkRequest r = _transport.request(QStringLiteral("/marts/auth/login"));
    r.setHeader(QNetworkRequest::ContentTypeHeader, jsonType);
    const QByteArray body = json::OrderedObject()
                                .text(QLatin1StringView("login_id"), id)
                                .text(QLatin1StringView("login_pw"), password)
                                .toJson();
    const ApiTransport::Answer answer = co_await _transport._send(_transport.network().post(r, body));
    const json::Document object = ApiTransport::_json(answer.body);
    if (answer.status != 200)
        throw Refused(ApiTransport::_reason(object.object(), answer.status));
    const auto [newToken, newName] = session(object.object());
    // The sign-in id names the account for what this computer remembers of it.
    std::optional<QString> account = id;
    const bool kept = co_await _keep(newToken, newName, std::move(account));
    if (kept)
        Q_EMIT sessionBegan();
}

QCoro::Task<Session::Renewal> Session::_renew(QString sentWith) {
    const ApiTransport::Answer answer = co_await _transport._send(
        _transport.network().post(_transport.request(QStringLiteral("/marts/me/refresh"), headers()), QByteArray()));
    const json::Document object = ApiTransport::_json(answer.body);
    if (answer.status == 401 || answer.status == 403) {
        _transport._detail(object.object(), answer.status, sentWith);
        co_return Renewal::refused;
    }
    if (answer.status != 200)
        co_return Renewal::unchanged;
    const auto [newToken, newName] = session(object.object());
    // A renewal that lands after the owner signed out (or in again) must not bring back its token.
    if (_token != sentWith)
        co_return Renewal::unchanged;
    if (newToken.isEmpty())
        co_return Renewal::noToken;
    co_await _keep(newToken, newName);
    co_return Renewal::kept;
}

QCoro::Task<> Session::refresh() {
    if (_token.isEmpty())
        co_return;
    try {
        co_await _renew(_token); // an answer without a token changes nothing
    } catch (...) {
        swallowed(lcApi(), "the renewal of the session");
    }
}

void Session::signOutRefused(const QString &sentWith) {
    if (!_token.isEmpty() && _token == sentWith)
        _signOutRefused();
}

QCoro::Task<bool> Session::renewAfterRefusal(QString sentWith) {
    if (_token.isEmpty() || _token != sentWith)
        co_return !_token.isEmpty(); // signed out, or renewed by another step meanwhile
    const Renewal renewal = co_await _renew(sentWith);
    if (renewal == Renewal::noToken && _token == sentWith) {
        _signOutRefused();
        co_return false;
    }
    co_return renewal == Renewal::kept || (!_token.isEmpty() && _token != sentWith);
}

QCoro::Task<> Session::logout() {
    ++_sessionChanges;
    ++_signOuts;
    _setKeychainLocked(false);
    _token.clear();
    _martName.clear();
    _account.clear();
    Q_EMIT sessionEnded();
    co_await TokenVault::remove();
    auto &prefs = platform::preferences();
    prefs.remove(martNameKey);
    prefs.remove(accountKey);
    _copies.forgetAll();
}
