#pragma once
// The common reading rules for the server's JSON. A missing member and a JSON null are treated alike.
// A member of the wrong JSON type throws BadAnswer, which makes the operation that reads it fail.

#include "AppExport.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <algorithm>
#include <limits>
#include <optional>

namespace json {

inline bool absent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

// A JSON number as a 64-bit integer, a fraction cut toward zero (out-of-range values clamp).
APP_EXPORT qint64 toInteger(const QJsonValue &v);

// integer: must be a number when present; missing gives `fallback`.
APP_EXPORT qint64 integer(const QJsonObject &o, QLatin1StringView key, qint64 fallback = 0);
// integer as an int (day, month, year, index): values beyond the int range are clamped.
inline int clampToInt(qint64 v) {
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
inline int smallInteger(const QJsonObject &o, QLatin1StringView key, int fallback = 0) {
    return clampToInt(integer(o, key, fallback));
}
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
// date-time of a member value: its text form read as above; missing, null or unreadable gives none.
APP_EXPORT std::optional<QDateTime> dateTimeOf(const QJsonValue &v);
APP_EXPORT std::optional<QDateTime> dateTime(const QJsonObject &o, QLatin1StringView key);
// list of objects: non-objects skipped; missing gives the empty list; a non-list throws.
APP_EXPORT QList<QJsonObject> objects(const QJsonObject &o, QLatin1StringView key);
// A list member that must be a list when present (missing gives the empty list).
APP_EXPORT QJsonArray list(const QJsonObject &o, QLatin1StringView key);

// list of objects read into records: T::fromJson of every object entry, non-objects skipped.
template <class T> QList<T> records(const QJsonObject &o, QLatin1StringView key) {
    const QJsonArray a = list(o, key);
    QList<T> out;
    out.reserve(a.size());
    for (const QJsonValue &e : a)
        if (e.isObject())
            out.append(T::fromJson(e.toObject()));
    return out;
}

// Local time in ISO 8601 extended form with milliseconds and no zone (2025-03-01T09:15:02.123).
APP_EXPORT QString localIso(const QDateTime &t);

// A JSON object written as UTF-8 text with its members in the order they are added (QJsonObject
// sorts its keys, but request bodies keep the order the server is told). Strings and reals are
// written by Qt's own JSON writer, so escaping and number forms match QJsonDocument's.
//     json::OrderedObject().text("status"_L1, "accepted").text("reason"_L1, "").toJson()
//     == R"({"status":"accepted","reason":""})"
class APP_EXPORT OrderedObject {
public:
    OrderedObject &integer(QLatin1StringView key, qint64 v);
    OrderedObject &real(QLatin1StringView key, double v);
    OrderedObject &boolean(QLatin1StringView key, bool v);
    OrderedObject &text(QLatin1StringView key, const QString &v);
    OrderedObject &null(QLatin1StringView key);
    // A list of integers, in the given order.
    OrderedObject &integers(QLatin1StringView key, const QList<qint64> &v);
    OrderedObject &integers(QLatin1StringView key, const QList<int> &v);
    // A member whose value is JSON text written elsewhere (a nested object or a list), taken as is.
    OrderedObject &raw(QLatin1StringView key, const QByteArray &jsonText);

    // The object's text: {"a":1,"b":"x"}; {} when nothing was added.
    QByteArray toJson() const;

private:
    void _key(QLatin1StringView key);
    QByteArray _body;
};

// A JSON list of values already written as JSON text: [a,b,c].
APP_EXPORT QByteArray array(const QList<QByteArray> &jsonTexts);

} // namespace json
