// The mart's profile and settings, and the statistics checked against the stored orders.
#include "DemoServiceFixture.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QMap>
#include <QTest>

namespace {

// The expected figures of one period, added up from the orders themselves, so that the service's
// statistics are compared with an independent count.
struct Tally {
    qint64 count = 0, amount = 0, done = 0, canceled = 0;
    // Every order counts, but only a done one brings its total. Orders of 10000 (done), 5000
    // (canceled) and 7000 (neither) give count 3, done 1, canceled 1 and amount 10000.
    void add(const QJsonObject &order) {
        ++count;
        const QString s = order.value("status").toString();
        if (s == "done") {
            ++done;
            amount += order.value("total").toInteger();
        }
        // The comparison adds 1 or 0.
        canceled += s == "canceled";
    }
};

// The time carries its own offset and is converted to the zone of this machine before the date is
// taken, which can move an order to another day: 00:30 at +09:00 is still the day before on a
// machine set to UTC. The figures agree only if the service divides days by the same zone.
QDate localDay(const QJsonObject &order) {
    return QDateTime::fromString(order.value("created_at").toString(), Qt::ISODate).toLocalTime().date();
}

} // namespace

// Checks the mart's profile, settings and statistics on one shared service with an in-memory
// store. Settings are written, read back and compared as whole objects, so an unwanted change to
// any member shows. For the statistics the test walks all stored orders, sorts them into years,
// months and days, and holds each level of the service's answers against its own sums. Settings
// and orders written by one test stay for the later ones, so the tests compare with what they read
// themselves or wrote earlier in the same test.
class TestServerMart : public QObject {
    Q_OBJECT

    static void compareTally(const QJsonObject &figures, const Tally &expected, const char *what) {
        // The label tells which level disagreed. A failed check returns from this helper only, so
        // the caller carries on, with the test already marked as failed.
        QVERIFY2(figures.value("count").toInteger() == expected.count, what);
        QVERIFY2(figures.value("amount").toInteger() == expected.amount, what);
        QVERIFY2(figures.value("done").toInteger() == expected.done, what);
        QVERIFY2(figures.value("canceled").toInteger() == expected.canceled, what);
    }

private Q_SLOTS:
    void initTestCase() {
        _service = std::make_unique<DemoService>();
        QVERIFY2(_service->started(), qPrintable(_service->failure()));
        QVERIFY(!_service->token().isEmpty());
    }

    void profile() {
        const Answer a = _service->get("/marts/me");
        QCOMPARE(a.status, 200);
        QVERIFY(hasHangul(a.json.value("name").toString()));
        QVERIFY(!a.json.value("tel").toString().isEmpty());
        QVERIFY(hasHangul(a.json.value("address").toString()));
        const QDate start = QDate::fromString(a.json.value("contract_start").toString(), Qt::ISODate);
        const QDate end = QDate::fromString(a.json.value("contract_end").toString(), Qt::ISODate);
        // The contract has to have begun before today and to end after it, so the days left are at
        // least 1.
        QVERIFY(start.isValid() && end.isValid() && start < QDate::currentDate() && QDate::currentDate() < end);
        // The end day is counted but today is not: on 15 December, a contract ending on 31
        // December has 16 days left.
        QCOMPARE(a.json.value("contract_days_left").toInteger(), QDate::currentDate().daysTo(end));
    }

    void settingsShape() {
        const Answer a = _service->get("/marts/me/settings");
        QCOMPARE(a.status, 200);
        // The type is checked and not the value, since reading a missing member or a text as a
        // number would quietly give 0.
        for (const char *number : {"min_order", "delivery_fee", "prep_min", "prep_extra_min", "bag_price", "ice_price"})
            QVERIFY2(a.json.value(number).isDouble(), number);
        for (const char *flag : {"delivers", "auto_accept", "bag_offer", "ice_offer"})
            QVERIFY2(a.json.value(flag).isBool(), flag);
        const QJsonArray hours = a.json.value("order_hours").toArray();
        QCOMPARE(hours.size(), 7);
        for (int day = 0; day < 7; ++day) {
            const QJsonObject h = hours[day].toObject();
            // The list holds the whole week in order: position and day number agree, from 0 to 6.
            QCOMPARE(h.value("day").toInt(), day);
            QVERIFY(QTime::fromString(h.value("open").toString(), "HH:mm").isValid());
            QVERIFY(QTime::fromString(h.value("close").toString(), "HH:mm").isValid());
            QVERIFY(h.value("closed").isBool());
        }
        QVERIFY(!a.json.value("dongs").toArray().isEmpty());
        QVERIFY(a.json.value("delivers").toBool());
    }

