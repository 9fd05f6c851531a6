// Orders as read from the server: the order, its lines, its status, a page, the courier's position,
// and the display texts derived from them. Runs in Korean time (TZ=Asia/Seoul, set by ctest).

#include "models/Order.h"
#include "services/Failure.h"

#include "JsonText.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Feeds JSON text through parse into RadaOrder, OrderItem, OrderPage and CourierSpot, then
// compares the fields and the texts derived from them. In the table-driven tests Qt Test runs the
// slot ending in _data first and then the test once per row; QFETCH finds a column by name, so its
// name and type must match addColumn. The slots share no state, and each builds its own records.
// Expected times come from this helper in the system's zone, which is why initTestCase checks the
// offset before anything else runs: if it fails, Qt Test runs none of the tests.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}
} // namespace

class TestOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void onlyId();
    void everyMember();
    void status_data();
    void status();
    void wrongType_data();
    void wrongType();
    void itemSize_data();
    void itemSize();
    void summaries_data();
    void summaries();
    void orderNumber_data();
    void orderNumber();
    void extrasAndRecipient_data();
    void extrasAndRecipient();
    void hasSpot_data();
    void hasSpot();
    void picked_data();
    void picked();
    void times();
    void page();
    void courierSpot_data();
    void courierSpot();
};

// On 1 March 2025 local time must be 32400 seconds ahead of UTC. In another zone the rows that mix
// Z, +09:00 and zoneless times would fail although the reader is right.
void TestOrder::initTestCase() {
    QCOMPARE(QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::LocalTime).offsetFromUtc(), 9 * 3600);
}

// Fixes what each absent member becomes: zero, empty text, no value, or, for created_at alone, the
// current time.
void TestOrder::onlyId() {
    // A missing created_at takes the clock's time during fromJson, which can't be known exactly,
    // so the clock is read on both sides. The bounds are inclusive because both readings may fall
    // in the same millisecond.
    const QDateTime before = QDateTime::currentDateTime();
    const RadaOrder o = RadaOrder::fromJson(parse(R"({"id":7})"));
    const QDateTime after = QDateTime::currentDateTime();

    QCOMPARE(o.id, 7);
    QCOMPARE(o.status, OrderStatus::newOrder);
    QVERIFY(!o.pickup);
    QVERIFY(o.items.isEmpty());
    QCOMPARE(o.total, 0);
    QCOMPARE(o.deliveryFee, 0);
    QCOMPARE(o.extraFee, 0);
    // QString compares a null and an empty string as equal, so this loop checks that the texts are
    // empty and not which of the two they are.
    for (const QString *t : {&o.address, &o.recipient, &o.phone, &o.memo, &o.cancelReason})
        QCOMPARE(*t, QString());
    QVERIFY(o.createdAt >= before && o.createdAt <= after);
    // Unlike createdAt, these times stay without a value when absent, so a caller can tell that a
    // step has not happened yet.
    QVERIFY(!o.acceptedAt && !o.deliveringAt && !o.doneAt && !o.courierAt);
    QVERIFY(!o.wantBag && !o.wantIce);
    QVERIFY(!o.lat && !o.lng && !o.courierLat && !o.courierLng && !o.martLat && !o.martLng);
    QVERIFY(o.picked.isEmpty());

    // The id is filled with zeros to eight digits: 7 becomes 00000007.
    QCOMPARE(o.no(), u"O-00000007"_s);
    QCOMPARE(o.itemsLine(), QString());
    QCOMPARE(o.totalQty(), 0);
    // Without lines the count of kinds is left out, and the text is still not empty.
    QCOMPARE(o.qtyLine(), u"0개"_s);
    QCOMPARE(o.extrasLine(), QString());
    QCOMPARE(o.recipientLine(), QString());
    QVERIFY(!o.hasSpot());
    QVERIFY(!o.finished());
}

