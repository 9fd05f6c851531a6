// The mart's profile and order settings: reading, the seven days of order hours, copyWith and the
// exact body that saving the settings sends.

#include "models/Mart.h"
#include "services/Failure.h"

#include "JsonText.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The order_hours member of a body, for days 0 to 6, each open 09:00 to 22:00 except `closedDay`.
QByteArray defaultWeek(int closedDay = -1) {
    // The text is compared byte for byte with what toJson writes, so member order, spacing and the
    // unquoted true and false matter. The default -1 matches no day, which leaves the whole week
    // open.
    QByteArray week = "[";
    for (int d = 0; d < 7; ++d)
        week += (d ? "," : "") + QByteArray(R"({"day":)") + QByteArray::number(d) +
                R"(,"open":"09:00","close":"22:00","closed":)" + (d == closedDay ? "true" : "false") + "}";
    return week + "]";
}
} // namespace

// Most tests compare whole objects or exact request bytes, so a member added to the models usually
// means extending the JSON here too.
class TestMart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void profile();
    void hasContract_data();
    void hasContract();
    void orderHour_data();
    void orderHour();
    void settingsMembers();
    void sevenDays_data();
    void sevenDays();
    void saveBody();
    void copyWith();
    void wrongType_data();
    void wrongType();
};

void TestMart::profile() {
    // The answer also holds an address and amenities, which the expected value has no place for:
    // extra members must not upset the reading.
    const MartInfo m = MartInfo::fromJson(parse(R"({"name":"행복마트","tel":"02-123-4567","contract_start":"2025-01-01",
        "contract_end":"2025-12-31","contract_days_left":12,"address":"서울","amenities":["주차"]})"));
    QCOMPARE(m, (MartInfo{u"행복마트"_s, u"02-123-4567"_s, u"2025-01-01"_s, u"2025-12-31"_s, 12}));
    QVERIFY(m.hasContract());
    QCOMPARE(MartInfo::fromJson(json::Object()), MartInfo());
    // Days left that were not sent are no value at all, which is different from a contract with 0
    // days left.
    QVERIFY(!MartInfo().contractDaysLeft);
}

void TestMart::hasContract_data() {
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<bool>("hasContract");
    QTest::newRow("both") << QByteArray(R"({"contract_start":"2025-01-01","contract_end":"2025-12-31"})") << true;
    // Both dates are needed; a count of days left does not make up for a missing end.
    QTest::newRow("no end, with days left")
        << QByteArray(R"({"contract_start":"2025-01-01","contract_days_left":30})") << false;
    QTest::newRow("no start") << QByteArray(R"({"contract_end":"2025-12-31"})") << false;
    QTest::newRow("empty end") << QByteArray(R"({"contract_start":"2025-01-01","contract_end":""})") << false;
    // The dates are read as text, so a number becomes "20250101" and counts as present.
    QTest::newRow("number dates") << QByteArray(R"({"contract_start":20250101,"contract_end":20251231})") << true;
}

void TestMart::hasContract() {
    QFETCH(QByteArray, profile);
    QFETCH(bool, hasContract);
    QCOMPARE(MartInfo::fromJson(parse(profile)).hasContract(), hasContract);
}

// The second column is what toJson must write after reading the first, so a row covers the
// defaults and the writing together.
void TestMart::orderHour_data() {
    QTest::addColumn<QByteArray>("hour");
    QTest::addColumn<QByteArray>("body"); // its request form

    QTest::newRow("all given") << QByteArray(R"({"day":2,"open":"10:30","close":"20:00","closed":true})")
                               << QByteArray(R"({"day":2,"open":"10:30","close":"20:00","closed":true})");
    QTest::newRow("missing") << QByteArray("{}")
                             << QByteArray(R"({"day":0,"open":"09:00","close":"22:00","closed":false})");
    QTest::newRow("nulls") << QByteArray(R"({"day":null,"open":null,"close":null,"closed":null})")
                           << QByteArray(R"({"day":0,"open":"09:00","close":"22:00","closed":false})");
    // Defaults replace only missing or null members. Empty text was sent as such and goes back
    // unchanged, not as 09:00 or 22:00.
    QTest::newRow("empty texts kept") << QByteArray(R"({"day":6,"open":"","close":""})")
                                      << QByteArray(R"({"day":6,"open":"","close":"","closed":false})");
    // The common reading rules apply: 3.8 is cut to 3, the number 900 becomes the text "900", and
    // the text "true" is not the JSON value true, so closed stays false.
    QTest::newRow("number open, text closed, fraction day")
        << QByteArray(R"({"day":3.8,"open":900,"closed":"true"})")
        << QByteArray(R"({"day":3,"open":"900","close":"22:00","closed":false})");
}

