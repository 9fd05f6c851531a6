// The catalogue: products, sales, photo uploads and their review, stored photos and thumbnails.
#include "DemoServiceFixture.h"

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

namespace {

// Encodes a one-colour picture of w by h pixels as a real PNG, in memory: QBuffer writes straight
// into `out`, so no file is needed. The upload tests read the size back from such bytes, or cut
// and pad them to make bad uploads.
std::string pngBytes(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out.toStdString();
}

// Writes local time to the minute, with no zone. The seconds are lost: 10:15:42 is sent as 10:15,
// so a time that went through here can be compared to the minute but not to the second.
QString saleTime(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm")); }

} // namespace

// The tests share one DemoService, so products that one test adds are still there for the next.
// QtTest runs the slots in the order they are declared, and seededCatalogue has to stay ahead of
// the tests that add products, since it counts what the service starts with. The later tests make
// products of their own, apart from the thumbnails, which use a seeded photo.
class TestServerProducts : public QObject {
    Q_OBJECT

    QJsonArray products() { return _service->get("/marts/me/products").json.value("items").toArray(); }

    // Fetches the whole list again on each call, so it shows what the service has stored and not
    // what it answered to a change. An id that is not listed gives an empty object, whose fields
    // read as 0, false or empty text.
    QJsonObject product(qint64 id) {
        for (const auto &v : products())
            if (v.toObject().value("id").toInteger() == id)
                return v.toObject();
        return {};
    }

    // Returns the new id, or 0 when the service refuses. Ids are above 0, so 0 cannot be mistaken
    // for a product. The sale tests count on the price given here: their sale prices are chosen
    // around 5000.
    qint64 newProduct(qint64 price = 5000) {
        const Answer a = _service->send("POST", "/marts/me/products",
                                        {{"name", "시험 상품"},
                                         {"size", "1개"},
                                         {"price", price},
                                         {"in_stock", true},
                                         {"photo_url", ""},
                                         {"sort", 0}});
        return a.status == 200 ? a.json.value("item").toObject().value("id").toInteger() : 0;
    }

    // The tail is appended as it stands and brings its own slash: path(12, "/sale") gives
    // /marts/me/products/12/sale.
    static QString path(qint64 id, const char *tail = "") {
        return QStringLiteral("/marts/me/products/%1%2").arg(id).arg(QLatin1String(tail));
    }

private Q_SLOTS:
    void initTestCase() {
        // A review of 1 s lets uploadWaitsForReview see the approval well within the 5 s it waits.
        _service = std::make_unique<DemoService>(QStringList{"--review-seconds", "1"});
        // A failure in initTestCase makes QtTest skip the other tests, so they may use `_service`
        // and its token without checking again.
        QVERIFY2(_service->started(), qPrintable(_service->failure()));
        QVERIFY(!_service->token().isEmpty());
    }