// Reads one order with nearly all members set, mixing the forms a value may take: three ways to
// write a time, a line with size and one with spec, and an unsorted picked list.
void TestOrder::everyMember() {
    // The members eta_min, done_photo and done_note are not compared below; they are here so that
    // reading is shown to succeed with them present.
    const RadaOrder o = RadaOrder::fromJson(parse(R"({
        "id": 4127, "status": "delivering", "pickup": false,
        "items": [{"name": "햇감자", "size": "1kg", "qty": 2, "price": 3500, "image": "/uploads/p/1.jpg"},
                  {"name": "두부", "spec": "300g", "price": 1900}],
        "total": 8900, "delivery_fee": 3000,
        "address": "서울특별시 마포구 월드컵북로 12, 104동 1203호", "recipient": "김민지",
        "phone": "010-1234-5678", "memo": "문 앞에 두고 벨 눌러 주세요.",
        "created_at": "2025-03-01T09:05:00+09:00", "accepted_at": "2025-03-01T00:07:00Z",
        "delivering_at": "2025-03-01 09:20", "done_at": null,
        "cancel_reason": "", "want_bag": true, "want_ice": false, "extra_fee": 100,
        "lat": 37.5665, "lng": 126.978, "picked": [1, 0],
        "courier_lat": 37.56, "courier_lng": 126.97, "courier_at": "2025-03-01T09:30:15+09:00",
        "mart_lat": 37.55, "mart_lng": 126.91,
        "eta_min": 25, "done_photo": "/uploads/done/1.jpg", "done_note": "문 앞"})"));

    QCOMPARE(o.id, 4127);
    QCOMPARE(o.status, OrderStatus::delivering);
    QCOMPARE(o.items.size(), 2);
    // The braces follow the order of the fields in OrderItem: name, size, qty, price, image.
    // Moving a field there changes what these values mean.
    QCOMPARE(o.items[0], (OrderItem{u"햇감자"_s, u"1kg"_s, 2, 3500, u"/uploads/p/1.jpg"_s}));
    // This line has no qty, so it counts as one piece; its size comes from spec, and the absent
    // image is empty text.
    QCOMPARE(o.items[1], (OrderItem{u"두부"_s, u"300g"_s, 1, 1900, QString()}));
    // 2 pieces at 3500 make 7000. With the 1900 of the second line that gives the total of 8900,
    // so in this sample the total holds neither the delivery fee nor the extra fee.
    QCOMPARE(o.items[0].amount(), 7000);
    QCOMPARE(o.total, 8900);
    QCOMPARE(o.deliveryFee, 3000);
    QCOMPARE(o.address, u"서울특별시 마포구 월드컵북로 12, 104동 1203호"_s);
    QCOMPARE(o.recipient, u"김민지"_s);
    QCOMPARE(o.phone, u"010-1234-5678"_s);
    QCOMPARE(o.memo, u"문 앞에 두고 벨 눌러 주세요."_s);
    QCOMPARE(o.createdAt, local(2025, 3, 1, 9, 5));
    // The Z marks UTC: 00:07 plus nine hours is 09:07 local.
    QCOMPARE(o.acceptedAt, std::optional(local(2025, 3, 1, 9, 7)));
    // Neither a zone nor seconds are given, and a space stands in place of the T. The time is
    // taken as local, with zero seconds.
    QCOMPARE(o.deliveringAt, std::optional(local(2025, 3, 1, 9, 20)));
    QVERIFY(!o.doneAt);
    QVERIFY(o.wantBag);
    QVERIFY(!o.wantIce);
    QCOMPARE(o.extraFee, 100);
    QCOMPARE(o.lat, std::optional(37.5665));
    QCOMPARE(o.lng, std::optional(126.978));
    // The answer lists 1 before 0; the record keeps them in ascending order.
    QCOMPARE(o.picked, (QList<int>{0, 1}));
    QCOMPARE(o.courierLat, std::optional(37.56));
    QCOMPARE(o.courierLng, std::optional(126.97));
    QCOMPARE(o.courierAt, std::optional(local(2025, 3, 1, 9, 30, 15)));
    QCOMPARE(o.martLat, std::optional(37.55));
    QCOMPARE(o.martLng, std::optional(126.91));

    QCOMPARE(o.no(), u"O-00004127"_s);
    // Only the first line is named. The number after it counts the other lines, not pieces: 2
    // lines minus 1 gives 1.
    QCOMPARE(o.itemsLine(), u"햇감자 1kg 외 1건"_s);
    // Two lines, and 2 + 1 pieces, the 1 being the default qty of the second line.
    QCOMPARE(o.qtyLine(), u"2종류 3개"_s);
    QCOMPARE(o.extrasLine(), u"봉투"_s);
    QCOMPARE(o.recipientLine(), u"김민지 · 010-1234-5678"_s);
    QVERIFY(o.hasSpot());
}

