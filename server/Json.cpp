/*
 * Reads request bodies, query parameters and path captures into typed values, and writes JSON
 * answers. A reader returns a usable value, reports absence or throws HttpError, so a handler can
 * read its inputs in sequence without checking error codes. An HttpError carries what sendError
 * needs to write the refusal as a JSON object with a detail member.
 */
#include "Json.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <httplib.h>

#include <cmath>

// The base class gets a UTF-8 copy for what(), while the QString is kept for the answer.
HttpError::HttpError(int status, const QString &detail)
    : std::runtime_error(detail.toStdString()), status(status), detail(detail) {}

namespace json {

void send(httplib::Response &res, const QJsonObject &body, int status) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json; charset=utf-8");
}

void sendError(httplib::Response &res, int status, const QString &detail) {
    send(res, QJsonObject{{"detail", detail}}, status);
}

QString badValue(const char *key) { return QStringLiteral("%1 값이 맞지 않아요.").arg(QLatin1String(key)); }

QJsonObject body(const httplib::Request &req) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
    // Valid JSON that is not an object, such as an array, is refused too.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw HttpError(400, QStringLiteral("보낸 내용을 읽을 수 없어요. JSON 객체로 보내 주세요."));
    return doc.object();
}

std::optional<std::int64_t> integer(const QJsonObject &o, const char *key, std::int64_t min, std::int64_t max) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        throw HttpError(400, badValue(key));
    // The fraction is cut towards zero before the range check, so 3.9 is read as 3, and -0.5
    // passes a minimum of 0.
    const double d = std::trunc(v.toDouble());
    // 9.0e15 lies just below 2^53, up to which a double holds integers exactly. It also keeps the
    // cast in range under the default maximum, since double(INT64_MAX) rounds up to 2^63.
    if (!std::isfinite(d) || d < double(min) || d > double(max) || std::fabs(d) > 9.0e15)
        throw HttpError(400, badValue(key));
    return std::int64_t(d);
}

std::optional<bool> flag(const QJsonObject &o, const char *key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        throw HttpError(400, badValue(key));
    return v.toBool();
}

std::optional<QString> text(const QJsonObject &o, const char *key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw HttpError(400, badValue(key));
    return v.toString();
}

std::int64_t param(const httplib::Request &req, const char *name, std::int64_t fallback) {
    if (!req.has_param(name))
        return fallback;
    const QString s = QString::fromStdString(req.get_param_value(name)).trimmed();
    // A blank value counts as missing, while text such as 12a or a number too large for 64 bits is
    // a 400.
    if (s.isEmpty())
        return fallback;
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok);
    if (!ok)
        throw HttpError(400, badValue(name));
    return v;
}

double realParam(const httplib::Request &req, const char *name) {
    bool ok = false;
    const double v = QString::fromStdString(req.get_param_value(name)).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw HttpError(400, badValue(name));
    return v;
}

// The route's pattern must have a capture group. An id that overflows 64 bits is answered like an
// unknown one, with 404.
std::int64_t pathId(const httplib::Request &req, const QString &notFound) {
    bool ok = false;
    const qlonglong id = QString::fromStdString(req.matches[1]).toLongLong(&ok);
    if (!ok || id <= 0)
        throw HttpError(404, notFound);
    return id;
}

} // namespace json
