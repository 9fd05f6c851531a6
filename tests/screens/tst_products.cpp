// The products screen and its two dialogs against a scriptable server on 127.0.0.1 (and the demo
// service where the whole road matters) with recording fakes: the search filter, the counts, the
// in-place price edit, the stock switch, the stored catalogue when offline, the failure pane, the
// reloads after the dialogs (the rules behind them, overlapping loads among them, are the board's:
// tst_productsboard); the product dialog's checks, its requests in order and its delete
// confirmation; the sale dialog's checks and what it sends; a catalogue of thousands of products
// asking only for the thumbnails in view; and screenshots.

#include "DemoServiceFixture.h"
#include "Frame.h"

#include "boards/ProductsBoard.h"
#include "config/Links.h"
#include "screens/ProductDialog.h"
#include "screens/ProductList.h"
#include "screens/ProductRow.h"
#include "screens/ProductsScreen.h"
#include "screens/SaleDialog.h"
#include "services/Tasks.h"
#include "widgets/Button.h"
#include "widgets/Chip.h"
#include "widgets/Dialog.h"
#include "widgets/ImageLoader.h"
#include "widgets/LoadError.h"
#include "widgets/NetImage.h"
#include "widgets/SearchField.h"
#include "widgets/TextField.h"
#include "widgets/Toast.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Drives the real products screen in a real window by mouse and keyboard, then checks both what
// the user sees and what reached the server. Catalogue data starts as P values, is turned into the
// service's JSON and comes back as MartProduct through the app's own parser. A test first
// registers its answers on the server, then calls open(), which shows the screen and waits for its
// first load, then presses rows or fills in dialogs. The request log and the loads counter show
// afterwards what was sent, in what order and whether the catalogue was fetched again. init() and
// cleanup() give each test its own server and window, so answers and counts don't leak from one
// test to the next.
const QString productsPath = u"/marts/me/products"_s;

// One product as a test writes it down. The catalogue fills it by position, so a new field belongs
// at the end or those lists shift. Fields left out keep a plain product: in stock, not on sale, no
// photo.
struct P {
    qint64 id;
    QString name;
    QString size = u"1L"_s;
    qint64 price = 2500;
    bool inStock = true;
    bool onSale = false;
    qint64 priceNow = 0; // 0: the price
    qint64 salePrice = 0;
    QString photo;
    QString pending;
};