// The column holds the raw JSON value, quotes included, so that a row can also give a number or
// null.
void TestOrder::status_data() {
    QTest::addColumn<QByteArray>("member"); // empty: missing
    QTest::addColumn<OrderStatus>("expected");

    QTest::newRow("new") << QByteArray(R"("new")") << OrderStatus::newOrder;
    QTest::newRow("accepted") << QByteArray(R"("accepted")") << OrderStatus::accepted;
    QTest::newRow("delivering") << QByteArray(R"("delivering")") << OrderStatus::delivering;
    QTest::newRow("done") << QByteArray(R"("done")") << OrderStatus::done;
    QTest::newRow("canceled") << QByteArray(R"("canceled")") << OrderStatus::canceled;
    // A status this program does not know is never taken for a new order (it would ring as one
    // waiting to be accepted): it stays unknown.
    QTest::newRow("cancelled with two l") << QByteArray(R"("cancelled")") << OrderStatus::unknown;
    // The match is exact: neither case nor surrounding blanks are evened out before comparing.
    QTest::newRow("NEW in capitals") << QByteArray(R"("NEW")") << OrderStatus::unknown;
    QTest::newRow("Done capitalised") << QByteArray(R"("Done")") << OrderStatus::unknown;
    QTest::newRow("padded") << QByteArray(R"(" done")") << OrderStatus::unknown;
    // A status of the wrong type becomes unknown and does not throw, unlike a wrong type in id or
    // total.
    QTest::newRow("number") << QByteArray("3") << OrderStatus::unknown;
    QTest::newRow("added by the service") << QByteArray(R"("preparing")") << OrderStatus::unknown;
    // Null is treated like a missing member, and both give a new order. Only a value that is
    // present but not recognised becomes unknown.
    QTest::newRow("null") << QByteArray("null") << OrderStatus::newOrder;
    QTest::newRow("missing") << QByteArray() << OrderStatus::newOrder;
}

// Checks reading through a whole order first, then the two conversion functions directly against
// each other.
void TestOrder::status() {
    QFETCH(QByteArray, member);
    QFETCH(OrderStatus, expected);
    const QByteArray text = member.isEmpty() ? "{}" : R"({"status":)" + member + "}";
    QCOMPARE(RadaOrder::fromJson(parse(text)).status, expected);

    // Each status reads back from its own wire name, in the order of the enumeration.
    const QStringList wires{u"new"_s, u"accepted"_s, u"delivering"_s, u"done"_s, u"canceled"_s};
    // The index is cast to OrderStatus, so the wire names must stand in the order of the
    // enumeration, starting at 0. A status inserted in the middle shifts those after it and fails
    // here.
    for (int i = 0; i < wires.size(); ++i) {
        QCOMPARE(wireName(OrderStatus(i)), wires[i]);
        QCOMPARE(orderStatusFrom(wires[i]), OrderStatus(i));
        // Positions 3 and 4, done and canceled, are the finished ones; delivering at 2 is not. A
        // change in the enumeration's order needs this bound changed too.
        QCOMPARE(isFinished(OrderStatus(i)), i >= 3);
    }
}

