// Statistics records: a year with its months, a month with its days, and the values the bars use.

#include "models/Stats.h"
#include "services/Failure.h"

#include "JsonText.h"

#include <QDate>
#include <QTest>

// Reads JSON statistics into OrderStats with its months and into MonthDays with its days, and
// checks the totals, the lists and the values worked out from them. Totals are read from their own
// members, while maxAmount and busyDays are derived from the entries. The two list kinds follow
// different rules: months and days skip entries that are not objects, but the list of years
// refuses any entry that is not a number. A wrong type within an entry makes the whole answer fail
// with BadAnswer.
class TestStats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyYear();
    void year();
    void years_data();
    void years();
    void maxAmount_data();
    void maxAmount();
    void monthDays();
    void weekday_data();
    void weekday();
    void wrongType_data();
    void wrongType();
};

void TestStats::emptyYear() {
    const OrderStats s = OrderStats::fromJson(json::Object());
    // Without a year in the answer the current one by the clock is used; the other values fall
    // back to zero or an empty list.
    QCOMPARE(s.year, QDate::currentDate().year());
    QVERIFY(s.years.isEmpty());
    QCOMPARE(s.count, 0);
    QCOMPARE(s.amount, 0);
    QCOMPARE(s.canceled, 0);
    QVERIFY(s.months.isEmpty());
    // The largest amount is at least 1, even without months, so it can be used as a divisor when
    // scaling.
    QCOMPARE(s.maxAmount(), 1);
}

void TestStats::year() {
    // Null and 3 in the months are skipped, and month 2.0 is read as 2. The year's amount is 2^53
    // + 1, which a double can't hold, so it must be read as an integer.
    const OrderStats s = OrderStats::fromJson(parse(R"({"year":2024,"years":[2023,2024],"count":812,
        "amount":9007199254740993,"canceled":14,"done":798,
        "months":[{"month":1,"count":60,"amount":1500000,"canceled":2}, null, 3,
                  {"month":2.0,"count":70,"amount":1800000,"canceled":1,"done":69}]})"));
    QCOMPARE(s.year, 2024);
    QCOMPARE(s.years, (QList<int>{2023, 2024}));
    QCOMPARE(s.count, 812);
    QCOMPARE(s.amount, Q_INT64_C(9007199254740993));
    QCOMPARE(s.canceled, 14);
    // The four values are month, count, amount and canceled, in the order of the fields in
    // MonthStat.
    QCOMPARE(s.months, (QList<MonthStat>{{1, 60, 1500000, 2}, {2, 70, 1800000, 1}}));
    // This is the larger of the two months, 1800000; the year's own amount plays no part.
    QCOMPARE(s.maxAmount(), 1800000);
}

void TestStats::years_data() {
    QTest::addColumn<QByteArray>("years");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<QList<int>>("expected");
    // Fractions are cut, so 2023.7 gives 2023, and the order of the answer is kept: here the
    // newest year stays first.
    QTest::newRow("numbers, fractions cut")
        << QByteArray("[2025, 2024.0, 2023.7]") << false << QList<int>{2025, 2024, 2023};
    // A single bad entry fails the whole answer; it is not skipped as in the months.
    QTest::newRow("null entry fails") << QByteArray("[2025, null]") << true << QList<int>{};
    QTest::newRow("text entry fails") << QByteArray(R"([2025, "2024"])") << true << QList<int>{};
    QTest::newRow("not a list fails") << QByteArray("2025") << true << QList<int>{};
    // Null in place of the list counts as missing and gives no years.
    QTest::newRow("null member") << QByteArray("null") << false << QList<int>{};
}

void TestStats::years() {
    QFETCH(QByteArray, years);
    QFETCH(bool, throws);
    QFETCH(QList<int>, expected);
    // Parsing stands outside the check, so an exception expected below can only come from
    // fromJson.
    const auto answer = parse(R"({"years":)" + years + "}");
    if (throws)
        QVERIFY_THROWS_EXCEPTION(BadAnswer, OrderStats::fromJson(answer));
    else
        QCOMPARE(OrderStats::fromJson(answer).years, expected);
}

void TestStats::maxAmount_data() {
    QTest::addColumn<QByteArray>("entries"); // used as the months of a year and as the days of a month
    QTest::addColumn<qint64>("maxAmount");
    QTest::newRow("none") << QByteArray("[]") << qint64(1);
    // Zero, negative and missing amounts all end at the lower bound of 1.
    QTest::newRow("all zero") << QByteArray(R"([{"amount":0},{"amount":0}])") << qint64(1);
    QTest::newRow("negative") << QByteArray(R"([{"amount":-500}])") << qint64(1);
    QTest::newRow("largest") << QByteArray(R"([{"amount":100},{"amount":300},{"amount":200}])") << qint64(300);
    QTest::newRow("missing amounts") << QByteArray(R"([{"count":3},{}])") << qint64(1);
}

