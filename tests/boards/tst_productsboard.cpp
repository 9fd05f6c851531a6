// The products board without a widget, against a scriptable server: the search and the bar's
// counts; the amounts the owner types; the price edit (refused, unchanged, stored, failed); the stock
// switch flipped at once and put back on failure; requests about one product in turn, each built
// from the product as the list then holds it; a reload that takes away the edited product; the
// stored catalogue when the first load finds no network; overlapping loads.

#include "Await.h"
#include "FakePlatform.h"
#include "HttpFixture.h"
#include "OverlappingLoads.h"
#include "RadaApiProbe.h"

#include "boards/ProductsBoard.h"
#include "config/Config.h"
#include "models/Money.h"
#include "services/RadaApi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString productsPath = u"/marts/me/products"_s;

MartProduct product(qint64 id, const QString &name, const QString &size, qint64 price, bool inStock = true,
                    bool onSale = false) {
    MartProduct p;
    p.id = id;
    p.name = name;
    p.size = size;
    p.price = price;
    p.inStock = inStock;
    p.onSale = onSale;
    p.priceNow = onSale ? price - 1000 : price;
    return p;
}

// Two sold out, one on sale, one without a size.
const QList<MartProduct> catalogue = {
    product(1, u"서울우유"_s, u"1L"_s, 2900),
    product(2, u"신라면"_s, u"5개입"_s, 4500, false),
    product(3, u"바나나"_s, u"1송이"_s, 3900, true, true),
    product(4, u"Coca Cola"_s, u"500ml"_s, 2000),
    product(5, u"두부"_s, QString(), 1500, false),
};

QJsonObject jsonOf(const MartProduct &p) {
    return QJsonObject{{"id", p.id},       {"name", p.name},        {"size", p.size},
                       {"price", p.price}, {"in_stock", p.inStock}, {"photo_url", ""},
                       {"sort", 0},        {"on_sale", p.onSale},   {"price_now", p.priceNow},
                       {"sale_price", 0},  {"photo_pending", ""}};
}

QByteArray listJson(const QList<MartProduct> &products) {
    QJsonArray items;
    for (const MartProduct &p : products)
        items.append(jsonOf(p));
    return QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact);
}

QByteArray itemJson(const MartProduct &p) {
    return QJsonDocument(QJsonObject{{"item", jsonOf(p)}}).toJson(QJsonDocument::Compact);
}

QList<qint64> idsOf(const QList<MartProduct> &products) {
    QList<qint64> ids;
    for (const MartProduct &p : products)
        ids << p.id;
    return ids;
}

} // namespace