// Each row holds a single wrongly typed value, so the exception can be traced to that member. The
// rows are well-formed JSON; only the type is wrong.
void TestOrder::wrongType_data() {
    QTest::addColumn<QByteArray>("order");
    QTest::newRow("id as text") << QByteArray(R"({"id":"12"})");
    QTest::newRow("total as text") << QByteArray(R"({"total":"8900"})");
    QTest::newRow("delivery_fee as bool") << QByteArray(R"({"delivery_fee":true})");
    QTest::newRow("extra_fee as list") << QByteArray(R"({"extra_fee":[100]})");
    QTest::newRow("lat as text") << QByteArray(R"({"lat":"37.5"})");
    QTest::newRow("lng as object") << QByteArray(R"({"lng":{}})");
    QTest::newRow("courier_lat as text") << QByteArray(R"({"courier_lat":"x"})");
    QTest::newRow("mart_lng as bool") << QByteArray(R"({"mart_lng":false})");
    QTest::newRow("items as object") << QByteArray(R"({"items":{"name":"a"}})");
    // Text that looks like a list is still text: it is refused, not parsed a second time.
    QTest::newRow("items as text") << QByteArray(R"({"items":"[]"})");
    QTest::newRow("picked as object") << QByteArray(R"({"picked":{"0":true}})");
    QTest::newRow("picked as number") << QByteArray(R"({"picked":0})");
    // A wrong type inside a line is not limited to that line; the exception passes up and the
    // order is not read at all.
    QTest::newRow("line qty as text") << QByteArray(R"({"items":[{"name":"a","qty":"2"}]})");
    QTest::newRow("line price as text") << QByteArray(R"({"items":[{"name":"a","price":"100"}]})");
}

void TestOrder::wrongType() {
    QFETCH(QByteArray, order);
    QVERIFY_THROWS_EXCEPTION(BadAnswer, RadaOrder::fromJson(parse(order)));
    // One bad order makes the whole page unreadable.
    QVERIFY_THROWS_EXCEPTION(BadAnswer, OrderPage::fromJson(parse(R"({"items":[{"id":1},)" + order + "]}")));
}

// Covers the choice between size and spec, and the qty used when none is given.
void TestOrder::itemSize_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("size");
    QTest::addColumn<qint64>("qty");

    // When both are given, size wins and spec is ignored.
    QTest::newRow("size") << QByteArray(R"({"size":"1kg","spec":"2kg","qty":3})") << u"1kg"_s << qint64(3);
    QTest::newRow("spec without size") << QByteArray(R"({"spec":"300g"})") << u"300g"_s << qint64(1);
    // Null counts as missing, so spec is used; the empty text in the next row counts as given and
    // keeps spec out.
    QTest::newRow("null size takes spec") << QByteArray(R"({"size":null,"spec":"300g"})") << u"300g"_s << qint64(1);
    QTest::newRow("empty size kept") << QByteArray(R"({"size":"","spec":"300g"})") << QString() << qint64(1);
    // A number is turned into text here, whereas text in a number's place, such as qty, is
    // refused.
    QTest::newRow("number size") << QByteArray(R"({"size":500})") << u"500"_s << qint64(1);
    // A fraction is cut, not rounded: 2.7 gives 2.
    QTest::newRow("neither") << QByteArray(R"({"qty":2.7})") << QString() << qint64(2);
}

void TestOrder::itemSize() {
    QFETCH(QByteArray, line);
    QFETCH(QString, size);
    QFETCH(qint64, qty);
    const OrderItem item = OrderItem::fromJson(parse(line));
    QCOMPARE(item.size, size);
    QCOMPARE(item.qty, qty);
}

