// The common reading rules for the server's JSON and the ordered body writer.
// Runs in Korean time (TZ=Asia/Seoul, set by ctest) like the counter computer.

#include "models/Json.h"
#include "services/Failure.h"

#include "JsonText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// {"v": <valueText>}, or {} when valueText is empty (the member is missing).
ParsedAnswer withV(const QByteArray &valueText) {
    // The text goes in unquoted, so a row that means a JSON string must carry its own quotes: 12
    // gives {"v":12}, a number, while "12" in quotes gives {"v":"12"}. An empty valueText and the
    // text null are two different cases, a missing member and a member that is null.
    return parse(valueText.isEmpty() ? "{}" : "{\"v\":" + valueText + "}");
}
// The readers look the member up under this name. It has to match the "v" spelled out in withV;
// otherwise rows with a value would be read as missing.
const auto v = "v"_L1;
} // namespace

// Qt Test pairs a slot X with X_data by name: it runs X_data first to fill the table, then calls X
// once per row. Renaming one of the two without the other breaks the pair, and QFETCH then finds
// no data.
class TestJson : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void integer_data();
    void integer();
    void real_data();
    void real();
    void text_data();
    void text();
    void flags_data();
    void flags();
    void dateTime_data();
    void dateTime();
    void localIsoReadsBack();
    void documents();
    void documentViews();
    void objects_data();
    void objects();
    void orderedBody();
    void orderedBodyEscapes_data();
    void orderedBodyEscapes();
};

// Qt Test runs this before the test functions and runs none of them if it fails. A wrong zone is
// therefore reported once here, not as a string of times that are nine hours out.
void TestJson::initTestCase() {
    // Every expected local time below is Korean time (UTC+9, no daylight saving).
    QCOMPARE(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::LocalTime).offsetFromUtc(), 9 * 3600);
}

// In rows with throws set, expected is a filler 0: integer() returns before comparing it.
void TestJson::integer_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<qint64>("expected"); // with the fallback 5

    QTest::newRow("whole") << QByteArray("12") << false << qint64(12);
    // Cutting and rounding down agree for positive numbers; the next row tells them apart, as
    // -12.9 must give -12 and not -13.
    QTest::newRow("fraction cut toward zero") << QByteArray("12.9") << false << qint64(12);
    QTest::newRow("negative fraction cut toward zero") << QByteArray("-12.9") << false << qint64(-12);
    QTest::newRow("exponent") << QByteArray("1.5e3") << false << qint64(1500);
    // This is 2^53 + 1, the first whole number a double cannot hold. Read by way of a double it
    // would come out as 9007199254740992, so the row fails if the reader loses the integer form.
    QTest::newRow("beyond 2^53 exact") << QByteArray("9007199254740993") << false << qint64(9007199254740993);
    QTest::newRow("largest 64-bit") << QByteArray("9223372036854775807") << false << std::numeric_limits<qint64>::max();
    // 2^64 - 1 fits an unsigned 64-bit number but not a signed one. It has to stop at 2^63 - 1; a
    // plain cast would wrap it to -1.
    QTest::newRow("above 64-bit clamps") << QByteArray("18446744073709551615") << false
                                         << std::numeric_limits<qint64>::max();
    QTest::newRow("far above 64-bit clamps") << QByteArray("1e30") << false << std::numeric_limits<qint64>::max();
    QTest::newRow("far below 64-bit clamps") << QByteArray("-1e30") << false << std::numeric_limits<qint64>::min();
    QTest::newRow("integer of 30 digits clamps")
        << QByteArray("123456789012345678901234567890") << false << std::numeric_limits<qint64>::max();
    // One below the smallest qint64, so the nearest value that fits is the minimum itself.
    QTest::newRow("below 64-bit integer clamps")
        << QByteArray("-9223372036854775809") << false << std::numeric_limits<qint64>::min();
    // A missing member and null are the two cases that yield the fallback. A value of the wrong
    // type throws instead, even text that holds digits, as the rows below show.
    QTest::newRow("missing gives fallback") << QByteArray() << false << qint64(5);
    QTest::newRow("null gives fallback") << QByteArray("null") << false << qint64(5);
    QTest::newRow("text throws") << QByteArray("\"12\"") << true << qint64(0);
    QTest::newRow("bool throws") << QByteArray("true") << true << qint64(0);
    QTest::newRow("list throws") << QByteArray("[1]") << true << qint64(0);
    QTest::newRow("object throws") << QByteArray("{}") << true << qint64(0);
}

