#pragma once
// The server's JSON: a parsed answer (Document) with read-only views into it (Value, Object, Array),
// and the common reading rules every record uses. A missing member and a JSON null are treated alike.
// A member of the wrong JSON type throws BadAnswer, which makes the operation that reads it fail.
//
// Views point into their Document and are valid while it lives; a Document can be moved freely.
// Read records (which own their data) before the Document goes away:
//     const json::Document answer = json::Document::parseObject(body).value_or(json::Document());
//     const OrderPage page = OrderPage::fromJson(answer.object());

#include "CoreExport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>

namespace json {

class Array;
class Object;

// Where a value sits inside its parsed document; only the parser behind Json.cpp reads it.
struct Node {
    const void *doc = nullptr;
    std::size_t index = 0;
};

// One value of a document. The default value is a missing member.
class CORE_EXPORT Value {
public:
    enum class Type : quint8 { missing, null, boolean, number, string, array, object };

    Value() = default;
    Type type() const { return _type; }
    bool isMissing() const { return _type == Type::missing; }
    bool isNull() const { return _type == Type::null; }
    bool isBool() const { return _type == Type::boolean; }
    bool isNumber() const { return _type == Type::number; }
    bool isString() const { return _type == Type::string; }
    bool isArray() const { return _type == Type::array; }
    bool isObject() const { return _type == Type::object; }

    bool toBool() const;         // the JSON value true; false for anything else
    double toDouble() const;     // a number as a real; 0 for anything else
    QString toString() const;    // a string; the empty text for anything else
    QByteArrayView utf8() const; // a string's UTF-8 bytes (inside the document); empty otherwise
    Object toObject() const;     // an object; the empty object for anything else
    Array toArray() const;       // a list; the empty list for anything else
    QByteArray toJson() const;   // compact JSON text of the value; empty for a missing one

private:
    friend struct Access;
    Type _type = Type::missing;
    Node _node;
};

// An object of a document. The default object is empty.
class CORE_EXPORT Object {
public:
    Object() = default;
    // The member named `key` (exact match); a missing value when there is none.
    Value value(QLatin1StringView key) const;
    Value operator[](QLatin1StringView key) const { return value(key); }
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    QByteArray toJson() const; // {} for the empty object

private:
    friend struct Access;
    Node _node;
};

// A list of a document. The default list is empty.
class CORE_EXPORT Array {
public:
    class CORE_EXPORT const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Value;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Value;

        const_iterator() = default;
        Value operator*() const;
        const_iterator &operator++();
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const const_iterator &o) const { return _node.index == o._node.index; }

    private:
        friend struct Access;
        Node _node;
    };

    Array() = default;
    const_iterator begin() const;
    const_iterator end() const;
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }

private:
    friend struct Access;
    Node _node;
};

// A parsed JSON text; owns what its views point at. The default document is an empty object.
class CORE_EXPORT Document {
public:
    Document();
    Document(Document &&) noexcept;
    Document &operator=(Document &&) noexcept;
    ~Document();

    // The text read as JSON (UTF-8); none when it is not valid JSON.
    static std::optional<Document> parse(QByteArrayView text);
    // The same, and none as well when the root is not an object (what every answer must be).
    static std::optional<Document> parseObject(QByteArrayView text);

    Value root() const;
    Object object() const { return root().toObject(); } // the root object; empty when the root is not one
    QByteArray toJson() const { return root().toJson(); }

private:
    struct Impl;
    std::unique_ptr<Impl> _d;
};

inline bool absent(const Value &v) { return v.isMissing() || v.isNull(); }

// A JSON number as a 64-bit integer: integers exactly, a fraction cut toward zero, out-of-range
// values clamped; 0 for anything that is not a number.
CORE_EXPORT qint64 toInteger(const Value &v);

// integer: must be a number when present; missing gives `fallback`.
CORE_EXPORT qint64 integer(const Object &o, QLatin1StringView key, qint64 fallback = 0);
// integer as an int (day, month, year, index): values beyond the int range are clamped.
inline int clampToInt(qint64 v) {
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
inline int smallInteger(const Object &o, QLatin1StringView key, int fallback = 0) {
    return clampToInt(integer(o, key, fallback));
}
// integer or none.
CORE_EXPORT std::optional<qint64> maybeInteger(const Object &o, QLatin1StringView key);
// real: must be a number when present; missing gives none.
CORE_EXPORT std::optional<double> real(const Object &o, QLatin1StringView key);
// text form: a text unchanged, a number in decimal, true/false; missing gives the empty text.
CORE_EXPORT QString textOf(const Value &v);
CORE_EXPORT QString text(const Object &o, QLatin1StringView key);
// flag: yes only for the JSON value true.
inline bool flag(const Object &o, QLatin1StringView key) { return o.value(key).toBool(); }
// yes unless the member is the JSON value false.
inline bool flagDefaultYes(const Object &o, QLatin1StringView key) {
    const Value v = o.value(key);
    return !(v.isBool() && !v.toBool());
}
// An ISO 8601 date or date-time (T or a blank; optional seconds, fraction, Z or offset) as local
// time: the same instant, carrying the local offset from UTC in force at that moment.
CORE_EXPORT std::optional<QDateTime> parseDateTime(const QString &text);
// date-time of a member value: its text form read as above; missing, null or unreadable gives none.
CORE_EXPORT std::optional<QDateTime> dateTimeOf(const Value &v);
CORE_EXPORT std::optional<QDateTime> dateTime(const Object &o, QLatin1StringView key);
// list of objects: non-objects skipped; missing gives the empty list; a non-list throws.
CORE_EXPORT QList<Object> objects(const Object &o, QLatin1StringView key);
// A list member that must be a list when present (missing gives the empty list).
CORE_EXPORT Array list(const Object &o, QLatin1StringView key);

// list of objects read into records: T::fromJson of every object entry, non-objects skipped.
template <class T> QList<T> records(const Object &o, QLatin1StringView key) {
    const Array a = list(o, key);
    QList<T> out;
    out.reserve(a.size());
    for (const Value e : a)
        if (e.isObject())
            out.append(T::fromJson(e.toObject()));
    return out;
}

// Local time in ISO 8601 extended form with milliseconds and no zone (2025-03-01T09:15:02.123).
CORE_EXPORT QString localIso(const QDateTime &t);

// A JSON object written as UTF-8 text with its members in the order they are added (request bodies
// keep the order the server is told). Strings and reals are written by Qt's own JSON writer.
//     json::OrderedObject().text("status"_L1, "accepted").text("reason"_L1, "").toJson()
//     == R"({"status":"accepted","reason":""})"
class CORE_EXPORT OrderedObject {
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
CORE_EXPORT QByteArray array(const QList<QByteArray> &jsonTexts);

} // namespace json