void TestStats::maxAmount() {
    QFETCH(QByteArray, entries);
    QFETCH(qint64, maxAmount);
    // The same entries are read as months and then as days, so both types must keep the same rule.
    QCOMPARE(OrderStats::fromJson(parse(R"({"months":)" + entries + "}")).maxAmount(), maxAmount);
    QCOMPARE(MonthDays::fromJson(parse(R"({"days":)" + entries + "}")).maxAmount(), maxAmount);
}

void TestStats::monthDays() {
    // The text among the days is skipped, leaving three. In this sample the totals agree with
    // them: 4 + 0 + 5 = 9 orders and 50000 + 70000 = 120000.
    const MonthDays m = MonthDays::fromJson(parse(R"({"year":2025,"month":3,"count":9,"amount":120000,"canceled":1,
        "days":[{"day":1,"weekday":5,"count":4,"amount":50000,"done":4}, "x",
                {"day":2,"weekday":6,"count":0,"amount":0},
                {"day":3,"weekday":0,"count":5,"amount":70000}]})"));
    QCOMPARE(m.count, 9);
    QCOMPARE(m.amount, 120000);
    QCOMPARE(m.days, (QList<DayStat>{{1, 5, 4, 50000}, {2, 6, 0, 0}, {3, 0, 5, 70000}}));
    // A day is busy when its count is above zero: days 1 and 3 are, day 2 with 0 is not.
    QCOMPARE(m.busyDays(), 2);
    QCOMPARE(m.maxAmount(), 70000);

    // Days that are listed but have no orders are not busy, and the largest amount stays at 1.
    const MonthDays quiet = MonthDays::fromJson(parse(R"({"days":[{"day":1,"count":0},{"day":2,"count":0}]})"));
    QCOMPARE(quiet.busyDays(), 0);
    QCOMPARE(quiet.maxAmount(), 1);

    const MonthDays empty = MonthDays::fromJson(json::Object());
    QCOMPARE(empty, MonthDays());
    QCOMPARE(empty.busyDays(), 0);
}

// The answer counts weekdays from 0 for Monday, while Qt::Monday is 1, so dayOfWeek is one higher:
// 5 becomes 6, Saturday, and 6 becomes 7, Sunday.
void TestStats::weekday_data() {
    QTest::addColumn<int>("weekday");
    QTest::addColumn<Qt::DayOfWeek>("dayOfWeek");
    QTest::newRow("0 is Monday") << 0 << Qt::Monday;
    QTest::newRow("5 is Saturday") << 5 << Qt::Saturday;
    QTest::newRow("6 is Sunday") << 6 << Qt::Sunday;
}

void TestStats::weekday() {
    QFETCH(int, weekday);
    QFETCH(Qt::DayOfWeek, dayOfWeek);
    const DayStat d = DayStat::fromJson(parse(R"({"weekday":)" + QByteArray::number(weekday) + "}"));
    // The number is kept as it was sent; only dayOfWeek shifts it.
    QCOMPARE(d.weekday, weekday);
    QCOMPARE(d.dayOfWeek(), dayOfWeek);
}

// Wrong types are tried at both levels, in the totals and inside an entry, since each is read by a
// different type.
void TestStats::wrongType_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ofYear"); // read as a year, else as a month of days
    QTest::newRow("year count as text") << QByteArray(R"({"count":"3"})") << true;
    QTest::newRow("months as object") << QByteArray(R"({"months":{"month":1}})") << true;
    QTest::newRow("month amount as text") << QByteArray(R"({"months":[{"amount":"100"}]})") << true;
    QTest::newRow("month of days amount as text") << QByteArray(R"({"amount":"100"})") << false;
    QTest::newRow("days as text") << QByteArray(R"({"days":"[]"})") << false;
    QTest::newRow("day count as bool") << QByteArray(R"({"days":[{"count":true}]})") << false;
}

void TestStats::wrongType() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, ofYear);
    // The flag picks the reader. With the wrong one, a member such as days might not be looked at,
    // and nothing would throw.
    if (ofYear)
        QVERIFY_THROWS_EXCEPTION(BadAnswer, OrderStats::fromJson(parse(answer)));
    else
        QVERIFY_THROWS_EXCEPTION(BadAnswer, MonthDays::fromJson(parse(answer)));
}

QTEST_GUILESS_MAIN(TestStats)
#include "tst_stats.moc"