// Checks two readers against one table: integer, called with the fallback 5, and maybeInteger,
// which takes no fallback. They must refuse the same values and agree on the numbers they accept.
void TestJson::integer() {
    QFETCH(QByteArray, value);
    QFETCH(bool, throws);
    QFETCH(qint64, expected);
    const auto o = withV(value);
    if (throws) {
        QVERIFY_THROWS_EXCEPTION(BadAnswer, json::integer(o, v, 5));
        QVERIFY_THROWS_EXCEPTION(BadAnswer, json::maybeInteger(o, v));
        return;
    }
    QCOMPARE(json::integer(o, v, 5), expected);
    // For a missing or null member the expected column holds the fallback 5, which maybeInteger
    // knows nothing of. Those rows must therefore give an empty optional and are told apart by
    // their input text.
    const auto maybe = json::maybeInteger(o, v);
    if (value.isEmpty() || value == "null")
        QVERIFY(!maybe);
    else
        QCOMPARE(maybe, std::optional<qint64>(expected));
}

// An empty optional stands for "no number", so a missing member cannot be confused with a real
// 0.0. In the throwing rows it is a filler that real() does not compare.
void TestJson::real_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<std::optional<double>>("expected");

    QTest::newRow("real") << QByteArray("37.5665") << false << std::optional<double>(37.5665);
    QTest::newRow("whole number") << QByteArray("127") << false << std::optional<double>(127.0);
    QTest::newRow("missing") << QByteArray() << false << std::optional<double>();
    QTest::newRow("null") << QByteArray("null") << false << std::optional<double>();
    QTest::newRow("text throws") << QByteArray("\"37.5\"") << true << std::optional<double>();
    QTest::newRow("bool throws") << QByteArray("false") << true << std::optional<double>();
}

void TestJson::real() {
    QFETCH(QByteArray, value);
    QFETCH(bool, throws);
    QFETCH(std::optional<double>, expected);
    if (throws)
        QVERIFY_THROWS_EXCEPTION(BadAnswer, json::real(withV(value), v));
    else
        QCOMPARE(json::real(withV(value), v), expected);
}

// Unlike the number readers, text accepts other types: numbers, bools and lists are turned into
// their JSON spelling, so no row here expects an exception.
void TestJson::text_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");

    // The blanks at both ends must survive; the reader does not trim.
    QTest::newRow("text unchanged") << QByteArray("\" 감자 1kg \"") << u" 감자 1kg "_s;
    QTest::newRow("whole number") << QByteArray("3000") << u"3000"_s;
    QTest::newRow("real") << QByteArray("12.5") << u"12.5"_s;
    QTest::newRow("64-bit number") << QByteArray("9007199254740993") << u"9007199254740993"_s;
    // Too large for a qint64, so json::integer clamps this same value, yet as text its digits must
    // stay exact.
    QTest::newRow("unsigned 64-bit number") << QByteArray("18446744073709551615") << u"18446744073709551615"_s;
    // A real without a fraction is written as a whole number, so 12.0 loses its ".0".
    QTest::newRow("whole real") << QByteArray("12.0") << u"12"_s;
    // Thirty digits are beyond 64 bits, so the value is held as a double and written with the 17
    // significant digits that identify that double, not with the digits sent.
    QTest::newRow("integer of 30 digits")
        << QByteArray("123456789012345678901234567890") << u"1.2345678901234568e+29"_s;
    QTest::newRow("escapes") << QByteArray(R"("a\"b\\c\n\u00e9\ud55c")") << u"a\"b\\c\né한"_s;
    // Lists come back as compact JSON: the blanks between elements go, the elements and their
    // order stay.
    QTest::newRow("list as JSON") << QByteArray(R"([1, "x" ,null])") << uR"([1,"x",null])"_s;
    QTest::newRow("true") << QByteArray("true") << u"true"_s;
    QTest::newRow("false") << QByteArray("false") << u"false"_s;
    // QCOMPARE treats a null QString and an empty one as equal, so this row and the next ask for
    // empty text without telling which of the two it is.
    QTest::newRow("missing") << QByteArray() << QString();
    QTest::newRow("null") << QByteArray("null") << QString();
}

void TestJson::text() {
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    QCOMPARE(json::text(withV(value), v), expected);
}