    void seededCatalogue() {
        const Answer a = _service->get("/marts/me/products");
        QCOMPARE(a.status, 200);
        const QJsonArray items = a.json.value("items").toArray();
        // A range and not an exact number, so the seeded list can change a little without breaking
        // the test.
        QVERIFY(items.size() >= 55 && items.size() <= 65);
        int soldOut = 0, onSale = 0, photos = 0, waiting = 0;
        // The lowest possible start lets the first product pass whatever its sort is, negative
        // ones included.
        qint64 sort = LLONG_MIN;
        for (const auto &v : items) {
            const QJsonObject p = v.toObject();
            QVERIFY(p.value("id").toInteger() > 0);
            QVERIFY(hasHangul(p.value("name").toString()));
            for (const char *text : {"size", "photo_url", "photo_status", "photo_source", "photo_pending"})
                QVERIFY2(p.value(text).isString(), text);
            // JSON has one number type, so isDouble also holds for whole numbers. A price sent as
            // text would fail here.
            for (const char *number : {"price", "sort", "sale_price", "price_now"})
                QVERIFY2(p.value(number).isDouble(), number);
            QVERIFY(p.value("in_stock").isBool() && p.value("on_sale").isBool());
            // Null stands for a side of the sale window that is not set.
            for (const char *time : {"sale_from", "sale_to"})
                QVERIFY2(p.value(time).isNull() || isServiceTime(p.value(time)), time);
            // Equal values are allowed: the order must not go down, but two products may share a
            // sort.
            QVERIFY2(p.value("sort").toInteger() >= sort, "in the order of sort");
            sort = p.value("sort").toInteger();
            soldOut += !p.value("in_stock").toBool();
            photos += !p.value("photo_url").toString().isEmpty();
            // Counts products with no photo yet but one under review. A product whose old photo is
            // still shown while a new one waits is not counted.
            waiting += p.value("photo_url").toString().isEmpty() && !p.value("photo_pending").toString().isEmpty();
            // price_now is what the customer pays. During a sale it equals sale_price and must be
            // below the regular price; otherwise it is the regular price, even if an old
            // sale_price is still stored.
            if (p.value("on_sale").toBool()) {
                ++onSale;
                QCOMPARE(p.value("price_now").toInteger(), p.value("sale_price").toInteger());
                QVERIFY(p.value("price_now").toInteger() < p.value("price").toInteger());
            } else {
                QCOMPARE(p.value("price_now").toInteger(), p.value("price").toInteger());
            }
        }
        QVERIFY(soldOut >= 3);
        QVERIFY(onSale >= 3);
        QVERIFY(photos >= 10);
        QCOMPARE(waiting, 1);
    }

    void addSaveDelete() {
        const Answer added = _service->send("POST", "/marts/me/products",
                                            {{"name", "  새 상품 '); DROP TABLE products;-- "},
                                             {"size", "2kg"},
                                             {"price", 12000},
                                             {"in_stock", true},
                                             {"photo_url", ""},
                                             {"sort", 0}});
        QCOMPARE(added.status, 200);
        const QJsonObject item = added.json.value("item").toObject();
        const qint64 id = item.value("id").toInteger();
        QVERIFY(id > 0);
        // The spaces around the name are trimmed, while the quote, semicolon and dashes come back
        // unchanged: the name is kept as text and does not act as SQL.
        QCOMPARE(item.value("name").toString(), QStringLiteral("새 상품 '); DROP TABLE products;--"));
        QCOMPARE(item.value("price_now").toInteger(), 12000);
        const QJsonArray all = products();
        QCOMPARE(all.last().toObject().value("id").toInteger(), id); // new products go last

        // The whole item goes back with two fields changed, so the PATCH also carries fields the
        // service works out, such as price_now, and has to accept them.
        QJsonObject body = item;
        body["price"] = 9900;
        body["in_stock"] = false;
        const Answer saved = _service->send("PATCH", path(id), body);
        QCOMPARE(saved.status, 200);
        QCOMPARE(saved.json.value("item").toObject().value("price").toInteger(), 9900);
        QCOMPARE(product(id).value("in_stock").toBool(), false);
        QCOMPARE(product(id).value("name").toString(), item.value("name").toString());

        const Answer removed = _service->request("DELETE", path(id), {}, _service->token().toStdString());
        QCOMPARE(removed.status, 200);
        QVERIFY(product(id).isEmpty());
        // Deleting twice is not a silent success: the second DELETE, like a PATCH of the removed
        // product, answers 404.
        QCOMPARE(_service->request("DELETE", path(id), {}, _service->token().toStdString()).status, 404);
        QCOMPARE(_service->send("PATCH", path(id), body).status, 404);
        // `all` was read after the product was added, so exactly one fewer must remain.
        QCOMPARE(products().size(), all.size() - 1);
    }

