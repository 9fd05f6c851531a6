#include "RadaApi.h"

#include "Failure.h"
#include "Log.h"
#include "ReplyWait.h"
#include "Tasks.h"
#include "TokenVault.h"
#include "config/Config.h"
#include "models/Json.h"
#include "platform/Platform.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

const QByteArray jsonType = "application/json";

enum class Trouble { none, offline, broken, unsafe };

// Which of the network messages a finished reply stands for; `none` when it carries an HTTP answer.
Trouble troubleOf(const QNetworkReply *reply) {
    const auto e = reply->error();
    if (e == QNetworkReply::NoError)
        return Trouble::none;
    // Statuses such as 404 or 502 come as content or server errors: they are answers, not trouble.
    const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (e >= QNetworkReply::ContentAccessDenied && hasStatus)
        return Trouble::none;
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return Trouble::offline;
    case QNetworkReply::SslHandshakeFailedError:
        return Trouble::unsafe;
    default:
        return Trouble::broken;
    }
}

// The token and mart name as the answer of a sign-in or renewal gives them.
QPair<QString, QString> session(const json::Object &answer) {
    return {json::text(answer, QLatin1StringView("token")), json::text(answer, QLatin1StringView("name"))};
}

// A text that may stand inside a quoted header parameter.
QByteArray quotedParameter(const QString &value) {
    QByteArray out;
    const QByteArray utf8 = value.toUtf8();
    for (const char c : utf8) {
        if (c == '\r' || c == '\n')
            continue;
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

RadaApi &RadaApi::i() {
    static RadaApi *instance = new RadaApi();
    return *instance;
}

RadaApi::RadaApi() = default;

QNetworkAccessManager &RadaApi::network() {
    if (!_network) {
        _network = new QNetworkAccessManager(this);
        Q_EMIT networkMade(_network);
    }
    return *_network;
}

QNetworkAccessManager &RadaApi::pollNetwork() {
    if (!_pollNetwork) {
        _pollNetwork = new QNetworkAccessManager(this);
        Q_EMIT pollNetworkMade(_pollNetwork);
    }
    return *_pollNetwork;
}

void RadaApi::dropPollConnection() { _retire(std::exchange(_pollNetwork, nullptr)); }

void RadaApi::dropConnections() {
    _retire(std::exchange(_pollNetwork, nullptr));
    _retire(std::exchange(_network, nullptr));
}

void RadaApi::_dropNetwork(QNetworkAccessManager *manager) {
    if (!manager)
        return;
    if (manager == _pollNetwork)
        dropPollConnection();
    else if (manager == _network)
        _retire(std::exchange(_network, nullptr));
}

void RadaApi::_retire(QNetworkAccessManager *old) {
    if (!old)
        return;
    // The manager goes with its connections once the requests still out on it have ended (an
    // overlapping poll keeps its chance to be answered).
    const QList<QNetworkReply *> out = old->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    if (out.isEmpty()) {
        old->deleteLater();
        return;
    }
    auto left = std::make_shared<qsizetype>(out.size());
    for (QNetworkReply *reply : out)
        connect(reply, &QObject::destroyed, old, [old, left] {
            if (--*left == 0)
                old->deleteLater();
        });
}

QList<QPair<QByteArray, QByteArray>> RadaApi::headers() const {
    return {{"Authorization", "Bearer " + _token.toUtf8()}};
}

QNetworkRequest RadaApi::request(const QString &pathAndQuery, bool withSession) const {
    QNetworkRequest r(QUrl(config::apiBaseUrl() + pathAndQuery));
    if (withSession)
        for (const auto &[name, value] : headers())
            r.setRawHeader(name, value);
    return r;
}

// ---------------------------------------------------------------- transport

QCoro::Task<RadaApi::Answer> RadaApi::_send(QNetworkReply *reply, std::chrono::milliseconds wait) {
    // Network trouble on a connection of the client's: the next requests connect afresh instead of
    // riding a pooled connection that may be dead (a change of network, a half-open connection).
    const QPointer<QNetworkAccessManager> manager = reply->manager();
    auto trouble = [&manager](const QString &message) {
        RadaApi::i()._dropNetwork(manager.data());
        return NoNetwork(message);
    };
    const auto outcome = co_await finishedWithin(reply, wait);
    // A request given up on has been aborted (its late answer would be dropped anyway).
    if (outcome == finishedWithin::Outcome::timedOut)
        throw trouble(NoNetwork::slow);
    if (outcome == finishedWithin::Outcome::gone)
        throw trouble(NoNetwork::broken);
    reply->deleteLater();
    switch (troubleOf(reply)) {
    case Trouble::offline:
        throw trouble(NoNetwork::offline);
    case Trouble::broken:
        throw trouble(NoNetwork::broken);
    case Trouble::unsafe:
        throw NoNetwork(NoNetwork::unsafe);
    case Trouble::none:
        break;
    }
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    // A connection that breaks in the middle of the body still finishes "without error" in Qt: an
    // answer shorter than its announced length is a broken connection, not an answer.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && reply->rawHeader("Content-Encoding").isEmpty() &&
        answer.body.size() < announced.toLongLong())
        throw trouble(NoNetwork::broken);
    co_return answer;
}

QCoro::Task<RadaApi::Answer> RadaApi::fetch(QString pathAndQuery, std::chrono::milliseconds limit) {
    co_return co_await _send(network().get(request(pathAndQuery, false)), limit);
}

QCoro::Task<RadaApi::Answer> RadaApi::_sendUpload(QNetworkRequest request, QHttpMultiPart *multipart) {
    QNetworkReply *reply = network().post(request, multipart);
    multipart->setParent(reply);
    co_return co_await _send(reply, 45s);
}

json::Document RadaApi::_json(const QByteArray &body) {
    return json::Document::parseObject(body).value_or(json::Document());
}

QString RadaApi::_reason(const json::Object &answer, int status) {
    const QString d = json::text(answer, QLatin1StringView("detail"));
    if (!d.isEmpty())
        return d;
    return status < 500 ? QStringLiteral("요청이 안 됐어요(%1).").arg(status)
                        : QStringLiteral("서버가 잠깐 쉬고 있어요(%1).").arg(status);
}

QString RadaApi::_detail(const json::Object &answer, int status, const QString &sentWith) {
    // Only a refusal of the session that exists now signs out: an answer to a request sent before a
    // sign-out and a new sign-in, or before a renewal, speaks of a token that is no longer ours.
    if ((status == 401 || status == 403) && !_token.isEmpty() && _token == sentWith)
        _signOutRefused();
    return _reason(answer, status);
}

void RadaApi::_signOutRefused() {
    detach(logout(), "the sign-out"); // says `sessionEnded` before it waits for anything
    Q_EMIT signedOutByServer();
}

void RadaApi::_cache(const QString &name, const json::Document &answer) {
    try {
        const QByteArray entry = json::OrderedObject()
                                     .text(QLatin1StringView("at"), json::localIso(QDateTime::currentDateTime()))
                                     .raw(QLatin1StringView("v"), answer.toJson())
                                     .toJson();
        platform::preferences().setText(cachePrefix + name, QString::fromUtf8(entry));
    } catch (const std::exception &) {
        swallowed(lcApi(), "storing the list's copy");
    }
}

std::optional<RadaApi::Stored> RadaApi::cached(const QString &name) {
    try {
        const auto stored = platform::preferences().text(cachePrefix + name);
        if (!stored)
            return std::nullopt;
        std::optional<json::Document> doc = json::Document::parse(stored->toUtf8());
        if (!doc)
            return std::nullopt;
        const json::Object entry = doc->object();
        const json::Value at = entry.value(QLatin1StringView("at"));
        const json::Value v = entry.value(QLatin1StringView("v"));
        if (json::absent(at) || !v.isObject())
            return std::nullopt;
        const auto when = json::dateTimeOf(at);
        if (!when)
            return std::nullopt;
        return Stored{*when, std::move(*doc)};
    } catch (const std::exception &) {
        swallowed(lcApi(), "reading a stored copy");
        return std::nullopt;
    }
}

json::Object RadaApi::_item(const json::Object &answer) {
    const json::Value item = answer.value(QLatin1StringView("item"));
    return item.isObject() ? item.toObject() : answer;
}

QCoro::Task<json::Document> RadaApi::_call(QByteArray verb, QString pathAndQuery, std::optional<QByteArray> body) {
    // Without a session nothing is sent: a late step of a screen that was signed out, or a screen
    // shown while a locked keychain keeps the session away.
    if (_token.isEmpty())
        throw Refused(_keychainLocked ? keychainLockedLine : QStringLiteral("다시 로그인해 주세요."));
    QNetworkRequest r = request(pathAndQuery);
    if (body)
        r.setHeader(QNetworkRequest::ContentTypeHeader, jsonType);
    const QString sentWith = _token;
    QNetworkReply *reply = network().sendCustomRequest(r, verb, body.value_or(QByteArray()));
    const Answer answer = co_await _send(reply);
    json::Document object = _json(answer.body);
    if (answer.status != 200)
        throw Refused(_detail(object.object(), answer.status, sentWith));
    co_return object;
}

// ---------------------------------------------------------------- session

QCoro::Task<> RadaApi::restore() {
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

void RadaApi::_readAccount(bool hasSession) {
    _account = platform::preferences().text(accountKey).value_or(QString());
    if (!_account.isEmpty() || !hasSession || _martName.isEmpty())
        return;
    // A session stored before the sign-in id was kept: it goes on under the mart's name as it is now,
    // kept from here on so that a renamed mart stays the same account.
    _account = _martName;
    platform::preferences().setText(accountKey, _account);
}

void RadaApi::_restoredFromKeychain(const QString &found) {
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

void RadaApi::_setKeychainLocked(bool locked) {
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

void RadaApi::_askKeychain() {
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

QCoro::Task<bool> RadaApi::_keep(QString newToken, QString newName, std::optional<QString> account) {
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

QCoro::Task<> RadaApi::login(QString id, QString password) {
    QNetworkRequest r = request(QStringLiteral("/marts/auth/login"), false);
    r.setHeader(QNetworkRequest::ContentTypeHeader, jsonType);
    const QByteArray body = json::OrderedObject()
                                .text(QLatin1StringView("login_id"), id)
                                .text(QLatin1StringView("login_pw"), password)
                                .toJson();
    const Answer answer = co_await _send(network().post(r, body));
    const json::Document object = _json(answer.body);
    if (answer.status != 200)
        throw Refused(_reason(object.object(), answer.status));
    const auto [newToken, newName] = session(object.object());
    // The sign-in id names the account for what this computer remembers of it.
    std::optional<QString> account = id;
    const bool kept = co_await _keep(newToken, newName, std::move(account));
    if (kept)
        Q_EMIT sessionBegan();
}

QCoro::Task<RadaApi::Renewal> RadaApi::_renew(QString sentWith) {
    const Answer answer = co_await _send(network().post(request(QStringLiteral("/marts/me/refresh")), QByteArray()));
    const json::Document object = _json(answer.body);
    if (answer.status == 401 || answer.status == 403) {
        _detail(object.object(), answer.status, sentWith);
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

QCoro::Task<> RadaApi::refresh() {
    if (_token.isEmpty())
        co_return;
    try {
        co_await _renew(_token); // an answer without a token changes nothing
    } catch (...) {
        swallowed(lcApi(), "the renewal of the session");
    }
}

void RadaApi::signOutRefused(const QString &sentWith) {
    if (!_token.isEmpty() && _token == sentWith)
        _signOutRefused();
}

QCoro::Task<bool> RadaApi::renewAfterRefusal(QString sentWith) {
    if (_token.isEmpty() || _token != sentWith)
        co_return !_token.isEmpty(); // signed out, or renewed by another step meanwhile
    const Renewal renewal = co_await _renew(sentWith);
    if (renewal == Renewal::noToken && _token == sentWith) {
        _signOutRefused();
        co_return false;
    }
    co_return renewal == Renewal::kept || (!_token.isEmpty() && _token != sentWith);
}

QCoro::Task<> RadaApi::logout() {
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
    for (const QString &key : prefs.keys())
        if (key.startsWith(cachePrefix))
            prefs.remove(key);
}

// ---------------------------------------------------------------- orders

QCoro::Task<json::Document> RadaApi::watch(qint64 since, std::chrono::milliseconds limit) {
    QNetworkAccessManager *poller = &pollNetwork();
    QNetworkReply *reply = poller->get(request(QStringLiteral("/marts/me/orders/watch?since=%1").arg(since)));
    static bool first = true;
    if (std::exchange(first, false))
        startupMark("first poll sent");
    // Network trouble lets the poll's connection go (`_send`): the next poll connects afresh.
    const Answer answer = co_await _send(reply, limit);
    std::optional<json::Document> object = json::Document::parseObject(answer.body);
    const QString reason = _reason(object ? object->object() : json::Object(), answer.status);
    if (answer.status == 401 || answer.status == 403)
        throw SessionRefused(reason);
    if (answer.status != 200)
        throw Refused(reason);
    if (!object)
        throw BadAnswer(QStringLiteral("watch"));
    co_return std::move(*object);
}

QCoro::Task<OrderPage> RadaApi::orders() {
    const quint64 signOuts = _signOuts;
    const json::Document answer = co_await _call("GET", QStringLiteral("/marts/me/orders?limit=200"));
    OrderPage page = OrderPage::fromJson(answer.object());
    // An answer that lands after a sign-out belongs to a session that is gone: it is neither stored
    // (the next account would be shown it offline) nor printed from.
    if (signOuts == _signOuts) {
        _cache(QStringLiteral("orders"), answer);
        Q_EMIT ordersListed(page.items);
    }
    co_return page;
}

QCoro::Task<OrderPage> RadaApi::ordersBefore(qint64 beforeId) {
    const json::Document answer =
        co_await _call("GET", QStringLiteral("/marts/me/orders?limit=200&before_id=%1").arg(beforeId));
    co_return OrderPage::fromJson(answer.object());
}

std::optional<QPair<QDateTime, OrderPage>> RadaApi::cachedOrders() {
    const auto entry = cached(QStringLiteral("orders"));
    if (!entry)
        return std::nullopt;
    try {
        return QPair<QDateTime, OrderPage>{entry->at, OrderPage::fromJson(entry->answer())};
    } catch (const std::exception &) {
        swallowed(lcApi(), "reading the stored orders");
        return std::nullopt; // a stored answer that no longer reads is no copy at all
    }
}

QCoro::Task<RadaOrder> RadaApi::setStatus(RadaOrder order, OrderStatus status, QString reason) {
    const QByteArray body = json::OrderedObject()
                                .text(QLatin1StringView("status"), wireName(status))
                                .text(QLatin1StringView("reason"), reason)
                                .toJson();
    const json::Document answer = co_await _call("PATCH", QStringLiteral("/marts/me/orders/%1").arg(order.id), body);
    co_return RadaOrder::fromJson(answer.object());
}

QCoro::Task<QSet<int>> RadaApi::setPicked(qint64 orderId, QSet<int> picked) {
    QList<int> sorted(picked.begin(), picked.end());
    std::sort(sorted.begin(), sorted.end());
    const QByteArray body = json::OrderedObject().integers(QLatin1StringView("picked"), sorted).toJson();
    const json::Document answer =
        co_await _call("PUT", QStringLiteral("/marts/me/orders/%1/picked").arg(orderId), body);
    const QList<int> list = pickedFrom(answer.object());
    const QSet<int> stored(list.begin(), list.end());
    co_return stored;
}

QCoro::Task<std::optional<CourierSpot>> RadaApi::courierSpot(qint64 orderId) {
    try {
        const Answer answer =
            co_await _send(network().get(request(QStringLiteral("/marts/me/orders/%1/spot").arg(orderId))));
        if (answer.status != 200)
            co_return std::nullopt;
        co_return CourierSpot::fromJson(_json(answer.body).object());
    } catch (...) {
        swallowed(lcApi(), "the courier's position");
        co_return std::nullopt;
    }
}

// ---------------------------------------------------------------- products

namespace {
QList<MartProduct> productList(const json::Object &answer) {
    return json::records<MartProduct>(answer, QLatin1StringView("items"));
}

MartProduct itemOrDefaults(const json::Object &answer) {
    return MartProduct::fromJson(answer.value(QLatin1StringView("item")).toObject());
}
} // namespace

QCoro::Task<QList<MartProduct>> RadaApi::products() {
    const quint64 signOuts = _signOuts;
    const json::Document answer = co_await _call("GET", QStringLiteral("/marts/me/products"));
    if (signOuts == _signOuts) // not stored after a sign-out
        _cache(QStringLiteral("products"), answer);
    co_return productList(answer.object());
}

std::optional<QPair<QDateTime, QList<MartProduct>>> RadaApi::cachedProducts() {
    const auto entry = cached(QStringLiteral("products"));
    if (!entry)
        return std::nullopt;
    try {
        return QPair<QDateTime, QList<MartProduct>>{entry->at, productList(entry->answer())};
    } catch (const std::exception &) {
        swallowed(lcApi(), "reading the stored products");
        return std::nullopt;
    }
}

QCoro::Task<MartProduct> RadaApi::addProduct(MartProduct product) {
    const json::Document answer = co_await _call("POST", QStringLiteral("/marts/me/products"), product.toJson());
    co_return MartProduct::fromJson(_item(answer.object()));
}

QCoro::Task<MartProduct> RadaApi::saveProduct(MartProduct product) {
    const json::Document answer =
        co_await _call("PATCH", QStringLiteral("/marts/me/products/%1").arg(product.id), product.toJson());
    co_return MartProduct::fromJson(_item(answer.object()));
}

QCoro::Task<> RadaApi::deleteProduct(qint64 productId) {
    co_await _call("DELETE", QStringLiteral("/marts/me/products/%1").arg(productId));
}

QCoro::Task<MartProduct> RadaApi::setSale(qint64 productId, std::optional<QDateTime> end, qint64 price) {
    const QString endText = end ? end->toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm")) : QString();
    const QByteArray body = json::OrderedObject()
                                .integer(QLatin1StringView("price"), price)
                                .text(QLatin1StringView("start"), QString())
                                .text(QLatin1StringView("end"), endText)
                                .toJson();
    const json::Document answer =
        co_await _call("PUT", QStringLiteral("/marts/me/products/%1/sale").arg(productId), body);
    co_return itemOrDefaults(answer.object());
}

QCoro::Task<MartProduct> RadaApi::uploadProductPhoto(qint64 productId, QString filePath) {
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("사진 파일을 열 수 없어요. (%1)").arg(file->errorString()));
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"image\"; filename=\"" +
                                                 quotedParameter(QFileInfo(filePath).fileName()) + "\"");
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    part.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    part.setBodyDevice(file.get());
    file.release()->setParent(multipart); // streamed from disk, freed with the request
    multipart->append(part);
    const QString sentWith = _token;
    const Answer answer =
        co_await _sendUpload(request(QStringLiteral("/marts/me/products/%1/photo").arg(productId)), multipart);
    const json::Document object = _json(answer.body);
    if (answer.status != 200)
        throw Refused(_detail(object.object(), answer.status, sentWith));
    co_return itemOrDefaults(object.object());
}

// ---------------------------------------------------------------- mart

QCoro::Task<MartInfo> RadaApi::me() {
    const json::Document answer = co_await _call("GET", QStringLiteral("/marts/me"));
    co_return MartInfo::fromJson(answer.object());
}

QCoro::Task<MartSettings> RadaApi::settings() {
    const json::Document answer = co_await _call("GET", QStringLiteral("/marts/me/settings"));
    co_return MartSettings::fromJson(answer.object());
}

QCoro::Task<MartSettings> RadaApi::saveSettings(MartSettings settings) {
    const json::Document answer = co_await _call("PUT", QStringLiteral("/marts/me/settings"), settings.toJson());
    co_return MartSettings::fromJson(answer.object());
}

// ---------------------------------------------------------------- statistics

QCoro::Task<OrderStats> RadaApi::stats(int year) {
    const json::Document answer = co_await _call("GET", QStringLiteral("/marts/me/stats?year=%1").arg(year));
    co_return OrderStats::fromJson(answer.object());
}

QCoro::Task<MonthDays> RadaApi::statsDays(int year, int month) {
    const json::Document answer =
        co_await _call("GET", QStringLiteral("/marts/me/stats/days?year=%1&month=%2").arg(year).arg(month));
    co_return MonthDays::fromJson(answer.object());
}