// One list of lines per row, with the three values derived from it, so that the naming and the
// counting are checked on the same input.
void TestOrder::summaries_data() {
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<QString>("itemsLine");
    QTest::addColumn<qint64>("totalQty");
    QTest::addColumn<QString>("qtyLine");

    QTest::newRow("no lines") << QByteArray("[]") << QString() << qint64(0) << u"0개"_s;
    // With a single line the kinds are left out, so four pieces of one product read as four and
    // not as one kind of four.
    QTest::newRow("one line of four") << QByteArray(R"([{"name":"계란","size":"30구","qty":4}])") << u"계란 30구"_s
                                      << qint64(4) << u"4개"_s;
    // The second line has no qty and counts as 1, so 2 + 1 + 3 = 6 pieces. Three lines minus the
    // named one leave 2 others.
    QTest::newRow("three lines") << QByteArray(R"([{"name":"햇감자","size":"1kg","qty":2},{"name":"두부"},)"
                                               R"({"name":"우유","qty":3}])")
                                 << u"햇감자 1kg 외 2건"_s << qint64(6) << u"3종류 6개"_s;
    // A size made only of blanks is dropped together with the space that would join it to the
    // name.
    QTest::newRow("blank size left out") << QByteArray(R"([{"name":"두부","size":"  "}])") << u"두부"_s << qint64(1)
                                         << u"1개"_s;
    QTest::newRow("blank name left out") << QByteArray(R"([{"name":" ","size":"1kg"},{"name":"x"}])") << u"1kg 외 1건"_s
                                         << qint64(2) << u"2종류 2개"_s;
    // Blanks decide only whether a part is left out; a part that stays is used as it is. The blank
    // after the name and the joining space therefore give two in a row.
    QTest::newRow("texts not trimmed") << QByteArray(R"([{"name":" 두부 ","size":"300g "}])") << u" 두부  300g "_s
                                       << qint64(1) << u"1개"_s;
    // If the first line has neither name nor size, the text does not move on to the second line.
    // What remains is the count with its leading space.
    QTest::newRow("both blank") << QByteArray(R"([{"name":"","size":""},{"name":"x"}])") << u" 외 1건"_s << qint64(2)
                                << u"2종류 2개"_s;
}

void TestOrder::summaries() {
    QFETCH(QByteArray, items);
    QFETCH(QString, itemsLine);
    QFETCH(qint64, totalQty);
    QFETCH(QString, qtyLine);
    const RadaOrder o = RadaOrder::fromJson(parse(R"({"items":)" + items + "}"));
    QCOMPARE(o.itemsLine(), itemsLine);
    QCOMPARE(o.totalQty(), totalQty);
    QCOMPARE(o.qtyLine(), qtyLine);
}

// The id is given as raw JSON text, so the digits reach the parser exactly as written.
void TestOrder::orderNumber_data() {
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QString>("no");
    QTest::newRow("4127") << QByteArray("4127") << u"O-00004127"_s;
    // The fraction is cut before the number is formatted: 12.9 gives 12, not 13.
    QTest::newRow("fraction cut") << QByteArray("12.9") << u"O-00000012"_s;
    QTest::newRow("eight digits") << QByteArray("12345678") << u"O-12345678"_s;
    // Eight digits are the least width, not a limit; a longer id is shown in full.
    QTest::newRow("nine digits") << QByteArray("123456789") << u"O-123456789"_s;
    // 2^53 is 9007199254740992, and a double can't hold the next whole number. Reading the id
    // through a double would lose the final 3, so it has to stay an integer all the way.
    QTest::newRow("beyond 2^53") << QByteArray("9007199254740993") << u"O-9007199254740993"_s;
}

void TestOrder::orderNumber() {
    QFETCH(QByteArray, id);
    QFETCH(QString, no);
    QCOMPARE(RadaOrder::fromJson(parse(R"({"id":)" + id + "}")).no(), no);
}

// Both texts join their parts with a middle dot, and a part that is absent or blank takes its
// separator with it.
void TestOrder::extrasAndRecipient_data() {
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<QString>("extrasLine");
    QTest::addColumn<QString>("recipientLine");

    QTest::newRow("both extras") << QByteArray(
                                        R"({"want_bag":true,"want_ice":true,"recipient":"김민지","phone":"010-1"})")
                                 << u"봉투 · 아이스팩"_s << u"김민지 · 010-1"_s;
    QTest::newRow("ice only, blank recipient")
        << QByteArray(R"({"want_ice":true,"recipient":"   ","phone":"010-1234-5678"})") << u"아이스팩"_s
        << u"010-1234-5678"_s;
    // Only the JSON value true sets a flag. The text "true" and the number 1 count as no, and they
    // don't throw.
    QTest::newRow("text flags are no") << QByteArray(R"({"want_bag":"true","want_ice":1,"recipient":"김민지"})")
                                       << QString() << u"김민지"_s;
    // A phone number sent as a JSON number is accepted and turned into text.
    QTest::newRow("number phone") << QByteArray(R"({"phone":1012345678})") << QString() << u"1012345678"_s;
}

