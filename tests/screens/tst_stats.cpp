// The statistics screen against a scriptable server on 127.0.0.1: the precedence of its states, the
// year bar, the month column (newest on top, the last month chosen, bars against the year's largest),
// the day pane (average, weekdays, weekends and rest days, the no-orders message), the failing year
// load with its retry, the silent day-load failure, overlapping month clicks; a screen gone while it
// loads; and screenshots with the demo service's figures.

#include "Frame.h"
#include "OverlappingLoads.h"

#include "boards/StatsBoard.h"
#include "screens/StatsRows.h"
#include "screens/StatsScreen.h"
#include "widgets/Chip.h"
#include "widgets/LoadError.h"
#include "widgets/Toast.h"

#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QStackedWidget>
#include <QUrlQuery>
#include <QVBoxLayout>

#ifdef TOLVANE_WITH_DEMO_SERVICE
#include "DemoServiceFixture.h"
#endif

using namespace Qt::StringLiterals;

namespace {

const QString statsPath = u"/marts/me/stats"_s;
const QString daysPath = u"/marts/me/stats/days"_s;

struct Month {
    int month;
    qint64 count;
    qint64 amount;
    qint64 canceled = 0;
};

QByteArray yearJson(int year, const QList<int> &years, const QList<Month> &months, qint64 count = 12,
                    qint64 amount = 1234, qint64 canceled = 2) {
    QStringList ys, ms;
    for (int y : years)
        ys << QString::number(y);
    for (const Month &m : months)
        ms << uR"({"month":%1,"count":%2,"amount":%3,"canceled":%4})"_s.arg(m.month).arg(m.count).arg(m.amount).arg(
            m.canceled);
    return uR"({"year":%1,"years":[%2],"count":%3,"amount":%4,"canceled":%5,"months":[%6]})"_s.arg(year)
        .arg(ys.join(u','))
        .arg(count)
        .arg(amount)
        .arg(canceled)
        .arg(ms.join(u','))
        .toUtf8();
}

struct Day {
    int day;
    int weekday;
    qint64 count;
    qint64 amount;
};

QByteArray daysJson(const QList<Day> &days, qint64 count = -1, qint64 amount = -1) {
    QStringList ds;
    qint64 c = 0, a = 0;
    for (const Day &d : days) {
        ds << uR"({"day":%1,"weekday":%2,"count":%3,"amount":%4})"_s.arg(d.day).arg(d.weekday).arg(d.count).arg(
            d.amount);
        c += d.count;
        a += d.amount;
    }
    return uR"({"count":%1,"amount":%2,"days":[%3]})"_s.arg(count < 0 ? c : count)
        .arg(amount < 0 ? a : amount)
        .arg(ds.join(u','))
        .toUtf8();
}

int param(const HttpRequest &r, const QString &name) { return QUrlQuery(r.query()).queryItemValue(name).toInt(); }

QList<int> monthsOf(const RowModel<MonthRow> *model) {
    QList<int> out;
    for (const MonthRow &r : model->rows())
        out << r.month.month;
    return out;
}

QList<int> daysOf(const RowModel<DayRow> *model) {
    QList<int> out;
    for (const DayRow &r : model->rows())
        out << r.day.day;
    return out;
}

// The row painted alone on the screen's ground.
template <class Row> QImage paintRow(const Row &row, int width = 600) {
    QImage image(width, row.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(theme::current().stats.ground);
    QPainter p(&image);
    row.paint(p, image.rect(), false, false);
    return image;
}

// True when a pixel of the row's middle line, between x1 and x2, has the colour `c` (opaque).
bool lineHas(const QImage &image, int y, int x1, int x2, const QColor &c) {
    for (int x = x1; x < x2; ++x)
        if (QColor(image.pixel(x, y)).rgb() == c.rgb())
            return true;
    return false;
}

} // namespace

class TestStats : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<QWidget> window;
    QPointer<StatsScreen> screen;

