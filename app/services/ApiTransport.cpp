#include "ApiTransport.h"

#include "Failure.h"
#include "ReplyWait.h"
#include "config/Config.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>
#include <utility>

namespace {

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

} // namespace

ApiTransport::ApiTransport() = default;

QNetworkAccessManager &ApiTransport::network() {
    if (!_network) {
        _network = new QNetworkAccessManager(this);
        Q_EMIT networkMade(_network);
    }
    return *_network;
}

QNetworkAccessManager &ApiTransport::pollNetwork() {
    if (!_pollNetwork) {
        _pollNetwork = new QNetworkAccessManager(this);
        Q_EMIT pollNetworkMade(_pollNetwork);
    }
    return *_pollNetwork;
}

void ApiTransport::dropPollConnection() { _retire(std::exchange(_pollNetwork, nullptr)); }

void ApiTransport::dropConnections() {
    _retire(std::exchange(_pollNetwork, nullptr));
    _retire(std::exchange(_network, nullptr));
}

void ApiTransport::_dropNetwork(QNetworkAccessManager *manager) {
    if (!manager)
        return;
    if (manager == _pollNetwork)
        dropPollConnection();
    else if (manager == _network)
        _retire(std::exchange(_network, nullptr));
}

void ApiTransport::_retire(QNetworkAccessManager *old) {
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

QNetworkRequest ApiTransport::request(const QString &pathAndQuery, const Headers &headers) const {
    QNetworkRequest r(QUrl(config::apiBaseUrl() + pathAndQuery));
    for (const auto &[name, value] : headers)
        r.setRawHeader(name, value);
    return r;
}

QCoro::Task<ApiTransport::Answer> ApiTransport::_send(QNetworkReply *reply, std::chrono::milliseconds wait) {
    // Network trouble on a connection of the client's: the next requests connect afresh instead of
    // riding a pooled connection that may be dead (a change of network, a half-open connection).
    const QPointer<QNetworkAccessManager> manager = reply->manager();
    auto trouble = [this, &manager](const QString &message) {
        _dropNetwork(manager.data());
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

QCoro::Task<ApiTransport::Answer> ApiTransport::fetch(QString pathAndQuery, std::chrono::milliseconds limit) {
    co_return co_await _send(network().get(request(pathAndQuery)), limit);
}

QCoro::Task<ApiTransport::Answer> ApiTransport::_sendUpload(QNetworkRequest request, QHttpMultiPart *multipart) {
    QNetworkReply *reply = network().post(request, multipart);
    multipart->setParent(reply);
    co_return co_await _send(reply, 45s);
}

json::Document ApiTransport::_json(const QByteArray &body) {
    return json::Document::parseObject(body).value_or(json::Document());
}

QString ApiTransport::_reason(const json::Object &answer, int status) {
    const QString d = json::text(answer, QLatin1StringView("detail"));
    if (!d.isEmpty())
        return d;
    return status < 500 ? QStringLiteral("요청이 안 됐어요(%1).").arg(status)
                        : QStringLiteral("서버가 잠깐 쉬고 있어요(%1).").arg(status);
}

QString ApiTransport::_detail(const json::Object &answer, int status, const QString &sentWith) {
    // The session signs out only when `sentWith` is still its token: an answer to a request sent
    // before a sign-out and a new sign-in, or before a renewal, speaks of a token that is no longer ours.
    if (status == 401 || status == 403)
        Q_EMIT sessionRefused(sentWith);
    return _reason(answer, status);
}