    // The bodies are raw bytes because a QJsonObject could not hold the broken JSON of the last
    // row.
    void refusedProducts_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty name") << QByteArray(R"({"name":"  ","price":1000})");
        QTest::newRow("no name") << QByteArray(R"({"price":1000})");
        QTest::newRow("price as text") << QByteArray(R"({"name":"우유","price":"1000"})");
        QTest::newRow("negative price") << QByteArray(R"({"name":"우유","price":-1})");
        QTest::newRow("stock as text") << QByteArray(R"({"name":"우유","price":1000,"in_stock":"yes"})");
        // This row and the next two have a valid name and price, so the photo_url alone must cause
        // the refusal: a file path, an upload that does not exist and an address on another host.
        QTest::newRow("photo from a path") << QByteArray(R"({"name":"우유","price":1000,"photo_url":"/etc/passwd"})");
        QTest::newRow("photo not stored")
            << QByteArray(R"({"name":"우유","price":1000,"photo_url":"/uploads/none.png"})");
        QTest::newRow("photo elsewhere") << QByteArray(
            "{\"name\":\"우유\",\"price\":1000,\"photo_url\":\"http:\\/\\/example.com/a.png\"}");
        QTest::newRow("broken JSON") << QByteArray(R"({"name":"우유",)");
    }

    void refusedProducts() {
        QFETCH(QByteArray, body);
        // Comparing the count before and after shows that a refused body leaves no product behind.
        const int before = products().size();
        const Answer a =
            _service->request("POST", "/marts/me/products", body.toStdString(), _service->token().toStdString());
        QCOMPARE(a.status, 400);
        QVERIFY2(hasHangul(a.detail()), a.body.c_str());
        QCOMPARE(products().size(), before);
    }

    // The steps build on one another with a single product: a sale running now, ended, without an
    // end, then planned for later. Each PUT replaces the window set before it.
    void saleWindow() {
        const qint64 id = newProduct(5000);
        QVERIFY(id > 0);
        const QDateTime end = QDateTime::currentDateTime().addSecs(2 * 3600);
        // An empty start means the sale runs at once.
        const Answer set =
            _service->send("PUT", path(id, "/sale"), {{"price", 3900}, {"start", ""}, {"end", saleTime(end)}});
        QCOMPARE(set.status, 200);
        QJsonObject p = set.json.value("item").toObject();
        QCOMPARE(p.value("on_sale").toBool(), true);
        QCOMPARE(p.value("price_now").toInteger(), 3900);
        QCOMPARE(p.value("sale_price").toInteger(), 3900);
        // Whole minutes are compared because saleTime dropped the seconds: an end of 10:15:42
        // comes back as 10:15:00, and both divide to the same minute.
        QCOMPARE(QDateTime::fromString(p.value("sale_to").toString(), Qt::ISODate).toSecsSinceEpoch() / 60,
                 end.toSecsSinceEpoch() / 60);
        QCOMPARE(product(id).value("price_now").toInteger(), 3900);

        // Price 0 ends the sale; the last sale price stays for the next time.
        const Answer ended = _service->send("PUT", path(id, "/sale"), {{"price", 0}, {"start", ""}, {"end", ""}});
        QCOMPARE(ended.status, 200);
        p = product(id);
        QCOMPARE(p.value("on_sale").toBool(), false);
        QCOMPARE(p.value("price_now").toInteger(), 5000);
        QCOMPARE(p.value("sale_price").toInteger(), 3900);

        // No end: a sale until it is taken down.
        QCOMPARE(_service->send("PUT", path(id, "/sale"), {{"price", 4500}, {"start", ""}, {"end", ""}}).status, 200);
        p = product(id);
        QVERIFY(p.value("on_sale").toBool());
        QVERIFY(p.value("sale_to").isNull());

        // A sale that starts later is not running yet.
        const QDateTime later = QDateTime::currentDateTime().addSecs(3600);
        QCOMPARE(_service
                     ->send("PUT", path(id, "/sale"),
                            {{"price", 4000}, {"start", saleTime(later)}, {"end", saleTime(later.addSecs(3600))}})
                     .status,
                 200);
        // The planned sale replaced the running one, so the price is back to 5000 until the start
        // comes.
        QCOMPARE(product(id).value("on_sale").toBool(), false);
        QCOMPARE(product(id).value("price_now").toInteger(), 5000);
    }