void TestOrder::extrasAndRecipient() {
    QFETCH(QByteArray, order);
    QFETCH(QString, extrasLine);
    QFETCH(QString, recipientLine);
    const RadaOrder o = RadaOrder::fromJson(parse(order));
    QCOMPARE(o.extrasLine(), extrasLine);
    QCOMPARE(o.recipientLine(), recipientLine);
}

// A place needs a delivery, both coordinates, and each of them more than 0.01 away from zero.
void TestOrder::hasSpot_data() {
    QTest::addColumn<QByteArray>("order");
    QTest::addColumn<bool>("hasSpot");

    QTest::newRow("delivery with a place") << QByteArray(R"({"lat":37.5,"lng":127})") << true;
    // The distance from zero is what counts, not the sign, so negative coordinates are a place as
    // well.
    QTest::newRow("southern and western") << QByteArray(R"({"lat":-33.9,"lng":-70.6})") << true;
    // One coordinate near zero is enough to reject the pair, even when the other is plausible.
    QTest::newRow("lng near zero") << QByteArray(R"({"lat":37.5,"lng":0.005})") << false;
    QTest::newRow("lat near zero") << QByteArray(R"({"lat":-0.005,"lng":127})") << false;
    QTest::newRow("exactly 0.01 is no position") << QByteArray(R"({"lat":0.01,"lng":127})") << false;
    QTest::newRow("lat missing") << QByteArray(R"({"lng":127})") << false;
    QTest::newRow("lng null") << QByteArray(R"({"lat":37.5,"lng":null})") << false;
    // A pickup order has no spot even though both coordinates are present and usable.
    QTest::newRow("pickup") << QByteArray(R"({"pickup":true,"lat":37.5,"lng":127})") << false;
    // The text "true" does not set pickup, so the order remains a delivery and its coordinates
    // count.
    QTest::newRow("pickup as text is a delivery") << QByteArray(R"({"pickup":"true","lat":37.5,"lng":127})") << true;
}

void TestOrder::hasSpot() {
    QFETCH(QByteArray, order);
    QFETCH(bool, hasSpot);
    QCOMPARE(RadaOrder::fromJson(parse(order)).hasSpot(), hasSpot);
}

// The list itself must be a list or null, but single entries of the wrong type are dropped without
// an exception.
void TestOrder::picked_data() {
    QTest::addColumn<QByteArray>("picked");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("numbers kept, others skipped") << QByteArray(R"([0, 2.0, "1", null, true])") << QList<int>{0, 2};
    // 2.7 is cut to 2, the second 3 is merged with the first, and the rest is sorted: 1, 2, 3.
    QTest::newRow("sorted, each once, cut") << QByteArray("[3, 1, 3, 2.7]") << QList<int>{1, 2, 3};
    QTest::newRow("empty") << QByteArray("[]") << QList<int>{};
    QTest::newRow("null") << QByteArray("null") << QList<int>{};
}

void TestOrder::picked() {
    QFETCH(QByteArray, picked);
    QFETCH(QList<int>, expected);
    const auto answer = parse(R"({"picked":)" + picked + "}");
    const RadaOrder o = RadaOrder::fromJson(answer);
    QCOMPARE(o.picked, expected);
    // pickedFrom reads the same member straight from an answer, without building an order, and
    // must give the same list as the order does.
    QCOMPARE(pickedFrom(answer), expected);
    // The range goes past the entries of some rows on purpose: an index that is not in the list
    // must give false, as 3 does for the list 0, 2.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(o.isPicked(i), expected.contains(i));
    QCOMPARE(pickedFrom(json::Object()), QList<int>{});
}