// The two readers differ on whatever is neither true nor false: flag answers no, flagDefaultYes
// answers yes. Wrong types do not throw here as they do for numbers.
void TestJson::flags_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("flag");           // yes only for true
    QTest::addColumn<bool>("flagDefaultYes"); // no only for false

    QTest::newRow("true") << QByteArray("true") << true << true;
    QTest::newRow("false") << QByteArray("false") << false << false;
    QTest::newRow("missing") << QByteArray() << false << true;
    QTest::newRow("null") << QByteArray("null") << false << true;
    QTest::newRow("text true") << QByteArray("\"true\"") << false << true;
    // The quoted word is text, not the JSON value false, so it does not turn a default-yes flag
    // off.
    QTest::newRow("text false") << QByteArray("\"false\"") << false << true;
    QTest::newRow("one") << QByteArray("1") << false << true;
    QTest::newRow("zero") << QByteArray("0") << false << true;
}

void TestJson::flags() {
    QFETCH(QByteArray, value);
    QFETCH(bool, flag);
    QFETCH(bool, flagDefaultYes);
    QCOMPARE(json::flag(withV(value), v), flag);
    QCOMPARE(json::flagDefaultYes(withV(value), v), flagDefaultYes);
}

// An invalid QDateTime in the expected column means that the reader must return nothing. Bad dates
// and wrong types both end that way; no row expects an exception.
void TestJson::dateTime_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QDateTime>("expected"); // invalid: none

    // Builds the expected value from a wall-clock time in the computer's zone, so these rows hold
    // only under the zone that initTestCase checks.
    const auto local = [](int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
    };
    // A time with a zone is shifted: 00:15 UTC plus nine hours is 09:15. Text without a zone, as
    // in the third row, is taken as local and keeps its 00:15.
    QTest::newRow("Z to Korean time") << QByteArray("\"2025-03-01T00:15:00Z\"") << local(2025, 3, 1, 9, 15);
    QTest::newRow("lower-case z") << QByteArray("\"2025-03-01T00:15:00z\"") << local(2025, 3, 1, 9, 15);
    QTest::newRow("no zone, blank: local already") << QByteArray("\"2025-03-01 00:15\"") << local(2025, 3, 1, 0, 15);
    QTest::newRow("no zone, T, seconds") << QByteArray("\"2025-03-01T00:15:42\"") << local(2025, 3, 1, 0, 15, 42);
    QTest::newRow("date alone") << QByteArray("\"2025-03-01\"") << local(2025, 3, 1, 0, 0);
    QTest::newRow("offset +09:00 unchanged")
        << QByteArray("\"2025-03-01T09:15:07.125+09:00\"") << local(2025, 3, 1, 9, 15, 7, 125);
    // 02:15 at two hours ahead of UTC is 00:15 UTC, hence 09:15 in Korea. The offset is subtracted
    // first and the local one added after.
    QTest::newRow("offset without colon") << QByteArray("\"2025-03-01T02:15:00+0200\"") << local(2025, 3, 1, 9, 15);
    QTest::newRow("offset hours only") << QByteArray("\"2025-03-01T02:15:00+02\"") << local(2025, 3, 1, 9, 15);
    // Subtracting a negative offset adds it: 22:15 plus two hours is 00:15 UTC on 1 March, so the
    // date moves as well as the hour.
    QTest::newRow("negative offset across midnight")
        << QByteArray("\"2025-02-28T22:15:00-02:00\"") << local(2025, 3, 1, 9, 15);
    QTest::newRow("offset across a year") << QByteArray("\"2024-12-31T20:00:00Z\"") << local(2025, 1, 1, 5, 0);
    // 23:30 plus nine hours is 08:30 the next day, which is 1 March because 29 February ends the
    // month in 2024.
    QTest::newRow("leap day") << QByteArray("\"2024-02-29T23:30:00Z\"") << local(2024, 3, 1, 8, 30);
    // Digits past the milliseconds are cut, not rounded: .1239999 gives 123 ms, not 124.
    QTest::newRow("fraction of 7 digits")
        << QByteArray("\"2025-03-01T00:15:07.1239999Z\"") << local(2025, 3, 1, 9, 15, 7, 123);
    // The digits are a decimal fraction, not a count of milliseconds: .5 is 500 ms and .25 is 250
    // ms.
    QTest::newRow("fraction of 1 digit") << QByteArray("\"2025-03-01T00:15:07.5\"") << local(2025, 3, 1, 0, 15, 7, 500);
    QTest::newRow("comma fraction") << QByteArray("\"2025-03-01T00:15:07,25Z\"") << local(2025, 3, 1, 9, 15, 7, 250);
    QTest::newRow("blank before zone") << QByteArray("\"2025-03-01 00:15 Z\"") << local(2025, 3, 1, 9, 15);
    QTest::newRow("surrounding blanks") << QByteArray("\"  2025-03-01T00:15Z \"") << local(2025, 3, 1, 9, 15);
    // This instant is nine hours before the epoch, so its millisecond count is negative. That must
    // still be a valid date-time and not be taken for a failed reading.
    QTest::newRow("1970 before the epoch in UTC")
        << QByteArray("\"1970-01-01T00:00:00+09:00\"") << local(1970, 1, 1, 0, 0);

    // Values out of range are refused, not carried over: 30 February must not turn into 2 March,
    // nor 24:00 into midnight of the next day.
    QTest::newRow("30 February") << QByteArray("\"2025-02-30\"") << QDateTime();
    QTest::newRow("month 13") << QByteArray("\"2025-13-01\"") << QDateTime();
    QTest::newRow("hour 24") << QByteArray("\"2025-03-01T24:00\"") << QDateTime();
    QTest::newRow("minute 60") << QByteArray("\"2025-03-01T10:60\"") << QDateTime();
    QTest::newRow("offset hour 25") << QByteArray("\"2025-03-01T10:00+25:00\"") << QDateTime();
    QTest::newRow("single-digit month") << QByteArray("\"2025-3-01\"") << QDateTime();
    QTest::newRow("hour without minutes") << QByteArray("\"2025-03-01T09\"") << QDateTime();
    QTest::newRow("fraction without digits") << QByteArray("\"2025-03-01T09:15:00.Z\"") << QDateTime();
    // The whole text has to match. A reader that stopped after 09:15 would accept this and
    // silently ignore the zone word.
    QTest::newRow("trailing words") << QByteArray("\"2025-03-01T09:15 KST\"") << QDateTime();
    QTest::newRow("words") << QByteArray("\"yesterday\"") << QDateTime();
    QTest::newRow("empty text") << QByteArray("\"\"") << QDateTime();
    // The digits look like a date, but a number is not text, so nothing is read.
    QTest::newRow("number") << QByteArray("20250301") << QDateTime();
    QTest::newRow("bool") << QByteArray("true") << QDateTime();
    QTest::newRow("null") << QByteArray("null") << QDateTime();
    QTest::newRow("missing") << QByteArray() << QDateTime();
}