void TestMart::orderHour() {
    QFETCH(QByteArray, hour);
    QFETCH(QByteArray, body);
    QCOMPARE(OrderHour::fromJson(parse(hour)).toJson(), body);
}

void TestMart::settingsMembers() {
    const MartSettings s = MartSettings::fromJson(parse(R"({"min_order":15000,"delivery_fee":3000,"delivers":false,
        "order_hours":[{"day":1,"closed":true}, 7, null],"dongs":["망원동", "", 3, null, "합정동"],
        "prep_min":20,"prep_extra_min":10,"auto_accept":true,"bag_offer":true,"bag_price":100,
        "ice_offer":true,"ice_price":500})"));
    QCOMPARE(s.minOrder, 15000);
    QCOMPARE(s.deliveryFee, 3000);
    QVERIFY(!s.delivers);
    // The 7 and the null in order_hours are not objects and are skipped, which leaves one entry.
    QCOMPARE(s.orderHours.size(), 1);
    QCOMPARE(s.orderHours[0].day, 1);
    QVERIFY(s.orderHours[0].closed);
    // Empty text and null are dropped, while the number 3 is kept as the text "3".
    QCOMPARE(s.dongs, (QStringList{u"망원동"_s, u"3"_s, u"합정동"_s}));
    QCOMPARE(s.prepMin, 20);
    QCOMPARE(s.prepExtraMin, 10);
    QVERIFY(s.autoAccept && s.bagOffer && s.iceOffer);
    QCOMPARE(s.bagPrice, 100);
    QCOMPARE(s.icePrice, 500);

    const MartSettings none = MartSettings::fromJson(json::Object());
    QCOMPARE(none, MartSettings());
    QVERIFY(none.delivers); // only false turns it off
    QVERIFY(MartSettings::fromJson(parse(R"({"delivers":null})")).delivers);
    QVERIFY(!none.autoAccept && !none.bagOffer && !none.iceOffer);
}

// The server may send any number of entries in any order; sevenDays must always give days 0 to 6,
// filling the gaps with default hours.
void TestMart::sevenDays_data() {
    QTest::addColumn<QByteArray>("orderHours");
    QTest::addColumn<QByteArray>("week"); // the order_hours member of the saved body

    QTest::newRow("missing: seven default days") << QByteArray() << defaultWeek();
    QTest::newRow("empty list") << QByteArray("[]") << defaultWeek();
    QTest::newRow("only day 2, closed") << QByteArray(R"([{"day":2,"closed":true}])") << defaultWeek(2);
    // The later entry replaces the earlier one whole and is not merged with it: the 08:00 opening
    // is gone and day 3 shows the default 09:00, closed.
    QTest::newRow("later entry for day 3 wins")
        << QByteArray(R"([{"day":3,"open":"08:00"},{"day":3,"closed":true}])") << defaultWeek(3);
    // Days 7 and -1 are dropped, not clamped to 6 and 0 or wrapped round the week.
    QTest::newRow("days outside 0 to 6 left out")
        << QByteArray(R"([{"day":7,"closed":true},{"day":-1,"closed":true},{"day":4,"closed":true}])")
        << defaultWeek(4);
    QTest::newRow("any order in, day order out")
        << QByteArray(R"([{"day":6,"open":"10:00"},{"day":0,"close":"18:00"}])")
        << QByteArray(R"([{"day":0,"open":"09:00","close":"18:00","closed":false},)"
                      R"({"day":1,"open":"09:00","close":"22:00","closed":false},)"
                      R"({"day":2,"open":"09:00","close":"22:00","closed":false},)"
                      R"({"day":3,"open":"09:00","close":"22:00","closed":false},)"
                      R"({"day":4,"open":"09:00","close":"22:00","closed":false},)"
                      R"({"day":5,"open":"09:00","close":"22:00","closed":false},)"
                      R"({"day":6,"open":"10:00","close":"22:00","closed":false}])");
}

