// The product record: reading, derived photo values, the request body and copyWith.

#include "models/Product.h"
#include "services/Failure.h"

#include "JsonText.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads products from JSON with MartProduct::fromJson and checks what is made from the record: the
// photo to show, the current price, the body sent back by toJson and the changed copies from
// copyWith. This sample is shared by everyMember, requestBody and copyWith, so a new value here
// needs new expectations in those tests. The remaining tests use small answers of their own,
// mostly from tables, to fix the rules for absent, null and wrongly typed members.
const QByteArray full = R"({"id": 31, "name": "햇감자", "size": "1kg", "price": 3500, "in_stock": false,
    "photo_url": "/uploads/p/31.jpg", "sort": 4, "photo_status": "approved", "photo_source": "owner",
    "photo_pending": "/uploads/pending/31.jpg", "sale_price": 2900, "sale_from": "2025-03-01T00:00:00+09:00",
    "sale_to": "2025-03-05T19:05:00+09:00", "on_sale": true, "price_now": 2900})";
} // namespace

class TestProduct : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyMember();
    void defaults();
    void inStock_data();
    void inStock();
    void priceNow_data();
    void priceNow();
    void photo_data();
    void photo();
    void wrongType_data();
    void wrongType();
    void requestBody();
    void copyWith();
};

void TestProduct::everyMember() {
    const MartProduct p = MartProduct::fromJson(parse(full));
    QCOMPARE(p.id, 31);
    QCOMPARE(p.name, u"햇감자"_s);
    QCOMPARE(p.size, u"1kg"_s);
    QCOMPARE(p.price, 3500);
    // The default is in stock, so false here shows that the member was really read.
    QVERIFY(!p.inStock);
    QCOMPARE(p.photoUrl, u"/uploads/p/31.jpg"_s);
    QCOMPARE(p.sort, 4);
    QCOMPARE(p.photoStatus, u"approved"_s);
    QCOMPARE(p.photoSource, u"owner"_s);
    QCOMPARE(p.photoPending, u"/uploads/pending/31.jpg"_s);
    QCOMPARE(p.salePrice, 2900);
    // The sample gives +09:00 and the expected value is local midnight; the two are the same
    // moment only in a zone nine hours ahead of UTC.
    QCOMPARE(p.saleFrom, std::optional(QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::LocalTime)));
    QCOMPARE(p.saleTo, std::optional(QDateTime(QDate(2025, 3, 5), QTime(19, 5), Qt::LocalTime)));
    QVERIFY(p.onSale);
    QCOMPARE(p.priceNow, 2900);
}

void TestProduct::defaults() {
    const MartProduct p = MartProduct::fromJson(json::Object());
    // An empty answer must equal a default record, so a default changed in the type or in the
    // reader has to change in both.
    QCOMPARE(p, MartProduct());
    QCOMPARE(p.id, 0);
    QVERIFY(p.inStock);
    QVERIFY(!p.onSale);
    QVERIFY(!p.saleFrom && !p.saleTo);
    QCOMPARE(p.priceNow, 0);
}

// Only the JSON value false takes a product out of stock. Missing, null, the number 0 and the text
// "false" all leave it in stock, and none of them throws.
void TestProduct::inStock_data() {
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<bool>("inStock");
    QTest::newRow("missing") << QByteArray("{}") << true;
    QTest::newRow("null") << QByteArray(R"({"in_stock":null})") << true;
    QTest::newRow("true") << QByteArray(R"({"in_stock":true})") << true;
    QTest::newRow("false") << QByteArray(R"({"in_stock":false})") << false;
    QTest::newRow("zero") << QByteArray(R"({"in_stock":0})") << true;
    QTest::newRow("text false") << QByteArray(R"({"in_stock":"false"})") << true;
}

void TestProduct::inStock() {
    QFETCH(QByteArray, product);
    QFETCH(bool, inStock);
    QCOMPARE(MartProduct::fromJson(parse(product)).inStock, inStock);
}

void TestProduct::priceNow_data() {
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<qint64>("priceNow");
    QTest::newRow("price only") << QByteArray(R"({"price":3000})") << qint64(3000);
    QTest::newRow("price_now") << QByteArray(R"({"price":3000,"price_now":2500})") << qint64(2500);
    // Null counts as missing, so the plain price of 3000 is used.
    QTest::newRow("price_now null") << QByteArray(R"({"price":3000,"price_now":null})") << qint64(3000);
    // Zero is a given price and not a sign for missing: the result is 0, not 3000.
    QTest::newRow("price_now zero") << QByteArray(R"({"price":3000,"price_now":0})") << qint64(0);
    QTest::newRow("neither") << QByteArray("{}") << qint64(0);
}

