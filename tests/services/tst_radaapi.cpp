// The API client against a real HTTP server on 127.0.0.1: exact requests, readings of the answers,
// refusals and sign-out, the four network messages from real faults, uploads and cached answers.

#include "Await.h"
#include "FakePlatform.h"
#include "HttpFixture.h"
#include "JsonText.h"
#include "RadaApiProbe.h"

#include "config/Config.h"
#include "models/Json.h"
#include "platform/Platform.h"
#include "services/RadaApi.h"
#include "services/TokenVault.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Shorthand for the one client the whole program shares. Its token, mart name and signal
// connections outlive a single test, which is why init sets them and cleanup takes them away
// again.
RadaApi &api() { return RadaApi::i(); }
// Asks the platform registry on each call instead of keeping a reference, so it follows the fakes
// that init installs anew for each test.
platform::Preferences &prefs() { return platform::preferences(); }

// Builds an order list answer of n items with ids from 1 to n; page(2) gives {"id":1},{"id":2}.
// The comma goes before each item but the first, so page(0) is still valid JSON. The live count is
// fixed at 3 whatever n is, so a test can tell it is read from the answer and not counted from the
// items.
QByteArray page(int n) {
    QByteArray items;
    for (int k = 0; k < n; ++k)
        items += (k ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(k + 1) + "}";
    return R"({"items":[)" + items + R"(],"live":3,"has_more":false,"next_before_id":null})";
}
} // namespace

// Drives the shared client through real requests to a local HttpFixture. A test sets the fixture's
// answers with on() for one method and path or otherwise() for the rest, runs the operation to its
// end with await::run or takes its exception as kind and text with await::failure, then checks the
// recorded requests, the client's fields and the stored preferences. Before each test init makes a
// signed-in session without sending anything, so the requests recorded are the test's own.
class TestRadaApi : public QObject {
    Q_OBJECT

    HttpFixture *server = nullptr;
    // How often sessionEnded was heard since init. A test that signs out on purpose midway sets it
    // back to 0 before the part it measures.
    int signedOutCalls = 0;

