// The sign-in screen's board without a widget, against a scriptable server on 127.0.0.1: the checks
// of the typed account (in order, nothing sent), the account as sent (the id trimmed, the password as
// typed), one sign-in at a time, the button's text while busy, the words of every kind of failure,
// and a success that leaves the board waiting for the shell.

#include "Await.h"
#include "FakePlatform.h"
#include "HttpFixture.h"

#include "boards/LoginBoard.h"
#include "config/Config.h"
#include "services/Failure.h"
#include "services/RadaApi.h"
#include "services/TokenVault.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

Q_DECLARE_METATYPE(HttpReply)

using namespace Qt::StringLiterals;

namespace {
const QString loginPath = u"/marts/auth/login"_s;
const HttpReply welcome = HttpReply::json(200, R"({"token":"tok-9","name":"행복마트"})");
} // namespace

class TestLoginBoard : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<LoginBoard> board;

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        TokenVault::setKeychain(nullptr);
    }

    void init() {
        fakes = FakePlatform::install();
        server = new HttpFixture(this);
        config::setApiBaseUrlForTesting(server->baseUrl());
        board = std::make_unique<LoginBoard>();
    }

    void cleanup() {
        board.reset();
        await::run(RadaApi::i().logout());
        delete server;
        server = nullptr;
    }

    // A check that fails is told and nothing is sent; the id is checked first.
    void checks_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty id") << QString() << u"pw"_s << LoginBoard::emptyId;
        QTest::newRow("blank id") << u" \t "_s << u"pw"_s << LoginBoard::emptyId;
        QTest::newRow("both empty: the id first") << QString() << QString() << LoginBoard::emptyId;
        QTest::newRow("empty password") << u"demo"_s << QString() << LoginBoard::emptyPassword;
    }
    void checks() {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(QString, error);
        server->on("POST", loginPath, welcome);
        QSignalSpy changed(board.get(), &LoginBoard::changed);
        await::run(board->login(id, password));
        QCOMPARE(board->error(), error);
        QCOMPARE(board->property("error").toString(), error);
        QVERIFY(!board->busy());
        QCOMPARE(changed.size(), 1);
        QTest::qWait(30);
        QVERIFY(server->requestsTo("POST", loginPath).isEmpty());
    }

    // Every way a sent sign-in can fail, in the failure's own words; the board can be used again.
    void failures_data() {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<QString>("where"); // "server", "nowhere" (closed port) or "tls"
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong account: the server's reason")
            << HttpReply::json(401, R"({"detail":"아이디 또는 비밀번호가 맞지 않아요."})") << u"server"_s
            << u"아이디 또는 비밀번호가 맞지 않아요."_s;
        QTest::newRow("refused without a reason")
            << HttpReply::json(403, "{}") << u"server"_s << u"요청이 안 됐어요(403)."_s;
        QTest::newRow("server fault") << HttpReply::json(502, "") << u"server"_s << u"서버가 잠깐 쉬고 있어요(502)."_s;
        QTest::newRow("connection dropped")
            << HttpReply::withMode(HttpReply::Mode::closeAtOnce) << u"server"_s << NoNetwork::broken;
        QTest::newRow("no server") << welcome << u"nowhere"_s << NoNetwork::offline;
        QTest::newRow("untrusted TLS") << welcome << u"tls"_s << NoNetwork::unsafe;
    }
    void failures() {
        QFETCH(HttpReply, reply);
        QFETCH(QString, where);
        QFETCH(QString, error);
        if (where == u"nowhere")
            config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        else if (where == u"tls") {
            server->useTls();
            config::setApiBaseUrlForTesting(server->baseUrl());
        }
        server->on("POST", loginPath, reply);
        // An error shown before is cleared as the sign-in is sent.
        await::run(board->login(QString(), QString()));
        QCOMPARE(board->error(), LoginBoard::emptyId);
        auto signingIn = board->login(u"demo"_s, u"pw"_s);
        QVERIFY(board->busy());
        QCOMPARE(board->error(), QString());
        await::run(std::move(signingIn), 20000);
        QVERIFY(!board->busy());
        QCOMPARE(board->error(), error);
        QCOMPARE(board->buttonText(), u"로그인"_s);
        QVERIFY(RadaApi::i().token().isEmpty());
        config::setApiBaseUrlForTesting(server->baseUrl());
    }

    // The id is sent trimmed, the password as typed; the sign-in waits while it is on its way (a
    // second one sends nothing), and a success leaves it waiting: the app shows the shell.
    void sendsOnceAndWaitsForTheShell() {
        HttpReply slow = welcome;
        slow.delayMs = 200;
        server->on("POST", loginPath, slow);
        QSignalSpy began(&RadaApi::i(), &RadaApi::sessionBegan);
        auto signingIn = board->login(u"  demo \t"_s, u" pw 1 "_s);
        QVERIFY(board->busy());
        QCOMPARE(board->property("busy").toBool(), true);
        QCOMPARE(board->buttonText(), u"들어가는 중…"_s);
        await::run(board->login(u"other"_s, u"other"_s)); // ignored while busy
        await::run(std::move(signingIn));
        const auto sent = server->requestsTo("POST", loginPath);
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent[0].json();
        QCOMPARE(body.value("login_id").toString(), u"demo"_s);
        QCOMPARE(body.value("login_pw").toString(), u" pw 1 "_s);
        QCOMPARE(began.size(), 1);
        QCOMPARE(RadaApi::i().token(), u"tok-9"_s);
        QVERIFY(board->busy());
        QCOMPARE(board->error(), QString());
    }
};

QTEST_MAIN(TestLoginBoard)
#include "tst_loginboard.moc"
