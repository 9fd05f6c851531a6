// The product dialog's board without a widget, against a scriptable server: the checks of the typed
// values (in order, nothing sent); what an add and a save send and in which order, with and without
// a photo; a failure that keeps the form open with its text; an add whose upload failed turning into
// the created product's form (stored again: saved, not added twice); the delete; the texts.

#include "Await.h"
#include "FakePlatform.h"
#include "HttpFixture.h"
#include "RadaApiProbe.h"

#include "boards/ProductDialogBoard.h"
#include "config/Config.h"
#include "services/RadaApi.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Also the prefix sent() filters by, so it matches the product itself, /4 and /4/photo alike.
const QString productsPath = u"/marts/me/products"_s;

// The fields the form has no input for differ from a new product's: sold out, a photo already
// stored, place 7. That lets storing() see that a save carries them over instead of resetting
// them. The id 4 is the one in the PATCH, DELETE and photo paths below.
MartProduct milk() {
    MartProduct p;
    p.id = 4;
    p.name = u"서울우유"_s;
    p.size = u"1L"_s;
    p.price = 2900;
    p.inStock = false;
    p.photoUrl = u"/uploads/milk.png"_s;
    p.sort = 7;
    return p;
}

// The server's answer for one product. The name goes in unescaped, so it must hold no quote or
// backslash. Price and stock are fixed and need not match what the board sent.
QByteArray itemJson(qint64 id, const QString &name) {
    return uR"({"item":{"id":%1,"name":"%2","size":"","price":1000,"in_stock":true,"photo_url":"","sort":0}})"_s.arg(id)
        .arg(name)
        .toUtf8();
}

} // namespace

// Each test scripts the server's answers first, then builds its own board and drives it through
// save(), remove() and pickPhoto(). It judges the board by its signals, its error and busy state,
// and by sent(), the requests that reached the server. init() and cleanup() give every test a new
// server, so no request or answer carries over from one to the next.
class TestProductDialogBoard : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    // Set only between init() and cleanup(), which deletes it by hand: the parent alone would keep
    // every test's server until the end of the run.
    HttpFixture *server = nullptr;
    // Shared by all tests and removed with the test object. photo.png is rewritten on each use;
    // gone.png is never created.
    QTemporaryDir files;

    // The requests about products, as "METHOD path", in order.
    QStringList sent() const {
        QStringList out;
        for (const HttpRequest &r : server->requests)
            if (r.path().startsWith(productsPath))
                out << QString::fromUtf8(r.method) + u' ' + r.path();
        return out;
    }

    // Gives the path of a file that exists and can be read. The file is closed, and so flushed,
    // when f goes out of scope, before the board opens it.
    QString photoFile() {
        const QString path = files.filePath(u"photo.png"_s);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("\x89PNG picture") < 0)
            qFatal("cannot write the photo");
        return path;
    }