    // Puts the same session in both places it lives: the client's fields and the preferences
    // restore() reads. Both are needed because the tests check them separately, and no request is
    // sent. Each call sets the same token text, tok-1.
    void signIn() {
        RadaApiProbe::setToken(u"tok-1"_s);
        RadaApiProbe::setMartName(u"행복마트"_s);
        prefs().setText(u"rada.token"_s, u"tok-1"_s);
        prefs().setText(u"rada.mart_name"_s, u"행복마트"_s);
    }

private Q_SLOTS:
    // Runs once before all tests. Test mode moves Qt's standard paths away from the user's own
    // files, and with no keychain set the token is kept in the preferences, where the tests look
    // for rada.token.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        TokenVault::setKeychain(nullptr);
    }

    // The order matters: the fake platform comes first because signIn writes to its preferences,
    // and the server must exist before its address can be given to the client.
    void init() {
        FakePlatform::install();
        server = new HttpFixture(this);
        config::setApiBaseUrlForTesting(server->baseUrl());
        signedOutCalls = 0;
        // The test object lives through all the tests, so this connection does not end by itself.
        // Without the disconnect in cleanup the second test would count each sign-out twice.
        connect(&api(), &RadaApi::sessionEnded, this, [this] { ++signedOutCalls; });
        signIn();
    }

    // Undoes init on what outlives a test. The fixture goes first, then the shared client's fields
    // are emptied and its signal is cut from this object.
    void cleanup() {
        delete server;
        server = nullptr;
        RadaApiProbe::setToken({});
        RadaApiProbe::setMartName({});
        disconnect(&api(), &RadaApi::sessionEnded, this, nullptr);
    }

    // ------------------------------------------------------------ requests

    void sendsExactRequests_data() {
        // op names a branch in the test below, and json says whether a JSON content type is
        // expected. Bodies are compared byte for byte, so the order of the members counts as well
        // as their values.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("json");

        QTest::newRow("orders") << "orders" << QByteArray("GET") << "/marts/me/orders?limit=200" << QByteArray()
                                << false;
        QTest::newRow("accept") << "accept" << QByteArray("PATCH") << "/marts/me/orders/4127"
                                << QByteArray(R"({"status":"accepted","reason":""})") << true;
        QTest::newRow("cancel") << "cancel" << QByteArray("PATCH") << "/marts/me/orders/4127"
                                << QByteArray(R"({"status":"canceled","reason":"재고 없음"})") << true;
        // The test passes the set {3, 0, 1} and expects [0,1,3]. A QSet has no fixed order, so the
        // client has to sort the indexes before it writes them.
        QTest::newRow("picked") << "picked" << QByteArray("PUT") << "/marts/me/orders/9/picked"
                                << QByteArray(R"({"picked":[0,1,3]})") << true;
        QTest::newRow("picked none") << "pickedNone" << QByteArray("PUT") << "/marts/me/orders/9/picked"
                                     << QByteArray(R"({"picked":[]})") << true;
        QTest::newRow("spot") << "spot" << QByteArray("GET") << "/marts/me/orders/9/spot" << QByteArray() << false;
        QTest::newRow("products") << "products" << QByteArray("GET") << "/marts/me/products" << QByteArray() << false;
        // The product is made from a name, a size and a price only. The values true for in_stock,
        // empty for photo_url and 0 for sort are the model's defaults, written out in full.
        QTest::newRow("add")
            << "add" << QByteArray("POST") << "/marts/me/products"
            << QByteArray(R"({"name":"우유","size":"1L","price":2500,"in_stock":true,"photo_url":"","sort":0})")
            << true;
        // The product behind this row also has an id and a sale price. Neither belongs in the
        // body: the id goes in the path, and a sale is set by its own request.
        QTest::newRow("save")
            << "save" << QByteArray("PATCH") << "/marts/me/products/31"
            << QByteArray(
                   R"({"name":"우유","size":"1L","price":2500,"in_stock":false,"photo_url":"/uploads/m.png","sort":4})")
            << true;
        QTest::newRow("delete") << "delete" << QByteArray("DELETE") << "/marts/me/products/31" << QByteArray() << false;
        // The end is sent to the minute, without seconds or a time zone: 5 March 2025, 19:05
        // becomes 2025-03-05T19:05. The start is sent as empty text.
        QTest::newRow("sale end") << "saleEnd" << QByteArray("PUT") << "/marts/me/products/31/sale"
                                  << QByteArray(R"({"price":1900,"start":"","end":"2025-03-05T19:05"})") << true;
        // Ending a sale uses the same request as setting one, with price 0 and no end. The missing
        // end is written as empty text, not as null or a left-out member.
        QTest::newRow("sale off") << "saleOff" << QByteArray("PUT") << "/marts/me/products/31/sale"
                                  << QByteArray(R"({"price":0,"start":"","end":""})") << true;
        QTest::newRow("me") << "me" << QByteArray("GET") << "/marts/me" << QByteArray() << false;
        QTest::newRow("settings") << "settings" << QByteArray("GET") << "/marts/me/settings" << QByteArray() << false;
        QTest::newRow("stats") << "stats" << QByteArray("GET") << "/marts/me/stats?year=0" << QByteArray() << false;
        QTest::newRow("days") << "days" << QByteArray("GET") << "/marts/me/stats/days?year=2025&month=3" << QByteArray()
                              << false;
        QTest::newRow("refresh") << "refresh" << QByteArray("POST") << "/marts/me/refresh" << QByteArray() << false;
    }

    void sendsExactRequests() {
        QFETCH(QString, op);
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QByteArray, body);
        QFETCH(bool, json);
        // An empty object is enough for every operation here to succeed, since missing members
        // read as defaults. What the answers mean is tested elsewhere; only the request counts
        // here.
        server->otherwise(HttpReply::json(200, "{}"));

        // Shared by the save row, which sends it with in_stock turned to false by copyWith. Its
        // sale price is there to show that it stays out of the request.
        MartProduct milk = MartProduct::fromJson(parse(R"({"id":31,"name":"우유","size":"1L","price":2500,"sort":4,)"
                                                       R"("photo_url":"/uploads/m.png","sale_price":1900})"));
        const RadaOrder order = RadaOrder::fromJson(parse(R"({"id":4127})"));
        try {
            if (op == "orders")
                await::run(api().orders());
            else if (op == "accept")
                await::run(api().setStatus(order, OrderStatus::accepted));
            else if (op == "cancel")
                await::run(api().setStatus(order, OrderStatus::canceled, u"재고 없음"_s));
            else if (op == "picked")
                await::run(api().setPicked(9, {3, 0, 1}));
            else if (op == "pickedNone")
                await::run(api().setPicked(9, {}));
            else if (op == "spot")
                await::run(api().courierSpot(9));
            else if (op == "products")
                await::run(api().products());
            else if (op == "add")
                await::run(
                    api().addProduct(MartProduct::fromJson(parse(R"({"name":"우유","size":"1L","price":2500})"))));
            else if (op == "save")
                await::run(api().saveProduct(milk.copyWith(false)));
            else if (op == "delete")
                await::run(api().deleteProduct(31));
            else if (op == "saleEnd")
                await::run(api().setSale(31, QDateTime(QDate(2025, 3, 5), QTime(19, 5)), 1900));
            else if (op == "saleOff")
                await::run(api().setSale(31, std::nullopt, 0));
            else if (op == "me")
                await::run(api().me());
            else if (op == "settings")
                await::run(api().settings());
            else if (op == "stats")
                await::run(api().stats(0));
            else if (op == "days")
                await::run(api().statsDays(2025, 3));
            else if (op == "refresh")
                await::run(api().refresh());
            else
                QFAIL("unknown operation");
        } catch (const std::exception &e) {
            // An exception must not leave a test slot, so a failed operation is reported here with
            // its own text. QFAIL also returns, so the checks below do not run on a request that
            // went wrong.
            QFAIL(e.what());
        }

        // Exactly one request: the operation neither repeats itself nor sends another first. It
        // also makes taking the first element below valid.
        QCOMPARE(server->requests.size(), 1);
        const HttpRequest &r = server->requests.first();
        QCOMPARE(r.method, method);
        QCOMPARE(QString::fromUtf8(r.target), target);
        QCOMPARE(r.header("authorization"), QByteArray("Bearer tok-1"));
        // A header that was not sent compares as an empty array, so for rows without a body this
        // checks that no content type was sent at all.
        QCOMPARE(r.header("content-type"), json ? QByteArray("application/json") : QByteArray());
        QCOMPARE(r.body, body);
    }

    // The token is emptied first, so the missing authorization header shows a login from a
    // signed-out state. The password has a space on each side and must arrive with both, because
    // trimming would change it. The answer's token and name must then be both in the client and in
    // the preferences.
    void loginSendsNoSessionAndKeepsTheAnswer() {
        RadaApiProbe::setToken({});
        server->on("POST", u"/marts/auth/login"_s, HttpReply::json(200, R"({"token":"new-1","name":"동네마트"})"));
        await::run(api().login(u"demo"_s, u" pw "_s));
        const HttpRequest r = server->requests.first();
        QCOMPARE(r.target, QByteArray("/marts/auth/login"));
        QCOMPARE(r.header("authorization"), QByteArray());
        QCOMPARE(r.header("content-type"), QByteArray("application/json"));
        QCOMPARE(r.body, QByteArray(R"({"login_id":"demo","login_pw":" pw "})"));
        QCOMPARE(api().token(), u"new-1"_s);
        QCOMPARE(api().martName(), u"동네마트"_s);
        QCOMPARE(prefs().text(u"rada.token"_s), u"new-1"_s);
        QCOMPARE(prefs().text(u"rada.mart_name"_s), u"동네마트"_s);
    }

    // A missing token and a null name both read as empty text, and the login still counts as done.
    void loginWithoutTokenStoresTheEmptyToken() {
        RadaApiProbe::setToken({});
        server->on("POST", u"/marts/auth/login"_s, HttpReply::json(200, R"({"name":null})"));
        await::run(api().login(u"demo"_s, u"pw"_s));
        QCOMPARE(api().token(), QString());
        QCOMPARE(api().martName(), QString());
        // The entry has to exist and be empty. An entry that was not there would come back as an
        // empty optional, which equals no string, not even an empty one.
        QCOMPARE(prefs().text(u"rada.token"_s), QString(""));
    }

    // The server's detail is told when there is one. Without it the text depends on the status:
    // 403 gets the general wording, while 500 gets the one for a server in trouble, also when the
    // body is HTML.
    void loginRefusalNeverSignsOut_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("401 detail") << 401 << QByteArray(R"({"detail":"아이디 또는 비밀번호가 달라요."})")
                                    << u"아이디 또는 비밀번호가 달라요."_s;
        QTest::newRow("403 empty") << 403 << QByteArray() << u"요청이 안 됐어요(403)."_s;
        QTest::newRow("500 html") << 500 << QByteArray("<html>oops</html>") << u"서버가 잠깐 쉬고 있어요(500)."_s;
    }

    // A 401 or 403 to a login speaks of the id and password just typed, not of the session already
    // held. So the session from init must stay, in the client and in the preferences.
    void loginRefusalNeverSignsOut() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        server->on("POST", u"/marts/auth/login"_s, HttpReply::json(status, body));
        const auto out = await::failure(api().login(u"demo"_s, u"x"_s));
        QCOMPARE(out.kind, u"Refused"_s);
        QCOMPARE(out.text, text);
        QCOMPARE(signedOutCalls, 0);
        QCOMPARE(api().token(), u"tok-1"_s);
        QCOMPARE(prefs().text(u"rada.token"_s), u"tok-1"_s);
    }

    // ------------------------------------------------------------ readings

    void readsAnswers() {
        // The request asks for at most 200 orders, yet the answer holds 250 and all are kept: the
        // client does not cut a list that is longer than it asked for.
        server->on("GET", u"/marts/me/orders"_s, HttpReply::json(200, page(250)));
        const OrderPage p = await::run(api().orders());
        QCOMPARE(p.items.size(), 250);
        QCOMPARE(p.items.first().id, 1);
        QCOMPARE(p.live, 3);

        // Elements that are not numbers are skipped, and 2.7 is cut to 2, where rounding would
        // give 3. So [1,0,"x",null,2.7] reads as {0, 1, 2}.
        server->on("PUT", u"/marts/me/orders/5/picked"_s, HttpReply::json(200, R"({"picked":[1,0,"x",null,2.7]})"));
        QCOMPARE(await::run(api().setPicked(5, {0, 1})), (QSet<int>{0, 1, 2}));

        server->on("PATCH", u"/marts/me/orders/5"_s, HttpReply::json(200, R"({"id":5,"status":"delivering"})"));
        const RadaOrder changed =
            await::run(api().setStatus(RadaOrder::fromJson(parse(R"({"id":5})")), OrderStatus::delivering));
        QCOMPARE(changed.status, OrderStatus::delivering);

        // Products: with and without the item wrapper; sale and photo answers fall back to defaults.
        server->on("PATCH", u"/marts/me/products/7"_s, HttpReply::json(200, R"({"id":7,"name":"두부"})"));
        QCOMPARE(await::run(api().saveProduct(MartProduct::fromJson(parse(R"({"id":7})")))).name, u"두부"_s);
        server->on("POST", u"/marts/me/products"_s, HttpReply::json(200, R"({"item":{"id":8,"name":"계란"}})"));
        QCOMPARE(await::run(api().addProduct(MartProduct::fromJson(parse(R"({"name":"계란"})")))).id, 8);
        // Unlike the save above, the sale answer is read only from inside an item wrapper. This
        // one has none, so the id 7 and the name it carries are ignored and a default product
        // comes back.
        server->on("PUT", u"/marts/me/products/7/sale"_s, HttpReply::json(200, R"({"id":7,"name":"두부"})"));
        const MartProduct sale = await::run(api().setSale(7, std::nullopt, 0));
        QCOMPARE(sale.id, 0);
        QCOMPARE(sale.name, QString());

        // The request asks for year 0 and the answer names 2025; the year in the answer is the one
        // kept. With a single month of 900 the maximum is 900.
        server->on("GET", u"/marts/me/stats"_s,
                   HttpReply::json(200, R"({"year":2025,"years":[2024,2025],"months":[{"month":3,"amount":900}]})"));
        const OrderStats st = await::run(api().stats(0));
        QCOMPARE(st.year, 2025);
        QCOMPARE(st.maxAmount(), 900);

        // A wrongly typed member makes the whole operation fail.
        server->on("GET", u"/marts/me/orders"_s, HttpReply::json(200, R"({"items":[{"id":"7"}]})"));
        QCOMPARE(await::failure(api().orders()).kind, u"BadAnswer"_s);
        // A body that is not an object reads as the empty object.
        server->on("GET", u"/marts/me/settings"_s, HttpReply::json(200, "[1,2]"));
        // Shown by a setting whose default is true: nothing in [1,2] could have set it.
        QCOMPARE(await::run(api().settings()).delivers, true);
    }

    // A position needs live to be the JSON value true and both coordinates to be numbers. The text
    // "true" or "37.5" is not converted, and one missing coordinate drops the whole position.
    void courierSpotGivesNothingInsteadOfFailing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("some");
        QTest::newRow("live") << 200 << QByteArray(R"({"live":true,"lat":37.5,"lng":127.0})") << true;
        QTest::newRow("not live") << 200 << QByteArray(R"({"live":false,"lat":37.5,"lng":127.0})") << false;
        QTest::newRow("live as text") << 200 << QByteArray(R"({"live":"true","lat":37.5,"lng":127.0})") << false;
        QTest::newRow("no lng") << 200 << QByteArray(R"({"live":true,"lat":37.5})") << false;
        QTest::newRow("lat as text") << 200 << QByteArray(R"({"live":true,"lat":"37.5","lng":127.0})") << false;
        QTest::newRow("401") << 401 << QByteArray(R"({"detail":"만료"})") << false;
    }

    // This operation reports trouble as an empty optional and not as an exception. Its 401 is also
    // the exception to the sign-out rule: the same status on an order or product list ends the
    // session, while here token and preferences must stay as they were.
    void courierSpotGivesNothingInsteadOfFailing() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, some);
        server->on("GET", u"/marts/me/orders/3/spot"_s, HttpReply::json(status, body));
        const auto spot = await::run(api().courierSpot(3));
        QCOMPARE(spot.has_value(), some);
        if (some) {
            QCOMPARE(spot->lat, 37.5);
            QCOMPARE(spot->lng, 127.0);
        }
        QCOMPARE(signedOutCalls, 0);
        QCOMPARE(api().token(), u"tok-1"_s);
        QCOMPARE(prefs().text(u"rada.token"_s), u"tok-1"_s);
    }

    // ------------------------------------------------------------ refusals

    void refusalTexts_data() {
        // The detail wins whatever the status is, and a number is turned into text, so 42 reads as
        // "42". A null detail counts as missing. None of the rows uses 401 or 403, which would
        // also end the session.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("detail") << 409 << QByteArray(R"({"detail":"이미 처리된 주문이에요."})")
                                << u"이미 처리된 주문이에요."_s;
        QTest::newRow("detail number") << 400 << QByteArray(R"({"detail":42})") << u"42"_s;
        QTest::newRow("empty 404") << 404 << QByteArray() << u"요청이 안 됐어요(404)."_s;
        QTest::newRow("html 502") << 502 << QByteArray("<html><body>Bad Gateway</body></html>")
                                  << u"서버가 잠깐 쉬고 있어요(502)."_s;
        QTest::newRow("null detail 500") << 500 << QByteArray(R"({"detail":null})")
                                         << u"서버가 잠깐 쉬고 있어요(500)."_s;
        // Success here means status 200 and nothing else from the 2xx range, so a 201 with a
        // well-formed body is still a refusal.
        QTest::newRow("201 is no success") << 201 << QByteArray("{}") << u"요청이 안 됐어요(201)."_s;
    }

    void refusalTexts() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        server->otherwise(HttpReply::json(status, body));
        const auto out = await::failure(api().settings());
        QCOMPARE(out.kind, u"Refused"_s);
        QCOMPARE(out.text, text);
        QCOMPARE(signedOutCalls, 0);
    }

    void refusedSessionSignsOutOnce_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::newRow("orders 401") << "orders" << 401;
        QTest::newRow("products 403") << "products" << 403;
        QTest::newRow("save settings 401") << "saveSettings" << 401;
        QTest::newRow("save product 403") << "saveProduct" << 403;
    }

    // Reads and writes alike end the session on 401 or 403. The two cached lists are stored
    // beforehand to show that they go with the session, and watch.sound to show that a setting of
    // the program stays.
    void refusedSessionSignsOutOnce() {
        QFETCH(QString, op);
        QFETCH(int, status);
        prefs().setText(u"rada.cache.orders"_s, u"{}"_s);
        prefs().setText(u"rada.cache.products"_s, u"{}"_s);
        prefs().setText(u"watch.sound"_s, u"keep"_s);
        server->otherwise(HttpReply::json(status, R"({"detail":"다시 로그인해 주세요."})"));
        // Starts as a text the client could not produce, so a signal that never came is told apart
        // from one that came with both fields already empty.
        QString fieldsAtCallback = u"not called"_s;
        // Ends the connection below when the test returns, also when a check fails early. It is
        // declared after the text the slot writes to, so it is destroyed first and the slot cannot
        // run on a text that is gone.
        QObject context;
        connect(&api(), &RadaApi::sessionEnded, &context, [&] { fieldsAtCallback = api().token() + api().martName(); });
        await::Outcome out;
        if (op == "orders")
            out = await::failure(api().orders());
        else if (op == "products")
            out = await::failure(api().products());
        else if (op == "saveSettings")
            out = await::failure(api().saveSettings(MartSettings::fromJson(json::Object())));
        else
            out = await::failure(api().saveProduct(MartProduct::fromJson(parse(R"({"id":2})"))));
        QCOMPARE(out.kind, u"Refused"_s);
        QCOMPARE(out.text, u"다시 로그인해 주세요."_s);
        QCOMPARE(signedOutCalls, 1);
        // The client has to empty its fields before it emits sessionEnded. A listener that asks
        // for the token from within the signal must already find a signed-out client.
        QCOMPARE(fieldsAtCallback, QString());
        QVERIFY(!api().signedIn());
        QCOMPARE(api().martName(), QString());
        // The sign-out stays recorded: the next start asks no keychain for the old token.
        QTRY_COMPARE(prefs().keys(), (QStringList{u"rada.token_place"_s, u"watch.sound"_s}));
        QCOMPARE(prefs().text(u"rada.token_place"_s), std::optional<QString>(u"none"_s));
    }

    // The token decides whether anything is taken. With a new token the name is replaced too, even
    // by nothing when the answer has none; with an empty token the name "x" beside it is ignored
    // as well. Of the failures only 401 and 403 change the session.
    void refreshCases_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("signedOut");
        QTest::newRow("new token, no name")
            << 200 << QByteArray(R"({"token":"tok-2"})") << u"tok-2"_s << QString() << 0;
        QTest::newRow("new token and name")
            << 200 << QByteArray(R"({"token":"tok-2","name":"새마트"})") << u"tok-2"_s << u"새마트"_s << 0;
        QTest::newRow("empty token kept old")
            << 200 << QByteArray(R"({"token":"","name":"x"})") << u"tok-1"_s << u"행복마트"_s << 0;
        QTest::newRow("not an object") << 200 << QByteArray("nope") << u"tok-1"_s << u"행복마트"_s << 0;
        QTest::newRow("500 ignored") << 500 << QByteArray() << u"tok-1"_s << u"행복마트"_s << 0;
        QTest::newRow("401 signs out") << 401 << QByteArray() << QString() << QString() << 1;
        QTest::newRow("403 signs out") << 403 << QByteArray() << QString() << QString() << 1;
    }

    // await::run is used for the refused rows too, because refresh() ends normally whatever the
    // server says. What happened shows only in the session.
    void refreshCases() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, token);
        QFETCH(QString, name);
        QFETCH(int, signedOut);
        server->on("POST", u"/marts/me/refresh"_s, HttpReply::json(status, body));
        await::run(api().refresh());
        QCOMPARE(api().token(), token);
        QCOMPARE(api().martName(), name);
        // After a sign-out the entry is gone, and value_or turns that into the empty text the
        // table expects. The check is repeated for a while because the stored token may change
        // only after refresh() has returned.
        QTRY_COMPARE(prefs().text(u"rada.token"_s).value_or(QString()), token);
        QCOMPARE(prefs().text(u"rada.mart_name"_s).value_or(QString()), name);
        QCOMPARE(signedOutCalls, signedOut);
    }

    // Two halves: without a token refresh() returns before sending, and with one but nobody
    // listening at the address it swallows the network failure and keeps the token.
    void refreshWithoutTokenSendsNothingAndNeverFails() {
        RadaApiProbe::setToken({});
        await::run(api().refresh());
        QCOMPARE(server->requests.size(), 0);
        RadaApiProbe::setToken(u"tok-1"_s);
        config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        await::run(api().refresh());
        QCOMPARE(api().token(), u"tok-1"_s);
    }

    // Network trouble on any request of the client lets its connections go, as after a failed poll:
    // the next request connects afresh (a pooled connection a change of network left dead never
    // carries the owner's requests, the list reads and the renewal). An answer, even a refusal, keeps
    // them; a change of network drops every connection.
    void networkTroubleGivesEveryRequestAFreshConnection() {
        QSignalSpy made(&api(), &RadaApi::networkMade);
        QSignalSpy pollMade(&api(), &RadaApi::pollNetworkMade);
        // Both network managers are made now, if they are not there yet, so that the counts taken
        // next are a fixed start. Otherwise a manager first made during the test would look like a
        // fresh connection.
        RadaApiProbe::network();
        RadaApiProbe::pollNetwork();
        const qsizetype managers = made.size(), pollManagers = pollMade.size();
        // The failed read lets the manager go but does not replace it. The new one is made by the
        // next request, which is why the count is looked at only after the second read.
        server->on("GET", u"/marts/me/orders"_s, HttpReply::withMode(HttpReply::Mode::closeAtOnce));
        QCOMPARE(await::failure(api().orders()).kind, u"NoNetwork"_s);
        server->on("GET", u"/marts/me/orders"_s, HttpReply::json(500, "{}"));
        QCOMPARE(await::failure(api().orders()).kind, u"Refused"_s);
        QCOMPARE(made.size(), managers + 1); // the second read connected afresh; its refusal kept it
        QCOMPARE(await::failure(api().orders()).kind, u"Refused"_s);
        QCOMPARE(made.size(), managers + 1);
        QCOMPARE(pollMade.size(), pollManagers); // the poll's connection is its own

        api().dropConnections();
        // Dropping the connections makes nothing new by itself. Asking for each network makes it
        // again, so each count goes up by exactly one.
        RadaApiProbe::network();
        RadaApiProbe::pollNetwork();
        QCOMPARE(made.size(), managers + 2);
        QCOMPARE(pollMade.size(), pollManagers + 1);
    }

    // An order or product list that lands after a sign-out belongs to a session that is gone: it is
    // not stored as the copy for use offline (the next account would be shown it), nor told.
    void listLandingAfterSignOutIsNotStored() {
        HttpReply slow = HttpReply::json(200, R"({"items":[{"id":1,"status":"new"}],"live":1})");
        // Leaves time to sign out and in again before the answer lands. The same delay is set on
        // the products below, so both lists arrive in the later session.
        slow.delayMs = 300;
        server->on("GET", u"/marts/me/orders"_s, slow);
        HttpReply slowProducts = HttpReply::json(200, R"({"items":[{"id":5,"name":"두부"}]})");
        slowProducts.delayMs = 300;
        server->on("GET", u"/marts/me/products"_s, slowProducts);
        QSignalSpy listed(&api(), &RadaApi::ordersListed);
        // A QCoro task starts running when it is called, not when it is awaited, so both requests
        // are started under the first session.
        auto orders = api().orders();
        auto products = api().products();
        await::run(api().logout());
        // The new session has the very same token text, tok-1. Comparing tokens would therefore
        // not tell the late answers from answers to this session; the client has to know that a
        // sign-out came between.
        signIn(); // and in again meanwhile
        // The caller still gets its list. Only the side effects are left out: the stored copy and
        // the signal.
        QCOMPARE(await::run(std::move(orders)).items.size(), 1);
        QCOMPARE(await::run(std::move(products)).size(), 1);
        QCOMPARE(listed.size(), 0);
        QCOMPARE(prefs().text(u"rada.cache.orders"_s), std::nullopt);
        QCOMPARE(prefs().text(u"rada.cache.products"_s), std::nullopt);
    }

    // The answer with tok-2 comes 300 ms after the request, when the sign-out is already done.
    // Storing it would sign the owner in again, so neither the client nor the preferences may hold
    // a token afterwards.
    void renewalLandingAfterSignOutIsDropped() {
        server->on("POST", u"/marts/me/refresh"_s, [](const HttpRequest &) {
            HttpReply r = HttpReply::json(200, R"({"token":"tok-2","name":"x"})");
            r.delayMs = 300;
            return r;
        });
        auto renewal = api().refresh();
        await::run(api().logout());
        await::run(std::move(renewal));
        QVERIFY(!api().signedIn());
        QCOMPARE(prefs().text(u"rada.token"_s), std::nullopt);
    }

    // A refusal that answers a request sent with an earlier token speaks of a session that is gone
    // (signed out and in again, or renewed meanwhile): the session that exists now stays.
    void refusalOfAnOldTokenKeepsTheNewSession_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("op");
        QTest::newRow("new sign-in, list") << u"signIn"_s << u"orders"_s;
        QTest::newRow("renewal, save") << u"renewal"_s << u"saveSettings"_s;
        QTest::newRow("renewal, photo upload") << u"renewal"_s << u"upload"_s;
    }
    void refusalOfAnOldTokenKeepsTheNewSession() {
        QFETCH(QString, meanwhile);
        QFETCH(QString, op);
        // The refusal is held back 400 ms while the login and the renewal below are answered at
        // once. The session has therefore moved on to tok-9 before the 401 for tok-1 arrives.
        HttpReply refused = HttpReply::json(401, R"({"detail":"다시 로그인해 주세요."})");
        refused.delayMs = 400;
        server->otherwise(refused);
        server->on("POST", u"/marts/auth/login"_s, HttpReply::json(200, R"({"token":"tok-9","name":"새마트"})"));
        server->on("POST", u"/marts/me/refresh"_s, HttpReply::json(200, R"({"token":"tok-9","name":"새마트"})"));
        QTemporaryDir dir;
        const QString photo = dir.filePath(u"p.png"_s);
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("png") == 3);
        file.close();

        // The three operations return different types, so each is wrapped in a task without a
        // result to give the expression one type. The lambdas capture nothing on purpose: they are
        // gone after the call while their coroutine is still waiting. The path is a parameter
        // because parameters are copied into the coroutine's own frame.
        auto sent = op == u"orders" ? []() -> QCoro::Task<> { co_await api().orders(); }()
                                    : op == u"saveSettings"
            ? []() -> QCoro::Task<> { co_await api().saveSettings(MartSettings::fromJson(json::Object())); }()
            : [](QString path) -> QCoro::Task<> { co_await api().uploadProductPhoto(2, path); }(photo);
        // Wait until the server has the request before changing the session. Otherwise it might go
        // out with the new token, and the refusal would then rightly end the new session.
        QTRY_COMPARE(server->requests.size(), 1); // sent with tok-1
        if (meanwhile == u"signIn") {
            await::run(api().logout());
            await::run(api().login(u"demo"_s, u"pw"_s));
        } else {
            await::run(api().refresh());
        }
        QCOMPARE(api().token(), u"tok-9"_s);
        signedOutCalls = 0; // the owner's own sign-out above counts for nothing here
        // The caller is still told of the refusal with the server's text; only the sign-out is
        // left out.
        const await::Outcome out = await::failure(std::move(sent));
        QCOMPARE(out.kind, u"Refused"_s);
        QCOMPARE(out.text, u"다시 로그인해 주세요."_s);
        QCOMPARE(signedOutCalls, 0);
        QCOMPARE(api().token(), u"tok-9"_s);
        QCOMPARE(api().martName(), u"새마트"_s);
        QCOMPARE(prefs().text(u"rada.token"_s), std::optional<QString>(u"tok-9"_s));
    }

    // ------------------------------------------------------------ network failures

    void networkMessages_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("closed port") << "closed" << NoNetwork::offline;
        QTest::newRow("unknown host") << "host" << NoNetwork::offline;
        QTest::newRow("dropped mid-answer") << "dropMid" << NoNetwork::broken;
        QTest::newRow("closed without answer") << "closeAtOnce" << NoNetwork::broken;
        QTest::newRow("untrusted certificate") << "tls" << NoNetwork::unsafe;
    }

    // Each fault is a real one: a port nobody listens on, a name under .invalid, which is reserved
    // and never resolves, a TLS server whose certificate the client does not accept, and a
    // connection cut with or without part of an answer. None of them may cost the owner the
    // session.
    void networkMessages() {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        if (fault == "closed")
            config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        else if (fault == "host")
            config::setApiBaseUrlForTesting(u"http://no-such-host.invalid"_s);
        else if (fault == "tls") {
            server->useTls();
            server->otherwise(HttpReply::json(200, "{}"));
            // The address has to be read again: the one init gave the client was taken before the
            // fixture changed to TLS.
            config::setApiBaseUrlForTesting(server->baseUrl());
        } else
            server->otherwise(
                HttpReply::withMode(fault == "dropMid" ? HttpReply::Mode::dropMid : HttpReply::Mode::closeAtOnce));
        const auto out = await::failure(api().orders());
        QCOMPARE(out.kind, u"NoNetwork"_s);
        QCOMPARE(out.text, text);
        QCOMPARE(api().token(), u"tok-1"_s);
    }

    // The real limits: a 13 s answer is too slow for an operation, a 30 s upload is not.
    void timeLimits() {
        QTemporaryDir dir;
        const QString photo = dir.filePath(u"사과 1.jpg"_s);
        QFile f(photo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300 * 1024, 'j'));
        f.close();

        server->on("GET", u"/marts/me"_s, [](const HttpRequest &) {
            HttpReply r = HttpReply::json(200, R"({"name":"늦은마트"})");
            r.delayMs = 13000;
            return r;
        });
        server->on("POST", u"/marts/me/products/5/photo"_s, [](const HttpRequest &) {
            HttpReply r = HttpReply::json(200, R"({"item":{"id":5,"photo_pending":"/uploads/p.png"}})");
            r.delayMs = 30000;
            return r;
        });
        QElapsedTimer clock;
        clock.start();
        // Turns the outcome into a text, so that an answer in time would show up as "answered" in
        // the comparison. The client is passed as a parameter, not captured, because the coroutine
        // must not depend on the lambda that started it.
        auto slow = [](RadaApi *a) -> QCoro::Task<QString> {
            try {
                co_await a->me();
                co_return u"answered"_s;
            } catch (const NoNetwork &e) {
                co_return e.text();
            }
        }(&api());
        // Started before the slow request is awaited, so the two waits overlap and the test takes
        // about 30 seconds instead of 43.
        auto upload = api().uploadProductPhoto(5, photo);
        QCOMPARE(await::run(std::move(slow), 20000), NoNetwork::slow);
        // The upper bound shows that the client gave up by itself, since the server answers only
        // at 13 s. The lower bound shows that it did not give up much too early.
        QVERIFY2(clock.elapsed() >= 11500 && clock.elapsed() < 13000, qPrintable(QString::number(clock.elapsed())));
        const MartProduct uploaded = await::run(std::move(upload), 40000);
        QCOMPARE(uploaded.photoPending, u"/uploads/p.png"_s);
        QVERIFY(clock.elapsed() >= 29500);
        // The late answer of the slow request arrived meanwhile and was dropped without harm.
        QCOMPARE(api().martName(), u"행복마트"_s);
    }

    // The file name has a space, quotes and Korean letters, and the content has line breaks of its
    // own, so mistakes in escaping or framing would show. The body is checked piece by piece
    // because the boundary differs from request to request.
    void uploadIsOneStreamedFilePart() {
        QTemporaryDir dir;
        const QString photo = dir.filePath(u"두부 \"특\".png"_s);
        QFile f(photo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The length is given because these are raw bytes, not text. They hold CR LF, the same
        // pair that separates the multipart lines, and must arrive unchanged. With the 5000
        // letters the file is 5008 bytes, the number expected in Content-Length.
        const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, 'x');
        f.write(bytes);
        f.close();
        server->on("POST", u"/marts/me/products/12/photo"_s, HttpReply::json(200, R"({"id":12})"));
        const MartProduct p = await::run(api().uploadProductPhoto(12, photo));
        QCOMPARE(p.id, 0); // no item wrapper: a product with all defaults
        const HttpRequest r = server->requests.first();
        QCOMPARE(r.header("authorization"), QByteArray("Bearer tok-1"));
        QVERIFY(r.header("content-type").startsWith("multipart/form-data; boundary="));
        // Takes what follows the first equals sign. The boundary may be sent in quotes, which are
        // not part of it: "abc" with its quotes is 5 characters, and mid(1, 3) leaves abc.
        QByteArray boundary = r.header("content-type").mid(r.header("content-type").indexOf('=') + 1);
        if (boundary.startsWith('"'))
            boundary = boundary.mid(1, boundary.size() - 2);
        // The closing delimiter is not counted, because the boundary is followed there by two
        // dashes and not by a line break.
        QCOMPARE(r.body.count("--" + boundary + "\r\n"), 1); // exactly one part
        // The quotes in the name are escaped with a backslash so that they do not end the value,
        // and the Korean letters go as plain UTF-8 bytes, not percent-encoded.
        const QByteArray disposition =
            "Content-Disposition: form-data; name=\"image\"; filename=\"두부 \\\"특\\\".png\"";
        QVERIFY(r.body.contains(disposition));
        QVERIFY(r.body.contains("Content-Type: application/octet-stream\r\n"));
        QVERIFY(r.body.contains("Content-Length: " + QByteArray::number(bytes.size()) + "\r\n"));
        // The content stands between the empty line after the part's headers and the closing
        // delimiter, with nothing added. The line break before the delimiter belongs to the
        // delimiter, not to the file.
        QVERIFY(r.body.contains("\r\n\r\n" + bytes + "\r\n--" + boundary + "--"));
    }

    // A file that cannot be opened is neither a network failure nor a refusal, so it has a kind of
    // its own. It is noticed before anything is sent.
    void unreadablePhotoFailsBeforeSending() {
        const auto out = await::failure(api().uploadProductPhoto(12, u"/no/such/photo.jpg"_s));
        QCOMPARE(out.kind, u"Failure"_s);
        QVERIFY(!out.text.isEmpty());
        QCOMPARE(server->requests.size(), 0);
    }

    // ------------------------------------------------------------ cached answers

    void cacheFormatAndReadBack() {
        server->on("GET", u"/marts/me/orders"_s, HttpReply::json(200, R"({"items":[],"live":0})"));
        // One millisecond of room, because the stored time is kept only to the millisecond and
        // must not appear to lie before the request.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        await::run(api().orders());
        const QString stored = prefs().text(u"rada.cache.orders"_s).value_or(QString());
        const auto entry = parse(stored.toUtf8());
        // Local time with exactly three decimals and no zone. The anchors make an added Z or
        // offset fail the match.
        QVERIFY(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"_s)
                    .match(entry.value("at"_L1).toString())
                    .hasMatch());
        // The copy holds the answer as the server sent it, not the models read from it, so reading
        // it back goes through the same parsing as a fresh answer.
        QCOMPARE(entry.value("v"_L1).toJson(), QByteArray(R"({"items":[],"live":0})"));
        const auto copy = api().cachedOrders();
        QVERIFY(copy);
        QVERIFY(copy->first >= before && copy->first <= QDateTime::currentDateTime());
        QCOMPARE(copy->second.items.size(), 0);

        // The bare 5 is not an object and is skipped, so two products remain. The copy is read by
        // the same rule and gives two as well.
        server->on("GET", u"/marts/me/products"_s, HttpReply::json(200, R"({"items":[{"id":3},5,{"id":4}]})"));
        QCOMPARE(await::run(api().products()).size(), 2);
        QCOMPARE(api().cachedProducts()->second.size(), 2);

        await::run(api().logout());
        QVERIFY(!api().cachedOrders());
        QVERIFY(!api().cachedProducts());
    }

    void malformedCacheGivesNothing_data() {
        // The rows go wrong at different depths: text that is not JSON or not an object, a time
        // that is missing or unreadable, a missing or null answer, and last a sound entry whose
        // items are an object where a list is expected.
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << u"{oops"_s;
        QTest::newRow("a list") << u"[1]"_s;
        QTest::newRow("no at") << uR"({"v":{}})"_s;
        QTest::newRow("at not a date") << uR"({"at":"yesterday","v":{}})"_s;
        QTest::newRow("at a number") << uR"({"at":5,"v":{}})"_s;
        QTest::newRow("v null") << uR"({"at":"2025-03-01T09:15:02.123","v":null})"_s;
        QTest::newRow("no v") << uR"({"at":"2025-03-01T09:15:02.123"})"_s;
        QTest::newRow("badly typed orders") << uR"({"at":"2025-03-01T09:15:02.123","v":{"items":{}}})"_s;
    }

    void malformedCacheGivesNothing() {
        QFETCH(QString, stored);
        prefs().setText(u"rada.cache.orders"_s, stored);
        QVERIFY(!api().cachedOrders());
        // Only the last row contains the word items. Its time and answer are well formed, so a
        // stored copy may be reported there although the orders in it cannot be read; for the
        // other rows none may be.
        QVERIFY(!RadaApiProbe::hasStoredCopy(u"orders"_s) || stored.contains(u"items"_s));
    }

    // Six decimals are accepted and cut to milliseconds, so .123456 becomes 123 ms. The answer has
    // no items, which reads as an empty list and does not make the copy unusable.
    void cachedReadsMicroseconds() {
        prefs().setText(u"rada.cache.orders"_s, uR"({"at":"2025-03-01T09:15:02.123456","v":{"live":2}})"_s);
        const auto copy = api().cachedOrders();
        QVERIFY(copy);
        QCOMPARE(copy->first, QDateTime(QDate(2025, 3, 1), QTime(9, 15, 2, 123)));
        QCOMPARE(copy->second.live, 2);
    }

    // Only the client's fields are emptied at first. The preferences written by signIn stay, and
    // restore() has to bring token and name back from them.
    void restoreAndLogout() {
        RadaApiProbe::setToken({});
        RadaApiProbe::setMartName({});
        await::run(api().restore());
        QCOMPARE(api().token(), u"tok-1"_s);
        QCOMPARE(api().martName(), u"행복마트"_s);
        QCOMPARE(api().headers(), (QList<QPair<QByteArray, QByteArray>>{{"Authorization", "Bearer tok-1"}}));
        // Not one of the two lists the client stores, yet it must go at sign-out too. So clearing
        // covers more than the orders and products entries.
        prefs().setText(u"rada.cache.x"_s, u"1"_s);
        prefs().setText(u"update_skipped_version"_s, u"1.2"_s);
        await::run(api().logout());
        QVERIFY(!api().signedIn());
        QCOMPARE(prefs().keys(), (QStringList{u"rada.token_place"_s, u"update_skipped_version"_s}));
        QCOMPARE(signedOutCalls, 1); // the session's end is told by the client itself
        // Neither restoring nor signing out talks to the server, so both work without a network.
        QCOMPARE(server->requests.size(), 0);
    }
};

// Runs the tests with an event loop but no graphical interface. The loop is needed for the network
// and for the coroutines to go on.
QTEST_GUILESS_MAIN(TestRadaApi)
#include "tst_radaapi.moc"
