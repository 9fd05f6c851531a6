// The statistics board without a widget, against a scriptable server: the first load takes the
// server's default year and its newest month's days; a year load that fails keeps the year shown,
// and the retry asks for it again; overlapping year loads show the newest success and never put
// back an older one, while a failure makes nothing stale; overlapping month choices take only the
// chosen month's days and end the waiting with the newest request; the daily average.

#include "Await.h"
#include "FakePlatform.h"
#include "HttpFixture.h"
#include "OverlappingLoads.h"
#include "RadaApiProbe.h"

#include "boards/StatsBoard.h"
#include "config/Config.h"
#include "services/RadaApi.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString statsPath = u"/marts/me/stats"_s;
const QString daysPath = u"/marts/me/stats/days"_s;

QByteArray year(int y, const QList<int> &months) {
    QStringList ms;
    for (int m : months)
        ms << uR"({"month":%1,"count":3,"amount":%2,"canceled":0})"_s.arg(m).arg(1000 * m);
    return uR"({"year":%1,"years":[2024,2025],"count":9,"amount":9000,"canceled":0,"months":[%2]})"_s.arg(y)
        .arg(ms.join(u','))
        .toUtf8();
}

// The days of a month whose first day carries the month's number as its order count.
QByteArray days(int month) {
    return uR"({"count":%1,"amount":5000,"days":[{"day":1,"weekday":0,"count":%1,"amount":5000}]})"_s.arg(month)
        .toUtf8();
}

int param(const HttpRequest &r, const QString &name) { return QUrlQuery(r.query()).queryItemValue(name).toInt(); }

} // namespace