    void settingsAreStored() {
        // Kept for the neighbourhoods, which the body below leaves out and which must therefore
        // stay as they were.
        const QJsonObject before = _service->get("/marts/me/settings").json;
        QJsonArray hours;
        // Day 2 closes earlier and day 6 is closed, so entries that were mixed up or flattened
        // would be noticed.
        for (int day = 0; day < 7; ++day)
            hours.append(QJsonObject{
                {"day", day}, {"open", "08:30"}, {"close", day == 2 ? "18:00" : "23:00"}, {"closed", day == 6}});
        // The body the app sends: every member but the neighbourhoods.
        const QJsonObject body{{"min_order", 15000},   {"delivery_fee", 2500}, {"delivers", true},
                               {"order_hours", hours}, {"prep_min", 25},       {"prep_extra_min", 10},
                               {"auto_accept", false}, {"bag_offer", true},    {"bag_price", 300},
                               {"ice_offer", false},   {"ice_price", 800}};
        const Answer a = _service->send("PUT", "/marts/me/settings", body);
        QCOMPARE(a.status, 200);
        // The answer to the change must repeat each member exactly as it was sent, hours included.
        for (auto it = body.begin(); it != body.end(); ++it)
            QCOMPARE(a.json.value(it.key()), it.value());
        QCOMPARE(a.json.value("dongs"), before.value("dongs"));
        // A second read shows that the answer reports what was stored and not merely what was
        // sent.
        QCOMPARE(_service->get("/marts/me/settings").json, a.json);

        // One member alone changes only that member.
        const Answer one = _service->send("PUT", "/marts/me/settings", {{"prep_extra_min", 0}});
        QCOMPARE(one.json.value("prep_extra_min").toInt(), 0);
        QCOMPARE(one.json.value("min_order").toInt(), 15000);
    }

