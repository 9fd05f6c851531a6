#pragma once
// The common reading rules for the server's JSON. A missing member and a JSON null are treated alike.
// A member of the wrong JSON type throws BadAnswer, which makes the operation that reads it fail.

#include "AppExport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace json {

inline bool absent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

// A JSON number as a 64-bit integer, a fraction cut toward zero (out-of-range values clamp).
APP_EXPORT qint64 toInteger(const QJsonValue &v);

// integer: must be a number when present; missing gives `fallback`.
APP_EXPORT qint64 integer(const QJsonObject &o, QLatin1StringView key, qint64 fallback = 0);
// integer or none.
APP_EXPORT std::optional<qint64> maybeInteger(const QJsonObject &o, QLatin1StringView key);
// real: must be a number when present; missing gives none.
APP_EXPORT std::optional<double> real(const QJsonObject &o, QLatin1StringView key);
// text form: a text unchanged, a number in decimal, true/false; missing gives the empty text.
APP_EXPORT QString textOf(const QJsonValue &v);
APP_EXPORT QString text(const QJsonObject &o, QLatin1StringView key);
// flag: yes only for the JSON value true.
inline bool flag(const QJsonObject &o, QLatin1StringView key) {
    const auto v = o.value(key);
    return v.isBool() && v.toBool();
}
// yes unless the member is the JSON value false.
inline bool flagDefaultYes(const QJsonObject &o, QLatin1StringView key) {
    const auto v = o.value(key);
    return !(v.isBool() && !v.toBool());
}
// An ISO 8601 date or date-time (T or a blank; optional seconds, fraction, Z or offset) as local time.
APP_EXPORT std::optional<QDateTime> parseDateTime(const QString &text);
APP_EXPORT std::optional<QDateTime> dateTime(const QJsonObject &o, QLatin1StringView key);
// list of objects: non-objects skipped; missing gives the empty list; a non-list throws.
APP_EXPORT QList<QJsonObject> objects(const QJsonObject &o, QLatin1StringView key);
// A list member that must be a list when present (missing gives the empty list).
APP_EXPORT QJsonArray list(const QJsonObject &o, QLatin1StringView key);

// Local time in ISO 8601 extended form with milliseconds and no zone (2025-03-01T09:15:02.123).
APP_EXPORT QString localIso(const QDateTime &t);

} // namespace json
