/*
 * Reads JSON text with simdjson into a Document and writes request bodies as plain bytes.
 * Document::parse fills the simdjson document inside Impl, and the views handed out from it carry
 * a Node that Access casts back to a simdjson type whenever a view is asked something. The reading
 * rules build on Object::value: integer, maybeInteger, real and list settle a missing or null
 * member first and then throw BadAnswer on a wrong type. Writing needs no Document: OrderedObject
 * appends each member to one buffer, and toJson() closes it.
 */
#include "Json.h"

#include "models/DateTime.h"
#include "models/Failure.h"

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
// std::bit_cast compiles only between trivially copyable types of equal size. The array iterator
// is checked as well because const_iterator keeps one in its Node.
static_assert(std::is_trivially_copyable_v<dom::element> && std::is_trivially_copyable_v<dom::object> &&
              std::is_trivially_copyable_v<dom::array> && std::is_trivially_copyable_v<dom::array::iterator>);

// The one bridge between the public views and simdjson. The views befriend it, so it can read and
// set their private members while Json.h needs no simdjson header.
struct Access {
    template <class T> static T as(const Node &n) { return std::bit_cast<T>(n); }
    template <class T> static Node nodeOf(const T &t) { return std::bit_cast<Node>(t); }

    // The type is settled once here, so later isX() checks don't look into the document. Three
    // simdjson number kinds collapse into number; toInteger and textOf ask the element again where
    // the difference matters.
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
        // The type is object but the node stays null: isObject() holds, toObject() gives an Object
        // without members, and toJson() writes {}.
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
    // get() returns an error code, so !get(b) means success, and only then is b looked at.
    return isBool() && !Access::element(*this).get_bool().get(b) && b;
}

// get_double also converts integer elements, so 5 gives 5.0. Integers beyond 2^53 may be rounded,
// which is why toInteger tries the exact form first.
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

// An element and the object or array it holds share one place in the document, so the Node is
// passed on unchanged.
Object Value::toObject() const { return isObject() ? Access::object(_node) : Object(); }

Array Value::toArray() const { return isArray() ? Access::array(_node) : Array(); }

QByteArray Value::toJson() const {
    if (isMissing())
        return {};
    // Of the values that are not missing, only the one from emptyObject() has no document.
    if (!Access::some(_node))
        return isObject() ? QByteArray("{}") : QByteArray();
    const std::string text = simdjson::minify(Access::element(*this));
    return QByteArray(text.data(), qsizetype(text.size()));
}

// at_key walks the members in order, so a look-up takes longer in a large object, and the first of
// several equal names wins. An error, such as no member of that name, gives the missing value.
Value Object::value(QLatin1StringView key) const {
    if (!Access::some(_node))
        return {};
    dom::element e;
    if (Access::as<dom::object>(_node).at_key(std::string_view(key.data(), size_t(key.size()))).get(e))
        return {};
    return Access::value(e);
}

qsizetype Object::size() const { return Access::some(_node) ? qsizetype(Access::as<dom::object>(_node).size()) : 0; }

QByteArray Object::toJson() const {
    return Access::some(_node) ? Access::value(Access::as<dom::element>(_node)).toJson() : QByteArray("{}");
}

Value Array::const_iterator::operator*() const { return Access::value(*Access::as<dom::array::iterator>(_node)); }

// The Node holds the bits of a simdjson iterator, so a step casts out a copy, advances it and
// stores it back. It must not be called on a default iterator or on end().
Array::const_iterator &Array::const_iterator::operator++() {
    auto i = Access::as<dom::array::iterator>(_node);
    ++i;
    _node = Access::nodeOf(i);
    return *this;
}

// Without a document, begin() and end() both give default iterators with index 0. They compare
// equal, so a loop over the empty list runs zero times.
Array::const_iterator Array::begin() const {
    return Access::some(_node) ? Access::iterator(Access::as<dom::array>(_node).begin()) : const_iterator();
}

Array::const_iterator Array::end() const {
    return Access::some(_node) ? Access::iterator(Access::as<dom::array>(_node).end()) : const_iterator();
}

// simdjson keeps this count in 24 bits and stops at 16777215, so for enormous lists it is a hint
// for reserve(), not a loop bound.
qsizetype Array::size() const { return Access::some(_node) ? qsizetype(Access::as<dom::array>(_node).size()) : 0; }

// Nodes hold the address of doc, so Impl lives on the heap: moving a Document moves only the
// pointer, and views taken earlier stay valid.
struct Document::Impl {
    dom::document doc;
    Value root = Access::emptyObject();
};

Document::Document() : _d(std::make_unique<Impl>()) {}
Document::Document(Document &&) noexcept = default;
Document &Document::operator=(Document &&) noexcept = default;
// Defaulted here and not in the header, because unique_ptr needs the complete Impl to delete it.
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
        // Qt keeps object members sorted by name, so toJson() of a document read this way can list
        // them in another order than the server sent.
        const QByteArray again = qt.toJson(QJsonDocument::Compact);
        // The document holds its own copy of the strings, so `again` may go away at the end of
        // this block.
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