    // The types are strict: the text "true" and the number 1 are no flags, and "15000" in quotes
    // is no amount. Days run from 0 to 6, so 7 is refused, and a single bad entry is enough to
    // refuse a list.
    void refusedSettings_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("amount as text") << QByteArray(R"({"min_order":"15000"})");
        QTest::newRow("negative fee") << QByteArray(R"({"delivery_fee":-500})");
        QTest::newRow("flag as text") << QByteArray(R"({"delivers":"true"})");
        QTest::newRow("flag as number") << QByteArray(R"({"auto_accept":1})");
        QTest::newRow("hours not a list") << QByteArray(R"({"order_hours":{"day":0}})");
        QTest::newRow("day out of the week")
            << QByteArray(R"({"order_hours":[{"day":7,"open":"09:00","close":"22:00","closed":false}]})");
        QTest::newRow("time not hh:mm") << QByteArray(
            R"({"order_hours":[{"day":1,"open":"9시","close":"22:00","closed":false}]})");
        QTest::newRow("hour entry not an object") << QByteArray(R"({"order_hours":[3]})");
        QTest::newRow("dongs with a number") << QByteArray(R"({"dongs":["망원동",3]})");
        QTest::newRow("broken JSON") << QByteArray(R"({"min_order":)");
        QTest::newRow("a list") << QByteArray(R"([1,2])");
    }

    void refusedSettings() {
        QFETCH(QByteArray, body);
        const QJsonObject before = _service->get("/marts/me/settings").json;
        // The body goes out as raw bytes because send() takes a JSON object, which could express
        // neither broken JSON nor a list.
        const Answer a =
            _service->request("PUT", "/marts/me/settings", body.toStdString(), _service->token().toStdString());
        QCOMPARE(a.status, 400);
        QVERIFY2(hasHangul(a.detail()), a.body.c_str());
        // A refused change must leave every setting as it was.
        QCOMPARE(_service->get("/marts/me/settings").json, before);
    }

    // count = every order placed in the period, done and canceled = those that ended so,
    // amount = the sum of the totals of the done orders; all by the local date of creation.
    void statisticsAddUpTheStoredOrders() {
        _service->placeOrders(2); // live orders count, but bring no amount yet
        // Read after the new orders were placed, so that both sides count them.
        const QJsonArray orders = _service->allOrders();
        // The store starts with a history of its own; without it the comparisons below would have
        // little to work on.
        QVERIFY(orders.size() > 400);
        // QMap keeps its keys sorted, which gives the newest year as the last key and the years in
        // ascending order.
        QMap<int, Tally> years;
        QMap<int, QMap<int, Tally>> months;
        QMap<QDate, Tally> days;
        for (const auto &v : orders) {
            const QJsonObject o = v.toObject();
            const QDate d = localDay(o);
            years[d.year()].add(o);
            months[d.year()][d.month()].add(o);
            days[d].add(o);
        }

        // Year 0 asks for the newest year that has orders, and the answer names the year it chose.
        const Answer stats = _service->get("/marts/me/stats?year=0");
        QCOMPARE(stats.status, 200);
        const int newest = years.lastKey();
        QCOMPARE(stats.json.value("year").toInt(), newest);
        QJsonArray yearList;
        for (int y : years.keys())
            yearList.append(y);
        QCOMPARE(stats.json.value("years").toArray(), yearList);

        for (int year : years.keys()) {
            const Answer y = _service->get(QStringLiteral("/marts/me/stats?year=%1").arg(year));
            QCOMPARE(y.json.value("year").toInt(), year);
            compareTally(y.json, years[year], "year");
            const QJsonArray monthList = y.json.value("months").toArray();
            // Only months with orders are listed, unlike the days further down.
            QCOMPARE(monthList.size(), months[year].size());
            int previous = 0;
            for (const auto &m : monthList) {
                const QJsonObject mo = m.toObject();
                const int month = mo.value("month").toInt();
                // Strictly rising numbers also rule out a month listed twice.
                QVERIFY(month > previous);
                previous = month;
                compareTally(mo, months[year][month], "month");

                const Answer d =
                    _service->get(QStringLiteral("/marts/me/stats/days?year=%1&month=%2").arg(year).arg(month));
                QCOMPARE(d.status, 200);
                QCOMPARE(d.json.value("year").toInt(), year);
                QCOMPARE(d.json.value("month").toInt(), month);
                // The answer listing the days carries the sums of its month too, and they must
                // match those from the yearly answer.
                compareTally(d.json, months[year][month], "month of days");
                const QJsonArray dayList = d.json.value("days").toArray();
                const QDate first(year, month, 1);
                // The current month ends with today and every earlier one is complete: on 15
                // December the list has 15 entries for December and 30 for November.
                const int expectedDays = (year == QDate::currentDate().year() && month == QDate::currentDate().month())
                                             ? QDate::currentDate().day()
                                             : first.daysInMonth();
                QCOMPARE(dayList.size(), expectedDays);
                for (int i = 0; i < dayList.size(); ++i) {
                    const QJsonObject day = dayList[i].toObject();
                    const QDate date(year, month, i + 1);
                    QCOMPARE(day.value("day").toInt(), i + 1);
                    // Qt counts Monday as 1 and Sunday as 7, the service Monday as 0 and Sunday as
                    // 6. Tuesday, 15 December 2026, is 2 in Qt and 1 here.
                    QCOMPARE(day.value("weekday").toInt(), date.dayOfWeek() - 1);
                    // A day without orders is missing from the map; value() then gives a Tally of
                    // zeros without inserting it, and the service must list such a day with zeros.
                    compareTally(day, days.value(date), "day");
                }
            }
        }
    }

    void statisticsWithoutData() {
        // A year without orders is answered as asked, not replaced by the newest one, and the list
        // of years that can be chosen still comes along.
        const Answer empty = _service->get("/marts/me/stats?year=2001");
        QCOMPARE(empty.status, 200);
        QCOMPARE(empty.json.value("year").toInt(), 2001);
        QCOMPARE(empty.json.value("count").toInt(), 0);
        QCOMPARE(empty.json.value("months").toArray(), QJsonArray());
        QVERIFY(!empty.json.value("years").toArray().isEmpty());
        // The year is taken from the shifted date as well, since two months after December lie in
        // the next year.
        const QDate future = QDate::currentDate().addMonths(2);
        const Answer later = _service->get(
            QStringLiteral("/marts/me/stats/days?year=%1&month=%2").arg(future.year()).arg(future.month()));
        QCOMPARE(later.status, 200);
        QCOMPARE(later.json.value("days").toArray(), QJsonArray());
        const Answer old = _service->get("/marts/me/stats/days?year=2001&month=2");
        // A past month lists all its days even without orders, 28 for February 2001, while the
        // future month above lists none.
        QCOMPARE(old.json.value("days").toArray().size(), 28);
        QCOMPARE(old.json.value("count").toInt(), 0);
    }

    // Year 12 is refused although 0 is accepted as the newest year. For the days, both year and
    // month are required, with no default for either.
    void refusedStatistics_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("year not a number") << "/marts/me/stats?year=abc";
        QTest::newRow("year too small") << "/marts/me/stats?year=12";
        QTest::newRow("month 13") << "/marts/me/stats/days?year=2026&month=13";
        QTest::newRow("month 0") << "/marts/me/stats/days?year=2026&month=0";
        QTest::newRow("no month") << "/marts/me/stats/days?year=2026";
        QTest::newRow("no year") << "/marts/me/stats/days?month=3";
    }

    void refusedStatistics() {
        QFETCH(QString, path);
        // get() sends the signed-in token, so the 400 can only concern the parameters.
        const Answer a = _service->get(path);
        QCOMPARE(a.status, 400);
        QVERIFY(hasHangul(a.detail()));
    }

private:
    // Its settings and orders last for the whole run, so a test must not expect the initial values
    // once another has written.
    std::unique_ptr<DemoService> _service;
};

// No widgets are involved, so the tests run under a QCoreApplication and need no display.
QTEST_GUILESS_MAIN(TestServerMart)
#include "tst_server_mart.moc"