void TestProduct::priceNow() {
    QFETCH(QByteArray, product);
    QFETCH(qint64, priceNow);
    QCOMPARE(MartProduct::fromJson(parse(product)).priceNow, priceNow);
}

// A photo waits only while there is a pending one and no approved one. The approved photo is shown
// first, and the pending one stands in when there is none.
void TestProduct::photo_data() {
    QTest::addColumn<QString>("photoUrl");
    QTest::addColumn<QString>("photoPending");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<QString>("shown");
    QTest::newRow("only pending") << QString() << u"/p.jpg"_s << true << u"/p.jpg"_s;
    QTest::newRow("approved and pending") << u"/a.jpg"_s << u"/p.jpg"_s << false << u"/a.jpg"_s;
    QTest::newRow("only approved") << u"/a.jpg"_s << QString() << false << u"/a.jpg"_s;
    QTest::newRow("none") << QString() << QString() << false << QString();
}

void TestProduct::photo() {
    QFETCH(QString, photoUrl);
    QFETCH(QString, photoPending);
    QFETCH(bool, waiting);
    QFETCH(QString, shown);
    // The texts are written to JSON and read back, so the derived values are checked on a record
    // that came through fromJson.
    const MartProduct p = MartProduct::fromJson(
        parse(json::OrderedObject().text("photo_url"_L1, photoUrl).text("photo_pending"_L1, photoPending).toJson()));
    QCOMPARE(p.photoWaiting(), waiting);
    QCOMPARE(p.shownPhoto(), shown);
}

// Number members refuse text, flags and lists, even when the text holds digits. This is stricter
// than in_stock, which accepts any type.
void TestProduct::wrongType_data() {
    QTest::addColumn<QByteArray>("product");
    QTest::newRow("id as text") << QByteArray(R"({"id":"31"})");
    QTest::newRow("price as text") << QByteArray(R"({"price":"3000"})");
    QTest::newRow("sort as bool") << QByteArray(R"({"sort":true})");
    QTest::newRow("sale_price as list") << QByteArray(R"({"sale_price":[]})");
    QTest::newRow("price_now as text") << QByteArray(R"({"price_now":"2500"})");
}

void TestProduct::wrongType() {
    QFETCH(QByteArray, product);
    QVERIFY_THROWS_EXCEPTION(BadAnswer, MartProduct::fromJson(parse(product)));
}

// The body is compared byte by byte, so the order of the members and the absence of spaces matter
// as much as the values.
void TestProduct::requestBody() {
    // Only the six editable values, in this order; no id, sale or photo review values.
    QCOMPARE(MartProduct::fromJson(parse(full)).toJson(),
             QByteArray(R"({"name":"햇감자","size":"1kg","price":3500,"in_stock":false,)"
                        R"("photo_url":"/uploads/p/31.jpg","sort":4})"));
    // Empty texts and zeros are written out and not left out.
    QCOMPARE(MartProduct().toJson(),
             QByteArray(R"({"name":"","size":"","price":0,"in_stock":true,"photo_url":"","sort":0})"));
}

// The arguments are the stock flag and then the price, both optional; one without a value keeps
// what the record has.
void TestProduct::copyWith() {
    const MartProduct p = MartProduct::fromJson(parse(full));
    QCOMPARE(p.copyWith(), p);

    // Only the price: the stock flag and everything else, the sale values included, stay.
    MartProduct expected = p;
    // The current price is not worked out again: priceNow stays at 2900 while price goes from 3500
    // to 4000.
    expected.price = 4000;
    QCOMPARE(p.copyWith(std::nullopt, 4000), expected);

    // Starting again from p puts the price back to 3500, so that only the stock flag differs.
    expected = p;
    expected.inStock = true;
    QCOMPARE(p.copyWith(true), expected);

    // The stock flag set above is kept here. A price of 0 is a real value and must replace 3500;
    // only an absent argument means no change.
    expected.price = 0;
    QCOMPARE(p.copyWith(true, 0), expected);
}

QTEST_GUILESS_MAIN(TestProduct)
#include "tst_product.moc"