class TestStatsBoard : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<StatsBoard> board;

    void serve(int shownYear, const QList<int> &months) {
        server->on("GET", statsPath, HttpReply::json(200, year(shownYear, months)));
        server->on("GET", daysPath,
                   [](const HttpRequest &r) { return HttpReply::json(200, days(param(r, u"month"_s))); });
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        fakes = FakePlatform::install();
        server = new HttpFixture(this);
        config::setApiBaseUrlForTesting(server->baseUrl());
        RadaApiProbe::setToken(u"tok"_s);
        board = std::make_unique<StatsBoard>();
    }

    void cleanup() {
        board.reset();
        delete server;
        server = nullptr;
        RadaApiProbe::setToken({});
    }

    // Before any year is shown, the chosen month is the clock's.
    void beforeAnyYearTheMonthIsTodays() {
        for (const int month : {1, 7, 12}) {
            const StatsBoard fixed(nullptr, [month] { return QDateTime(QDate(2026, month, 28), QTime(23, 59)); });
            QCOMPARE(fixed.month(), month);
            QVERIFY(!fixed.stats());
        }
    }

    void firstLoadTakesTheDefaultYearAndItsNewestMonth() {
        serve(2025, {1, 2, 5});
        QVERIFY(board->loading());
        QSignalSpy changed(board.get(), &StatsBoard::changed);
        await::run(board->load());
        QCOMPARE(param(server->requestsTo("GET", statsPath).first(), u"year"_s), 0);
        QVERIFY(!board->loading());
        QCOMPARE(board->stats()->year, 2025);
        QCOMPARE(board->month(), 5);
        QVERIFY(!board->loadingDays());
        QCOMPARE(board->days()->count, 5);
        QCOMPARE(param(server->requestsTo("GET", daysPath).first(), u"month"_s), 5);
        QVERIFY(changed.size() >= 2);
    }

    void failedYearKeepsTheYearShownAndTheRetryAsksForIt() {
        serve(2024, {3});
        await::run(board->load(2024));
        server->on("GET", statsPath, HttpReply::json(500, R"({"detail":"잠시 뒤에"})"));
        await::run(board->load(2025));
        QVERIFY(board->error());
        QCOMPARE(board->stats()->year, 2024); // kept
        serve(2024, {3, 4});
        await::run(board->retry());
        QVERIFY(!board->error());
        QCOMPARE(param(server->requestsTo("GET", statsPath).last(), u"year"_s), 2024);
        QCOMPARE(board->month(), 4);
    }

    // The year clicked first answers last: it never replaces the year clicked last. An older
    // success still shows when the newer load failed.
    void overlappingYearLoads_data() {
        QTest::addColumn<bool>("newerFails");
        QTest::newRow("both succeed") << false;
        QTest::newRow("the newer fails") << true;
    }
    void overlappingYearLoads() {
        QFETCH(bool, newerFails);
        server->on("GET", daysPath, HttpReply::json(200, days(1)));
        auto asked = overlap::counter();
        server->on("GET", statsPath,
                   overlap::olderLast(asked, HttpReply::json(200, year(2024, {1})),
                                      newerFails ? HttpReply::json(500, "{}") : HttpReply::json(200, year(2025, {1}))));
        QVERIFY(overlap::run([this] { return board->load(2024); }, [this] { return board->load(2025); }, asked));
        QTRY_VERIFY(!board->loading() && !board->loadingDays());
        QCOMPARE(board->stats()->year, newerFails ? 2024 : 2025);
        QCOMPARE(bool(board->error()), false);
    }

    // Two months chosen quickly: the days of a month no longer chosen are never taken, and the
    // waiting ends with the newest request only, whichever answers first.
    void overlappingMonthChoices_data() {
        QTest::addColumn<bool>("firstAnswersFirst");
        QTest::newRow("the first answers first") << true;
        QTest::newRow("the first answers last") << false;
    }
    void overlappingMonthChoices() {
        QFETCH(bool, firstAnswersFirst);
        serve(2025, {3, 5});
        await::run(board->load());
        int asked = 0;
        server->on("GET", daysPath, [&asked, firstAnswersFirst](const HttpRequest &r) {
            HttpReply reply = HttpReply::json(200, days(param(r, u"month"_s)));
            reply.delayMs = (asked++ == 0) == firstAnswersFirst ? 100 : 1200;
            return reply;
        });
        board->chooseMonth(3);
        QCOMPARE(board->month(), 3); // at once
        QVERIFY(board->loadingDays());
        board->chooseMonth(1);
        QTest::qWait(500); // one answer is in
        QCOMPARE(board->loadingDays(), firstAnswersFirst);
        QCOMPARE(board->days()->count, firstAnswersFirst ? 5 : 1);
        QTRY_VERIFY(!board->loadingDays());
        QTest::qWait(200);
        QCOMPARE(board->days()->count, 1); // month 3's answer was never taken
    }

    void failedDayLoadKeepsTheDays() {
        serve(2025, {5});
        await::run(board->load());
        server->on("GET", daysPath, HttpReply::json(500, "{}"));
        board->chooseMonth(2);
        QTRY_VERIFY(!board->loadingDays());
        QCOMPARE(board->month(), 2);
        QCOMPARE(board->days()->count, 5);
    }

    void averageOfBusyDays_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("average");
        QTest::newRow("no day") << QByteArray(R"({"count":0,"amount":0,"days":[]})") << qint64(0);
        QTest::newRow("rest days only") << QByteArray(
                                               R"({"count":0,"amount":0,"days":[{"day":1,"count":0,"amount":0}]})")
                                        << qint64(0);
        QTest::newRow("remainder dropped")
            << QByteArray(R"({"count":3,"amount":1000,"days":[{"day":1,"count":1,"amount":500},)"
                          R"({"day":2,"count":0,"amount":0},{"day":3,"count":1,"amount":300},)"
                          R"({"day":4,"count":1,"amount":200}]})")
            << qint64(333);
    }
    void averageOfBusyDays() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, average);
        const auto doc = json::Document::parseObject(json);
        QVERIFY(doc);
        QCOMPARE(StatsBoard::average(MonthDays::fromJson(doc->object())), average);
    }
};

QTEST_GUILESS_MAIN(TestStatsBoard)
#include "tst_statsboard.moc"
