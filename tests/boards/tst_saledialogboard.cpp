// The sale dialog's board without a widget, with a fixed clock and a scriptable server: the checks of
// the sale price (in order, against the regular price, nothing sent), the end each duration sends,
// the end of a sale (price 0, no end, whatever is typed and chosen), a refusal that keeps the form,
// the texts of the line, the field and the chips.

#include "Await.h"
#include "FakePlatform.h"
#include "HttpFixture.h"
#include "RadaApiProbe.h"

#include "boards/SaleDialogBoard.h"
#include "config/Config.h"
#include "services/RadaApi.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString salePath = u"/marts/me/products/3/sale"_s;
const QDateTime now(QDate(2025, 3, 1), QTime(22, 30, 40));

// On sale at 2900 with a regular price of 3900.
MartProduct banana() {
    MartProduct p;
    p.id = 3;
    p.name = u"바나나"_s;
    p.size = u"1송이"_s;
    p.price = 3900;
    p.salePrice = 2900;
    p.priceNow = 2900;
    p.onSale = true;
    return p;
}

} // namespace

class TestSaleDialogBoard : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;

    std::unique_ptr<SaleDialogBoard> make(MartProduct product = banana()) {
        return std::make_unique<SaleDialogBoard>(std::move(product), [] { return now; });
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        fakes = FakePlatform::install();
        server = new HttpFixture(this);
        config::setApiBaseUrlForTesting(server->baseUrl());
        RadaApiProbe::setToken(u"tok"_s);
        server->on("PUT", salePath, HttpReply::json(200, R"({"item":{"id":3,"name":"바나나","price":3900}})"));
    }

    void cleanup() {
        delete server;
        server = nullptr;
        RadaApiProbe::setToken({});
    }

    void checks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error"); // empty: sent
        QTest::addColumn<qint64>("price");  // sent
        QTest::newRow("nothing") << QString() << u"세일 값을 적어 주세요."_s << qint64(0);
        QTest::newRow("letters") << u"abc"_s << u"세일 값을 적어 주세요."_s << qint64(0);
        QTest::newRow("zero") << u"0"_s << u"세일 값을 적어 주세요."_s << qint64(0);
        QTest::newRow("the regular price") << u"3,900"_s << u"평소 값보다 싸야 해요."_s << qint64(0);
        QTest::newRow("above it") << u"4000원"_s << u"평소 값보다 싸야 해요."_s << qint64(0);
        QTest::newRow("one won below") << u"3899"_s << QString() << qint64(3899);
        QTest::newRow("above the sale running: the regular price counts") << u"3,000원"_s << QString() << qint64(3000);
        QTest::newRow("one won") << u"1"_s << QString() << qint64(1);
    }
    void checks() {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(qint64, price);
        auto board = make();
        QSignalSpy done(board.get(), &SaleDialogBoard::done);
        await::run(board->send(typed));
        QTest::qWait(20);
        const auto sent = server->requestsTo("PUT", salePath);
        QCOMPARE(board->error(), error);
        QVERIFY(board->busy() == error.isEmpty()); // sent: the dialog closes, still waiting
        QCOMPARE(done.size(), error.isEmpty() ? 1 : 0);
        QCOMPARE(sent.size(), error.isEmpty() ? 1 : 0);
        if (!sent.isEmpty())
            QCOMPARE(sent[0].json().value("price").toInteger(), price);
    }

    // Each duration's end, from the clock at the time the sale is sent (to the minute).
    void durations_data() {
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("end");
        QTest::newRow("1 hour") << 1 << u"1시간"_s << u"2025-03-01T23:30"_s;
        QTest::newRow("2 hours: past midnight") << 2 << u"2시간"_s << u"2025-03-02T00:30"_s;
        QTest::newRow("3 hours") << 3 << u"3시간"_s << u"2025-03-02T01:30"_s;
        QTest::newRow("6 hours") << 6 << u"6시간"_s << u"2025-03-02T04:30"_s;
        QTest::newRow("until taken down: no end") << 0 << u"내릴 때까지"_s << QString();
    }
    void durations() {
        QFETCH(int, hours);
        QFETCH(QString, chip);
        QFETCH(QString, end);
        QVERIFY(std::find(std::begin(SaleDialogBoard::durations), std::end(SaleDialogBoard::durations), hours) !=
                std::end(SaleDialogBoard::durations));
        QCOMPARE(SaleDialogBoard::chipLabel(hours), chip);
        auto board = make();
        QCOMPARE(board->hours(), 3); // chosen at first
        QSignalSpy changed(board.get(), &SaleDialogBoard::changed);
        board->choose(hours);
        board->choose(hours); // choosing the chosen one again keeps it
        QCOMPARE(board->hours(), hours);
        QCOMPARE(board->property("hours").toInt(), hours);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(board->endAt().has_value(), hours != 0);
        await::run(board->send(u"2500"_s));
        const QJsonObject body = server->requestsTo("PUT", salePath).value(0).json();
        QCOMPARE(body.value("price").toInteger(), 2500);
        QCOMPARE(body.value("start").toString(), QString());
        QCOMPARE(body.value("end").toString(), end);
    }

    // "세일 걷기": price 0 and no end, whatever was typed and chosen.
    void endingTheSale() {
        auto board = make();
        board->choose(1);
        QSignalSpy done(board.get(), &SaleDialogBoard::done);
        await::run(board->end());
        QCOMPARE(done.size(), 1);
        const QJsonObject body = server->requestsTo("PUT", salePath).value(0).json();
        QCOMPARE(body.value("price").toInteger(), 0);
        QCOMPARE(body.value("end").toString(), QString());
    }

    // A refusal keeps the form as it was, with the server's reason; the owner may send again.
    void refusalKeepsTheForm() {
        server->on("PUT", salePath, HttpReply::json(400, R"({"detail":"세일은 하루에 세 번까지예요"})"));
        auto board = make();
        board->choose(1);
        QSignalSpy done(board.get(), &SaleDialogBoard::done);
        auto sending = board->send(u"2500"_s);
        QVERIFY(board->busy());
        await::run(board->end()); // nothing more while one is on its way
        await::run(std::move(sending));
        QCOMPARE(board->error(), u"세일은 하루에 세 번까지예요"_s);
        QVERIFY(!board->busy());
        QCOMPARE(board->hours(), 1);
        QVERIFY(done.isEmpty());
        QCOMPARE(server->requestsTo("PUT", salePath).size(), 1);
    }

    void texts_data() {
        QTest::addColumn<qint64>("salePrice");
        QTest::addColumn<QString>("startPrice");
        QTest::newRow("a sale price stored") << qint64(2900) << u"2900"_s;
        QTest::newRow("none stored") << qint64(0) << QString();
    }
    void texts() {
        QFETCH(qint64, salePrice);
        QFETCH(QString, startPrice);
        MartProduct p = banana();
        p.salePrice = salePrice;
        auto board = make(p);
        QCOMPARE(board->line(), u"바나나 · 평소 3,900원"_s);
        QCOMPARE(board->startPrice(), startPrice);
    }
};

QTEST_MAIN(TestSaleDialogBoard)
#include "tst_saledialogboard.moc"
