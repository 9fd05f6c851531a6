/*
 * Turns each request the app makes to the mart's server into a coroutine that sends it and reads
 * the JSON answer into a model. Most go through _call(), which sends nothing without a session
 * token and throws Refused for a status other than 200. The order watch, the courier's position
 * and the photo upload talk to the transport themselves, as each handles its sending or its
 * failures differently. The lists of orders and products are also stored as copies, unless a
 * sign-out happened while the answer was on its way.
 */
#include "ApiOperations.h"

#include "Failure.h"
#include "Log.h"
#include "Session.h"
#include "StoredCopies.h"
#include "models/Json.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

const QByteArray jsonType = "application/json";

// A text that may stand inside a quoted header parameter.
QByteArray quotedParameter(const QString &value) {
    // Line breaks are dropped because they would end the header, and quotes and backslashes are
    // escaped because they would end or alter the quoted text: a"b.jpg becomes a\"b.jpg. Working
    // byte by byte is sound in UTF-8, where these ASCII characters do not occur inside a longer
    // sequence.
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

ApiOperations::ApiOperations(ApiTransport &transport, Session &session, StoredCopies &copies)
    : _transport(transport), _session(session), _copies(copies) {}

// Accepts both shapes of answer: a record wrapped in "item", or the record itself as the whole
// answer.
json::Object ApiOperations::_item(const json::Object &answer) {
    const json::Value item = answer.value(QLatin1StringView("item"));
    return item.isObject() ? item.toObject() : answer;
}

// The parameters are taken by value because the coroutine is suspended while the request runs;
// references to a caller's temporaries could be dead by then.
QCoro::Task<json::Document> ApiOperations::_call(QByteArray verb, QString pathAndQuery,
                                                 std::optional<QByteArray> body) {
    // Without a session nothing is sent: a late step of a screen that was signed out, or a screen
    // shown while a locked keychain keeps the session away.
    if (_session.token().isEmpty())
        throw Refused(_session.keychainLocked() ? Session::keychainLockedLine
                                                : QStringLiteral("다시 로그인해 주세요."));
    QNetworkRequest r = _transport.request(pathAndQuery, _session.headers());
    // Without a body no content type is set, and the request goes out with empty data.
    if (body)
        r.setHeader(QNetworkRequest::ContentTypeHeader, jsonType);
    // The session may change while the request is under way, so the token it was sent with is kept
    // and passed to _detail() with the status.
    const QString sentWith = _session.token();
    QNetworkReply *reply = _transport.network().sendCustomRequest(r, verb, body.value_or(QByteArray()));
    const ApiTransport::Answer answer = co_await _transport._send(reply);
    // Read before the status is tested, because the text of a refusal is taken from the answer's
    // body too.
    json::Document object = ApiTransport::_json(answer.body);
    // Exactly 200 counts as success; another 2xx status is thrown as Refused as well.
    if (answer.status != 200)
        throw Refused(_transport._detail(object.object(), answer.status, sentWith));
    co_return object;
}

// ---------------------------------------------------------------- orders

QCoro::Task<json::Document> ApiOperations::watch(qint64 since, std::chrono::milliseconds limit) {
    // The watch runs on the poll's own network manager, apart from the one the other requests use,
    // and with the caller's time limit.
    QNetworkAccessManager *poller = &_transport.pollNetwork();
    QNetworkReply *reply = poller->get(
        _transport.request(QStringLiteral("/marts/me/orders/watch?since=%1").arg(since), _session.headers()));
    // Static, so the mark is made once per process: exchange() returns the old value, true on the
    // first call, and leaves false for the later ones.
    static bool first = true;
    if (std::exchange(first, false))
        startupMark("first poll sent");
    // Network trouble lets the poll's connection go (`_send`): the next poll connects afresh.
    const ApiTransport::Answer answer = co_await _transport._send(reply, limit);
    // An unreadable body does not throw at this point, so the status is judged first. A 401
    // carrying an HTML page still ends as SessionRefused; an unreadable body is reported as
    // BadAnswer only with status 200.
    std::optional<json::Document> object = json::Document::parseObject(answer.body);
    const QString reason = ApiTransport::_reason(object ? object->object() : json::Object(), answer.status);
    // These two get a type of their own, so the caller can tell a refused session from other
    // refusals. The test must stand before the general one, which would catch them as well.
    if (answer.status == 401 || answer.status == 403)
        throw SessionRefused(reason);
    if (answer.status != 200)
        throw Refused(reason);
    if (!object)
        throw BadAnswer(QStringLiteral("watch"));
    co_return std::move(*object);
}

QCoro::Task<OrderPage> ApiOperations::orders() {
    // The count is taken before the wait and compared after it. Looking for a token instead would
    // miss a sign-out followed by a new sign-in; the counter has moved on, say from 4 to 5, and
    // the late answer is not stored.
    const quint64 signOuts = _session.signOuts();
    const json::Document answer = co_await _call("GET", QStringLiteral("/marts/me/orders?limit=200"));
    OrderPage page = OrderPage::fromJson(answer.object());
    // An answer that lands after a sign-out belongs to a session that is gone: it is neither stored
    // (the next account would be shown it offline) nor printed from.
    if (signOuts == _session.signOuts()) {
        _copies._cache(QStringLiteral("orders"), answer);
        Q_EMIT ordersListed(page.items);
    }
    // The caller gets the page even after a sign-out; only the copy and the signal are held back.
    co_return page;
}

// Older orders are neither stored nor announced through ordersListed, so the stored copy stays the
// one written by orders().
QCoro::Task<OrderPage> ApiOperations::ordersBefore(qint64 beforeId) {
    const json::Document answer =
        co_await _call("GET", QStringLiteral("/marts/me/orders?limit=200&before_id=%1").arg(beforeId));
    co_return OrderPage::fromJson(answer.object());
}

// Only the order's id goes into the path. The order returned is read from the server's answer, not
// made by changing the one passed in.
QCoro::Task<RadaOrder> ApiOperations::setStatus(RadaOrder order, OrderStatus status, QString reason) {
    const QByteArray body = json::OrderedObject()
                                .text(QLatin1StringView("status"), wireName(status))
                                .text(QLatin1StringView("reason"), reason)
                                .toJson();
    const json::Document answer = co_await _call("PATCH", QStringLiteral("/marts/me/orders/%1").arg(order.id), body);
    co_return RadaOrder::fromJson(answer.object());
}

QCoro::Task<QSet<int>> ApiOperations::setPicked(qint64 orderId, QSet<int> picked) {
    // A QSet has no fixed order; sorting makes equal sets give equal bodies, so 7, 2 and 5 are
    // sent as 2, 5, 7. The whole set is sent, not just what changed.
    QList<int> sorted(picked.begin(), picked.end());
    std::sort(sorted.begin(), sorted.end());
    const QByteArray body = json::OrderedObject().integers(QLatin1StringView("picked"), sorted).toJson();
    const json::Document answer =
        co_await _call("PUT", QStringLiteral("/marts/me/orders/%1/picked").arg(orderId), body);
    // The set returned is what the server's answer holds, which may differ from what was asked
    // for.
    const QList<int> list = pickedFrom(answer.object());
    const QSet<int> stored(list.begin(), list.end());
    co_return stored;
}

QCoro::Task<std::optional<CourierSpot>> ApiOperations::courierSpot(qint64 orderId) {
    // The wait lies inside the try, so network trouble is caught here along with a failed reading.
    // The caller gets no position instead of an exception.
    try {
        const ApiTransport::Answer answer = co_await _transport._send(_transport.network().get(
            _transport.request(QStringLiteral("/marts/me/orders/%1/spot").arg(orderId), _session.headers())));
        if (answer.status != 200)
            co_return std::nullopt;
        co_return CourierSpot::fromJson(ApiTransport::_json(answer.body).object());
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

// Reads "item" alone and does not fall back to the whole answer as _item() does.
MartProduct itemOrDefaults(const json::Object &answer) {
    return MartProduct::fromJson(answer.value(QLatin1StringView("item")).toObject());
}
} // namespace

QCoro::Task<QList<MartProduct>> ApiOperations::products() {
    const quint64 signOuts = _session.signOuts();
    const json::Document answer = co_await _call("GET", QStringLiteral("/marts/me/products"));
    if (signOuts == _session.signOuts()) // not stored after a sign-out
        _copies._cache(QStringLiteral("products"), answer);
    co_return productList(answer.object());
}

// The product returned is read from the answer, so what the server filled in or changed reaches
// the caller; saveProduct() does the same.
QCoro::Task<MartProduct> ApiOperations::addProduct(MartProduct product) {
    const json::Document answer = co_await _call("POST", QStringLiteral("/marts/me/products"), product.toJson());
    co_return MartProduct::fromJson(_item(answer.object()));
}

QCoro::Task<MartProduct> ApiOperations::saveProduct(MartProduct product) {
    const json::Document answer =
        co_await _call("PATCH", QStringLiteral("/marts/me/products/%1").arg(product.id), product.toJson());
    co_return MartProduct::fromJson(_item(answer.object()));
}

// The answer's content is dropped; a refusal still reaches the caller as the exception from
// _call().
QCoro::Task<> ApiOperations::deleteProduct(qint64 productId) {
    co_await _call("DELETE", QStringLiteral("/marts/me/products/%1").arg(productId));
}

QCoro::Task<MartProduct> ApiOperations::setSale(qint64 productId, std::optional<QDateTime> end, qint64 price) {
    // The end is sent as local time to the minute, without seconds or a zone: 18:30:45 goes out as
    // 18:30. No end is sent as an empty text, and so is the start in each case.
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

QCoro::Task<MartProduct> ApiOperations::uploadProductPhoto(qint64 productId, QString filePath) {
    // Owned here at first, so that the throw below frees the file if it cannot be opened.
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("사진 파일을 열 수 없어요. (%1)").arg(file->errorString()));
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"image\"; filename=\"" +
                                                 quotedParameter(QFileInfo(filePath).fileName()) + "\"");
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    part.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    // The part does not take over the device, and the file is read while the request is being
    // sent. It must therefore stay open and alive beyond this function's setup, which the change
    // of owner on the next line provides.
    part.setBodyDevice(file.get());
    file.release()->setParent(multipart); // streamed from disk, freed with the request
    multipart->append(part);
    const QString sentWith = _session.token();
    const ApiTransport::Answer answer = co_await _transport._sendUpload(
        _transport.request(QStringLiteral("/marts/me/products/%1/photo").arg(productId), _session.headers()),
        multipart);
    const json::Document object = ApiTransport::_json(answer.body);
    // The upload does not pass through _call(), so the status test is repeated here with the token
    // kept from before the sending.
    if (answer.status != 200)
        throw Refused(_transport._detail(object.object(), answer.status, sentWith));
    co_return itemOrDefaults(object.object());
}

// ---------------------------------------------------------------- mart

QCoro::Task<MartInfo> ApiOperations::me() {
    const json::Document answer = co_await _call("GET", QStringLiteral("/marts/me"));
    co_return MartInfo::fromJson(answer.object());
}

QCoro::Task<MartSettings> ApiOperations::settings() {
    const json::Document answer = co_await _call("GET", QStringLiteral("/marts/me/settings"));
    co_return MartSettings::fromJson(answer.object());
}

// Returns the settings as the server's answer states them, not the ones passed in.
QCoro::Task<MartSettings> ApiOperations::saveSettings(MartSettings settings) {
    const json::Document answer = co_await _call("PUT", QStringLiteral("/marts/me/settings"), settings.toJson());
    co_return MartSettings::fromJson(answer.object());
}

// ---------------------------------------------------------------- statistics

QCoro::Task<OrderStats> ApiOperations::stats(int year) {
    const json::Document answer = co_await _call("GET", QStringLiteral("/marts/me/stats?year=%1").arg(year));
    co_return OrderStats::fromJson(answer.object());
}

// Both numbers go out as they are, without padding: March is month=3.
QCoro::Task<MonthDays> ApiOperations::statsDays(int year, int month) {
    const json::Document answer =
        co_await _call("GET", QStringLiteral("/marts/me/stats/days?year=%1&month=%2").arg(year).arg(month));
    co_return MonthDays::fromJson(answer.object());
}
