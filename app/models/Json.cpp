#include "Json.h"

#include "services/Failure.h"

#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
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

std::optional<QDateTime> parseDateTime(const QString &text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    int ms = 0;
    if (const QString frac = m.captured(7); !frac.isEmpty())
        ms = (frac + QStringLiteral("00")).left(3).toInt();
    const QTime time(m.captured(4).isEmpty() ? 0 : m.captured(4).toInt(),
                     m.captured(5).isEmpty() ? 0 : m.captured(5).toInt(),
                     m.captured(6).isEmpty() ? 0 : m.captured(6).toInt(), ms);
    if (!time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    int offset = 0;
    if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
        const QString digits = QString(zone).remove(QLatin1Char(':'));
        const int hours = digits.mid(1, 2).toInt();
        const int minutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (hours * 60 + minutes) * 60 * (digits.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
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
