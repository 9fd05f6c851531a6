#include "Json.h"

#include "services/Failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

#include <simdjson.h>

#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <string_view>
#include <type_traits>

namespace json {

namespace dom = simdjson::dom;

// ---------------------------------------------------------------- views into a parsed document

// A Node is the parser's own reference to a value: the document and the value's place in it.
static_assert(sizeof(Node) == sizeof(dom::element) && sizeof(Node) == sizeof(dom::object) &&
              sizeof(Node) == sizeof(dom::array) && sizeof(Node) == sizeof(dom::array::iterator));
static_assert(std::is_trivially_copyable_v<dom::element> && std::is_trivially_copyable_v<dom::object> &&
              std::is_trivially_copyable_v<dom::array> && std::is_trivially_copyable_v<dom::array::iterator>);

struct Access {
    template <class T> static T as(const Node &n) { return std::bit_cast<T>(n); }
    template <class T> static Node nodeOf(const T &t) { return std::bit_cast<Node>(t); }

    static Value value(const dom::element &e) {
        Value v;
        v._node = nodeOf(e);
        switch (e.type()) {
        case dom::element_type::ARRAY:
            v._type = Value::Type::array;
            break;
        case dom::element_type::OBJECT:
            v._type = Value::Type::object;
            break;
        case dom::element_type::INT64:
        case dom::element_type::UINT64:
        case dom::element_type::DOUBLE:
            v._type = Value::Type::number;
            break;
        case dom::element_type::STRING:
            v._type = Value::Type::string;
            break;
        case dom::element_type::BOOL:
            v._type = Value::Type::boolean;
            break;
        case dom::element_type::NULL_VALUE:
            v._type = Value::Type::null;
            break;
        }
        return v;
    }
    static dom::element element(const Value &v) { return as<dom::element>(v._node); }
    static bool some(const Node &n) { return n.doc != nullptr; }
    static const Node &node(const Value &v) { return v._node; }
    static const Node &node(const Object &o) { return o._node; }
    static const Node &node(const Array &a) { return a._node; }
    static const Node &node(const Array::const_iterator &i) { return i._node; }
    static Object object(const Node &n) {
        Object o;
        o._node = n;
        return o;
    }
    static Array array(const Node &n) {
        Array a;
        a._node = n;
        return a;
    }
    static Array::const_iterator iterator(const dom::array::iterator &i) {
        Array::const_iterator out;
        out._node = nodeOf(i);
        return out;
    }
    // The value of an empty object that belongs to no document.
    static Value emptyObject() {
        Value v;
        v._type = Value::Type::object;
        return v;
    }
};

namespace {
std::string_view stringOf(const Value &v) {
    std::string_view s;
    if (!v.isString() || !Access::some(Access::node(v)) || Access::element(v).get_string().get(s))
        return {};
    return s;
}
} // namespace

bool Value::toBool() const {
    bool b = false;
    return isBool() && !Access::element(*this).get_bool().get(b) && b;
}

double Value::toDouble() const {
    double d = 0;
    if (!isNumber() || Access::element(*this).get_double().get(d))
        return 0;
    return d;
}

QByteArrayView Value::utf8() const {
    const std::string_view s = stringOf(*this);
    return QByteArrayView(s.data(), qsizetype(s.size()));
}

QString Value::toString() const {
    const std::string_view s = stringOf(*this);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

Object Value::toObject() const { return isObject() ? Access::object(_node) : Object(); }

Array Value::toArray() const { return isArray() ? Access::array(_node) : Array(); }

QByteArray Value::toJson() const {
    if (isMissing())
        return {};
    if (!Access::some(_node))
        return isObject() ? QByteArray("{}") : QByteArray();
    const std::string text = simdjson::minify(Access::element(*this));
    return QByteArray(text.data(), qsizetype(text.size()));
}

Value Object::value(QLatin1StringView key) const {
    if (!Access::some(_node))
        return {};
    dom::element e;
    if (Access::as<dom::object>(_node).at_key(std::string_view(key.data(), size_t(key.size()))).get(e))
        return {};
    return Access::value(e);
}

qsizetype Object::size() const {
    return Access::some(_node) ? qsizetype(Access::as<dom::object>(_node).size()) : 0;
}

QByteArray Object::toJson() const {
    return Access::some(_node) ? Access::value(Access::as<dom::element>(_node)).toJson() : QByteArray("{}");
}

Value Array::const_iterator::operator*() const { return Access::value(*Access::as<dom::array::iterator>(_node)); }

Array::const_iterator &Array::const_iterator::operator++() {
    auto i = Access::as<dom::array::iterator>(_node);
    ++i;
    _node = Access::nodeOf(i);
    return *this;
}

Array::const_iterator Array::begin() const {
    return Access::some(_node) ? Access::iterator(Access::as<dom::array>(_node).begin()) : const_iterator();
}

Array::const_iterator Array::end() const {
    return Access::some(_node) ? Access::iterator(Access::as<dom::array>(_node).end()) : const_iterator();
}

qsizetype Array::size() const {
    return Access::some(_node) ? qsizetype(Access::as<dom::array>(_node).size()) : 0;
}

struct Document::Impl {
    dom::document doc;
    Value root = Access::emptyObject();
};

Document::Document() : _d(std::make_unique<Impl>()) {}
Document::Document(Document &&) noexcept = default;
Document &Document::operator=(Document &&) noexcept = default;
Document::~Document() = default;

std::optional<Document> Document::parse(QByteArrayView text) {
    // No text is no JSON; simdjson would also be handed a null pointer to copy from.
    if (text.isEmpty())
        return std::nullopt;
    // One parser per thread keeps its working buffers between answers; the document owns the result.
    thread_local dom::parser parser;
    Document d;
    dom::element root;
    auto error = parser.parse_into_document(d._d->doc, text.data(), size_t(text.size())).get(root);
    if (error == simdjson::NUMBER_ERROR) {
        // simdjson refuses integers beyond 64 bits, which are valid JSON. Such a rare answer is read
        // by Qt (which takes them as reals) and written again in its number forms.
        QJsonParseError qtError;
        const QJsonDocument qt = QJsonDocument::fromJson(text.toByteArray(), &qtError);
        if (qtError.error != QJsonParseError::NoError)
            return std::nullopt;
        const QByteArray again = qt.toJson(QJsonDocument::Compact);
        error = parser.parse_into_document(d._d->doc, again.data(), size_t(again.size())).get(root);
    }
    if (error)
        return std::nullopt;
    d._d->root = Access::value(root);
    return d;
}

std::optional<Document> Document::parseObject(QByteArrayView text) {
    std::optional<Document> d = parse(text);
    if (d && !d->root().isObject())
        return std::nullopt;
    return d;
}

Value Document::root() const { return _d ? _d->root : Access::emptyObject(); }

// ---------------------------------------------------------------- reading rules

qint64 toInteger(const Value &v) {
    if (!v.isNumber() || !Access::some(Access::node(v)))
        return 0;
    const dom::element e = Access::element(v);
    int64_t exact = 0;
    if (e.type() == dom::element_type::INT64 && !e.get_int64().get(exact))
        return exact;
    if (e.type() == dom::element_type::UINT64)
        return std::numeric_limits<qint64>::max(); // above the largest 64-bit signed integer
    const double t = std::trunc(v.toDouble());
    if (std::isnan(t))
        return 0;
    if (t >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (t <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(t);
}

static QString keyName(QLatin1StringView key) { return QString(key); }

qint64 integer(const Object &o, QLatin1StringView key, qint64 fallback) {
    const Value v = o.value(key);
    if (absent(v))
        return fallback;
    if (!v.isNumber())
        throw BadAnswer(keyName(key));
    return toInteger(v);
}

std::optional<qint64> maybeInteger(const Object &o, QLatin1StringView key) {
    const Value v = o.value(key);
    if (absent(v))
        return std::nullopt;
    if (!v.isNumber())
        throw BadAnswer(keyName(key));
    return toInteger(v);
}

std::optional<double> real(const Object &o, QLatin1StringView key) {
    const Value v = o.value(key);
    if (absent(v))
        return std::nullopt;
    if (!v.isNumber())
        throw BadAnswer(keyName(key));
    return v.toDouble();
}

QString textOf(const Value &v) {
    switch (v.type()) {
    case Value::Type::string:
        return v.toString();
    case Value::Type::boolean:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Value::Type::number: {
        const dom::element e = Access::element(v);
        uint64_t big = 0;
        if (e.type() == dom::element_type::UINT64 && !e.get_uint64().get(big))
            return QString::number(big);
        if (e.type() == dom::element_type::INT64)
            return QString::number(toInteger(v));
        const double d = v.toDouble();
        if (std::trunc(d) == d && std::abs(d) < 9.2e18)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case Value::Type::array:
    case Value::Type::object:
        return QString::fromUtf8(v.toJson());
    default:
        return {};
    }
}

QString text(const Object &o, QLatin1StringView key) { return textOf(o.value(key)); }

namespace {
// Reads ISO 8601 text left to right; every step fails without moving on a mismatch. `Char` is char
// for UTF-8 text known to be ASCII, char16_t for any other text.
template <class Char> struct IsoReader {
    std::basic_string_view<Char> t;
    size_t i = 0;

    bool at(char c) const { return i < t.size() && t[i] == Char(c); }
    bool take(char c) { return at(c) ? (++i, true) : false; }
    bool digit() const { return i < t.size() && t[i] >= Char('0') && t[i] <= Char('9'); }
    bool space() const {
        if (i >= t.size())
            return false;
        if constexpr (sizeof(Char) == 1)
            return t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r');
        else
            return QChar(t[i]).isSpace();
    }
    // Exactly n ASCII digits.
    bool number(int n, int &out) {
        if (i + size_t(n) > t.size())
            return false;
        int v = 0;
        for (int k = 0; k < n; ++k) {
            const Char c = t[i + size_t(k)];
            if (c < Char('0') || c > Char('9'))
                return false;
            v = v * 10 + int(c - Char('0'));
        }
        i += size_t(n);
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

constexpr qint64 dayMs = 86'400'000;

qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The local offset from UTC, looked up once per day and kept for a minute. Asking the system for
// local time is slow (the C library may look at the zone file on every call), and a page of orders
// holds hundreds of times that fall on a handful of days. A day whose offset changes (daylight
// saving) is not kept: its times are converted one by one.
class LocalOffsets {
public:
    // The offset in force at the UTC instant `ms`.
    int atInstant(qint64 ms) {
        const Day d = lookup(_instantDays, floorDiv(ms, dayMs), [](qint64 day) {
            return std::pair{offsetAt(day * dayMs), offsetAt(day * dayMs + dayMs - 1)};
        });
        return d.steady ? d.offset : offsetAt(ms);
    }
    // The offset for a wall-clock time given as milliseconds from 1970-01-01 00:00 wall-clock;
    // none on a day whose offset changes.
    std::optional<int> forWallClock(qint64 wallMs) {
        const Day d = lookup(_wallDays, floorDiv(wallMs, dayMs), [](qint64 day) {
            const QDate date = QDate(1970, 1, 1).addDays(day);
            return std::pair{QDateTime(date, QTime(0, 0), Qt::LocalTime).offsetFromUtc(),
                             QDateTime(date, QTime(23, 59, 59, 999), Qt::LocalTime).offsetFromUtc()};
        });
        return d.steady ? std::optional(d.offset) : std::nullopt;
    }

private:
    struct Day {
        qint64 day = std::numeric_limits<qint64>::min();
        int offset = 0;
        bool steady = false;
    };
    using Days = std::array<Day, 8>;

    static int offsetAt(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc(); }

    template <class Ends> Day lookup(Days &days, qint64 day, Ends ends) {
        const auto now = std::chrono::steady_clock::now();
        if (now - _since > std::chrono::minutes(1)) { // the zone may have been changed meanwhile
            _instantDays.fill(Day());
            _wallDays.fill(Day());
            _since = now;
        }
        for (const Day &d : days)
            if (d.day == day)
                return d;
        const auto [first, last] = ends(day);
        Day &slot = days[_next++ % days.size()];
        slot = Day{day, first, first == last};
        return slot;
    }

    Days _instantDays;
    Days _wallDays;
    size_t _next = 0;
    std::chrono::steady_clock::time_point _since = std::chrono::steady_clock::now();
};

LocalOffsets &localOffsets() {
    thread_local LocalOffsets offsets;
    return offsets;
}

// date [(T|blank) hh:mm[:ss[(.|,)fraction]]] [blanks] [Z | ±hh[[:]mm]], already trimmed.
template <class Char> std::optional<QDateTime> readIso(std::basic_string_view<Char> text) {
    IsoReader<Char> r{text};
    int year, month, day;
    if (!r.number(4, year) || !r.take('-') || !r.number(2, month) || !r.take('-') || !r.number(2, day))
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (r.take('T') || r.take(' ')) {
        if (!r.number(2, hour) || !r.take(':') || !r.number(2, minute))
            return std::nullopt;
        if (r.take(':')) {
            if (!r.number(2, second))
                return std::nullopt;
            if (r.take('.') || r.take(',')) {
                if (!r.digit())
                    return std::nullopt;
                // The first three digits are milliseconds; finer digits are dropped.
                int k = 0;
                for (; r.digit(); ++k, ++r.i)
                    if (k < 3)
                        ms = ms * 10 + int(r.t[r.i] - Char('0'));
                for (; k < 3; ++k)
                    ms *= 10;
            }
        }
    }
    while (r.space())
        ++r.i;
    std::optional<int> offset;
    if (r.take('Z') || r.take('z')) {
        offset = 0;
    } else if (r.at('+') || r.at('-')) {
        const int sign = r.at('-') ? -1 : 1;
        ++r.i;
        int hours = 0, minutes = 0;
        if (!r.number(2, hours))
            return std::nullopt;
        if (r.take(':')) {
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
    const qint64 wallMs = (((civilDays(year, month, day) * 24 + hour) * 60 + minute) * 60 + second) * 1000 + ms;
    LocalOffsets &offsets = localOffsets();
    if (!offset) {
        // A wall-clock time: local already.
        if (const auto local = offsets.forWallClock(wallMs))
            return QDateTime::fromMSecsSinceEpoch(wallMs - *local * 1000LL, Qt::OffsetFromUTC, *local);
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::LocalTime);
    }
    // A zoned time: its instant by calendar arithmetic, then the local offset of that instant.
    const qint64 instant = wallMs - *offset * 1000LL;
    return QDateTime::fromMSecsSinceEpoch(instant, Qt::OffsetFromUTC, offsets.atInstant(instant));
}

std::optional<QDateTime> readIsoUtf8(QByteArrayView text) {
    text = text.trimmed();
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) // not ASCII: leave it to the full reader
            return parseDateTime(QString::fromUtf8(text));
    return readIso(std::string_view(text.data(), size_t(text.size())));
}
} // namespace

std::optional<QDateTime> parseDateTime(const QString &text) {
    const QString trimmed = text.trimmed();
    return readIso(std::u16string_view(reinterpret_cast<const char16_t *>(trimmed.utf16()), size_t(trimmed.size())));
}

std::optional<QDateTime> dateTimeOf(const Value &v) {
    if (absent(v))
        return std::nullopt;
    if (v.isString())
        return readIsoUtf8(v.utf8());
    return parseDateTime(textOf(v));
}

std::optional<QDateTime> dateTime(const Object &o, QLatin1StringView key) { return dateTimeOf(o.value(key)); }

Array list(const Object &o, QLatin1StringView key) {
    const Value v = o.value(key);
    if (absent(v))
        return {};
    if (!v.isArray())
        throw BadAnswer(keyName(key));
    return v.toArray();
}

QList<Object> objects(const Object &o, QLatin1StringView key) {
    const Array a = list(o, key);
    QList<Object> out;
    out.reserve(a.size());
    for (const Value e : a)
        if (e.isObject())
            out.append(e.toObject());
    return out;
}

QString localIso(const QDateTime &t) {
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// ---------------------------------------------------------------- writing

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