    void serveYear(const QByteArray &body) {
        server->on("GET", statsPath, [body](const HttpRequest &) { return HttpReply::json(200, body); });
    }
    void serveDays(const QByteArray &body) {
        server->on("GET", daysPath, [body](const HttpRequest &) { return HttpReply::json(200, body); });
    }

    // A screen in a window of 1280 x 820, after its year (and the chosen month's days) loaded.
    void open() {
        window = std::make_unique<QWidget>();
        window->resize(1280, 820);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new StatsScreen;
        layout->addWidget(screen);
        QVERIFY(frame::showActive(window.get()));
        QTRY_VERIFY(!screen->board()->loading() && !screen->board()->loadingDays());
    }

    QWidget *daySpinnerPage() const { return screen->findChild<QStackedWidget *>(u"dayPane"_s)->widget(0); }

    QList<int> asked(const QString &path, const QString &name) const {
        QList<int> out;
        for (const HttpRequest &r : server->requestsTo("GET", path))
            out << param(r, name);
        return out;
    }

private Q_SLOTS:
    void initTestCase() { frame::setUpOnce(); }

    void init() {
        server = new HttpFixture(this);
        fakes = frame::reset(*server);
        RadaApiProbe::setToken(u"tok"_s);
    }

    void cleanup() {
        window.reset();
        delete server;
        server = nullptr;
    }

    // ---------------------------------------------------------------- the year

    void emptyYearShowsOnlyTheMessage() {
        serveYear(yearJson(2025, {2024, 2025}, {}));
        open();
        QCOMPARE(screen->current(), screen->emptyText());
        QCOMPARE(screen->emptyText()->text(), u"아직 볼 것이 없어요."_s);
        QVERIFY(screen->yearChips().isEmpty()); // no year choices either
        QVERIFY(!screen->months()->isVisibleTo(screen));
        QCOMPARE(asked(statsPath, u"year"_s), QList<int>{0}); // the server's default year
    }

    void lastMonthChosenAndItsDaysLoaded() {
        serveYear(yearJson(2025, {2023, 2024, 2025}, {{1, 3, 30000}, {3, 5, 52000, 1}, {5, 4, 20000}}, 12, 102000, 2));
        serveDays(daysJson({{1, 3, 2, 12000}, {2, 4, 0, 0}, {3, 5, 2, 8000}}));
        open();
        QCOMPARE(screen->current()->objectName(), u"statsContent"_s); // the content
        QCOMPARE(screen->board()->month(), 5);
        QCOMPARE(asked(daysPath, u"month"_s), QList<int>{5});
        QCOMPARE(asked(daysPath, u"year"_s), QList<int>{2025});
        // The year bar: one chip per year, the shown one selected; the sums.
        QCOMPARE(screen->yearChips().size(), 3);
        const QStringList texts{u"2023년"_s, u"2024년"_s, u"2025년"_s};
        for (int k = 0; k < 3; ++k) {
            auto *chip = static_cast<Chip *>(screen->yearChips()[k]);
            QCOMPARE(chip->text(), texts[k]);
            QCOMPARE(chip->tone(), k == 2 ? Chip::Tone::current : Chip::Tone::plain);
        }
        QCOMPARE(screen->sumValue(0)->text(), u"12건"_s);
        QCOMPARE(screen->sumValue(1)->text(), u"102,000원"_s);
        QCOMPARE(screen->sumValue(2)->text(), u"2건"_s);
        QCOMPARE(screen->sumValue(2)->palette().color(QPalette::WindowText), QColor::fromRgba(0xFFE03131u));
        // The months newest on top, the last one chosen, each against the year's largest amount.
        QCOMPARE(monthsOf(screen->monthModel()), (QList<int>{5, 3, 1}));
        QCOMPARE(screen->monthModel()->rowAt(0).chosen, true);
        QCOMPARE(screen->monthModel()->rowAt(1).chosen, false);
        QCOMPARE(screen->monthModel()->rowAt(0).maxAmount, 52000);
        QCOMPARE(screen->months()->width(), 340);
        // The days newest on top, with the head and the sums.
        QCOMPARE(screen->dayPane(), screen->dayHead()->parentWidget()->parentWidget());
        QCOMPARE(daysOf(screen->dayModel()), (QList<int>{3, 2, 1}));
        QCOMPARE(screen->dayHead()->text(), u"2025년 5월"_s);
        QCOMPARE(screen->daySum(0)->text(), u"2일"_s);
        QCOMPARE(screen->daySum(1)->text(), u"10,000원"_s);

        // A click on March chooses it at once and loads its days.
        serveDays(daysJson({{31, 0, 1, 5000}}));
        const QRect march = screen->months()->visualRect(screen->monthModel()->index(1));
        QTest::mouseClick(screen->months()->viewport(), Qt::LeftButton, {}, march.center());
        QCOMPARE(screen->board()->month(), 3);
        QCOMPARE(screen->monthModel()->rowAt(1).chosen, true);
        QCOMPARE(screen->monthModel()->rowAt(0).chosen, false);
        QTRY_COMPARE(daysOf(screen->dayModel()), QList<int>{31});
        QCOMPARE(screen->dayHead()->text(), u"2025년 3월"_s);
        QCOMPARE(asked(daysPath, u"month"_s), (QList<int>{5, 3}));

        // A click on a chip loads that year, also the one already shown.
        serveYear(yearJson(2024, {2023, 2024, 2025}, {{12, 1, 100}}));
        QTest::mouseClick(screen->yearChips()[1], Qt::LeftButton);
        QTRY_VERIFY(!screen->board()->loading() && !screen->board()->loadingDays());
        QCOMPARE(screen->board()->stats()->year, 2024);
        QCOMPARE(screen->board()->month(), 12);
        QCOMPARE(static_cast<Chip *>(screen->yearChips()[1])->tone(), Chip::Tone::current);
        QTest::mouseClick(screen->yearChips()[1], Qt::LeftButton);
        QTRY_VERIFY(!screen->board()->loading() && !screen->board()->loadingDays());
        QCOMPARE(asked(statsPath, u"year"_s), (QList<int>{0, 2024, 2024}));
    }