class TestProductsBoard : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<ProductsBoard> board;

    QString patchPath(qint64 id) const { return productsPath + u'/' + QString::number(id); }
    QList<HttpRequest> patches(qint64 id) const { return server->requestsTo("PATCH", patchPath(id)); }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        fakes = FakePlatform::install();
        server = new HttpFixture(this);
        config::setApiBaseUrlForTesting(server->baseUrl());
        RadaApiProbe::setToken(u"tok"_s);
        board = std::make_unique<ProductsBoard>();
    }

    void cleanup() {
        board.reset();
        delete server;
        server = nullptr;
        RadaApiProbe::setToken({});
    }

    // ---------------------------------------------------------------- search and counts

    void searchAndCounts_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("empty");
        const QString none = u"아직 등록한 상품이 없어요."_s;
        QTest::newRow("spaces around and inside, other case") << u" 서울 우유 1l "_s << QList<qint64>{1} << QString();
        QTest::newRow("only spaces: everything") << u"   "_s << QList<qint64>{1, 2, 3, 4, 5} << QString();
        QTest::newRow("empty: everything") << QString() << QList<qint64>{1, 2, 3, 4, 5} << QString();
        QTest::newRow("latin, upper case") << u"COLA500"_s << QList<qint64>{4} << QString();
        QTest::newRow("the size only") << u"개입"_s << QList<qint64>{2} << QString();
        QTest::newRow("name then size across the seam") << u"라면5"_s << QList<qint64>{2} << QString();
        QTest::newRow("size before name does not match")
            << u"5개입신라면"_s << QList<qint64>{} << u"'5개입신라면' 로 찾은 상품이 없어요."_s;
        QTest::newRow("a product without a size") << u"두부"_s << QList<qint64>{5} << QString();
        QTest::newRow("not found, told as typed")
            << u" 참외 "_s << QList<qint64>{} << u"' 참외 ' 로 찾은 상품이 없어요."_s;
    }
    void searchAndCounts() {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, empty);
        board->setProducts(catalogue);
        QSignalSpy changed(board.get(), &ProductsBoard::changed);
        board->setQuery(query);
        QCOMPARE(changed.size(), query.isEmpty() ? 0 : 1); // only a change is told
        board->setQuery(query);
        QCOMPARE(changed.size(), query.isEmpty() ? 0 : 1);
        QCOMPARE(board->property("query").toString(), query);
        QCOMPARE(idsOf(board->shown()), ids);
        if (ids.isEmpty())
            QCOMPARE(board->emptyText(), empty);
        // The counts always count the whole catalogue.
        QCOMPARE(board->countText(), u"상품 5개"_s);
        QCOMPARE(board->soldOutText(), u"품절 2"_s);
        QCOMPARE(board->saleText(), u"타임세일 1"_s);
    }

    void anEmptyCatalogueHasNoCounts() {
        QVERIFY(board->loading());
        board->setProducts({});
        QVERIFY(!board->loading());
        QCOMPARE(board->countText(), u"상품 0개"_s);
        QCOMPARE(board->soldOutText(), QString());
        QCOMPARE(board->saleText(), QString());
        QCOMPARE(board->emptyText(), u"아직 등록한 상품이 없어요."_s);
        board->setQuery(u"  "_s);
        QCOMPARE(board->emptyText(), u"'  ' 로 찾은 상품이 없어요."_s);
    }

    void typedAmounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("amount"); // -1: none
        QTest::newRow("grouping and unit") << u"1,500원"_s << qint64(1500);
        QTest::newRow("spaces and letters between") << u" 12 500 won"_s << qint64(12500);
        QTest::newRow("zero") << u"0원"_s << qint64(0);
        QTest::newRow("no digit") << u"abc"_s << qint64(-1);
        QTest::newRow("nothing") << QString() << qint64(-1);
        QTest::newRow("the largest 64-bit number") << u"9223372036854775807"_s << qint64(9223372036854775807);
        QTest::newRow("one more") << u"9223372036854775808"_s << qint64(-1);
        QTest::newRow("a minus sign is not read") << u"-300"_s << qint64(300);
    }
    void typedAmounts() {
        QFETCH(QString, typed);
        QFETCH(qint64, amount);
        QCOMPARE(money::typed(typed), amount < 0 ? std::nullopt : std::optional<qint64>(amount));
    }

    // ---------------------------------------------------------------- price in place

    void priceEdit_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored"); // 0: no request
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<QString>("told");
        QTest::newRow("grouping and unit") << u"1,500원"_s << qint64(1500) << false << QString();
        QTest::newRow("letters") << u"abc"_s << qint64(0) << true << u"값을 숫자로 적어 주세요."_s;
        QTest::newRow("zero") << u"0"_s << qint64(0) << true << u"값을 숫자로 적어 주세요."_s;
        QTest::newRow("too long for 64 bits")
            << u"99999999999999999999"_s << qint64(0) << true << u"값을 숫자로 적어 주세요."_s;
        QTest::newRow("the same price") << u"2,900"_s << qint64(0) << false << QString();
    }
    void priceEdit() {
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        QFETCH(bool, stillOpen);
        QFETCH(QString, told);
        server->on("PATCH", patchPath(1), HttpReply::json(200, itemJson(catalogue[0])));
        board->setProducts(catalogue);
        board->startEdit(1);
        QCOMPARE(board->editId(), std::optional<qint64>(1));
        QSignalSpy failed(board.get(), &ProductsBoard::failed);
        board->savePrice(typed);
        QCOMPARE(board->savingPrice(), stored != 0); // refused or unchanged: nothing waits
        if (stored) {
            board->savePrice(u"7000"_s); // while it waits, the field takes nothing more
            QTRY_VERIFY(!board->savingPrice() && !board->editId());
            QCOMPARE(patches(1).size(), 1);
            QCOMPARE(patches(1)[0].json().value("price").toInteger(), stored);
            QCOMPARE(board->products()[0].price, stored);
        } else {
            QTest::qWait(50);
            QVERIFY(patches(1).isEmpty());
            QCOMPARE(board->products()[0].price, 2900);
        }
        QCOMPARE(board->editId().has_value(), stillOpen);
        QCOMPARE(failed.size(), told.isEmpty() ? 0 : 1);
        if (!told.isEmpty())
            QCOMPARE(failed[0][0].toString(), told);
    }

    // A failure keeps the edit open (the field keeps its text) and tells why; during a sale the
    // price paid now stays what it was.
    void priceFailureAndPriceDuringASale() {
        server->on("PATCH", patchPath(1), HttpReply::json(400, R"({"detail":"값이 너무 커요"})"));
        server->on("PATCH", patchPath(3), HttpReply::json(200, itemJson(catalogue[2])));
        board->setProducts(catalogue);
        QSignalSpy failed(board.get(), &ProductsBoard::failed);
        QSignalSpy notStored(board.get(), &ProductsBoard::priceNotStored);
        board->startEdit(1);
        board->savePrice(u"3100"_s);
        QVERIFY(board->property("savingPrice").toBool());
        QTRY_VERIFY(!board->savingPrice());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), u"값이 너무 커요"_s);
        QCOMPARE(notStored.size(), 1);
        QCOMPARE(notStored[0][0].toLongLong(), 1);
        QCOMPARE(board->editId(), std::optional<qint64>(1));
        QCOMPARE(board->products()[0].price, 2900);

        board->startEdit(3); // another row's price: the first one closes without a request
        board->savePrice(u"4200"_s);
        QTRY_VERIFY(!board->editId());
        const MartProduct &p = board->products()[2];
        QCOMPARE(p.price, 4200);
        QCOMPARE(p.priceNow, 2900);
        QVERIFY(p.onSale);
        QCOMPARE(patches(1).size(), 1);
    }

    // ---------------------------------------------------------------- stock switch

    void switchFlipsAtOnce_data() {
        QTest::addColumn<bool>("offline");
        QTest::newRow("stored") << false;
        QTest::newRow("no network: back") << true;
    }
    void switchFlipsAtOnce() {
        QFETCH(bool, offline);
        server->on("PATCH", patchPath(2), HttpReply::json(200, itemJson(catalogue[1])));
        board->setProducts(catalogue);
        if (offline)
            config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        QSignalSpy failed(board.get(), &ProductsBoard::failed);
        board->toggle(2);
        QVERIFY(board->products()[1].inStock); // at once
        QCOMPARE(board->soldOutText(), u"품절 1"_s);
        if (offline) {
            QTRY_VERIFY(!board->products()[1].inStock);
            QCOMPARE(failed.size(), 1);
            QCOMPARE(failed[0][0].toString(), NoNetwork::offline);
            QCOMPARE(board->soldOutText(), u"품절 2"_s);
            return;
        }
        QTRY_COMPARE(patches(2).size(), 1);
        const QJsonObject body = patches(2)[0].json();
        QCOMPARE(body.value("in_stock").toBool(), true);
        QCOMPARE(body.value("price").toInteger(), 4500);
        QCOMPARE(body.value("name").toString(), u"신라면"_s);
        QTest::qWait(50);
        QVERIFY(board->products()[1].inStock);
        QCOMPARE(failed.size(), 0);
    }

    // ---------------------------------------------------------------- requests in turn

    // A price stored while the switch is on its way goes out after the switch's answer, built from
    // the product as the list then holds it: a switch that failed (and went back) is not sent again
    // with the price. The other way round, a switch flipped while a price is stored goes out after
    // it, with the new price.
    void requestsForOneProductGoOutInTurn_data() {
        QTest::addColumn<bool>("switchFirst");
        QTest::addColumn<int>("firstStatus");
        QTest::newRow("switch stored, then the price") << true << 200;
        QTest::newRow("switch failed, then the price") << true << 500;
        QTest::newRow("price stored, then the switch") << false << 200;
        QTest::newRow("price failed, then the switch") << false << 500;
    }
    void requestsForOneProductGoOutInTurn() {
        QFETCH(bool, switchFirst);
        QFETCH(int, firstStatus);
        int asked = 0;
        server->on("PATCH", patchPath(2), [&asked, firstStatus](const HttpRequest &) {
            HttpReply r = ++asked == 1 && firstStatus != 200 ? HttpReply::json(firstStatus, R"({"detail":"잠시 뒤에"})")
                                                             : HttpReply::json(200, itemJson(catalogue[1]));
            r.delayMs = asked == 1 ? 400 : 0;
            return r;
        });
        board->setProducts(catalogue); // product 2: sold out, 4500
        QSignalSpy failed(board.get(), &ProductsBoard::failed);
        const bool firstOk = firstStatus == 200;
        if (switchFirst)
            board->toggle(2);
        board->startEdit(2);
        board->savePrice(u"4800"_s);
        if (!switchFirst)
            board->toggle(2);
        QTRY_COMPARE(asked, 1);
        QTest::qWait(200);
        QCOMPARE(asked, 1); // the second waits for the first's answer
        QTRY_COMPARE(asked, 2);
        QTRY_VERIFY(!board->savingPrice());
        const auto sent = patches(2);
        QCOMPARE(sent.size(), 2);
        const QJsonObject first = sent[0].json(), second = sent[1].json();
        if (switchFirst) {
            QCOMPARE(first.value("in_stock").toBool(), true);
            QCOMPARE(first.value("price").toInteger(), 4500);
            QCOMPARE(second.value("in_stock").toBool(), firstOk); // a failed switch went back
            QCOMPARE(second.value("price").toInteger(), 4800);
            QCOMPARE(board->products()[1].inStock, firstOk);
            QCOMPARE(board->products()[1].price, 4800);
            QVERIFY(!board->editId());
        } else {
            QCOMPARE(first.value("in_stock").toBool(), false);
            QCOMPARE(first.value("price").toInteger(), 4800);
            QCOMPARE(second.value("in_stock").toBool(), true);
            QCOMPARE(second.value("price").toInteger(), firstOk ? 4800 : 4500); // a failed price is not sent
            QCOMPARE(board->products()[1].inStock, true);
            QCOMPARE(board->products()[1].price, firstOk ? 4800 : 4500);
            QCOMPARE(board->editId().has_value(), !firstOk); // a failed price stays open
        }
        QCOMPARE(failed.size(), firstOk ? 0 : 1);
    }

    // A reload that no longer holds the edited product closes its edit; requests that wait for it
    // are dropped, and its price no longer waits. A reload that still holds it leaves the edit open.
    void aReloadThatRemovesAProduct() {
        HttpReply slow = HttpReply::json(200, itemJson(catalogue[2]));
        slow.delayMs = 300;
        server->on("PATCH", patchPath(3), slow);
        board->setProducts(catalogue);
        board->toggle(3);
        board->startEdit(3);
        board->savePrice(u"3500"_s);
        QVERIFY(board->savingPrice());
        server->on("GET", productsPath, HttpReply::json(200, listJson(catalogue)));
        await::run(board->load());
        QCOMPARE(board->editId(), std::optional<qint64>(3));
        server->on("GET", productsPath, HttpReply::json(200, listJson({catalogue[0], catalogue[1], catalogue[3]})));
        await::run(board->load());
        QCOMPARE(idsOf(board->shown()), (QList<qint64>{1, 2, 4}));
        QVERIFY(!board->editId());
        QTest::qWait(400);
        QCOMPARE(patches(3).size(), 1); // the switch on its way; the price never went
        QVERIFY(!board->savingPrice());
        board->startEdit(3); // not listed: nothing opens
        QVERIFY(!board->editId());
    }

    // ---------------------------------------------------------------- loading

    void firstLoadOffline_data() {
        QTest::addColumn<QByteArray>("stored");   // the stored answer, or empty for none
        QTest::addColumn<QList<qint64>>("shown"); // empty: the failure
        QTest::newRow("a stored catalogue") << listJson({catalogue[0], catalogue[1]}) << QList<qint64>{1, 2};
        QTest::newRow("an empty stored catalogue") << QByteArray(R"({"items":[]})") << QList<qint64>{};
        QTest::newRow("nothing stored") << QByteArray() << QList<qint64>{};
    }
    void firstLoadOffline() {
        QFETCH(QByteArray, stored);
        QFETCH(QList<qint64>, shown);
        if (!stored.isEmpty())
            fakes.preferences->values.insert(
                StoredCopies::cachePrefix + u"products"_s,
                u"{\"at\":\"%1\",\"v\":%2}"_s.arg(json::localIso(QDateTime::currentDateTime()),
                                                  QString::fromUtf8(stored)));
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        await::run(board->load());
        QVERIFY(!board->loading());
        QCOMPARE(idsOf(board->products()), shown);
        QCOMPARE(bool(board->error()), shown.isEmpty());
    }

    // A refusal is shown, however much is stored; the catalogue shown so far stays for the retry.
    void aRefusalIsShown() {
        server->on("GET", productsPath, HttpReply::json(200, listJson(catalogue)));
        await::run(board->load());
        server->on("GET", productsPath, HttpReply::json(500, R"({"detail":"서버 점검 중"})"));
        await::run(board->load());
        QCOMPARE(failureText(board->error()), u"서버 점검 중"_s);
        QCOMPARE(board->products().size(), 5);
        server->on("GET", productsPath, HttpReply::json(200, listJson({catalogue[0]})));
        await::run(board->load());
        QVERIFY(!board->error());
        QCOMPARE(idsOf(board->products()), QList<qint64>{1});
    }

    // Overlapping loads: an answer older than a catalogue shown is dropped, a failure as well as a
    // success; a failure makes nothing stale, so an older catalogue arriving after it is shown.
    void overlappingLoads_data() {
        QTest::addColumn<bool>("olderFails");
        QTest::addColumn<bool>("newerFails");
        QTest::addColumn<QList<qint64>>("shown"); // empty: the failure
        QTest::newRow("older list after a newer list") << false << false << QList<qint64>{2};
        QTest::newRow("older failure after a newer list") << true << false << QList<qint64>{2};
        QTest::newRow("older list after a newer failure") << false << true << QList<qint64>{1};
    }
    void overlappingLoads() {
        QFETCH(bool, olderFails);
        QFETCH(bool, newerFails);
        QFETCH(QList<qint64>, shown);
        board->setProducts(catalogue);
        const HttpReply refused = HttpReply::json(500, R"({"detail":"잠시 뒤에"})");
        auto asked = overlap::counter();
        server->on("GET", productsPath,
                   overlap::olderLast(asked, olderFails ? refused : HttpReply::json(200, listJson({catalogue[0]})),
                                      newerFails ? refused : HttpReply::json(200, listJson({catalogue[1]}))));
        QVERIFY(overlap::run([this] { return board->load(); }, asked));
        QCOMPARE(bool(board->error()), shown.isEmpty());
        if (!shown.isEmpty())
            QCOMPARE(idsOf(board->products()), shown);
    }
};

QTEST_GUILESS_MAIN(TestProductsBoard)
#include "tst_productsboard.moc"