// Writes the product with the service's field names. price_now falls back to the price, so product
// 1 of the catalogue gets 2900 from its price, while product 3 gives 2900 itself against a regular
// 3900.
QByteArray productJson(const P &p) {
    QJsonObject o{{"id", p.id},
                  {"name", p.name},
                  {"size", p.size},
                  {"price", p.price},
                  {"in_stock", p.inStock},
                  {"photo_url", p.photo},
                  {"photo_pending", p.pending},
                  {"sort", 0},
                  {"sale_price", p.salePrice},
                  {"on_sale", p.onSale},
                  {"price_now", p.priceNow ? p.priceNow : p.price}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Joins the products into the answer of the list request. An empty list gives {"items":[]}, a
// valid answer without products, which is not the same as a failed load.
QByteArray listJson(const QList<P> &products) {
    QByteArrayList items;
    for (const P &p : products)
        items << productJson(p);
    return "{\"items\":[" + items.join(',') + "]}";
}

// The answer to a request about one product.
QByteArray itemJson(const P &p) { return "{\"item\":" + productJson(p) + "}"; }

// Goes through the JSON on purpose: a row built from this product has passed the same parsing as
// one loaded from the server. The parse result is used without a check because productJson() wrote
// the text.
MartProduct productOf(const P &p) { return MartProduct::fromJson(json::Document::parse(productJson(p))->object()); }

// The shared five products. Tests reach them by index, where the index is the id less one, and
// count on the mix: 2 and 5 are sold out, 3 is on sale, 4 has a photo pending, 5 has no size.
// Changing one of them changes the expected counts, such as 품절 2 and 타임세일 1, in several tests.
const QList<P> catalogue = {
    {1, u"서울우유"_s, u"1L"_s, 2900},
    {2, u"신라면"_s, u"5개입"_s, 4500, false},
    {3, u"바나나"_s, u"1송이"_s, 3900, true, true, 2900, 2900},
    {4, u"Coca Cola"_s, u"500ml"_s, 2000, true, false, 0, 0, QString(), u"/uploads/waiting.png"_s},
    {5, u"두부"_s, QString(), 1500, false},
};

// A small PNG on disk.
QString writePicture(const QString &path, QColor color = Qt::darkGreen) {
    // Returns the path it was given, so the call can be assigned straight to the fake file picker.
    // An existing file at that path is replaced, which the retry test uses to swap a bad photo for
    // a good one.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(color);
    image.save(path, "PNG");
    return path;
}

// A file named like a photo that is not a picture.
QString writeNotAPicture(const QString &path) {
    // Opening for writing truncates, so the file holds just this text whatever was there before.
    // Its name may still end in .png or .jpg: the content is what fails to decode.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("not a picture");
    return path;
}

} // namespace

// The server, the window and the loads counter belong to a single test and are renewed around it.
// The temporary directory lasts for the whole run, so tests that write pictures use different file
// names unless they mean to share one.
class TestProducts : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    // Made in init() and deleted in cleanup(), not left to the parent, so that a late request of
    // one test can't reach the answers of the next.
    HttpFixture *server = nullptr;
    // Owns the screen: adding it to the window's layout makes it a child, so resetting the window
    // deletes the screen too.
    std::unique_ptr<QWidget> window;
    // A guarded pointer, since the window deletes the screen. It turns null then instead of
    // dangling.
    QPointer<ProductsScreen> screen;
    // Counts the catalogue requests answered by the handler that serve() registers. A list request
    // answered by another handler, such as the 500 of the failed reload, or by the demo service
    // leaves it unchanged.
    int loads = 0;
    QTemporaryDir files;

    // The list is turned into JSON at the call and kept by the handler. Calling it again in
    // mid-test replaces the catalogue for the next load, while loads goes on counting.
    void serve(const QList<P> &products) {
        server->on("GET", productsPath, [this, list = listJson(products)](const HttpRequest &) {
            ++loads;
            return HttpReply::json(200, list);
        });
    }

    // A screen of its own in a window of 1280 x 820, after its first load ended.
    void open(int loadLimitMs = 5000) {
        // A window left from an earlier call is destroyed by this assignment, along with its
        // screen.
        window = std::make_unique<QWidget>();
        window->resize(1280, 820);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new ProductsScreen;
        layout->addWidget(screen);
        // The window has to be active, not just visible, or the later checks for keyboard focus
        // would fail.
        QVERIFY(frame::showActive(window.get()));
        // The first load runs while the event loop turns, so callers register their answers and
        // set the base URL before open(). Tests against the demo service pass 10000 ms in place of
        // the default.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->board()->loading(), loadLimitMs);
    }

    // Reads the products left by the search, in the order shown. Checks on the whole catalogue use
    // products() instead.
    QList<qint64> shownIds() const {
        QList<qint64> ids;
        for (const MartProduct &p : screen->board()->shown())
            ids << p.id;
        return ids;
    }
    // Inserts through the line edit, so the filter runs by way of the field's own signals as it
    // does for typed text. A null text leaves the field empty.
    void search(const QString &text) {
        screen->search()->edit()->clear();
        screen->search()->edit()->insert(text);
    }
    // Replaces the selected text in one step, so the field doesn't pass through an empty state as
    // it does with setText().
    void typePrice(const QString &text) {
        screen->priceField()->edit()->selectAll();
        screen->priceField()->edit()->insert(text);
    }
    // Gives a null string when no toast is up, so comparing with QString() checks that nothing was
    // announced.
    QString toast() const {
        Toast *t = Toast::shown(window.get());
        return t ? t->text() : QString();
    }
    // Presses a part of a product's row as the owner would.
    void press(qint64 id, ProductRow::Part part) {
        // The row is painted by the list and has no widgets of its own to click, so the part's
        // rectangle is looked up and its middle pressed on the viewport. An empty rectangle means
        // that the search or a reload took the product off the list.
        const QRect r = screen->list()->partRect(id, part);
        QVERIFY2(!r.isEmpty(), "the row is listed");
        QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Empties the field first, so the result is the given text alone, whatever the dialog had
    // filled in.
    static void setText(TextField *field, const QString &text) {
        field->edit()->clear();
        field->edit()->insert(text);
    }

private Q_SLOTS:
    void initTestCase() {
        // Runs once, before the first init(). A temporary directory that couldn't be made stops
        // the run here, not in the middle of a photo test.
        frame::setUpOnce();
        QVERIFY(files.isValid());
    }

    void init() {
        // The server comes first because frame::reset() takes it and hands back the recording
        // fakes for this test.
        server = new HttpFixture(this);
        fakes = frame::reset(*server);
        // Set after the reset, so that the reset can't undo it.
        RadaApiProbe::setToken(u"tok"_s);
        loads = 0;
    }

    // Takes things down from the outside in: dialog, window, objects waiting for deletion,
    // watcher, and the server last because the others may still talk to it.
    void cleanup() {
        // A test that failed halfway can leave a dialog open. It is ended as unanswered while its
        // window still exists, so the code waiting for its answer gets one.
        if (window)
            if (Dialog *d = Dialog::openOver(window.get()))
                d->finish(Dialog::noAnswer);
        window.reset();
        // deleteLater() needs an event loop to take effect and none runs between tests. Delivering
        // these events now stops old objects from living on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame::stopWatcher();
        delete server;
        server = nullptr;
    }

    // ---------------------------------------------------------------- list and bar

    void searchFilter_data() {
        // The ids are the products expected to stay, in catalogue order. The cases treat name and
        // size as one text without spaces and without regard to case.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("spaces around and inside, other case") << u" 서울 우유 1l "_s << QList<qint64>{1};
        QTest::newRow("only spaces: everything") << u"   "_s << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("empty: everything") << QString() << QList<qint64>{1, 2, 3, 4, 5};
        // "Coca Cola" and "500ml" join to cocacola500ml, which contains cola500.
        QTest::newRow("latin, upper case") << u"COLA500"_s << QList<qint64>{4};
        QTest::newRow("the size only") << u"개입"_s << QList<qint64>{2};
        // 신라면 and 5개입 join to 신라면5개입, so 라면5 is found across the join. The next row turns the two
        // around and finds nothing, which fixes the order as name, then size.
        QTest::newRow("name then size across the seam") << u"라면5"_s << QList<qint64>{2};
        QTest::newRow("size before name does not match") << u"5개입신라면"_s << QList<qint64>{};
        QTest::newRow("a product without a size") << u"두부"_s << QList<qint64>{5};
    }
    // Checks the board's list and the view's model side by side, so a filter that reaches one
    // without the other is noticed.
    void searchFilter() {
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, ids);
        serve(catalogue);
        open();
        search(typed);
        QCOMPARE(shownIds(), ids);
        QCOMPARE(screen->list()->productModel()->rowCount(), ids.isEmpty() ? 0 : int(ids.size()));
        // The counts always count the whole catalogue.
        QCOMPARE(screen->countLabel()->text(), u"상품 5개"_s);
        // Products 2 and 5, counted even when the search hides them. The sale count of 1 below is
        // product 3.
        QCOMPARE(screen->soldOutLabel()->text(), u"품절 2"_s);
        QCOMPARE(screen->saleLabel()->text(), u"타임세일 1"_s);
        // The empty text stands in for the rows, so it shows exactly when no product matches.
        QCOMPARE(screen->emptyText()->isVisibleTo(screen), ids.isEmpty());
        // Follows the text as typed, not the trimmed one: three spaces match everything and still
        // offer the clear button.
        QCOMPARE(screen->search()->clearButton()->isVisibleTo(screen), !typed.isEmpty());
    }

    void emptyTextsAndHiddenCounts() {
        serve({});
        open();
        QCOMPARE(screen->current()->objectName(), QString()); // the content, not the pane
        QVERIFY(screen->emptyText()->isVisibleTo(screen));
        QCOMPARE(screen->emptyText()->text(), u"아직 등록한 상품이 없어요."_s);
        QCOMPARE(screen->countLabel()->text(), u"상품 0개"_s);
        // A count of zero hides its label, while the total stays and reads 0개.
        QVERIFY(!screen->soldOutLabel()->isVisibleTo(screen));
        QVERIFY(!screen->saleLabel()->isVisibleTo(screen));
        // Spaces only, on an empty catalogue: the not-found text with the spaces as typed.
        search(u"  "_s);
        QCOMPARE(screen->emptyText()->text(), u"'  ' 로 찾은 상품이 없어요."_s);
        // The clear button empties the field.
        QTest::mouseClick(screen->search()->clearButton(), Qt::LeftButton);
        // With the text gone the message goes back from not found to nothing registered yet, so
        // the empty text depends on the search as well as on the catalogue.
        QCOMPARE(screen->search()->text(), QString());
        QCOMPARE(screen->emptyText()->text(), u"아직 등록한 상품이 없어요."_s);
    }

    // Needs neither window nor server: a ProductRow is a value that derives its texts from a
    // product and can paint itself on an image.
    void rowLooks() {
        const ProductRow onSale{productOf(catalogue[2])};
        // Both prices appear during a sale: the regular 3,900원 next to the 2,900원 paid now.
        // Without a sale the regular text is empty, as checked for product 4 below.
        QCOMPARE(onSale.regularText(), u"3,900원"_s);
        QCOMPARE(onSale.priceText(), u"2,900원"_s);
        QCOMPARE(onSale.saleLabel(), u"세일 중"_s);
        QCOMPARE(onSale.tags().size(), 1);
        QCOMPARE(onSale.tags()[0].text, u"타임세일"_s);
        QCOMPARE(onSale.tags()[0].color, QColor::fromRgba(0xFFE03131u));
        // Product 4 has a pending photo and no sale, so the single tag is about the photo and the
        // sale button carries its plain label.
        const ProductRow waiting{productOf(catalogue[3])};
        QCOMPARE(waiting.tags().size(), 1);
        QCOMPARE(waiting.tags()[0].text, u"사진 확인 중"_s);
        QCOMPARE(waiting.tags()[0].color, QColor::fromRgba(0xFFCC4E0Au));
        QCOMPARE(waiting.regularText(), QString());
        QCOMPARE(waiting.saleLabel(), u"세일"_s);
        const ProductRow soldOut{productOf(catalogue[1])};
        QCOMPARE(soldOut.stockLabel(), u"품절"_s);
        QCOMPARE(soldOut.priceColor(), QColor::fromRgba(0xFF55555Fu));
        QCOMPARE(ProductRow{productOf(catalogue[0])}.stockLabel(), u"판매"_s);
        // Price 0 also makes price_now 0, and the row has to write it out as 0원 and not leave the
        // price blank.
        QCOMPARE(ProductRow{productOf({9, u"생수"_s, u"2L"_s, 0})}.priceText(), u"0원"_s);
        QCOMPARE(ProductRow{productOf({9, u"생수"_s, u"2L"_s, 12500})}.priceText(), u"12,500원"_s);

        // Painted: a sold-out row's ground is pale grey, the edited row's border green.
        QImage image(1000, ProductRow::height(), QImage::Format_ARGB32);
        // Starts from pure white, so the pale grey read below can only come from the row's own
        // painting.
        image.fill(Qt::white);
        {
            // The braces end the painter before the pixels are read and before the next one
            // starts, since an image takes one active painter at a time.
            QPainter p(&image);
            ProductRow{productOf(catalogue[1])}.paint(p, image.rect(), {});
        }
        QCOMPARE(image.pixelColor(400, 20), QColor::fromRgba(0xFFF7F7F9u));
        image.fill(Qt::white);
        {
            QPainter p(&image);
            ProductRow{productOf(catalogue[0]), true}.paint(p, image.rect(), {});
        }
        // The top line of pixels is the border. It is checked as clearly green, over 100 green and
        // under 60 red, so smoothing or a slight change of shade doesn't fail the test.
        QCOMPARE(image.pixelColor(400, 0).green() > 100 && image.pixelColor(400, 0).red() < 60, true);
    }

    // ---------------------------------------------------------------- price in place

    void priceEdit_data() {
        // The three outcomes of Enter: a new price is sent and the edit closes, an unreadable one
        // keeps the edit open with a toast, and an unchanged one closes without a request.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored"); // 0: no request
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<QString>("toastText");
        QTest::newRow("grouping and unit") << u"1,500원"_s << qint64(1500) << false << QString();
        QTest::newRow("not a price") << u"abc"_s << qint64(0) << true << u"값을 숫자로 적어 주세요."_s;
        QTest::newRow("the same price") << u"2900"_s << qint64(0) << false << QString();
    }
    // Follows one edit from the press on the price to its end. The checks right after Enter run
    // before the event loop turns, so they see what the key press itself did.
    void priceEdit() {
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        QFETCH(bool, stillOpen);
        QFETCH(QString, toastText);
        serve(catalogue);
        // The answer repeats product 1 with its old price of 2900. Finding 1500 in the list
        // afterwards shows that the board keeps the price it sent and doesn't take the one in the
        // answer.
        server->on("PATCH", productsPath + u"/1"_s, HttpReply::json(200, itemJson(catalogue[0])));
        open();
        press(1, ProductRow::Part::price);
        QCOMPARE(screen->board()->editId(), std::optional<qint64>(1));
        QVERIFY(screen->priceField()->isVisible());
        // The field starts with bare digits, not the row's 2,900원, and fully selected, so typing
        // replaces the old price.
        QCOMPARE(screen->priceField()->edit()->text(), u"2900"_s);
        QCOMPARE(screen->priceField()->edit()->selectedText(), u"2900"_s); // all selected
        QVERIFY(screen->priceField()->edit()->hasFocus());
        typePrice(typed);
        QTest::keyClick(screen->priceField()->edit(), Qt::Key_Return);
        QCOMPARE(screen->board()->savingPrice(), stored != 0); // refused or unchanged: no save started
        if (stored) {
            // Waits for both, as the edit is expected to close once the save has been answered.
            QTRY_VERIFY(!screen->board()->savingPrice() && !screen->board()->editId());
            const auto sent = server->requestsTo("PATCH", productsPath + u"/1"_s);
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent[0].json().value("price").toInteger(), stored);
            QCOMPARE(screen->board()->products()[0].price, stored);
        } else {
            // Gives a request sent by mistake time to arrive. Checking at once would pass even if
            // one were on its way.
            QTest::qWait(50);
            QVERIFY(server->requestsTo("PATCH", productsPath + u"/1"_s).isEmpty());
        }
        QCOMPARE(screen->board()->editId().has_value(), stillOpen);
        QCOMPARE(screen->priceField()->isVisible(), stillOpen);
        QCOMPARE(toast(), toastText);
        if (stillOpen)
            QCOMPARE(screen->priceField()->edit()->text(), typed);
        QCOMPARE(loads, 1); // never a reload
    }

    // On product 3 the regular price and the price paid differ, 3900 and 2900. An edit changes the
    // first to 4200 and must leave the second, or the row would show the wrong price until the
    // next load.
    void priceChangeDuringSaleKeepsThePricePaidNow() {
        serve(catalogue);
        server->on("PATCH", productsPath + u"/3"_s, HttpReply::json(200, itemJson(catalogue[2])));
        open();
        press(3, ProductRow::Part::price);
        typePrice(u"4200"_s);
        QTest::keyClick(screen->priceField()->edit(), Qt::Key_Return);
        QTRY_VERIFY(!screen->board()->editId());
        const MartProduct &p = screen->board()->products()[2];
        QCOMPARE(p.price, 4200);
        QCOMPARE(p.priceNow, 2900);
        QVERIFY(p.onSale);
        const ProductRow row{p};
        QCOMPARE(row.regularText(), u"4,200원"_s);
        QCOMPARE(row.priceText(), u"2,900원"_s);
    }

    // The refusal's detail becomes the toast, and the edit stays open with the typed 3100, so the
    // owner can correct it without starting again. The list keeps 2900 because a price enters it
    // after a successful answer.
    void priceFailureKeepsTheTypedText() {
        serve(catalogue);
        server->on("PATCH", productsPath + u"/1"_s, HttpReply::json(400, R"({"detail":"값이 너무 커요"})"));
        open();
        press(1, ProductRow::Part::price);
        typePrice(u"3100"_s);
        QTest::keyClick(screen->priceField()->edit(), Qt::Key_Return);
        // These two checks must come before anything that waits: the answer comes through the
        // event loop, so the save is certain to be unfinished here.
        QVERIFY(screen->board()->savingPrice());
        QVERIFY(!screen->priceField()->edit()->isEnabled()); // disabled while storing
        QTRY_VERIFY(!screen->board()->savingPrice());
        QCOMPARE(toast(), u"값이 너무 커요"_s);
        QCOMPARE(screen->board()->editId(), std::optional<qint64>(1));
        QCOMPARE(screen->priceField()->edit()->text(), u"3100"_s);
        QVERIFY(screen->priceField()->edit()->isEnabled());
        QCOMPARE(screen->board()->products()[0].price, 2900);
    }

    void aPressOutsideStoresAndAnotherRowMovesTheEdit() {
        serve(catalogue);
        server->on("PATCH", productsPath + u"/1"_s, HttpReply::json(200, itemJson(catalogue[0])));
        open();
        press(1, ProductRow::Part::price);
        typePrice(u"3000"_s);
        // A press on the bar outside the field stores the price.
        QTest::mouseClick(screen->countLabel(), Qt::LeftButton);
        // The press goes to a label that does nothing itself, so this request comes from leaving
        // the field.
        QTRY_COMPARE(server->requestsTo("PATCH", productsPath + u"/1"_s).size(), 1);
        QTRY_VERIFY(!screen->board()->editId());
        QCOMPARE(screen->board()->products()[0].price, 3000);
        // A press on another row's price moves the edit there (the first one, unchanged, closes
        // without a request).
        press(1, ProductRow::Part::price);
        press(5, ProductRow::Part::price);
        QCOMPARE(screen->board()->editId(), std::optional<qint64>(5));
        QCOMPARE(screen->priceField()->edit()->text(), u"1500"_s);
        // Still the one request from the first half: moving away from a price that wasn't changed
        // sends nothing.
        QCOMPARE(server->requestsTo("PATCH", productsPath + u"/1"_s).size(), 1);
        // The field lies over the edited row's price column.
        const QRect column = screen->list()->partRect(5, ProductRow::Part::price);
        QVERIFY(column.contains(screen->priceField()->geometry().center()));
    }

    // A reload that no longer holds the edited product closes its edit: the field lets go of the
    // keyboard, and Enter or a press outside then stores nothing. A reload that still holds it
    // leaves the edit and its typed text alone.
    void aReloadThatRemovesTheEditedProductClosesItsEdit() {
        serve(catalogue);
        open();
        press(3, ProductRow::Part::price);
        typePrice(u"3500"_s);
        // Runs the load to its end before going on, so the checks that follow see the new
        // catalogue without polling.
        await::run(screen->board()->load());
        QCOMPARE(screen->board()->editId(), std::optional<qint64>(3));
        QCOMPARE(screen->priceField()->edit()->text(), u"3500"_s);
        // Product 3 is gone from the next answer. The positions shift with it: product 4 now sits
        // at index 2, which is where its new price is read at the end.
        serve({catalogue[0], catalogue[1], catalogue[3]});
        await::run(screen->board()->load());
        QCOMPARE(shownIds(), (QList<qint64>{1, 2, 4}));
        QVERIFY(!screen->board()->editId());
        QVERIFY(!screen->priceField()->isVisible());
        QVERIFY(!screen->priceField()->edit()->hasFocus());
        // Sent straight to the hidden field. Were the edit still held somewhere, the key or the
        // press after it would send 3500 for a product that no longer exists.
        QTest::keyClick(screen->priceField()->edit(), Qt::Key_Return);
        QTest::mouseClick(screen->countLabel(), Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(server->requestsTo("PATCH", productsPath + u"/3"_s).isEmpty());
        QCOMPARE(toast(), QString());
        // Another price opens and stores as usual.
        server->on("PATCH", productsPath + u"/4"_s, HttpReply::json(200, itemJson(catalogue[3])));
        press(4, ProductRow::Part::price);
        typePrice(u"2200"_s);
        QTest::keyClick(screen->priceField()->edit(), Qt::Key_Return);
        QTRY_COMPARE(screen->board()->products()[2].price, 2200);
    }

    // A price stored while the row's switch is on its way goes out after the switch's answer, built
    // from the product as the list then holds it: a switch that failed (and went back) is not sent
    // again with the price.
    void requestsForOneProductGoOutInTurn_data() {
        QTest::addColumn<int>("switchStatus");
        QTest::newRow("the switch is stored") << 200;
        QTest::newRow("the switch fails") << 500;
    }
    // Product 2 starts sold out at 4500. The switch makes it for sale and the price 4800 is typed
    // before the answer. If the switch is stored, the second request carries in stock and 4800; if
    // it fails, the list has gone back to sold out and the second request says so.
    void requestsForOneProductGoOutInTurn() {
        QFETCH(int, switchStatus);
        serve(catalogue);
        // Counts the requests for this product, so the handler can tell the switch, which comes
        // first, from the price.
        int asked = 0;
        server->on("PATCH", productsPath + u"/2"_s, [&asked, switchStatus](const HttpRequest &) {
            ++asked;
            // Just the first answer takes the status under test. The price that follows is stored
            // in both cases, so a difference in the result comes from the switch alone.
            HttpReply r = asked == 1 ? HttpReply::json(switchStatus, switchStatus == 200 ? itemJson(catalogue[1])
                                                                                         : R"({"detail":"잠시 뒤에"})")
                                     : HttpReply::json(200, itemJson(catalogue[1]));
            // The 500 ms leave time to open, type and confirm the price while the switch is
            // unanswered. The wait of 250 ms below ends well inside them, so a price sent too
            // early would be seen.
            r.delayMs = asked == 1 ? 500 : 0;
            return r;
        });
        open();
        const bool stored = switchStatus == 200;
        press(2, ProductRow::Part::stock); // sold out → for sale, at once
        QVERIFY(screen->board()->products()[1].inStock);
        QTRY_COMPARE(asked, 1);
        press(2, ProductRow::Part::price); // the row does not wait: its price opens
        QCOMPARE(screen->board()->editId(), std::optional<qint64>(2));
        typePrice(u"4800"_s);
        QTest::keyClick(screen->priceField()->edit(), Qt::Key_Return);
        QVERIFY(screen->board()->savingPrice());
        QTest::qWait(250);
        QCOMPARE(asked, 1); // the price waits for the switch's answer
        QTRY_COMPARE(asked, 2);
        const auto sent = server->requestsTo("PATCH", productsPath + u"/2"_s);
        // The switch carries the whole product, so it goes out with the old price of 4500. This is
        // why the order matters: sent side by side, the two requests could overwrite each other.
        QCOMPARE(sent[0].json().value("in_stock").toBool(), true);
        QCOMPARE(sent[0].json().value("price").toInteger(), 4500);
        QCOMPARE(sent[1].json().value("in_stock").toBool(), stored);
        QCOMPARE(sent[1].json().value("price").toInteger(), 4800);
        QTRY_VERIFY(!screen->board()->editId());
        QCOMPARE(screen->board()->products()[1].inStock, stored);
        QCOMPARE(screen->board()->products()[1].price, 4800);
        // The failure of the switch is announced even though the price stored after it succeeded.
        QCOMPARE(toast(), stored ? QString() : u"잠시 뒤에"_s);
    }

    // While a price is stored, the other rows' prices open (the edit moves there, the stored one goes
    // on) and the stored row's switch flips at once, sent after the price with it.
    void aStoredPriceHoldsNothingElseBack() {
        serve(catalogue);
        HttpReply slow = HttpReply::json(200, itemJson(catalogue[0]));
        // The same reply serves both requests for product 1. The delay keeps the price unanswered
        // while the switch and another row's price are pressed.
        slow.delayMs = 400;
        server->on("PATCH", productsPath + u"/1"_s, slow);
        open();
        press(1, ProductRow::Part::price);
        typePrice(u"3100"_s);
        QTest::keyClick(screen->priceField()->edit(), Qt::Key_Return);
        QVERIFY(screen->board()->savingPrice());
        press(1, ProductRow::Part::stock);
        QVERIFY(!screen->board()->products()[0].inStock); // at once
        press(5, ProductRow::Part::price);
        QCOMPARE(screen->board()->editId(), std::optional<qint64>(5));
        QCOMPARE(screen->priceField()->edit()->text(), u"1500"_s);
        // Product 1's price is still on its way here. savingPrice() speaks of the open edit, which
        // is now product 5's, so its field is enabled and can be typed in.
        QVERIFY(!screen->board()->savingPrice());
        QVERIFY(screen->priceField()->edit()->isEnabled());
        QTRY_COMPARE(server->requestsTo("PATCH", productsPath + u"/1"_s).size(), 2);
        // The price first, then the switch, built from the list after the price was stored.
        const auto sent = server->requestsTo("PATCH", productsPath + u"/1"_s);
        QCOMPARE(sent[0].json().value("price").toInteger(), 3100);
        QCOMPARE(sent[0].json().value("in_stock").toBool(), true);
        QCOMPARE(sent[1].json().value("price").toInteger(), 3100);
        QCOMPARE(sent[1].json().value("in_stock").toBool(), false);
        // Both answers still say 2900 and in stock, so the list keeps what was sent: 3100 and sold
        // out.
        QTRY_COMPARE(screen->board()->products()[0].price, 3100);
        QVERIFY(!screen->board()->products()[0].inStock);
        QCOMPARE(screen->board()->editId(), std::optional<qint64>(5)); // the edit moved on stays open
    }

    // ---------------------------------------------------------------- stock switch

    void switchSendsTheFlippedProduct() {
        // The request holds the whole product with one value flipped, so name and price must be
        // there too. The answer still says sold out, and the row is expected to keep the flipped
        // state.
        serve(catalogue);
        server->on("PATCH", productsPath + u"/2"_s, HttpReply::json(200, itemJson(catalogue[1])));
        open();
        press(2, ProductRow::Part::stock);
        QVERIFY(screen->board()->products()[1].inStock); // at once
        QTRY_COMPARE(server->requestsTo("PATCH", productsPath + u"/2"_s).size(), 1);
        const QJsonObject body = server->requestsTo("PATCH", productsPath + u"/2"_s)[0].json();
        QCOMPARE(body.value("in_stock").toBool(), true);
        QCOMPARE(body.value("price").toInteger(), 4500);
        QCOMPARE(body.value("name").toString(), u"신라면"_s);
        QTest::qWait(50);
        QVERIFY(screen->board()->products()[1].inStock);
        // Product 5 alone is left sold out. The count follows the local change, without a reload.
        QCOMPARE(screen->soldOutLabel()->text(), u"품절 1"_s);
        QCOMPARE(loads, 1);
    }

    void switchWithoutNetworkFlipsBack() {
        serve(catalogue);
        open();
        // Changed after the first load, so the catalogue is there and just the switch meets a
        // closed port.
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        press(1, ProductRow::Part::stock);
        QVERIFY(!screen->board()->products()[0].inStock); // flipped at once
        // Products 1, 2 and 5 while the flip is shown. The count goes back to 2 together with the
        // row, so it is worked out from the list as it stands.
        QCOMPARE(screen->soldOutLabel()->text(), u"품절 3"_s);
        QTRY_VERIFY(screen->board()->products()[0].inStock); // and back when the request fails
        QCOMPARE(toast(), NoNetwork::offline);
        QCOMPARE(screen->soldOutLabel()->text(), u"품절 2"_s);
    }

    // ---------------------------------------------------------------- loading

    void firstLoadOffline_data() {
        // An empty stored catalogue counts as nothing to show: it leads to the failure pane, as
        // having no stored copy does.
        QTest::addColumn<QString>("stored"); // the stored answer's items, or empty for none
        QTest::addColumn<bool>("shown");
        QTest::newRow("a stored catalogue") << QString::fromUtf8(listJson({catalogue[0], catalogue[1]})) << true;
        QTest::newRow("an empty stored catalogue") << u"{\"items\":[]}"_s << false;
        QTest::newRow("nothing stored") << QString() << false;
    }
    void firstLoadOffline() {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        // Puts the copy where the app looks for it: the time it was kept and the answer itself,
        // set in as JSON and not as a quoted string. Both values go into one arg() call, so a
        // percent sign in the answer is not taken for a placeholder.
        if (!stored.isEmpty())
            fakes.preferences->values.insert(
                StoredCopies::cachePrefix + u"products"_s,
                u"{\"at\":\"%1\",\"v\":%2}"_s.arg(json::localIso(QDateTime::currentDateTime()), stored));
        // Must come before open(), which starts the first load. The closed port makes that load
        // fail for lack of a connection and not through an answer from a server.
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        open();
        if (shown) {
            QVERIFY(screen->current() != screen->loadError());
            QCOMPARE(shownIds(), (QList<qint64>{1, 2}));
            QCOMPARE(screen->countLabel()->text(), u"상품 2개"_s);
        } else {
            QCOMPARE(screen->current(), screen->loadError());
            QVERIFY(screen->loadError()->showsNetworkIcon());
        }
    }

    // The sale itself is stored and the reload after it fails. The pane then takes the place of
    // the list and shows the server's own message.
    void failedReloadAfterADialogShowsThePane() {
        serve(catalogue);
        server->on("PUT", productsPath + u"/1/sale"_s, HttpReply::json(200, itemJson(catalogue[0])));
        open();
        QVERIFY(screen->current() != screen->loadError());
        // Replaces the list answer once the first load is over, so the failure meets the reload
        // and not the opening.
        server->on("GET", productsPath, HttpReply::json(500, R"({"detail":"서버 점검 중"})"));
        press(1, ProductRow::Part::sale);
        SaleDialog *sale = SaleDialog::shownOver(window.get());
        QVERIFY(sale);
        setText(sale->priceField(), u"2000"_s);
        QTest::mouseClick(sale->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->current(), screen->loadError());
        QCOMPARE(screen->loadError()->message(), u"서버 점검 중"_s);
        // Retry with the server back: the list again.
        serve(catalogue);
        // Found by its object name because the pane offers no accessor used here. Renaming the
        // button breaks this line at run time, not at compile time.
        QTest::mouseClick(screen->loadError()->findChild<QAbstractButton *>(u"retry"_s), Qt::LeftButton);
        QTRY_VERIFY(screen->current() != screen->loadError());
    }

    // Goes through three ways out, one per dialog opened: the close button, Escape and a press
    // outside the card. None of them stored anything, so the catalogue is still the one loaded at
    // the start.
    void closingADialogWithoutStoringDoesNotReload() {
        serve(catalogue);
        open();
        press(1, ProductRow::Part::edit);
        ProductDialog *product = ProductDialog::shownOver(window.get());
        QVERIFY(product);
        QTest::mouseClick(product->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        press(1, ProductRow::Part::sale);
        QVERIFY(SaleDialog::shownOver(window.get()));
        QTest::keyClick(Dialog::openOver(window.get()), Qt::Key_Escape);
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QVERIFY(ProductDialog::shownOver(window.get()));
        QTest::mouseClick(Dialog::openOver(window.get()), Qt::LeftButton, {}, QPoint(5, 5)); // outside the card
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        QTest::qWait(50);
        QCOMPARE(loads, 1);
    }

    void aLargeCatalogueAsksOnlyForTheThumbnailsInView() {
        QList<P> many;
        for (int k = 1; k <= 3000; ++k)
            many.append(
                {k, u"상품 %1"_s.arg(k), u"%1g"_s.arg(k), 1000 + k, true, false, 0, 0, u"/uploads/p%1.png"_s.arg(k)});
        serve(many);
        int thumbs = 0;
        // Each thumbnail request is counted and refused. The test is about how many are asked for,
        // so no pictures are needed.
        server->on("GET", u"/marts/photo-thumb"_s, [&thumbs](const HttpRequest &) {
            ++thumbs;
            return HttpReply::json(404, R"({"detail":"없음"})");
        });
        open();
        QCOMPARE(screen->list()->productModel()->rowCount(), 3000);
        // The division drops the part of a row that doesn't fill the height. The two extra rows
        // allow for that one and for one cut off at the other edge.
        const int inView = screen->list()->viewport()->height() / ProductRow::height() + 2;
        QTRY_VERIFY(thumbs > 0);
        // Surplus requests would arrive after the first, so the count is read once they have had
        // time to do so.
        QTest::qWait(100);
        QVERIFY2(thumbs <= inView, qPrintable(u"%1 thumbnails asked, %2 rows in view"_s.arg(thumbs).arg(inView)));
        QVERIFY(screen->list()->thumbsHeld() <= inView);
        // Product 2999 joins to 상품29992999g. No other number up to 3000 starts with 2999, so a
        // single row is left.
        search(u"상품2999"_s);
        QCOMPARE(shownIds(), (QList<qint64>{2999}));
    }

    // ---------------------------------------------------------------- product dialog

    void productDialogChecksInOrder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("error");
        // Both fields are wrong here, and the error speaks of the name: the checks run in the
        // order of the form and stop at the first failure.
        QTest::newRow("spaces for a name, a wrong price too") << u"   "_s << u"abc"_s << u"상품 이름을 적어 주세요."_s;
        QTest::newRow("no price") << u"우유"_s << QString() << u"값을 숫자로 적어 주세요."_s;
        QTest::newRow("zero") << u"우유"_s << u"0원"_s << u"값을 숫자로 적어 주세요."_s;
        // Twenty digits, more than a 64-bit integer holds (its largest value has nineteen). The
        // overflow must be reported as a bad price and not wrap round to some other number.
        QTest::newRow("too long") << u"우유"_s << u"99999999999999999999"_s << u"값을 숫자로 적어 주세요."_s;
    }
    void productDialogChecksInOrder() {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, error);
        serve(catalogue);
        open();
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        ProductDialog *d = ProductDialog::shownOver(window.get());
        QVERIFY(d);
        QVERIFY(d->isNew());
        QVERIFY(d->nameField()->edit()->hasFocus());
        // A product that doesn't exist yet can't be deleted, so there is no delete button at all
        // and not just a disabled one.
        QVERIFY(!d->deleteButton());
        QCOMPARE(d->photoButton()->text(), u"사진 고르기"_s);
        // The size's example is written only while its label floats, never over the resting label.
        QVERIFY(d->sizeField()->edit()->placeholderText().isEmpty());
        d->sizeField()->edit()->setFocus();
        QTRY_COMPARE(d->sizeField()->edit()->placeholderText(), u"예) 500g · 10개입"_s);
        d->nameField()->edit()->setFocus();
        QTRY_VERIFY(d->sizeField()->edit()->placeholderText().isEmpty());
        setText(d->nameField(), name);
        setText(d->priceField(), price);
        QTest::keyClick(d->priceField()->edit(), Qt::Key_Return); // Enter in the price field stores
        QCOMPARE(d->error(), error);
        QVERIFY(d->errorLabel()->isVisibleTo(d));
        // The checks answer within the key press, so the dialog never starts working and nothing
        // is posted.
        QVERIFY(!d->busy());
        QTest::qWait(30);
        QVERIFY(server->requestsTo("POST", productsPath).isEmpty());
        QVERIFY(Dialog::openOver(window.get()));
    }

    void productDialogAddsThenUploads() {
        serve(catalogue);
        // The service gives the id 77 in its answer to the add. The upload path below has to use
        // it, which is why the photo can't be sent first.
        P created{77, u"딸기"_s, u"500g"_s, 8900};
        server->on("POST", productsPath, HttpReply::json(200, itemJson(created)));
        server->on("POST", productsPath + u"/77/photo"_s, HttpReply::json(200, itemJson(created)));
        open();
        // The fake picker hands out this path as soon as the photo button is pressed, so it has to
        // be set before that click.
        fakes.filePicker->picked = writePicture(files.filePath(u"berry.png"_s));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        ProductDialog *d = ProductDialog::shownOver(window.get());
        QVERIFY(d);
        QVERIFY(d->preview()->showsPlaceholder());
        QTest::mouseClick(d->photoButton(), Qt::LeftButton);
        QCOMPARE(d->photoButton()->text(), u"다른 사진"_s);
        QTRY_VERIFY(d->preview()->showsPicture());                   // the picked file
        QVERIFY(server->requestsTo("POST", productsPath).isEmpty()); // nothing sent yet
        // The spaces around name and size and the grouping and unit of the price are removed
        // before sending, as the body checked below shows.
        setText(d->nameField(), u"  딸기 "_s);
        setText(d->sizeField(), u" 500g "_s);
        setText(d->priceField(), u"8,900원"_s);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QVERIFY(d->busy());
        QCOMPARE(d->saveButton()->text(), u"저장하는 중…"_s);
        // The buttons that could send twice, leave or change the photo are off during the work.
        // The text fields stay enabled.
        QVERIFY(!d->saveButton()->isEnabled() && !d->closeButton()->isEnabled() && !d->photoButton()->isEnabled());
        QVERIFY(d->nameField()->edit()->isEnabled());
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        QTRY_COMPARE(loads, 2); // stored: the catalogue is loaded again
        // Keeps just the product requests, since the window also asks for thumbnails at times the
        // test doesn't control.
        QStringList order;
        for (const HttpRequest &r : server->requests)
            if (r.path().startsWith(productsPath))
                order << QString::fromUtf8(r.method) + u' ' + r.path();
        QCOMPARE(order, (QStringList{u"GET /marts/me/products"_s, u"POST /marts/me/products"_s,
                                     u"POST /marts/me/products/77/photo"_s, u"GET /marts/me/products"_s}));
        const QJsonObject sent = server->requestsTo("POST", productsPath)[0].json();
        QCOMPARE(sent.value("name").toString(), u"딸기"_s);
        QCOMPARE(sent.value("size").toString(), u"500g"_s);
        QCOMPARE(sent.value("price").toInteger(), 8900);
        QCOMPARE(sent.value("in_stock").toBool(), true);
        // The new product goes out without a photo address. The picture follows as an upload of
        // its own.
        QCOMPARE(sent.value("photo_url").toString(), QString());
    }

    // While it works the dialog stays open; a product added before a failed upload is loaded
    // however the dialog is then closed.
    void aDialogAtWorkStaysOpenAndAnAddedProductIsLoaded() {
        serve(catalogue);
        P created{78, u"포도"_s, u"1kg"_s, 9900};
        HttpReply slowAdd = HttpReply::json(200, itemJson(created));
        // Holds the add open long enough to try Escape and a press outside while the dialog is at
        // work.
        slowAdd.delayMs = 400;
        server->on("POST", productsPath, slowAdd);
        server->on("POST", productsPath + u"/78/photo"_s, HttpReply::json(413, R"({"detail":"사진이 너무 커요"})"));
        open();
        fakes.filePicker->picked = writePicture(files.filePath(u"grape.png"_s));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        ProductDialog *d = ProductDialog::shownOver(window.get());
        QTest::mouseClick(d->photoButton(), Qt::LeftButton);
        setText(d->nameField(), u"포도"_s);
        setText(d->priceField(), u"9900"_s);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QVERIFY(d->busy());
        // From here to the end of the function this local hides the frame namespace, so the
        // helpers in it can't be called by their short names.
        Dialog *frame = Dialog::openOver(window.get());
        QTest::keyClick(frame, Qt::Key_Escape);
        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(Dialog::openOver(window.get()), frame); // still open
        QTRY_VERIFY(!d->busy());
        QCOMPARE(d->error(), u"사진이 너무 커요"_s);
        QTest::mouseClick(d->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        // The dialog is closed with its close button and not by a successful save, yet the product
        // is already stored on the server. Without this reload it would be missing from the list.
        QTRY_COMPARE(loads, 2); // the added product is loaded
    }

    // A picked photo is decoded off the UI thread, scaled for the preview: the dialog goes on at
    // once (the button's label changes, the preview shows its bare ground), the picture follows.
    void aPickedPhotoIsDecodedOffTheUiThread_data() {
        QTest::addColumn<bool>("picture"); // false: a file that is not a picture
        QTest::newRow("a 12-megapixel photo") << true;
        QTest::newRow("not a picture") << false;
    }
    void aPickedPhotoIsDecodedOffTheUiThread() {
        QFETCH(bool, picture);
        serve(catalogue);
        open();
        const QString path = files.filePath(picture ? u"big.jpg"_s : u"broken.jpg"_s);
        if (picture) {
            // 4000 by 3000 is twelve million pixels, enough for decoding to take noticeable time.
            QImage big(4000, 3000, QImage::Format_RGB32);
            big.fill(Qt::darkCyan);
            QVERIFY(big.save(path, "JPG", 90));
        } else {
            writeNotAPicture(path);
        }
        fakes.filePicker->picked = path;
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        ProductDialog *d = ProductDialog::shownOver(window.get());
        QVERIFY(d);
        QTest::mouseClick(d->photoButton(), Qt::LeftButton);
        QCOMPARE(d->photoButton()->text(), u"다른 사진"_s);
        QVERIFY(d->preview()->decoding()); // not decoded in the click
        // While it decodes the preview is in a third state, neither picture nor placeholder. The
        // placeholder comes back just for the file that turns out not to be a picture.
        QVERIFY(!d->preview()->showsPicture() && !d->preview()->showsPlaceholder());
        QTRY_VERIFY_WITH_TIMEOUT(!d->preview()->decoding(), 10000);
        QCOMPARE(d->preview()->showsPicture(), picture);
        QCOMPARE(d->preview()->showsPlaceholder(), !picture);
        // The height follows the proportions: 176 × 3000 / 4000 = 132. A full-size decode would
        // report 4000 by 3000.
        if (picture)
            QCOMPARE(d->preview()->pictureSize(), QSize(176, 132)); // decoded at the preview's width
        // Picked again and closed at once: the late picture goes nowhere.
        QTest::mouseClick(d->photoButton(), Qt::LeftButton);
        QVERIFY(d->preview()->decoding());
        // Ends the dialog while the second decode is running, so its result arrives when the
        // preview it was meant for is going or gone.
        Dialog::openOver(window.get())->finish(Dialog::noAnswer);
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        // Long enough for the large photo's late result to arrive while the test is still running.
        // A result delivered to a deleted preview would show up here.
        QTest::qWait(picture ? 800 : 50);
    }

    // After an add whose photo upload failed, the dialog edits the product created: its title and
    // "지우기" are those of an existing product, and "지우기" deletes the created one.
    void anAddWithAFailedUploadTurnsIntoAnEdit() {
        serve(catalogue);
        P created{79, u"자두"_s, u"1kg"_s, 7900};
        server->on("POST", productsPath, HttpReply::json(200, itemJson(created)));
        server->on("POST", productsPath + u"/79/photo"_s, HttpReply::json(413, R"({"detail":"사진이 너무 커요"})"));
        server->on("DELETE", productsPath + u"/79"_s, HttpReply::json(200, "{}"));
        open();
        fakes.filePicker->picked = writePicture(files.filePath(u"plum.png"_s));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        ProductDialog *d = ProductDialog::shownOver(window.get());
        // The label is looked up once and read again after the failed save, so the title has to
        // change in place on the same label.
        auto *title = d->frame()->findChild<QLabel *>(u"dialogTitle"_s);
        QCOMPARE(title->text(), u"상품 추가"_s);
        QVERIFY(!d->deleteButton());
        // The frame has its button slot from the start but keeps it hidden, and deleteButton()
        // stays null until the product exists.
        QVERIFY(!d->frame()->button(0)->isVisible());
        QTest::mouseClick(d->photoButton(), Qt::LeftButton);
        setText(d->nameField(), u"자두"_s);
        setText(d->priceField(), u"7900"_s);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!d->busy());
        QCOMPARE(d->error(), u"사진이 너무 커요"_s);
        QCOMPARE(title->text(), u"상품 고치기"_s);
        QVERIFY(d->deleteButton());
        QVERIFY(d->deleteButton()->isVisible());
        QCOMPARE(d->deleteButton()->text(), u"지우기"_s);
        QVERIFY(d->deleteButton()->isEnabled());
        QTest::qWait(50);
        window->grab().save(frame::screenshotPath(u"products-dialog-after-upload-failed"_s));
        QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
        Dialog *confirm = Dialog::openOver(window.get());
        // The question opens as a second dialog over the first, so openOver() now gives the
        // question and not the product dialog.
        QVERIFY(confirm && confirm != d->frame());
        QTest::mouseClick(confirm->button(1), Qt::LeftButton);
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        // Deletes id 79, which came from the answer to the add and was not known when the dialog
        // was opened.
        QCOMPARE(server->requestsTo("DELETE", productsPath + u"/79"_s).size(), 1);
    }

    void productDialogEditsWithoutUpload() {
        serve(catalogue);
        server->on("PATCH", productsPath + u"/4"_s, HttpReply::json(200, itemJson(catalogue[3])));
        open();
        press(4, ProductRow::Part::edit);
        ProductDialog *d = ProductDialog::shownOver(window.get());
        QVERIFY(d);
        QVERIFY(!d->isNew());
        QCOMPARE(d->nameField()->text(), u"Coca Cola"_s);
        QCOMPARE(d->sizeField()->text(), u"500ml"_s);
        QCOMPARE(d->priceField()->text(), u"2000"_s);
        // The photo waiting for review is previewed.
        QCOMPARE(d->preview()->url(), links::thumbUrl(u"/uploads/waiting.png"_s, 176));
        QVERIFY(d->preview()->url().endsWith(u"&w=176"_s));
        // The first text equals the stored price and is replaced by the second, so the request
        // must carry 2100, the value at the time of saving.
        setText(d->priceField(), u"2,000원"_s);
        setText(d->priceField(), u"2,100원"_s);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        QCOMPARE(server->requestsTo("PATCH", productsPath + u"/4"_s).size(), 1);
        QCOMPARE(server->requestsTo("PATCH", productsPath + u"/4"_s)[0].json().value("price").toInteger(), 2100);
        // No photo was picked, so the edit ends with the PATCH and the stored picture is left
        // alone.
        QVERIFY(server->requestsTo("POST", productsPath + u"/4/photo"_s).isEmpty());
    }

    // A refused save changes nothing but the error line: the typed name stays, the save button
    // works again and, as nothing was stored, there is no reload.
    void productDialogFailureKeepsEverything() {
        serve(catalogue);
        server->on("PATCH", productsPath + u"/1"_s, HttpReply::json(409, R"({"detail":"같은 이름이 있어요"})"));
        open();
        press(1, ProductRow::Part::edit);
        ProductDialog *d = ProductDialog::shownOver(window.get());
        setText(d->nameField(), u"서울우유 큰것"_s);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!d->busy());
        QCOMPARE(d->error(), u"같은 이름이 있어요"_s);
        QCOMPARE(d->errorLabel()->text(), u"같은 이름이 있어요"_s);
        QCOMPARE(d->nameField()->text(), u"서울우유 큰것"_s);
        QVERIFY(d->saveButton()->isEnabled());
        QCOMPARE(loads, 1);
    }

    void deleteAsksFirst() {
        serve(catalogue);
        server->on("DELETE", productsPath + u"/2"_s, HttpReply::json(200, "{}"));
        open();
        press(2, ProductRow::Part::edit);
        ProductDialog *d = ProductDialog::shownOver(window.get());
        QVERIFY(d && d->deleteButton());
        QCOMPARE(d->deleteButton()->text(), u"지우기"_s);
        QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
        Dialog *confirm = Dialog::openOver(window.get());
        QVERIFY(confirm && confirm != d->frame());
        QCOMPARE(confirm->findChild<QLabel *>(u"dialogTitle"_s)->text(), u"이 상품을 지울까요?"_s);
        QCOMPARE(confirm->findChild<QLabel *>(u"dialogText"_s)->text(),
                 u"내일 다시 들어올 물건이면 지우지 말고 품절로 꺼 두세요."_s);
        QTest::mouseClick(confirm->button(0), Qt::LeftButton); // 닫기
        // Declining takes away the question alone. The product dialog under it is the open one
        // again, and idle.
        QTRY_COMPARE(Dialog::openOver(window.get()), d->frame());
        QVERIFY(!d->busy());
        QVERIFY(server->requestsTo("DELETE", productsPath + u"/2"_s).isEmpty());
        // Confirmed: deleted, closed, reloaded.
        QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
        QTest::mouseClick(Dialog::openOver(window.get())->button(1), Qt::LeftButton);
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        QCOMPARE(server->requestsTo("DELETE", productsPath + u"/2"_s).size(), 1);
        QTRY_COMPARE(loads, 2);
    }

    // An add that succeeded followed by a failed upload: storing again keeps one product.
    void retryAfterAFailedUploadAddsOnce() {
        // The real service is used because the test needs one that remembers: a second add would
        // leave a second product there, which a scripted answer could not show.
        DemoService demo({u"--order-every"_s, u"0"_s});
        QVERIFY2(demo.started(), qPrintable(demo.failure()));
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(demo.port()));
        RadaApiProbe::setToken(demo.token());
        open(10000);
        // The demo catalogue's size isn't fixed here, so the result is measured against the number
        // found at the start.
        const qsizetype before = screen->board()->products().size();
        QVERIFY(before > 0);

        // A file that is not a picture: the service refuses the upload.
        const QString path = writeNotAPicture(files.filePath(u"photo.png"_s));
        fakes.filePicker->picked = path;
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        ProductDialog *d = ProductDialog::shownOver(window.get());
        QTest::mouseClick(d->photoButton(), Qt::LeftButton);
        setText(d->nameField(), u"새 참외"_s);
        setText(d->priceField(), u"6900"_s);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        // The add has gone through and the upload has been refused. The dialog stays open and from
        // now on stands for the product created.
        QTRY_VERIFY_WITH_TIMEOUT(!d->busy(), 10000);
        QVERIFY(!d->error().isEmpty());
        QVERIFY(Dialog::openOver(window.get()));
        // The picture is fixed on disk; storing again uploads it for the product created.
        writePicture(path, Qt::yellow);
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!Dialog::openOver(window.get()), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(screen->board()->products().size(), before + 1, 10000);
        // One more product than before could still hide a mistake in which one, so the new name is
        // counted as well.
        int named = 0;
        for (const MartProduct &p : screen->board()->products())
            if (p.name == u"새 참외"_s) {
                ++named;
                QVERIFY(p.photoWaiting());
            }
        QCOMPARE(named, 1);
        // The demo service is a local and ends with this function, before cleanup() runs. The
        // window goes first, so the screen doesn't outlive the service it talks to.
        window.reset();
        config::setApiBaseUrlForTesting(server->baseUrl());
    }

    // ---------------------------------------------------------------- sale dialog

    void saleDialogOpens() {
        serve(catalogue);
        open();
        press(3, ProductRow::Part::sale); // on sale, sale price 2900
        SaleDialog *d = SaleDialog::shownOver(window.get());
        QVERIFY(d);
        QCOMPARE(d->lineLabel()->text(), u"바나나 · 평소 3,900원"_s);
        QCOMPARE(d->priceField()->text(), u"2900"_s);
        QVERIFY(d->priceField()->edit()->hasFocus());
        // Three hours is the preset length, which is the chip at index 2. The other chips used in
        // these tests are 1 hour at 0, 6 hours at 3 and no end at 4.
        QCOMPARE(d->hours(), 3);
        for (int k = 0; k < 5; ++k)
            QCOMPARE(d->chip(k)->tone(), k == 2 ? Chip::Tone::current : Chip::Tone::plain);
        QCOMPARE(d->chip(4)->text(), u"내릴 때까지"_s);
        QCOMPARE(d->chip(0)->text(), u"1시간"_s);
        QVERIFY(d->endButton());
        QCOMPARE(d->endButton()->text(), u"세일 걷기"_s);
        d->frame()->finish(Dialog::noAnswer);
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        // No sale price stored, not on sale: an empty field and no "세일 걷기".
        press(1, ProductRow::Part::sale);
        // The earlier dialog is gone, so the pointer is fetched again. Using the old one would
        // reach into a deleted object.
        d = SaleDialog::shownOver(window.get());
        QCOMPARE(d->priceField()->text(), QString());
        QVERIFY(!d->endButton());
        // Choosing the chosen chip again keeps it chosen.
        QTest::mouseClick(d->chip(3), Qt::LeftButton);
        QTest::mouseClick(d->chip(3), Qt::LeftButton);
        QCOMPARE(d->hours(), 6);
        QCOMPARE(d->chip(3)->tone(), Chip::Tone::current);
        QCOMPARE(d->chip(2)->tone(), Chip::Tone::plain);
    }

    void saleChecks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error"); // empty: sent
        QTest::newRow("nothing") << QString() << u"세일 값을 적어 주세요."_s;
        QTest::newRow("zero") << u"0"_s << u"세일 값을 적어 주세요."_s;
        // The sale price has to be strictly below the regular 2900: the equal price is refused
        // here, and 2899 in the last row is the highest one accepted.
        QTest::newRow("the regular price") << u"2,900"_s << u"평소 값보다 싸야 해요."_s;
        QTest::newRow("above it") << u"3000원"_s << u"평소 값보다 싸야 해요."_s;
        QTest::newRow("one won below") << u"2899"_s << QString();
    }
    void saleChecks() {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        serve(catalogue);
        server->on("PUT", productsPath + u"/1/sale"_s, HttpReply::json(200, itemJson(catalogue[0])));
        open();
        press(1, ProductRow::Part::sale);
        SaleDialog *d = SaleDialog::shownOver(window.get());
        setText(d->priceField(), typed);
        // Taken before Enter, so the end time sent can be compared with a moment the test knows.
        const QDateTime before = QDateTime::currentDateTime();
        QTest::keyClick(d->priceField()->edit(), Qt::Key_Return);
        if (!error.isEmpty()) {
            QCOMPARE(d->error(), error);
            QVERIFY(!d->busy());
            QTest::qWait(30);
            QVERIFY(server->requestsTo("PUT", productsPath + u"/1/sale"_s).isEmpty());
            // Refused cases end here, with the dialog left open for cleanup() to close.
            return;
        }
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        const auto sent = server->requestsTo("PUT", productsPath + u"/1/sale"_s);
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent[0].json();
        QCOMPARE(body.value("price").toInteger(), 2899);
        QCOMPARE(body.value("start").toString(), QString());
        // Three hours from now, to the minute.
        const QDateTime end = QDateTime::fromString(body.value("end").toString(), u"yyyy-MM-ddTHH:mm"_s);
        // The end is sent without seconds. Started at 10:20:45, it reads 13:20 where 13:20:45 is
        // expected, 45 seconds short. Up to 59 seconds are lost this way, and the limit of 61
        // leaves a little for the time the test itself takes.
        QVERIFY(qAbs(before.addSecs(3 * 3600).secsTo(end)) <= 61);
        QTRY_COMPARE(loads, 2);
    }

    void saleUntilTakenDownAndEnding() {
        serve(catalogue);
        server->on("PUT", productsPath + u"/3/sale"_s, HttpReply::json(200, itemJson(catalogue[2])));
        open();
        // "내릴 때까지": no end time.
        press(3, ProductRow::Part::sale);
        SaleDialog *d = SaleDialog::shownOver(window.get());
        QTest::mouseClick(d->chip(4), Qt::LeftButton);
        // Zero hours stands for no end time and goes out as an empty end, not as an end of right
        // now.
        QCOMPARE(d->hours(), 0);
        setText(d->priceField(), u"1900"_s);
        QTest::mouseClick(d->sendButton(), Qt::LeftButton);
        QVERIFY(d->busy());
        QCOMPARE(d->sendButton()->text(), u"거는 중…"_s);
        QVERIFY(!d->endButton()->isEnabled());
        QVERIFY(d->chip(1)->isEnabled()); // the chips stay usable
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        QCOMPARE(server->requestsTo("PUT", productsPath + u"/3/sale"_s)[0].json().value("end").toString(), QString());
        // "세일 걷기": price 0 and no end, whatever the field and the chip say.
        QTRY_COMPARE(loads, 2);
        press(3, ProductRow::Part::sale);
        d = SaleDialog::shownOver(window.get());
        // Text that the sale's own check would refuse. Ending the sale must skip that check and
        // not read the field.
        setText(d->priceField(), u"abc"_s);
        QTest::mouseClick(d->chip(0), Qt::LeftButton);
        QTest::mouseClick(d->endButton(), Qt::LeftButton);
        QTRY_VERIFY(!Dialog::openOver(window.get()));
        // The second PUT for this product. The first, at index 0, put the sale up.
        const QJsonObject body = server->requestsTo("PUT", productsPath + u"/3/sale"_s)[1].json();
        QCOMPARE(body.value("price").toInteger(), 0);
        QCOMPARE(body.value("end").toString(), QString());
    }

    void saleFailureStaysOpen() {
        serve(catalogue);
        server->on("PUT", productsPath + u"/1/sale"_s,
                   HttpReply::json(400, R"({"detail":"세일은 하루에 세 번까지예요"})"));
        open();
        press(1, ProductRow::Part::sale);
        SaleDialog *d = SaleDialog::shownOver(window.get());
        setText(d->priceField(), u"2500"_s);
        QTest::mouseClick(d->chip(0), Qt::LeftButton);
        QTest::mouseClick(d->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(!d->busy());
        QCOMPARE(d->error(), u"세일은 하루에 세 번까지예요"_s);
        QCOMPARE(d->priceField()->text(), u"2500"_s);
        // The chosen chip survives the refusal along with the typed price, so sending again needs
        // no new input.
        QCOMPARE(d->hours(), 1);
        QCOMPARE(loads, 1);
    }

    // ---------------------------------------------------------------- screenshots

    void screenshots() {
        DemoService demo({u"--order-every"_s, u"0"_s});
        QVERIFY2(demo.started(), qPrintable(demo.failure()));
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(demo.port()));
        RadaApiProbe::setToken(demo.token());
        open(10000);
        // A sold-out row, a sale and a pending photo among the first rows; the first row's price open.
        QVERIFY(!screen->board()->products().isEmpty());
        press(screen->board()->products()[0].id, ProductRow::Part::price);
        QTest::qWait(1500); // the thumbnails
        window->grab().save(frame::screenshotPath(u"products-list"_s));
        QTest::keyClick(screen->priceField()->edit(), Qt::Key_Escape);
        // Makes sure that no price field is left open under the dialogs pictured next.
        screen->board()->closeEdit();

        // The task is started and left running, because the dialog it shows is closed by this same
        // function a few lines further down.
        detach(screen->openProduct(), "the product dialog");
        QTRY_VERIFY(ProductDialog::shownOver(window.get()));
        QTest::qWait(100);
        window->grab().save(frame::screenshotPath(u"products-dialog-new"_s));
        Dialog::openOver(window.get())->finish(Dialog::noAnswer);

        // Falls back to the first product, so the picture is still taken when none has a photo.
        // The sale further down does the same.
        MartProduct withPhoto = screen->board()->products()[0];
        for (const MartProduct &p : screen->board()->products())
            if (!p.photoUrl.isEmpty()) {
                withPhoto = p;
                break;
            }
        detach(screen->openProduct(withPhoto), "the product dialog");
        QTRY_VERIFY(ProductDialog::shownOver(window.get()));
        QTest::qWait(800);
        // The error line, from a save that the test's own server refuses.
        config::setApiBaseUrlForTesting(server->baseUrl());
        server->on("PATCH", productsPath + u"/%1"_s.arg(withPhoto.id),
                   HttpReply::json(400, R"({"detail":"인터넷 연결을 확인해 주세요."})"));
        ProductDialog *edited = ProductDialog::shownOver(window.get());
        // The price is unchanged, but Enter in the dialog still sends the product, unlike Enter in
        // the list's price field.
        QTest::keyClick(edited->priceField()->edit(), Qt::Key_Return);
        QTRY_VERIFY(!edited->busy() && !edited->error().isEmpty());
        QCOMPARE(edited->errorLabel()->text(), u"인터넷 연결을 확인해 주세요."_s);
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(demo.port()));
        QTest::qWait(50);
        window->grab().save(frame::screenshotPath(u"products-dialog-edit"_s));
        Dialog::openOver(window.get())->finish(Dialog::noAnswer);

        MartProduct onSale = screen->board()->products()[0];
        for (const MartProduct &p : screen->board()->products())
            if (p.onSale) {
                onSale = p;
                break;
            }
        detach(screen->openSale(onSale), "the sale dialog");
        QTRY_VERIFY(SaleDialog::shownOver(window.get()));
        QTest::qWait(100);
        window->grab().save(frame::screenshotPath(u"products-sale"_s));
        Dialog::openOver(window.get())->finish(Dialog::noAnswer);

        // The narrowest pane (the smallest window less the rail).
        window->resize(810, 640);
        QTest::qWait(300);
        window->grab().save(frame::screenshotPath(u"products-narrow"_s));
        // At the narrowest width the add button, at the end of the bar, must not be pushed past
        // the screen's edge.
        QVERIFY(screen->addButton()->geometry().right() <= screen->width());

        // A low window: the product dialog scrolls.
        window->resize(1100, 460);
        detach(screen->openProduct(withPhoto), "the product dialog");
        QTRY_VERIFY(ProductDialog::shownOver(window.get()));
        QTest::qWait(100);
        Dialog *low = Dialog::openOver(window.get());
        // The window is 460 high here, too low for the whole form, so the card has to shrink to
        // fit and scroll its content.
        QVERIFY(low->card()->height() <= window->height());
        // Placed once: the card's layout settles instead of asking again and again.
        struct Count : QObject {
            int requests = 0;
            bool eventFilter(QObject *, QEvent *e) override {
                requests += e->type() == QEvent::LayoutRequest;
                return false;
            }
        } count;
        low->card()->installEventFilter(&count);
        // Watches for 200 ms after the dialog has been up for 100. A layout that keeps triggering
        // itself would send far more than the two requests allowed below.
        for (int k = 0; k < 10; ++k)
            QTest::qWait(20);
        // The counter is a local, so it is taken off while the card is still there.
        low->card()->removeEventFilter(&count);
        QVERIFY2(count.requests <= 2, qPrintable(QString::number(count.requests)));
        window->grab().save(frame::screenshotPath(u"products-dialog-low"_s));
        low->finish(Dialog::noAnswer);
        QVERIFY(QFile::exists(frame::screenshotPath(u"products-list"_s)));
        // As in the retry test, the window goes while the demo service is still running.
        window.reset();
        config::setApiBaseUrlForTesting(server->baseUrl());
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the test class is declared in a .cpp file and not in a header.
QTEST_MAIN(TestProducts)
#include "tst_products.moc"