    // Many years in a narrow pane: the chips go onto further lines instead of running under the sums.
    void yearChipsWrapWhenNarrow() {
        serveYear(yearJson(2026, {2018, 2019, 2020, 2021, 2022, 2023, 2024, 2025, 2026}, {{5, 1, 100}}));
        serveDays(daysJson({{1, 0, 1, 100}}));
        open();
        window->resize(1000 - 191, 640); // the pane of the smallest window
        QTRY_COMPARE(screen->width(), 1000 - 191);
        QCoreApplication::processEvents();
        const int sumsLeft = screen->sumValue(0)->parentWidget()->mapTo(screen, QPoint(0, 0)).x();
        QSet<int> lines;
        for (QWidget *chip : screen->yearChips()) {
            const QRect at(chip->mapTo(screen, QPoint(0, 0)), chip->size());
            QVERIFY2(at.right() < sumsLeft, qPrintable(chip->objectName()));
            lines << at.top();
        }
        QVERIFY(lines.size() > 1);
    }

    // The bars: a share of the largest amount (never divided by less than 1), full green for the
    // chosen month and 45 % green for the others, over a grey track.
    void monthBars_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<qreal>("share");
        QTest::newRow("all amounts 0: an empty bar") << qint64(0) << qint64(1) << true << 0.0;
        QTest::newRow("half, chosen") << qint64(500) << qint64(1000) << true << 0.5;
        QTest::newRow("half, not chosen") << qint64(500) << qint64(1000) << false << 0.5;
        QTest::newRow("the largest") << qint64(1000) << qint64(1000) << false << 1.0;
    }
    void monthBars() {
        QFETCH(qint64, amount);
        QFETCH(qint64, max);
        QFETCH(bool, chosen);
        QFETCH(qreal, share);
        const auto &st = theme::current().stats.month;
        const MonthRow row{{4, 3, amount, 0}, max, chosen};
        QCOMPARE(row.share(), share);
        QCOMPARE(row.barColor(), chosen ? QColor::fromRgba(0xFF0B8F55u) : st.barOther);
        QCOMPARE(st.barOther.rgba(), 0x730B8F55u); // 45 %
        QCOMPARE(row.edge().width, chosen ? 1.6 : 1.0);
        QCOMPARE(row.edge().color, chosen ? QColor::fromRgba(0xFF0B8F55u) : QColor::fromRgba(0xFFE3E3E8u));

        // What is painted: the ground, and the bar's fill near its start and its end.
        const QImage image = paintRow(row);
        QCOMPARE(QColor(image.pixel(40, 8)).rgb(), chosen ? 0xFFEAF6F0u : 0xFFFFFFFFu);
        const int barY = row.height() - st.gapBelow - st.padding.bottom() - st.bar.height / 2 - 1;
        const int left = st.padding.left() + 6, right = image.width() - st.padding.right() - 6;
        const QColor filled = chosen ? QColor::fromRgba(0xFF0B8F55u)
                                     : QColor(theme::mix(st.bar.track, QColor::fromRgb(0x0B8F55), 0.45).rgb());
        auto near = [](QRgb a, QRgb b) {
            return qAbs(qRed(a) - qRed(b)) < 4 && qAbs(qGreen(a) - qGreen(b)) < 4 && qAbs(qBlue(a) - qBlue(b)) < 4;
        };
        QCOMPARE(near(image.pixel(left, barY), share > 0 ? filled.rgb() : 0xFFF4F4F6u), true);
        QCOMPARE(near(image.pixel(right, barY), share >= 1 ? filled.rgb() : 0xFFF4F4F6u), true);
    }

    void cancellationsOnlyWhenThereAreAny() {
        const auto &st = theme::current().stats.month;
        // "취소 {n}" in red only for a month with cancellations.
        const QImage with = paintRow(MonthRow{{4, 3, 500, 2}, 1000, false});
        const QImage without = paintRow(MonthRow{{4, 3, 500, 0}, 1000, false});
        const int y = st.padding.top() + 10;
        QVERIFY(lineHas(with, y, 0, 300, st.canceled) || lineHas(with, y + 2, 0, 300, st.canceled));
        QVERIFY(!lineHas(without, y, 0, 600, st.canceled) && !lineHas(without, y + 2, 0, 600, st.canceled));
    }

    // ---------------------------------------------------------------- the days

    void averageOfBusyDays_data() {
        QTest::addColumn<QByteArray>("days");
        QTest::addColumn<QString>("busy");
        QTest::addColumn<QString>("average");
        QTest::newRow("100 won over 3 busy days")
            << daysJson({{1, 0, 1, 30}, {2, 1, 1, 30}, {3, 2, 0, 0}, {4, 3, 2, 40}}, 4, 100) << u"3일"_s << u"33원"_s;
        QTest::newRow("amounts all 0") << daysJson({{1, 0, 2, 0}, {2, 1, 1, 0}}) << u"2일"_s << u"0원"_s;
        QTest::newRow("orders but no busy day") << daysJson({{1, 0, 0, 0}}, 3, 900) << u"0일"_s << u"0원"_s;
    }
    void averageOfBusyDays() {
        QFETCH(QByteArray, days);
        QFETCH(QString, busy);
        QFETCH(QString, average);
        serveYear(yearJson(2025, {2025}, {{5, 3, 100}}));
        serveDays(days);
        open();
        QCOMPARE(screen->dayPane(), screen->dayHead()->parentWidget()->parentWidget());
        QCOMPARE(screen->daySum(0)->text(), busy);
        QCOMPARE(screen->daySum(1)->text(), average);
        for (const DayRow &r : screen->dayModel()->rows())
            QVERIFY(r.maxAmount >= 1);
    }

    void monthWithoutOrdersShowsTheMessage() {
        serveYear(yearJson(2025, {2025}, {{7, 0, 0}}));
        serveDays(daysJson({{1, 1, 0, 0}, {2, 2, 0, 0}}));
        open();
        QCOMPARE(screen->dayPane(), screen->noDays());
        QCOMPARE(screen->noDays()->text(), u"7월에는 주문이 없어요."_s);
    }

    void weekdays_data() {
        QTest::addColumn<int>("weekday");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("nameColor");
        QTest::addColumn<QColor>("bar"); // invalid: no bar
        const QColor grey = QColor::fromRgba(0xFF6E6E79u), red = QColor::fromRgba(0xFFE03131u);
        const QColor blue = QColor::fromRgba(0xFF1971C2u), green = QColor::fromRgba(0xFF0B8F55u);
        QTest::newRow("Monday") << 0 << qint64(2) << u"월"_s << grey << green;
        QTest::newRow("Friday") << 4 << qint64(2) << u"금"_s << grey << green;
        QTest::newRow("Saturday") << 5 << qint64(2) << u"토"_s << blue << blue;
        QTest::newRow("Sunday") << 6 << qint64(2) << u"일"_s << red << blue;
        QTest::newRow("rest day on a Wednesday") << 2 << qint64(0) << u"수"_s << grey << QColor();
        QTest::newRow("rest day on a Sunday") << 6 << qint64(0) << u"일"_s << red << QColor();
        QTest::newRow("weekday 7") << 7 << qint64(2) << QString() << grey << QColor();
        QTest::newRow("weekday -1") << -1 << qint64(2) << QString() << grey << QColor();
    }
    void weekdays() {
        QFETCH(int, weekday);
        QFETCH(qint64, count);
        QFETCH(QString, name);
        QFETCH(QColor, nameColor);
        QFETCH(QColor, bar);
        const auto &st = theme::current().stats.day;
        const DayRow row{{9, weekday, count, count * 1000}, 4000};
        QCOMPARE(DayRow::weekdayName(weekday), name);
        QCOMPARE(row.weekdayColor(), nameColor);
        QCOMPARE(row.barColor().has_value(), bar.isValid());
        if (bar.isValid())
            QCOMPARE(*row.barColor(), bar);

        // Painted: the ground (grey on a rest day), the bar's start, "—" on a rest day.
        const QImage image = paintRow(row);
        const int mid = st.height / 2;
        QCOMPARE(QColor(image.pixel(image.width() / 2, 3)).rgb(), count ? 0xFFFFFFFFu : 0xFFF7F7F9u);
        const int barStart = st.padding.left() + st.dayWidth + st.weekdayWidth + st.countWidth + st.barGap;
        QCOMPARE(lineHas(image, mid, barStart, barStart + 8, bar.isValid() ? bar : QColor(Qt::magenta)), bar.isValid());
        QCOMPARE(lineHas(image, mid, barStart, image.width() - st.padding.right() - st.amountWidth, st.bar.track),
                 bar.isValid());
        const int amountLeft = image.width() - st.padding.right() - st.amountWidth;
        bool dash = false;
        for (int y = mid - 5; y <= mid + 5; ++y)
            dash = dash || lineHas(image, y, amountLeft, image.width() - st.padding.right(), st.dash);
        QCOMPARE(dash, count == 0);
        QCOMPARE(row.text().contains(u"쉼"_s), count == 0);
    }

    // ---------------------------------------------------------------- failures and overlaps

    void failingYearLoadAndItsRetry() {
        // The first load fails: the pane, and retry asks for the server's default year.
        server->on("GET", statsPath, HttpReply::json(500, R"({"detail":"통계를 만들 수 없어요"})"));
        open();
        QCOMPARE(screen->current(), screen->loadError());
        QCOMPARE(screen->loadError()->message(), u"통계를 만들 수 없어요"_s);
        serveYear(yearJson(2025, {2024, 2025}, {{5, 1, 100}}));
        serveDays(daysJson({{1, 0, 1, 100}}));
        QTest::mouseClick(screen->loadError()->findChild<QAbstractButton *>(u"retry"_s), Qt::LeftButton);
        QTRY_VERIFY(screen->current() != screen->loadError() && !screen->board()->loading() &&
                    !screen->board()->loadingDays());
        QCOMPARE(asked(statsPath, u"year"_s), (QList<int>{0, 0}));

        // Another year fails: the pane over everything; retry asks for the year still held.
        server->on("GET", statsPath, HttpReply::json(500, R"({"detail":"점검 중"})"));
        QTest::mouseClick(screen->yearChips()[0], Qt::LeftButton);
        QTRY_COMPARE(screen->current(), screen->loadError());
        QCOMPARE(screen->board()->stats()->year, 2025);
        serveYear(yearJson(2025, {2024, 2025}, {{5, 1, 100}}));
        QTest::mouseClick(screen->loadError()->findChild<QAbstractButton *>(u"retry"_s), Qt::LeftButton);
        QTRY_VERIFY(screen->current() != screen->loadError() && !screen->board()->loading());
        QCOMPARE(asked(statsPath, u"year"_s), (QList<int>{0, 0, 2024, 2025}));
    }

    // Overlapping year loads: an answer older than a year shown is dropped, a failure as well as a
    // success; a failure makes nothing stale, so an older year arriving after it is shown.
    void overlappingYearLoads_data() {
        QTest::addColumn<bool>("olderFails");
        QTest::addColumn<bool>("newerFails");
        QTest::addColumn<int>("shown"); // the year shown; 0: the failure pane
        QTest::newRow("older year after a newer year") << false << false << 2025;
        QTest::newRow("older failure after a newer year") << true << false << 2025;
        QTest::newRow("older year after a newer failure") << false << true << 2024;
    }
    void overlappingYearLoads() {
        QFETCH(bool, olderFails);
        QFETCH(bool, newerFails);
        QFETCH(int, shown);
        serveYear(yearJson(2025, {2024, 2025}, {{5, 1, 100}}));
        serveDays(daysJson({{1, 0, 1, 100}}));
        open();
        const HttpReply refused = HttpReply::json(500, R"({"detail":"잠시 뒤에"})");
        auto count = overlap::counter(); // the year clicked first answers last
        server->on("GET", statsPath,
                   overlap::olderLast(
                       count, olderFails ? refused : HttpReply::json(200, yearJson(2024, {2024, 2025}, {{5, 1, 100}})),
                       newerFails ? refused : HttpReply::json(200, yearJson(2025, {2024, 2025}, {{5, 1, 100}}))));
        QVERIFY(overlap::run([this] { return screen->board()->load(2024); },
                             [this] { return screen->board()->load(2025); }, count));
        QCOMPARE(asked(statsPath, u"year"_s).mid(1), (QList<int>{2024, 2025}));
        QTRY_VERIFY(!screen->board()->loading() && !screen->board()->loadingDays());
        QCOMPARE(screen->current() == screen->loadError(), shown == 0);
        if (shown)
            QCOMPARE(screen->board()->stats()->year, shown);
    }

    void failingDayLoadKeepsTheDaysItHeld() {
        serveYear(yearJson(2025, {2025}, {{3, 2, 100}, {5, 2, 100}}));
        serveDays(daysJson({{1, 0, 2, 100}}));
        open();
        server->on("GET", daysPath, HttpReply::json(500, R"({"detail":"x"})"));
        screen->board()->chooseMonth(3);
        QVERIFY(screen->board()->loadingDays());
        QCOMPARE(screen->dayPane(), daySpinnerPage());                // the spinner in the pane only
        QCOMPARE(screen->current()->objectName(), u"statsContent"_s); // the rest stays in view
        QTRY_VERIFY(!screen->board()->loadingDays());
        QVERIFY(!Toast::shown(screen));
        // May's days stay, under March's heading.
        QCOMPARE(daysOf(screen->dayModel()), QList<int>{1});
        QCOMPARE(screen->dayHead()->text(), u"2025년 3월"_s);
        QCOMPARE(screen->current()->objectName(), u"statsContent"_s);
    }

    // May is clicked, then March before May's days arrive: May's late answer is dropped, and the
    // pane's spinner lasts until March's days are there.
    void daysOfAMonthNoLongerChosenAreDropped() {
        serveYear(yearJson(2025, {2025}, {{3, 2, 100}, {5, 2, 100}, {6, 1, 10}}));
        serveDays(daysJson({{1, 0, 1, 10}}));
        open();
        server->on("GET", daysPath, [](const HttpRequest &r) {
            const int month = param(r, u"month"_s);
            HttpReply reply = HttpReply::json(200, daysJson({{month, 0, 1, 100}}));
            reply.delayMs = month == 5 ? 700 : 0; // May answers last
            return reply;
        });
        screen->board()->chooseMonth(5);
        screen->board()->chooseMonth(3);
        QTRY_COMPARE(server->requestsTo("GET", daysPath).size(), 3);
        QTRY_COMPARE(daysOf(screen->dayModel()), QList<int>{3});
        QVERIFY(!screen->board()->loadingDays());
        QTest::qWait(1000); // May's answer has come and gone
        QCOMPARE(daysOf(screen->dayModel()), QList<int>{3});
        QCOMPARE(screen->dayHead()->text(), u"2025년 3월"_s);

        // The other way round: March answers last while March is chosen; May's early answer does not
        // end the spinner.
        server->on("GET", daysPath, [](const HttpRequest &r) {
            const int month = param(r, u"month"_s);
            HttpReply reply = HttpReply::json(200, daysJson({{month, 0, 1, 100}}));
            reply.delayMs = month == 3 ? 700 : 0;
            return reply;
        });
        screen->board()->chooseMonth(5);
        screen->board()->chooseMonth(3);
        QTRY_COMPARE(server->requestsTo("GET", daysPath).size(), 5);
        QTest::qWait(300);
        QVERIFY(screen->board()->loadingDays());
        QCOMPARE(screen->dayPane(), daySpinnerPage());
        QTRY_VERIFY(!screen->board()->loadingDays());
        QCOMPARE(daysOf(screen->dayModel()), QList<int>{3});
    }

    void screenGoneWhileLoading() {
        server->on("GET", statsPath, [](const HttpRequest &) {
            HttpReply r = HttpReply::json(200, yearJson(2025, {2025}, {{5, 1, 100}}));
            r.delayMs = 300;
            return r;
        });
        window = std::make_unique<QWidget>();
        screen = new StatsScreen(window.get());
        delete screen.data();
        QTRY_COMPARE(server->requestsTo("GET", statsPath).size(), 1);
        QTest::qWait(500); // the answer arrives for nobody
        QVERIFY(server->requestsTo("GET", daysPath).isEmpty());
    }

    // ---------------------------------------------------------------- screenshots

    // The demo service's figures: eight weeks of orders, so the oldest month starts with rest days.
    void screenshots() {
#ifdef TOLVANE_WITH_DEMO_SERVICE
        DemoService demo;
        if (!demo.started())
            QSKIP(qPrintable(demo.failure()));
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(demo.port()));
        RadaApiProbe::setToken(demo.token());
        open();
        QVERIFY(screen->monthModel()->rows().size() >= 2);
        window->grab().save(frame::screenshotPath(u"stats-year"_s));
        // The oldest month: the history begins inside it, so its first days were rest days.
        const int last = int(screen->monthModel()->rows().size()) - 1;
        const QRect oldest = screen->months()->visualRect(screen->monthModel()->index(last));
        QTest::mouseClick(screen->months()->viewport(), Qt::LeftButton, {}, oldest.center());
        QTRY_VERIFY(!screen->board()->loadingDays());
        QVERIFY(screen->dayModel()->rows().size() > 7);
        window->grab().save(frame::screenshotPath(u"stats-oldest-month"_s));
        QVERIFY(QFile::exists(frame::screenshotPath(u"stats-oldest-month"_s)));
#else
        QSKIP("built without the demo service");
#endif
    }
};

QTEST_MAIN(TestStats)
#include "tst_stats.moc"