void TestJson::dateTime() {
    QFETCH(QByteArray, value);
    QFETCH(QDateTime, expected);
    const auto read = json::dateTime(withV(value), v);
    if (!expected.isValid()) {
        QVERIFY2(!read, qPrintable(read ? read->toString(Qt::ISODateWithMs) : QString()));
        return;
    }
    // QVERIFY leaves the function when it fails, so the dereferences below are reached only with a
    // value.
    QVERIFY(read);
    // Local time: the wall clock of Korea and the same instant as the expected local time.
    QCOMPARE(read->offsetFromUtc(), 9 * 3600);
    QCOMPARE(read->date(), expected.date());
    QCOMPARE(read->time(), expected.time());
    QCOMPARE(*read, expected);
    // dateTimeOf takes the value itself in place of an object and a name; both ways in must give
    // the same result.
    QCOMPARE(json::dateTimeOf(withV(value).value(v)), read);
}

// localIso writes the wall clock with milliseconds and no zone, and parseDateTime takes text
// without a zone as local time, so the two undo each other. A UTC time has to be converted first:
// 00:15 UTC is written as 09:15.
void TestJson::localIsoReadsBack() {
    const QDateTime t(QDate(2025, 3, 1), QTime(9, 15, 2, 123), Qt::LocalTime);
    QCOMPARE(json::localIso(t), u"2025-03-01T09:15:02.123"_s);
    QCOMPARE(json::parseDateTime(json::localIso(t)), std::optional<QDateTime>(t));
    const QDateTime utc(QDate(2025, 3, 1), QTime(0, 15), Qt::UTC);
    QCOMPARE(json::localIso(utc), u"2025-03-01T09:15:00.000"_s);
}

