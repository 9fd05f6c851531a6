// Sign-in, session tokens and their refusals, over HTTP against the real service.
#include "DemoServiceFixture.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

// Starts three service processes once and checks over HTTP how sessions begin, are renewed and
// end. One service runs with default flags, one issues tokens that live 4 s under its own account,
// and one keeps a replaced token valid for 3 s. The tests obtain tokens by signing in or
// refreshing, then present them to session endpoints and compare status and detail text. A test
// that revokes sessions or needs other flags starts its own service, so the shared ones keep their
// state. The timed tests sleep slightly longer than the limit they try.
class TestServerAuth : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        _service = std::make_unique<DemoService>();
        QVERIFY2(_service->started(), qPrintable(_service->failure()));
        // Short-lived tokens: 4 s of life. The grace after a refresh is tried on its own service with long-lived
        // tokens and a grace of 3 s, wide enough that a loaded machine still sends the next request within it.
        _short = std::make_unique<DemoService>(
            QStringList{"--token-ttl", "4", "--demo-id", "owner", "--demo-password", "s3cret-pass"});
        QVERIFY2(_short->started(), qPrintable(_short->failure()));
        _grace = std::make_unique<DemoService>(QStringList{"--token-ttl", "600", "--refresh-grace", "3"});
        QVERIFY2(_grace->started(), qPrintable(_grace->failure()));
    }

    // The port is left out of the expected line because each service runs on a free one.
    void startOutput() {
        QVERIFY(_service->firstLine().startsWith("listening on http://127.0.0.1:"));
        QVERIFY2(_service->otherOutput().contains("id demo, password demo1234"), qPrintable(_service->otherOutput()));
        // A password chosen by flag is never echoed.
        QVERIFY(_short->otherOutput().contains("id owner"));
        QVERIFY(!_short->otherOutput().contains("s3cret-pass"));
    }

    // The rows separate two kinds of refusal: well-formed credentials that do not match give 401,
    // while a missing, empty or wrongly typed member, or a body that is not a JSON object, gives
    // 400. Blanks around the id are expected to be ignored.
    void login_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("demo account") << QByteArray(R"({"login_id":"demo","login_pw":"demo1234"})") << 200;
        QTest::newRow("id with blanks") << QByteArray(R"({"login_id":"  demo ","login_pw":"demo1234"})") << 200;
        QTest::newRow("wrong password") << QByteArray(R"({"login_id":"demo","login_pw":"demo12345"})") << 401;
        QTest::newRow("unknown id") << QByteArray(R"({"login_id":"nobody","login_pw":"demo1234"})") << 401;
        QTest::newRow("password of other case") << QByteArray(R"({"login_id":"demo","login_pw":"DEMO1234"})") << 401;
        QTest::newRow("empty password") << QByteArray(R"({"login_id":"demo","login_pw":""})") << 400;
        QTest::newRow("id as number") << QByteArray(R"({"login_id":1,"login_pw":"demo1234"})") << 400;
        QTest::newRow("missing password") << QByteArray(R"({"login_id":"demo"})") << 400;
        QTest::newRow("broken JSON") << QByteArray(R"({"login_id":"demo",)") << 400;
        QTest::newRow("JSON list") << QByteArray(R"(["demo","demo1234"])") << 400;
    }

    void login() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // The empty last argument sends no Authorization header, so the sign-in has to work
        // without an earlier session.
        const Answer a = _service->request("POST", "/marts/auth/login", body.toStdString(), "");
        QCOMPARE(a.status, status);
        if (status == 200) {
            QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(a.json.value("token").toString()).hasMatch());
            // The new token is used at once, which shows that it opens a session and that the
            // sign-in answer names the same mart as the profile does.
            const Answer me = _service->request("GET", "/marts/me", {}, a.json.value("token").toString().toStdString());
            QCOMPARE(me.status, 200);
            QCOMPARE(a.json.value("name").toString(), me.json.value("name").toString());
            QVERIFY(hasHangul(a.json.value("name").toString()));
        } else {
            QVERIFY2(hasHangul(a.detail()), a.body.c_str());
            QVERIFY(!a.json.contains("token"));
        }
    }

    // The account given by flags replaces the built-in one: the demo credentials must yield no
    // token on this service.
    void accountFromFlags() {
        QVERIFY(!_short->login("owner", "s3cret-pass").isEmpty());
        QVERIFY(_short->login("demo", "demo1234").isEmpty());
    }

    void eachLoginGetsItsOwnToken() {
        const QString a = _service->login(), b = _service->login();
        QVERIFY(!a.isEmpty());
        QVERIFY(a != b);
        // The first token is tried after the second was issued, so a second sign-in must not end
        // the first session.
        QCOMPARE(_service->request("GET", "/marts/me/orders/watch?since=0", {}, a.toStdString()).status, 200);
        QCOMPARE(_service->request("GET", "/marts/me/orders/watch?since=0", {}, b.toStdString()).status, 200);
    }

    void tokenRefused_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("authorization");
        // Three paths with four kinds of header give twelve rows. addRow formats the path into the
        // row name, which keeps the names distinct.
        for (const QString path : {"/marts/me/orders/watch?since=0", "/marts/me", "/marts/me/products"}) {
            QTest::addRow("%s no header", qPrintable(path)) << path << QByteArray();
            // 64 letters 'a' have the very form of an issued token, so the refusal must come from
            // looking the token up and not from its shape.
            QTest::addRow("%s unknown token", qPrintable(path)) << path << QByteArray("Bearer " + QByteArray(64, 'a'));
            QTest::addRow("%s empty bearer", qPrintable(path)) << path << QByteArray("Bearer ");
            QTest::addRow("%s other scheme", qPrintable(path)) << path << QByteArray("Basic ZGVtbzpkZW1vMTIzNA==");
        }
    }

    void tokenRefused() {
        QFETCH(QString, path);
        QFETCH(QByteArray, authorization);
        // A plain client is used here because request() takes a token, while these rows choose the
        // whole header value, including another scheme. An empty value stands for no header at
        // all.
        httplib::Client client("127.0.0.1", _service->port());
        httplib::Headers headers;
        if (!authorization.isEmpty())
            headers.emplace("Authorization", authorization.toStdString());
        const auto result = client.Get(path.toStdString().c_str(), headers);
        // The result is empty when no answer came, so it has to be checked before it is
        // dereferenced.
        QVERIFY(result);
        QCOMPARE(result->status, 401);
        QVERIFY2(hasHangul(jsonOf(result->body).value("detail").toString()), result->body.c_str());
    }

    // Both tokens must work right after the refresh, and only the new one after the grace. Tokens
    // live 600 s on this service, so the late refusal of the old one cannot come from its ordinary
    // expiry.
    void refreshKeepsTheOldTokenForTheGrace() {
        const QString old = _grace->login();
        QVERIFY(!old.isEmpty());
        const Answer a = _grace->request("POST", "/marts/me/refresh", {}, old.toStdString());
        QCOMPARE(a.status, 200);
        const QString fresh = a.json.value("token").toString();
        QVERIFY(!fresh.isEmpty());
        QVERIFY(fresh != old);
        QVERIFY(hasHangul(a.json.value("name").toString()));
        // Requests under way with the old token still pass during the grace...
        QCOMPARE(_grace->request("GET", "/marts/me", {}, old.toStdString()).status, 200);
        QCOMPARE(_grace->request("GET", "/marts/me", {}, fresh.toStdString()).status, 200);
        // 3.3 s is just beyond the 3 s grace, counted from a refresh that was already answered.
        QThread::msleep(3300);
        // ...and are refused after it, while the new token lives on.
        const Answer late = _grace->request("GET", "/marts/me", {}, old.toStdString());
        QCOMPARE(late.status, 401);
        QVERIFY(hasHangul(late.detail()));
        QCOMPARE(_grace->request("GET", "/marts/me", {}, fresh.toStdString()).status, 200);
    }

    void refreshNeedsAValidToken() {
        const Answer none = _service->request("POST", "/marts/me/refresh", {}, "");
        QCOMPARE(none.status, 401);
        // A token of the right form that was never issued must not be exchanged for a valid one.
        const Answer unknown = _service->request("POST", "/marts/me/refresh", {}, std::string(64, 'b'));
        QCOMPARE(unknown.status, 401);
        QVERIFY(!unknown.json.contains("token"));
    }

    void expiredTokenIsRefused() {
        // The test signs in for itself, since a token from an earlier test could already have
        // outlived its 4 s.
        const QString token = _short->login("owner", "s3cret-pass");
        QCOMPARE(_short->request("GET", "/marts/me/orders/watch?since=0", {}, token.toStdString()).status, 200);
        // The answer to an unknown token is fetched only for its detail text, which is compared
        // below with that of the expired token.
        const Answer unknown = _short->request("GET", "/marts/me", {}, std::string(64, 'c'));
        // The wait begins after the token's last use, so 4.3 s pass against a life of 4 s.
        QThread::msleep(4300);
        const Answer expired = _short->request("GET", "/marts/me/orders/watch?since=0", {}, token.toStdString());
        QCOMPARE(expired.status, 401);
        QVERIFY(hasHangul(expired.detail()));
        QVERIFY2(expired.detail() != unknown.detail(), "an expired token is told apart from an unknown one");
        // Refreshing is no way back: it has to be done while the token is still alive.
        QCOMPARE(_short->request("POST", "/marts/me/refresh", {}, token.toStdString()).status, 401);
    }

    // Neither request carries a token, so the offer can be read before signing in. Without the
    // flags the version and address read as empty text; with them the values come back unchanged,
    // Korean notes included.
    void updateOfferNeedsNoSession() {
        const Answer a = _service->request("GET", "/marts/app/latest?platform=macos", {}, "");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.json.value("version").toString(), QString());
        QCOMPARE(a.json.value("url").toString(), QString());
        DemoService offering({"--latest-version", "1.4.0", "--latest-url", "https://example.org/tolvane.dmg",
                              "--latest-notes", "새 기능"});
        QVERIFY2(offering.started(), qPrintable(offering.failure()));
        const Answer b = offering.request("GET", "/marts/app/latest?platform=macos", {}, "");
        QCOMPARE(b.status, 200);
        QCOMPARE(b.json.value("version").toString(), QStringLiteral("1.4.0"));
        QCOMPARE(b.json.value("url").toString(), QStringLiteral("https://example.org/tolvane.dmg"));
        QCOMPARE(b.json.value("notes").toString(), QStringLiteral("새 기능"));
    }

    // The test control that ends every session at once (a session revoked at the service).
    void revokedSessionsAreRefused() {
        // A separate service is needed for two reasons: revoking ends every session, which would
        // break tests sharing a service, and the expected count of 2 holds only if nobody else has
        // signed in.
        DemoService service;
        QVERIFY2(service.started(), qPrintable(service.failure()));
        const std::string a = service.login().toStdString();
        const std::string b = service.login().toStdString();
        QCOMPARE(service.request("GET", "/marts/me", {}, a).status, 200);
        // The admin endpoint is called without a token.
        const Answer revoked = service.request("POST", "/admin/sessions/revoke", {}, "");
        QCOMPARE(revoked.status, 200);
        QCOMPARE(revoked.json.value("revoked").toInt(), 2);
        // Both sessions must be gone for ordinary requests and for refreshing alike, so a client
        // can only sign in again.
        for (const std::string &token : {a, b}) {
            QCOMPARE(service.request("GET", "/marts/me/orders/watch?since=0", {}, token).status, 401);
            QCOMPARE(service.request("POST", "/marts/me/refresh", {}, token).status, 401);
        }
        // Revoking ends the sessions but not the account: a new sign-in works straight away.
        QCOMPARE(service.request("GET", "/marts/me", {}, service.login().toStdString()).status, 200);
    }

private:
    // Shared by the tests that depend on no special lifetime; no test may revoke its sessions or
    // change its account.
    std::unique_ptr<DemoService> _service;
    // Its tokens expire after 4 s, so each test has to use the one it gets without delay.
    std::unique_ptr<DemoService> _short;
    std::unique_ptr<DemoService> _grace;
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestServerAuth)
#include "tst_server_auth.moc"