    void refusedSales_data() {
        QTest::addColumn<QJsonObject>("body");
        // The rows are built before they run, so the times lie a full hour away: `soon` cannot
        // pass while the test is busy.
        const QString past = saleTime(QDateTime::currentDateTime().addSecs(-3600));
        const QString soon = saleTime(QDateTime::currentDateTime().addSecs(3600));
        // The product costs 5000, and a sale at the same 5000 is refused: the sale price must be
        // strictly lower.
        QTest::newRow("not cheaper") << QJsonObject{{"price", 5000}, {"start", ""}, {"end", soon}};
        QTest::newRow("dearer") << QJsonObject{{"price", 7000}, {"start", ""}, {"end", soon}};
        QTest::newRow("negative") << QJsonObject{{"price", -10}, {"start", ""}, {"end", soon}};
        // A missing price must not be read as 0, which would be taken as ending the sale.
        QTest::newRow("no price") << QJsonObject{{"start", ""}, {"end", soon}};
        QTest::newRow("ended already") << QJsonObject{{"price", 3000}, {"start", ""}, {"end", past}};
        QTest::newRow("end not a time") << QJsonObject{{"price", 3000}, {"start", ""}, {"end", "내일"}};
        // The shape is right but there is no month 13, so the service has to check the date itself
        // and not just the pattern.
        QTest::newRow("start not a time") << QJsonObject{{"price", 3000}, {"start", "2025-13-01T10:00"}, {"end", ""}};
    }

    void refusedSales() {
        QFETCH(QJsonObject, body);
        // Every row gets a fresh product, so the sale_price of 0 checked below can't be left over
        // from an earlier row.
        const qint64 id = newProduct(5000);
        const Answer a = _service->send("PUT", path(id, "/sale"), body);
        QCOMPARE(a.status, 400);
        QVERIFY2(hasHangul(a.detail()), a.body.c_str());
        QCOMPARE(product(id).value("sale_price").toInteger(), 0);
        QCOMPARE(_service->send("PUT", path(99999999, "/sale"), {{"price", 1}, {"end", ""}}).status, 404);
    }

    void uploadWaitsForReview() {
        const qint64 id = newProduct();
        // The file name climbs out of its folder and holds a space. The address checked below has
        // 32 hex digits in its place, so nothing of the sent name reaches it.
        const Answer a = _service->upload(id, "image", "../../etc/evil name.png", pngBytes(640, 480));
        QCOMPARE(a.status, 200);
        const QJsonObject item = a.json.value("item").toObject();
        const QString pending = item.value("photo_pending").toString();
        QVERIFY2(QRegularExpression("^/uploads/[0-9a-f]{32}\\.png$").match(pending).hasMatch(), qPrintable(pending));
        // Until the review is over the new picture is visible as photo_pending only; photo_url
        // stays empty.
        QCOMPARE(item.value("photo_url").toString(), QString());
        QCOMPARE(item.value("photo_status").toString(), QStringLiteral("pending"));

        // The empty token shows that stored photos are served without a login.
        const Answer stored = _service->request("GET", pending, {}, "");
        QCOMPARE(stored.status, 200);
        QCOMPARE(QString::fromStdString(stored.contentType), QStringLiteral("image/png"));
        QCOMPARE(QImage::fromData(QByteArray::fromStdString(stored.body)).size(), QSize(640, 480));

        // Approved after the review delay (1 s here): the pending address becomes the photo.
        QElapsedTimer clock;
        clock.start();
        QJsonObject p = product(id);
        // Asks every 200 ms and gives up after 5 s. Running out of time is not reported here: the
        // comparison after the loop then fails on the empty photo_url.
        while (p.value("photo_url").toString().isEmpty() && clock.elapsed() < 5000) {
            QThread::msleep(200);
            p = product(id);
        }
        QCOMPARE(p.value("photo_url").toString(), pending);
        QCOMPARE(p.value("photo_pending").toString(), QString());
        QCOMPARE(p.value("photo_status").toString(), QStringLiteral("approved"));
    }

