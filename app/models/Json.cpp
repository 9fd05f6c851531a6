#include "Json.h"

#include "services/Failure.h"

#include <QJsonDocument>
#include <QLocale>
#include <cmath>
#include <limits>

namespace json {

qint64 toInteger(const QJsonValue &v) {
    // JSON integers that fit in 64 bits are kept exactly; other numbers go through the real value.
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    if (const qint64 exact = v.toInteger(none); exact != none)
        return exact;
    const double t = std::trunc(v.toDouble());
    if (std::isnan(t))
        return 0;
    if (t >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (t <= -9.2233720368547758e18)
        return none;
    return static_cast<qint64>(t);
}

static QString keyName(QLatin1StringView key) { return QString(key); }

qint64 integer(const QJsonObject &o, QLatin1StringView key, qint64 fallback) {
    const auto v = o.value(key);
    if (absent(v))
        return fallback;
    if (!v.isDouble())
        throw BadAnswer(keyName(key));
    return toInteger(v);
}

std::optional<qint64> maybeInteger(const QJsonObject &o, QLatin1StringView key) {
    const auto v = o.value(key);
    if (absent(v))
        return std::nullopt;
    if (!v.isDouble())
        throw BadAnswer(keyName(key));
    return toInteger(v);
}

std::optional<double> real(const QJsonObject &o, QLatin1StringView key) {
    const auto v = o.value(key);
    if (absent(v))
        return std::nullopt;
    if (!v.isDouble())
        throw BadAnswer(keyName(key));
    return v.toDouble();
}

QString textOf(const QJsonValue &v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::trunc(d) == d && std::abs(d) < 9.2e18)
            return QString::number(toInteger(v));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

QString text(const QJsonObject &o, QLatin1StringView key) { return textOf(o.value(key)); }

namespace {
// Reads ISO 8601 text left to right; every step fails without moving on a mismatch.
struct IsoReader {
    QStringView t;
    qsizetype i = 0;

    bool at(char16_t c) const { return i < t.size() && t[i] == c; }
    bool take(char16_t c) { return at(c) ? (++i, true) : false; }
    bool digit() const { return i < t.size() && t[i] >= u'0' && t[i] <= u'9'; }
    // Exactly n ASCII digits.
    bool number(int n, int &out) {
        if (i + n > t.size())
            return false;
        int v = 0;
        for (int k = 0; k < n; ++k) {
            const char16_t c = t[i + k].unicode();
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        i += n;
        out = v;
        return true;
    }
};

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (after H. Hinnant's days_from_civil).
qint64 civilDays(qint64 y, int m, int d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
} // namespace

std::optional<QDateTime> parseDateTime(const QString &text) {
    // date [(T|blank) hh:mm[:ss[(.|,)fraction]]] [blanks] [Z | ±hh[[:]mm]]
    IsoReader r{QStringView(text).trimmed()};
    int year, month, day;
    if (!r.number(4, year) || !r.take(u'-') || !r.number(2, month) || !r.take(u'-') || !r.number(2, day))
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (r.take(u'T') || r.take(u' ')) {
        if (!r.number(2, hour) || !r.take(u':') || !r.number(2, minute))
            return std::nullopt;
        if (r.take(u':')) {
            if (!r.number(2, second))
                return std::nullopt;
            if (r.take(u'.') || r.take(u',')) {
                if (!r.digit())
                    return std::nullopt;
                // The first three digits are milliseconds; finer digits are dropped.
                int k = 0;
                for (; r.digit(); ++k, ++r.i)
                    if (k < 3)
                        ms = ms * 10 + (r.t[r.i].unicode() - u'0');
                for (; k < 3; ++k)
                    ms *= 10;
            }
        }
    }
    while (r.i < r.t.size() && r.t[r.i].isSpace())
        ++r.i;
    std::optional<int> offset;
    if (r.take(u'Z') || r.take(u'z')) {
        offset = 0;
    } else if (r.at(u'+') || r.at(u'-')) {
        const int sign = r.t[r.i] == u'-' ? -1 : 1;
        ++r.i;
        int hours = 0, minutes = 0;
        if (!r.number(2, hours))
            return std::nullopt;
        if (r.take(u':')) {
            if (!r.number(2, minutes))
                return std::nullopt;
        } else if (r.digit() && !r.number(2, minutes)) {
            return std::nullopt;
        }
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offset = sign * (hours * 60 + minutes) * 60;
    }
    if (r.i != r.t.size())
        return std::nullopt;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second, ms))
        return std::nullopt;
    if (!offset)
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::LocalTime);
    // A zoned time: its instant by calendar arithmetic, then one conversion to local time.
    const qint64 seconds = ((civilDays(year, month, day) * 24 + hour) * 60 + minute) * 60 + second - *offset;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + ms, Qt::LocalTime);
}

std::optional<QDateTime> dateTimeOf(const QJsonValue &v) {
    if (absent(v))
        return std::nullopt;
    return parseDateTime(textOf(v));
}

std::optional<QDateTime> dateTime(const QJsonObject &o, QLatin1StringView key) { return dateTimeOf(o.value(key)); }

QJsonArray list(const QJsonObject &o, QLatin1StringView key) {
    const auto v = o.value(key);
    if (absent(v))
        return {};
    if (!v.isArray())
        throw BadAnswer(keyName(key));
    return v.toArray();
}

QList<QJsonObject> objects(const QJsonObject &o, QLatin1StringView key) {
    const QJsonArray a = list(o, key);
    QList<QJsonObject> out;
    out.reserve(a.size());
    for (const auto &e : a)
        if (e.isObject())
            out.append(e.toObject());
    return out;
}

QString localIso(const QDateTime &t) {
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

namespace {
// Qt's writer for one scalar: the compact text of a one-entry list without its brackets.
QByteArray scalarText(const QJsonValue &v) {
    const QByteArray listText = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return listText.mid(1, listText.size() - 2);
}
QByteArray quoted(const QString &s) { return scalarText(QJsonValue(s)); }
QByteArray number(double v) { return scalarText(QJsonValue(v)); }
} // namespace

QByteArray array(const QList<QByteArray> &jsonTexts) {
    QByteArray out("[");
    for (qsizetype i = 0; i < jsonTexts.size(); ++i) {
        if (i)
            out += ',';
        out += jsonTexts[i];
    }
    out += ']';
    return out;
}

void OrderedObject::_key(QLatin1StringView key) {
    _body += _body.isEmpty() ? '{' : ',';
    _body += quoted(QString(key));
    _body += ':';
}

OrderedObject &OrderedObject::integer(QLatin1StringView key, qint64 v) {
    _key(key);
    _body += QByteArray::number(v);
    return *this;
}

OrderedObject &OrderedObject::real(QLatin1StringView key, double v) {
    _key(key);
    _body += number(v);
    return *this;
}

OrderedObject &OrderedObject::boolean(QLatin1StringView key, bool v) {
    _key(key);
    _body += v ? "true" : "false";
    return *this;
}

OrderedObject &OrderedObject::text(QLatin1StringView key, const QString &v) {
    _key(key);
    _body += quoted(v);
    return *this;
}

OrderedObject &OrderedObject::null(QLatin1StringView key) {
    _key(key);
    _body += "null";
    return *this;
}

namespace {
template <class Int> QByteArray integerList(const QList<Int> &v) {
    QList<QByteArray> texts;
    texts.reserve(v.size());
    for (const Int i : v)
        texts.append(QByteArray::number(i));
    return array(texts);
}
} // namespace

OrderedObject &OrderedObject::integers(QLatin1StringView key, const QList<qint64> &v) {
    return raw(key, integerList(v));
}

OrderedObject &OrderedObject::integers(QLatin1StringView key, const QList<int> &v) {
    return raw(key, integerList(v));
}

OrderedObject &OrderedObject::raw(QLatin1StringView key, const QByteArray &jsonText) {
    _key(key);
    _body += jsonText;
    return *this;
}

QByteArray OrderedObject::toJson() const { return _body.isEmpty() ? QByteArray("{}") : _body + '}'; }

} // namespace json