void TestJson::documents() {
    // Only valid JSON is a document; the root may be any value.
    for (const QByteArray &bad :
         {QByteArray(), QByteArray("{"), QByteArray("{\"a\":}"), QByteArray("<html>"), QByteArray("{\"a\":1} x"),
          QByteArray("{\"a\":\"\xff\"}"), QByteArray("[1,]"), QByteArray("{\"a\":01}"), QByteArray("{\"a\":1e400}")})
        QVERIFY2(!json::Document::parse(bad), bad.constData());
    // Blanks around the root are allowed, and a list is a valid root even though object() has
    // nothing to offer for it.
    const auto list = json::Document::parse(" [1, 2] ");
    QVERIFY(list && list->root().isArray());
    QVERIFY(list->object().isEmpty()); // not an object: read as the empty one

    // The default document is an empty object.
    const json::Document none;
    QVERIFY(none.root().isObject());
    QVERIFY(none.object().isEmpty());
    QCOMPARE(none.toJson(), QByteArray("{}"));
    QVERIFY(none.object().value("a"_L1).isMissing());
}

void TestJson::documentViews() {
    std::optional<json::Document> parsed = json::Document::parse(
        R"({"n":null,"b":false,"t":"한글 text","r":-2.5,"l":[{"id":1},[],"x"],"o":{"k":{"deep":[true]}}})");
    QVERIFY(parsed);
    // Views stay valid when the document moves.
    const json::Object root = parsed->object();
    // After the move and the reset, `moved` is the one document left, while root was taken from
    // the old one. The views below read from it, so it must stay alive to the end of the function.
    const json::Document moved = std::move(*parsed);
    parsed.reset();

    QCOMPARE(root.size(), 6);
    QVERIFY(root.value("n"_L1).isNull());
    // A null member and an absent one are distinct states; the checks on "n" and "absent" keep
    // them apart.
    QVERIFY(root.value("absent"_L1).isMissing());
    QVERIFY(root.value("N"_L1).isMissing()); // names match exactly
    QVERIFY(root.value("b"_L1).isBool() && !root.value("b"_L1).toBool());
    QCOMPARE(root.value("t"_L1).toString(), u"한글 text"_s);
    QCOMPARE(root.value("t"_L1).utf8(), QByteArrayView("한글 text"));
    QCOMPARE(root.value("r"_L1).toDouble(), -2.5);
    // Asking a value for the wrong type gives 0, empty text, or an empty list or object. It does
    // not throw as json::integer does, so callers that need strictness must use the json::
    // readers.
    QCOMPARE(root.value("t"_L1).toDouble(), 0.0);
    QVERIFY(root.value("r"_L1).toString().isEmpty());

    const json::Array l = root.value("l"_L1).toArray();
    QCOMPARE(l.size(), 3);
    QList<json::Value::Type> types;
    for (const json::Value e : l)
        types.append(e.type());
    QCOMPARE(types, (QList{json::Value::Type::object, json::Value::Type::array, json::Value::Type::string}));
    QCOMPARE(json::integer((*l.begin()).toObject(), "id"_L1), 1);
    QVERIFY(root.value("r"_L1).toArray().isEmpty());
    QVERIFY(root.value("l"_L1).toObject().isEmpty());

    const json::Value deep = root.value("o"_L1).toObject().value("k"_L1);
    QCOMPARE(deep.toJson(), QByteArray(R"({"deep":[true]})"));
    // The members come back in the order they were parsed, "n" first, not sorted by name as a
    // QJsonObject would write them.
    QCOMPARE(moved.toJson(), QByteArray(R"({"n":null,"b":false,"t":"한글 text","r":-2.5,"l":[{"id":1},[],"x"],)"
                                        R"("o":{"k":{"deep":[true]}}})"));
    // A value that stands for nothing writes no bytes at all, unlike the default document, which
    // writes {}.
    QVERIFY(json::Value().toJson().isEmpty());

    // Reals written back (stored answers) read back as the same numbers.
    const auto reals = json::Document::parse("[37.556512,126.913377,0.1,1e-7,-2.5e300,9007199254740993]");
    const auto again = json::Document::parse(reals->toJson());
    QVERIFY(again);
    QList<double> first, second;
    for (const json::Value e : reals->root().toArray())
        first.append(e.toDouble());
    for (const json::Value e : again->root().toArray())
        second.append(e.toDouble());
    QCOMPARE(second, first);
    // Comparing doubles cannot show a lost last digit here, since 9007199254740993 and
    // 9007199254740992 become the same double. Reading the sixth element as text proves that the
    // digits survived the round trip.
    QCOMPARE(json::textOf(*std::next(again->root().toArray().begin(), 5)), u"9007199254740993"_s);
}