    void refusedUploads() {
        const qint64 id = newProduct();
        std::string big = pngBytes(32, 32);
        // One byte over 10 MiB, 10485761 in all. The bytes still begin with a whole PNG, so the
        // size is the reason for the 413.
        big.resize(10 * 1024 * 1024 + 1, '\0');
        const Answer tooBig = _service->upload(id, "image", "big.png", big);
        QCOMPARE(tooBig.status, 413);
        QVERIFY(hasHangul(tooBig.detail()));

        // The name ends in .png but the content is text, so the service must judge by the content.
        const Answer text = _service->upload(id, "image", "note.png", "this is not a picture");
        QCOMPARE(text.status, 400);
        QVERIFY(hasHangul(text.detail()));
        // The first 40 bytes hold the PNG signature and the header chunk, 33 bytes together, but
        // not the picture data. A check of the header alone would let this through.
        const Answer truncated = _service->upload(id, "image", "cut.png", pngBytes(64, 64).substr(0, 40));
        QCOMPARE(truncated.status, 400);
        // The picture is fine here, but the form field is not called "image".
        QCOMPARE(_service->upload(id, "file", "a.png", pngBytes(8, 8)).status, 400);
        QCOMPARE(_service->upload(99999999, "image", "a.png", pngBytes(8, 8)).status, 404);
        // After all these refusals nothing waits for review on the product.
        QCOMPARE(product(id).value("photo_pending").toString(), QString());
    }

    void thumbnails_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("width");
        QTest::newRow("96") << "src=%2Fuploads%2Fseed-1.png&w=96" << 200 << 96;
        // The slashes of src may be sent plain as well as percent-encoded.
        QTest::newRow("176") << "src=/uploads/seed-1.png&w=176" << 200 << 176;
        // A width outside 16 to 1024 is moved to the nearer limit and not refused: 1 gives 16,
        // 99999 gives 1024.
        QTest::newRow("tiny width held") << "src=%2Fuploads%2Fseed-1.png&w=1" << 200 << 16;
        QTest::newRow("huge width held") << "src=%2Fuploads%2Fseed-1.png&w=99999" << 200 << 1024;
        QTest::newRow("no such photo") << "src=%2Fuploads%2Fnone.png&w=96" << 404 << 0;
        // A src that is not a stored upload answers 404, the same as a photo that is missing,
        // whether it names a file, climbs out of the folder or points to a host.
        QTest::newRow("file path") << "src=%2Fetc%2Fpasswd&w=96" << 404 << 0;
        QTest::newRow("climbing out") << "src=%2Fuploads%2F..%2F..%2Fx.png&w=96" << 404 << 0;
        QTest::newRow("other host") << "src=http%3A%2F%2F127.0.0.1%3A1%2Fa.png&w=96" << 404 << 0;
        QTest::newRow("no source") << "w=96" << 404 << 0;
        // Text in place of a number is a bad request, unlike a number out of range, which is held.
        QTest::newRow("width not a number") << "src=%2Fuploads%2Fseed-1.png&w=wide" << 400 << 0;
    }

    void thumbnails() {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(int, width);
        // No token is sent: thumbnails, like the stored photos, need no login.
        const Answer a = _service->request("GET", "/marts/photo-thumb?" + query, {}, "");
        QCOMPARE(a.status, status);
        if (status == 200) {
            const QImage image = QImage::fromData(QByteArray::fromStdString(a.body));
            QCOMPARE(image.width(), width);
            QCOMPARE(image.height(), width); // the seeded photos are square
        } else {
            QVERIFY2(hasHangul(a.detail()), a.body.c_str());
        }
    }

private:
    std::unique_ptr<DemoService> _service;
};

// No GUI application is needed: QImage reads and writes PNG without one.
QTEST_GUILESS_MAIN(TestServerProducts)
#include "tst_server_products.moc"