private Q_SLOTS:
    // Points the standard paths at test locations, so that a run leaves the user's own settings
    // and caches alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The server has to exist before its address can be configured, and all of this comes before
    // the tests build their boards.
    void init() {
        fakes = FakePlatform::install();
        server = new HttpFixture(this);
        config::setApiBaseUrlForTesting(server->baseUrl());
        RadaApiProbe::setToken(u"tok"_s);
    }

    // Runs after a failed test too, so a check that returns early leaves no server or token
    // behind.
    void cleanup() {
        delete server;
        server = nullptr;
        RadaApiProbe::setToken({});
    }

    // The first row has both values wrong and expects the message about the name, which fixes the
    // order of the checks. Zero is a number but no valid price, and twenty nines exceed the
    // largest 64-bit number, 9223372036854775807.
    void checksInOrder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("error");
        QTest::newRow("spaces for a name, a wrong price too") << u"   "_s << u"abc"_s << u"상품 이름을 적어 주세요."_s;
        QTest::newRow("no price") << u"우유"_s << QString() << u"값을 숫자로 적어 주세요."_s;
        QTest::newRow("letters only") << u"우유"_s << u"원"_s << u"값을 숫자로 적어 주세요."_s;
        QTest::newRow("zero") << u"우유"_s << u"0원"_s << u"값을 숫자로 적어 주세요."_s;
        QTest::newRow("too long") << u"우유"_s << u"99999999999999999999"_s << u"값을 숫자로 적어 주세요."_s;
    }
    void checksInOrder() {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, error);
        ProductDialogBoard board(std::nullopt);
        QSignalSpy changed(&board, &ProductDialogBoard::changed);
        QSignalSpy done(&board, &ProductDialogBoard::done);
        await::run(board.save(name, u"1L"_s, price));
        QCOMPARE(board.error(), error);
        QVERIFY(!board.busy());
        // The error is the only change told.
        QCOMPARE(changed.size(), 1);
        QVERIFY(done.isEmpty());
        // Leaves time for a request sent by mistake to arrive; without the wait the next check
        // could pass too early.
        QTest::qWait(30);
        QVERIFY(sent().isEmpty());
    }

    // What is sent, in which order, and how the form ends.
    void storing_data() {
        // Error and stored are separate results: when only the upload is refused, the form shows
        // an error although the catalogue has changed. A status for a request the row does not
        // expect, such as 200 for the upload after a refused add, plays no part.
        QTest::addColumn<bool>("existing"); // edits `milk` rather than adding
        QTest::addColumn<bool>("photo");
        QTest::addColumn<int>("storeStatus");  // of the add or the save
        QTest::addColumn<int>("uploadStatus"); // of the photo's upload
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("error"); // empty: done
        QTest::addColumn<bool>("stored");   // the catalogue changed
        const QString add = u"POST /marts/me/products"_s;
        const QString save = u"PATCH /marts/me/products/4"_s;
        QTest::newRow("add") << false << false << 200 << 200 << QStringList{add} << QString() << true;
        QTest::newRow("add with a photo")
            << false << true << 200 << 200 << QStringList{add, u"POST /marts/me/products/77/photo"_s} << QString()
            << true;
        QTest::newRow("add refused: nothing uploaded")
            << false << true << 409 << 200 << QStringList{add} << u"같은 이름이 있어요"_s << false;
        QTest::newRow("add, upload refused")
            << false << true << 200 << 413 << QStringList{add, u"POST /marts/me/products/77/photo"_s}
            << u"사진이 너무 커요"_s << true;
        QTest::newRow("save") << true << false << 200 << 200 << QStringList{save} << QString() << true;
        QTest::newRow("save with a photo")
            << true << true << 200 << 200 << QStringList{save, u"POST /marts/me/products/4/photo"_s} << QString()
            << true;
        QTest::newRow("save refused") << true << false << 409 << 200 << QStringList{save} << u"같은 이름이 있어요"_s
                                      << false;
    }
    void storing() {
        QFETCH(bool, existing);
        QFETCH(bool, photo);
        QFETCH(int, storeStatus);
        QFETCH(int, uploadStatus);
        QFETCH(QStringList, requests);
        QFETCH(QString, error);
        QFETCH(bool, stored);
        const QByteArray refusal = R"({"detail":"같은 이름이 있어요"})";
        // The id 77 appears only in this answer, so an upload to /77/photo shows that the board
        // took the id from the reply.
        server->on("POST", productsPath,
                   HttpReply::json(storeStatus, storeStatus == 200 ? itemJson(77, u"딸기"_s) : refusal));
        server->on("PATCH", productsPath + u"/4"_s,
                   HttpReply::json(storeStatus, storeStatus == 200 ? itemJson(4, u"딸기"_s) : refusal));
        for (const QString &id : {u"77"_s, u"4"_s})
            server->on("POST", productsPath + u'/' + id + u"/photo"_s,
                       HttpReply::json(uploadStatus, uploadStatus == 200 ? itemJson(id.toLongLong(), u"딸기"_s)
                                                                         : R"({"detail":"사진이 너무 커요"})"));
        ProductDialogBoard board(existing ? std::optional(milk()) : std::nullopt);
        QCOMPARE(board.isNew(), !existing);
        if (photo)
            board.pickPhoto(photoFile());
        QSignalSpy done(&board, &ProductDialogBoard::done);
        QSignalSpy storedSignal(&board, &ProductDialogBoard::stored);
        // Kept rather than run to its end, so the busy state can be checked while the request is
        // still out. The values carry spaces, a comma and a unit: "8,900원" has to arrive as 8900.
        auto saving = board.save(u"  딸기 "_s, u" 500g "_s, u"8,900원"_s);
        QVERIFY(board.busy());
        QCOMPARE(board.error(), QString());
        await::run(std::move(saving));
        QCOMPARE(sent(), requests);
        QCOMPARE(board.error(), error);
        QCOMPARE(board.busy(), error.isEmpty()); // done: the dialog closes, still waiting
        // An add whose upload is refused gives no done but one stored.
        QCOMPARE(done.size(), error.isEmpty() ? 1 : 0);
        QCOMPARE(board.storedSomething(), stored);
        QCOMPARE(storedSignal.size(), stored ? 1 : 0);
        // The product as sent: trimmed, the amount read, the stock, photo and place of the edited one.
        const QJsonObject body = server->requests[0].json();
        QCOMPARE(body.value("name").toString(), u"딸기"_s);
        QCOMPARE(body.value("size").toString(), u"500g"_s);
        QCOMPARE(body.value("price").toInteger(), 8900);
        // A new product starts in stock, while milk() is sold out and has to stay so.
        QCOMPARE(body.value("in_stock").toBool(), !existing);
        QCOMPARE(body.value("photo_url").toString(), existing ? u"/uploads/milk.png"_s : QString());
        QCOMPARE(body.value("sort").toInteger(), existing ? 7 : 0);
    }

    // An add that succeeded before its upload failed: the form is the created product's; stored
    // again, it is saved (not added a second time) and the photo uploaded for it.
    void anAddWithAFailedUploadTurnsIntoAnEdit() {
        // The add succeeds with id 79 and only the upload is refused, which leaves a product on
        // the server and an error in the form.
        server->on("POST", productsPath, HttpReply::json(200, itemJson(79, u"자두"_s)));
        server->on("POST", productsPath + u"/79/photo"_s, HttpReply::json(413, R"({"detail":"사진이 너무 커요"})"));
        server->on("PATCH", productsPath + u"/79"_s, HttpReply::json(200, itemJson(79, u"자두"_s)));
        server->on("DELETE", productsPath + u"/79"_s, HttpReply::json(200, "{}"));
        ProductDialogBoard board(std::nullopt);
        QCOMPARE(board.title(), u"상품 추가"_s);
        QCOMPARE(board.photoButtonText(), u"사진 고르기"_s);
        board.pickPhoto(photoFile());
        QCOMPARE(board.photoButtonText(), u"다른 사진"_s);
        await::run(board.save(u"자두"_s, QString(), u"7900"_s));
        QCOMPARE(board.error(), u"사진이 너무 커요"_s);
        QVERIFY(!board.isNew());
        QCOMPARE(board.product()->id, 79);
        QCOMPARE(board.title(), u"상품 고치기"_s);

        // Takes the place of the refusal for the same path, so the second upload succeeds.
        server->on("POST", productsPath + u"/79/photo"_s, HttpReply::json(200, itemJson(79, u"자두"_s)));
        QSignalSpy done(&board, &ProductDialogBoard::done);
        // The photo is not picked again: the board still holds it after the failed upload.
        await::run(board.save(u"자두"_s, QString(), u"7900"_s));
        QCOMPARE(done.size(), 1);
        // Covers both saves: POST and upload from the first, PATCH and upload from the second.
        QCOMPARE(sent(), (QStringList{u"POST /marts/me/products"_s, u"POST /marts/me/products/79/photo"_s,
                                      u"PATCH /marts/me/products/79"_s, u"POST /marts/me/products/79/photo"_s}));
    }

    // A photo file that cannot be read: the product is stored, the upload fails with the reason.
    void unreadablePhoto() {
        // The save itself succeeds, so the error below can come only from the photo.
        server->on("PATCH", productsPath + u"/4"_s, HttpReply::json(200, itemJson(4, u"서울우유"_s)));
        ProductDialogBoard board(milk());
        board.pickPhoto(files.filePath(u"gone.png"_s));
        await::run(board.save(u"서울우유"_s, u"1L"_s, u"2900"_s));
        // Only the beginning is compared, as the reason follows it.
        QVERIFY(board.error().startsWith(u"사진 파일을 열 수 없어요."_s));
        QVERIFY(board.storedSomething());
        // Unlike after done, the form can be used again.
        QVERIFY(!board.busy());
    }

    void remove_data() {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("done");
        QTest::newRow("deleted") << true << 200 << QStringList{u"DELETE /marts/me/products/4"_s} << QString() << true;
        QTest::newRow("refused") << true << 409 << QStringList{u"DELETE /marts/me/products/4"_s}
                                 << u"주문에 들어 있어요"_s << false;
        // The status is not used here, since no request goes out.
        QTest::newRow("a new product: nothing to delete") << false << 200 << QStringList{} << QString() << false;
    }
    void remove() {
        QFETCH(bool, existing);
        QFETCH(int, status);
        QFETCH(QStringList, requests);
        QFETCH(QString, error);
        QFETCH(bool, done);
        server->on("DELETE", productsPath + u"/4"_s,
                   HttpReply::json(status, status == 200 ? "{}" : R"({"detail":"주문에 들어 있어요"})"));
        ProductDialogBoard board(existing ? std::optional(milk()) : std::nullopt);
        QSignalSpy doneSignal(&board, &ProductDialogBoard::done);
        await::run(board.remove());
        // Gives a stray request time to show up, which matters for the row that expects none.
        QTest::qWait(30);
        QCOMPARE(sent(), requests);
        QCOMPARE(board.error(), error);
        QCOMPARE(doneSignal.size(), done ? 1 : 0);
        // Even a delete that succeeded does not count as stored; it is told through done alone.
        QVERIFY(!board.storedSomething());
    }

    // One request at a time: a save or a delete asked for while one is on its way sends nothing.
    void oneRequestAtATime() {
        // The delay keeps the first save on its way while the second save and the delete are
        // tried.
        HttpReply slow = HttpReply::json(200, itemJson(4, u"서울우유"_s));
        slow.delayMs = 200;
        server->on("PATCH", productsPath + u"/4"_s, slow);
        ProductDialogBoard board(milk());
        auto saving = board.save(u"서울우유"_s, u"1L"_s, u"3000"_s);
        await::run(board.save(u"서울우유"_s, u"1L"_s, u"3100"_s));
        await::run(board.remove());
        // Sees the first save through to its answer before the requests are compared.
        await::run(std::move(saving));
        QCOMPARE(sent(), (QStringList{u"PATCH /marts/me/products/4"_s}));
    }
};

// Supplies main() with an application object and runs the private slots as tests. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestProductDialogBoard)
#include "tst_productdialogboard.moc"