// Strict about the member, lenient about its elements: a value that is not a list throws, while a
// list with stray numbers, texts or nulls gives just its objects, in order.
void TestJson::objects_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QList<int>>("ids");

    QTest::newRow("non-objects skipped") << QByteArray(R"([{"id":1}, 2, "x", null, [], {"id":2}])") << false
                                         << QList<int>{1, 2};
    QTest::newRow("empty list") << QByteArray("[]") << false << QList<int>{};
    QTest::newRow("missing") << QByteArray() << false << QList<int>{};
    QTest::newRow("null") << QByteArray("null") << false << QList<int>{};
    QTest::newRow("object throws") << QByteArray(R"({"id":1})") << true << QList<int>{};
    QTest::newRow("text throws") << QByteArray(R"("[]")") << true << QList<int>{};
    QTest::newRow("number throws") << QByteArray("0") << true << QList<int>{};
}

void TestJson::objects() {
    QFETCH(QByteArray, value);
    QFETCH(bool, throws);
    QFETCH(QList<int>, ids);
    const auto o = withV(value);
    if (throws) {
        QVERIFY_THROWS_EXCEPTION(BadAnswer, json::objects(o, v));
        QVERIFY_THROWS_EXCEPTION(BadAnswer, json::list(o, v));
        return;
    }
    // The ids stand for the objects, so comparing them checks which elements were kept and in what
    // order.
    QList<int> read;
    for (const json::Object &e : json::objects(o, v))
        read.append(int(json::integer(e, "id"_L1)));
    QCOMPARE(read, ids);
}

void TestJson::orderedBody() {
    QCOMPARE(json::OrderedObject().toJson(), QByteArray("{}"));
    // Members stay in the order they were added, not sorted by key.
    const QByteArray body = json::OrderedObject()
                                .text("status"_L1, u"accepted"_s)
                                .text("reason"_L1, QString())
                                .integer("id"_L1, 9007199254740993)
                                .integer("min"_L1, -5)
                                .boolean("delivers"_L1, true)
                                .boolean("closed"_L1, false)
                                .real("lat"_L1, 37.5665)
                                .null("none"_L1)
                                .integers("picked"_L1, QList<int>{0, 1, 3})
                                .integers("ids"_L1, QList<qint64>{})
                                .raw("hours"_L1, json::array({"{\"day\":0}", "{\"day\":1}"}))
                                .toJson();
    // A null QString is written as "", and JSON null appears only through null(). The hours come
    // through raw, which inserts finished JSON without quoting it; ordinary text must not go that
    // way.
    QCOMPARE(body, QByteArray(R"({"status":"accepted","reason":"","id":9007199254740993,"min":-5,)"
                              R"("delivers":true,"closed":false,"lat":37.5665,"none":null,"picked":[0,1,3],)"
                              R"("ids":[],"hours":[{"day":0},{"day":1}]})"));
    QCOMPARE(json::array({}), QByteArray("[]"));
}

void TestJson::orderedBodyEscapes_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("Korean") << u"김민지 · 010-1234-5678"_s;
    QTest::newRow("quote and backslash") << u"say \"hi\" \\ bye"_s;
    // JSON forbids bare characters below U+0020 inside a string, so each of these has to be
    // escaped on writing and restored on reading.
    QTest::newRow("control characters") << u"line\nnext\ttab\r\u0001"_s;
    QTest::newRow("slash and braces") << u"/uploads/{a},[b]:c"_s;
    QTest::newRow("empty") << QString();
}

// Reads the body back with Qt's own parser, so a mistake in the writer cannot be hidden by a
// matching one in json::Document.
void TestJson::orderedBodyEscapes() {
    QFETCH(QString, value);
    const QByteArray body = json::OrderedObject().text("b"_L1, value).text("a"_L1, value).toJson();
    QJsonParseError error;
    const QJsonObject back = QJsonDocument::fromJson(body, &error).object();
    // Needed before the value checks: after a failed parse the object is empty, and its missing
    // members would compare equal to the "empty" row.
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(back.value("a"_L1).toString(), value);
    QCOMPARE(back.value("b"_L1).toString(), value);
    // The parsed QJsonObject sorts its keys and so cannot show the order. The bytes can: "b" was
    // added first and must come first.
    QVERIFY(body.startsWith("{\"b\":"));
}

// Starts the tests with a QCoreApplication, without a GUI. Because the Q_OBJECT class is declared
// in this .cpp, the moc output has to be included below it.
QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