// A moved-from Document has no Impl left and answers like an empty object.
Value Document::root() const { return _d ? _d->root : Access::emptyObject(); }

// ---------------------------------------------------------------- reading rules

qint64 toInteger(const Value &v) {
    if (!v.isNumber() || !Access::some(Access::node(v)))
        return 0;
    const dom::element e = Access::element(v);
    int64_t exact = 0;
    // Integers are taken without a detour through double, so 9007199254740993 keeps its last
    // digit.
    if (e.type() == dom::element_type::INT64 && !e.get_int64().get(exact))
        return exact;
    if (e.type() == dom::element_type::UINT64)
        return std::numeric_limits<qint64>::max(); // above the largest 64-bit signed integer
    // Reals are cut here: 2.9 becomes 2 and -2.9 becomes -2.
    const double t = std::trunc(v.toDouble());
    if (std::isnan(t))
        return 0;
    // The limit is 2^63, one above the largest qint64. Casting a double outside the range is
    // undefined behaviour, so both ends are tested before the cast.
    if (t >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (t <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(t);
}

static QString keyName(QLatin1StringView key) { return QString(key); }

// absent() comes before the type test: null gives the fallback, while the string "5" throws
// BadAnswer naming the key.
qint64 integer(const Object &o, QLatin1StringView key, qint64 fallback) {
    const Value v = o.value(key);
    if (absent(v))
        return fallback;
    if (!v.isNumber())
        throw BadAnswer(keyName(key));
    return toInteger(v);
}

// Keeps a missing member apart from a real 0, which integer() with its default fallback cannot do.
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
        // Integers above the qint64 maximum are printed from their unsigned form, because
        // toInteger would clamp them: 18446744073709551615 stays as it is.
        if (e.type() == dom::element_type::UINT64 && !e.get_uint64().get(big))
            return QString::number(big);
        if (e.type() == dom::element_type::INT64)
            return QString::number(toInteger(v));
        const double d = v.toDouble();
        // A whole real is printed without fraction or exponent: 3.0 gives 3, while 2.5 goes on to
        // the shortest form. The limit of 9.2e18 keeps the cast inside the qint64 range.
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

std::optional<QDateTime> parseDateTime(const QString &text) { return isotime::read(text); }

// A string is read from the document's bytes without building a QString first. Other types go
// through textOf, so a number is tried as its digits.
std::optional<QDateTime> dateTimeOf(const Value &v) {
    if (absent(v))
        return std::nullopt;
    if (v.isString())
        return isotime::readUtf8(v.utf8());
    return isotime::read(textOf(v));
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

// The returned Objects still point into the document, so the list must not outlive it.
QList<Object> objects(const Object &o, QLatin1StringView key) {
    const Array a = list(o, key);
    QList<Object> out;
    out.reserve(a.size());
    for (const Value e : a)
        if (e.isObject())
            out.append(e.toObject());
    return out;
}

QString localIso(const QDateTime &t) { return isotime::localIso(t); }

// ---------------------------------------------------------------- writing

namespace {
// Qt's writer for one scalar: the compact text of a one-entry list without its brackets.
QByteArray scalarText(const QJsonValue &v) {
    const QByteArray listText = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // Drops one byte at each end, so [2.5] becomes 2.5.
    return listText.mid(1, listText.size() - 2);
}
QByteArray quoted(const QString &s) { return scalarText(QJsonValue(s)); }
// Qt writes NaN and infinity as null, since JSON has no such numbers.
QByteArray number(double v) { return scalarText(QJsonValue(v)); }
} // namespace

// Entries are joined unchecked, so each must already be one complete JSON value. An empty list
// gives [].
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

// An empty _body means no member has been written yet, so the first call opens the brace and later
// calls add a comma. The caller must append exactly one value straight afterwards. Repeated keys
// are not detected and would both be written.
void OrderedObject::_key(QLatin1StringView key) {
    _body += _body.isEmpty() ? '{' : ',';
    _body += quoted(QString(key));
    _body += ':';
}

OrderedObject &OrderedObject::integer(QLatin1StringView key, qint64 v) {
    _key(key);
    // The digits are written directly, because number() takes a double and would turn
    // 9007199254740993 into 9007199254740992.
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

OrderedObject &OrderedObject::integers(QLatin1StringView key, const QList<int> &v) { return raw(key, integerList(v)); }

OrderedObject &OrderedObject::raw(QLatin1StringView key, const QByteArray &jsonText) {
    _key(key);
    _body += jsonText;
    return *this;
}

// The closing brace goes onto a copy. _body stays open, so members can still be added after a
// call.
QByteArray OrderedObject::toJson() const { return _body.isEmpty() ? QByteArray("{}") : _body + '}'; }

} // namespace json