void TestOrder::times() {
    // The same quarter past midnight: with Z it is 09:15 in Korea; without a zone it is local already.
    const RadaOrder zoned = RadaOrder::fromJson(parse(R"({"created_at":"2025-03-01T00:15:00Z"})"));
    QCOMPARE(zoned.createdAt, local(2025, 3, 1, 9, 15));
    const RadaOrder plain = RadaOrder::fromJson(parse(R"({"created_at":"2025-03-01 00:15:00"})"));
    QCOMPARE(plain.createdAt, local(2025, 3, 1, 0, 15));

    // An unreadable created_at is the moment of reading; other unreadable times are none.
    const QDateTime before = QDateTime::currentDateTime();
    // Four ways to be unreadable: words, a day that does not exist, a number in place of text, and
    // empty text. None of them throws, so a bad time does not cost the whole order.
    const RadaOrder bad =
        RadaOrder::fromJson(parse(R"({"created_at":"어제","accepted_at":"2025-02-30","done_at":12,"courier_at":""})"));
    QVERIFY(bad.createdAt >= before && bad.createdAt <= QDateTime::currentDateTime());
    QVERIFY(!bad.acceptedAt && !bad.doneAt && !bad.courierAt);

    QCOMPARE(RadaOrder::_at(parse(R"({"v":"2025-03-01T00:15:00Z"})").value("v"_L1)),
             std::optional(local(2025, 3, 1, 9, 15)));
    // A default value, which holds no time, gives no value, as unreadable text does.
    QVERIFY(!RadaOrder::_at(json::Value()));
    QVERIFY(!RadaOrder::_at(parse(R"({"v":"soon"})").value("v"_L1)));
}

void TestOrder::page() {
    // The entries 5, "x" and null are not objects and are skipped, which leaves two orders in
    // their given order. An entry that is an object must be readable, or the page fails.
    const OrderPage p = OrderPage::fromJson(parse(R"({"items":[{"id":3,"status":"done"}, 5, "x", null, {"id":2}],
                                                      "live":4, "has_more":true, "next_before_id":2})"));
    QCOMPARE(p.items.size(), 2);
    QCOMPARE(p.items[0].id, 3);
    QVERIFY(p.items[0].finished());
    QCOMPARE(p.items[1].id, 2);
    QCOMPARE(p.live, 4);

    // An answer without members is an empty page and not an error.
    const OrderPage empty = OrderPage::fromJson(json::Object());
    QVERIFY(empty.items.isEmpty());
    QCOMPARE(empty.live, 0);

    // If present, items must be a list and live a number.
    QVERIFY_THROWS_EXCEPTION(BadAnswer, OrderPage::fromJson(parse(R"({"items":{"id":1}})")));
    QVERIFY_THROWS_EXCEPTION(BadAnswer, OrderPage::fromJson(parse(R"({"live":"4"})")));
}

// Separates no position, which is an ordinary result, from an answer that can't be read. Where
// throws is true, the expected column is not looked at.
void TestOrder::courierSpot_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<std::optional<CourierSpot>>("expected");

    QTest::newRow("live") << QByteArray(R"({"live":true,"lat":37.56,"lng":126.97})") << false
                          << std::optional(CourierSpot{37.56, 126.97});
    // Coordinates are present but not used: without live being true there is no position.
    QTest::newRow("not live") << QByteArray(R"({"live":false,"lat":37.56,"lng":126.97})") << false
                              << std::optional<CourierSpot>();
    QTest::newRow("live as text") << QByteArray(R"({"live":"true","lat":37.56,"lng":126.97})") << false
                                  << std::optional<CourierSpot>();
    // Both coordinates are needed; one alone gives no position instead of a half-filled one.
    QTest::newRow("no lng") << QByteArray(R"({"live":true,"lat":37.56})") << false << std::optional<CourierSpot>();
    QTest::newRow("null lat") << QByteArray(R"({"live":true,"lat":null,"lng":126.97})") << false
                              << std::optional<CourierSpot>();
    // A coordinate of the wrong type throws, while a missing or null one only means that there is
    // no position.
    QTest::newRow("lat as text") << QByteArray(R"({"live":true,"lat":"37.56","lng":126.97})") << true
                                 << std::optional<CourierSpot>();
}

void TestOrder::courierSpot() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, throws);
    QFETCH(std::optional<CourierSpot>, expected);
    if (throws)
        QVERIFY_THROWS_EXCEPTION(BadAnswer, CourierSpot::fromJson(parse(answer)));
    else
        QVERIFY(CourierSpot::fromJson(parse(answer)) == expected);
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOrder)
#include "tst_order.moc"