void TestMart::sevenDays() {
    QFETCH(QByteArray, orderHours);
    QFETCH(QByteArray, week);
    // An empty cell stands for a missing member, so the object is built without order_hours;
    // pasting the empty text in would give invalid JSON.
    const MartSettings s =
        MartSettings::fromJson(parse(orderHours.isEmpty() ? "{}" : R"({"order_hours":)" + orderHours + "}"));
    const QList<OrderHour> days = s.sevenDays();
    QCOMPARE(days.size(), 7);
    for (int d = 0; d < 7; ++d)
        QCOMPARE(days[d].day, d);
    // The comma at the end of the searched text pins where the list stops, so an eighth day would
    // fail. It also relies on another member following order_hours in the body.
    QVERIFY2(s.toJson().contains(R"("order_hours":)" + week + ","), s.toJson().constData());
}

void TestMart::saveBody() {
    // Members in the server's order; the neighbourhoods are never sent; bag and ice pack values go back
    // exactly as read.
    const MartSettings s = MartSettings::fromJson(parse(R"({"min_order":15000,"delivery_fee":3000,"delivers":true,
        "order_hours":[{"day":2,"closed":true}],"dongs":["망원동"],"prep_min":20,"prep_extra_min":10,
        "auto_accept":false,"bag_offer":true,"bag_price":100,"ice_offer":false,"ice_price":500})"));
    // One stored entry, day 2, is saved as a full week: toJson writes the seven filled-in days,
    // not the list as it was read.
    QCOMPARE(s.toJson(), QByteArray(R"({"min_order":15000,"delivery_fee":3000,"delivers":true,"order_hours":)") +
                             defaultWeek(2) +
                             R"(,"prep_min":20,"prep_extra_min":10,"auto_accept":false,"bag_offer":true,)"
                             R"("bag_price":100,"ice_offer":false,"ice_price":500})");
}

void TestMart::copyWith() {
    const MartSettings s = MartSettings::fromJson(parse(R"({"min_order":15000,"delivery_fee":3000,
        "order_hours":[{"day":2,"closed":true}],"dongs":["망원동"],"prep_min":20,"prep_extra_min":10,
        "bag_offer":true,"bag_price":100,"ice_offer":true,"ice_price":500})"));
    QCOMPARE(s.copyWith({}), s);

    // Members not named here stay unset and mean "keep". A given 0 or false is a real change, so
    // minOrder must become 0 and not stay at 15000.
    const MartSettings c = s.copyWith(
        {.minOrder = 0, .deliveryFee = 2500, .delivers = false, .prepMin = 0, .prepExtraMin = 5, .autoAccept = true});
    // Starting from a full copy of s makes the comparison cover the untouched members as well as
    // the six changed ones.
    MartSettings expected = s;
    expected.minOrder = 0;
    expected.deliveryFee = 2500;
    expected.delivers = false;
    expected.prepMin = 0;
    expected.prepExtraMin = 5;
    expected.autoAccept = true;
    QCOMPARE(c, expected);
    // What the screen cannot change is carried over.
    QCOMPARE(c.orderHours, s.orderHours);
    QCOMPARE(c.dongs, s.dongs);
    QCOMPARE(c.bagPrice, 100);
    QCOMPARE(c.icePrice, 500);

    // Starts again from s, since expected still holds the six changes. With delivers alone given,
    // nothing else may move.
    expected = s;
    expected.delivers = false;
    QCOMPARE(s.copyWith({.delivers = false}), expected);
}

void TestMart::wrongType_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("min_order as text") << QByteArray(R"({"min_order":"15000"})");
    QTest::newRow("order_hours as object") << QByteArray(R"({"order_hours":{"day":1}})");
    // The wrong type sits inside a list entry. Elements that are not objects are skipped, but an
    // object with a bad member must fail the whole reading.
    QTest::newRow("day as text") << QByteArray(R"({"order_hours":[{"day":"1"}]})");
    QTest::newRow("dongs as text") << QByteArray(R"({"dongs":"망원동"})");
    QTest::newRow("bag_price as bool") << QByteArray(R"({"bag_price":true})");
}

void TestMart::wrongType() {
    QFETCH(QByteArray, settings);
    // The rows are well-formed JSON, so the exception has to come from fromJson refusing a type
    // and not from the parsing.
    QVERIFY_THROWS_EXCEPTION(BadAnswer, MartSettings::fromJson(parse(settings)));
    // Does not depend on the row: a profile whose days left are sent as text is refused in the
    // same way.
    QVERIFY_THROWS_EXCEPTION(BadAnswer, MartInfo::fromJson(parse(R"({"contract_days_left":"3"})")));
}

QTEST_GUILESS_MAIN(TestMart)
#include "tst_mart.moc"
