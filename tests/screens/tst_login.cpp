// The sign-in screen inside the app root, against a scriptable server on 127.0.0.1: the checks of
// the fields, the request it sends, the busy state, the messages of every kind of failure, the
// keys, and the shell as the only page after a sign-in. Also writes a screenshot of the screen.

#include "Frame.h"
#include "WatcherProbe.h"

#include "screens/LoginScreen.h"
#include "screens/Shell.h"
#include "services/Failure.h"
#include "widgets/Button.h"
#include "widgets/TextField.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

Q_DECLARE_METATYPE(HttpReply)

using namespace Qt::StringLiterals;

namespace {
const QString loginPath = u"/marts/auth/login"_s;
const QString emptyId = u"아이디를 적어 주세요."_s;
const QString emptyPassword = u"비밀번호를 적어 주세요."_s;
const HttpReply welcome = HttpReply::json(200, R"({"token":"tok-9","name":"행복마트"})");
} // namespace

class TestLogin : public QObject {
    Q_OBJECT

    FakePlatform fakes;
    HttpFixture *server = nullptr;
    std::unique_ptr<QMainWindow> window;

    LoginScreen *screen() const { return qobject_cast<LoginScreen *>(frame::nav() ? frame::nav()->top() : nullptr); }
    QLineEdit *idEdit() const { return screen()->findChild<QLineEdit *>(u"id"_s); }
    QLineEdit *passwordEdit() const { return screen()->findChild<QLineEdit *>(u"password"_s); }
    Button *button() const { return screen()->findChild<Button *>(u"login"_s); }
    QLabel *errorLine() const { return screen()->findChild<QLabel *>(u"error"_s); }
    QString shownError() const { return errorLine()->isVisibleTo(screen()) ? errorLine()->text() : QString(); }

    void type(const QString &id, const QString &password) {
        idEdit()->setFocus();
        QTest::keyClicks(idEdit(), id);
        passwordEdit()->setFocus();
        QTest::keyClicks(passwordEdit(), password);
    }

    // The top left of `w` in the screen's coordinates.
    int top(QWidget *w) const { return w->mapTo(screen(), QPoint(0, 0)).y(); }
    int bottom(QWidget *w) const { return w->mapTo(screen(), QPoint(0, w->height())).y(); }

private Q_SLOTS:
    void initTestCase() { frame::setUpOnce(); }

    void init() {
        server = new HttpFixture(this);
        fakes = frame::reset(*server);
        window = frame::appWindow();
        QVERIFY(frame::showActive(window.get()));
        QVERIFY(screen());
    }

    void cleanup() {
        window.reset();
        frame::stopWatcher();
        delete server;
        server = nullptr;
    }

    void opensWithIdFocusedAndPasswordHidden() {
        QCOMPARE(frame::nav()->pages().size(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), idEdit());
        QCOMPARE(button()->text(), u"로그인"_s);
        QVERIFY(button()->isEnabled());
        QCOMPARE(shownError(), QString());
        QCOMPARE(passwordEdit()->echoMode(), QLineEdit::Password);
        type(u"demo"_s, u"ab c"_s);
        QCOMPARE(passwordEdit()->displayText(), u"••••"_s);
        QCOMPARE(passwordEdit()->text(), u"ab c"_s);
    }

    // Every way a sign-in can end on this screen, with the request it sent (if any).
    void failures_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<QString>("where"); // "server", "nowhere" (closed port) or "tls"
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("sent");

        const HttpReply unused = welcome;
        QTest::newRow("empty id") << QString() << u"pw"_s << unused << u"server"_s << emptyId << false;
        QTest::newRow("blank id with a password") << u"   "_s << u"pw"_s << unused << u"server"_s << emptyId << false;
        QTest::newRow("both empty: id first") << QString() << QString() << unused << u"server"_s << emptyId << false;
        QTest::newRow("empty password") << u"demo"_s << QString() << unused << u"server"_s << emptyPassword << false;
        QTest::newRow("wrong account: server's detail")
            << u"demo"_s << u"nope"_s << HttpReply::json(401, R"({"detail":"아이디 또는 비밀번호가 맞지 않아요."})")
            << u"server"_s << u"아이디 또는 비밀번호가 맞지 않아요."_s << true;
        QTest::newRow("refused without detail") << u"demo"_s << u"nope"_s << HttpReply::json(403, "{}") << u"server"_s
                                                << u"요청이 안 됐어요(403)."_s << true;
        QTest::newRow("server fault without detail") << u"demo"_s << u"pw"_s << HttpReply::json(502, "") << u"server"_s
                                                     << u"서버가 잠깐 쉬고 있어요(502)."_s << true;
        QTest::newRow("connection dropped") << u"demo"_s << u"pw"_s << HttpReply::withMode(HttpReply::Mode::closeAtOnce)
                                            << u"server"_s << NoNetwork::broken << true;
        QTest::newRow("no server") << u"demo"_s << u"pw"_s << unused << u"nowhere"_s << NoNetwork::offline << false;
        QTest::newRow("untrusted TLS") << u"demo"_s << u"pw"_s << unused << u"tls"_s << NoNetwork::unsafe << false;
    }
    void failures() {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(HttpReply, reply);
        QFETCH(QString, where);
        QFETCH(QString, error);
        QFETCH(bool, sent);
        if (where == u"nowhere")
            config::setApiBaseUrlForTesting(u"http://127.0.0.1:%1"_s.arg(HttpFixture::closedPort()));
        else if (where == u"tls") {
            server->useTls();
            config::setApiBaseUrlForTesting(server->baseUrl());
        }
        server->on("POST", loginPath, reply);

        type(id, password);
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->busy(), 15000);
        QCOMPARE(shownError(), error);
        // (Qt sends a request once more when the connection closes before any answer.)
        QCOMPARE(!server->requestsTo("POST", loginPath).isEmpty(), sent);
        // The owner stays here with the fields as typed and can try again.
        QCOMPARE(frame::nav()->pages().size(), 1);
        QVERIFY(screen());
        QCOMPARE(idEdit()->text(), id);
        QCOMPARE(passwordEdit()->text(), password);
        QCOMPARE(button()->text(), u"로그인"_s);
        QVERIFY(button()->isEnabled());
        QVERIFY(RadaApi::i().token().isEmpty());
        // The error stands between the password field and the button.
        QVERIFY(bottom(passwordEdit()->parentWidget()) <= top(errorLine()));
        QVERIFY(bottom(errorLine()) <= top(button()));
    }

    void sendsTrimmedIdAndPasswordAsTyped() {
        server->on("POST", loginPath, welcome);
        type(u"  demo  "_s, u" pw 1 "_s);
        QTest::keyClick(passwordEdit(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<Shell *>(frame::nav()->top()));
        const auto sent = server->requestsTo("POST", loginPath);
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent.first().json();
        QCOMPARE(body.value(u"login_id"_s).toString(), u"demo"_s);
        QCOMPARE(body.value(u"login_pw"_s).toString(), u" pw 1 "_s);
    }

    // While the request is under way the button reads the busy label and is disabled; the earlier
    // error disappears. Success leaves the shell as the only page and starts the watcher.
    void busyThenShellAsOnlyPage() {
        type(QString(), u"pw"_s);
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(shownError(), emptyId);

        HttpReply slow = welcome;
        slow.delayMs = 400;
        server->on("POST", loginPath, slow);
        server->on("GET", u"/marts/me/orders/watch"_s,
                   HttpReply::json(200, R"({"latest_id":5,"live":0,"new_ids":[]})"));
        QTest::keyClicks(idEdit(), u"demo"_s);
        QTest::mouseClick(button(), Qt::LeftButton);
        QVERIFY(screen()->busy());
        QCOMPARE(button()->text(), u"들어가는 중…"_s);
        QVERIFY(!button()->isEnabled());
        QCOMPARE(shownError(), QString());

        // A second press while busy sends nothing more.
        QTest::keyClick(passwordEdit(), Qt::Key_Return);

        QTRY_VERIFY(qobject_cast<Shell *>(frame::nav()->top()));
        QCOMPARE(frame::nav()->pages().size(), 1);
        QCOMPARE(server->requestsTo("POST", loginPath).size(), 1);
        QCOMPARE(RadaApi::i().token(), u"tok-9"_s);
        QCOMPARE(fakes.preferences->values.value(u"rada.token"_s).toString(), u"tok-9"_s);
        // The watcher was started: it set up its services and polled once.
        QTRY_VERIFY(fakes.calls().contains(u"notifications.setup 핀두마트 사장님"_s));
        QTRY_COMPARE(server->requestsTo("GET", u"/marts/me/orders/watch"_s).size(), 1);
        QTRY_VERIFY(probe(Watcher::i()).pollTimer()->isActive()); // after the first poll has been answered
    }

    void enterKeys() {
        // Enter in the id field with both fields empty only moves the focus.
        QTRY_COMPARE(QApplication::focusWidget(), idEdit());
        QTest::keyClick(idEdit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), passwordEdit());
        QCOMPARE(shownError(), QString());
        QVERIFY(!screen()->busy());
        // Enter in the password field signs in: with an empty id that gives the id message.
        QTest::keyClick(passwordEdit(), Qt::Key_Return);
        QCOMPARE(shownError(), emptyId);
        QVERIFY(server->requests.isEmpty());
    }

    void typingKeepsTheError() {
        type(QString(), u"pw"_s);
        QTest::keyClick(passwordEdit(), Qt::Key_Return);
        QCOMPARE(shownError(), emptyId);
        QTest::keyClicks(idEdit(), u"de"_s);
        QCOMPARE(shownError(), emptyId);
    }

    // A sign-out while the request is under way removes this screen: its late answer changes
    // nothing on the screen that replaced it.
    void lateAnswerForAClosedScreen() {
        HttpReply slow = HttpReply::json(401, R"({"detail":"틀렸어요"})");
        slow.delayMs = 300;
        server->on("POST", loginPath, slow);
        type(u"demo"_s, u"pw"_s);
        QTest::mouseClick(button(), Qt::LeftButton);
        QPointer<LoginScreen> first = screen();
        Q_EMIT RadaApi::i().sessionEnded();
        QVERIFY(screen() != first);
        QTRY_VERIFY(!first);
        QTRY_COMPARE(server->requestsTo("POST", loginPath).size(), 1);
        QTest::qWait(500);
        QCOMPARE(frame::nav()->pages().size(), 1);
        QCOMPARE(shownError(), QString());
        QVERIFY(!screen()->busy());
    }

    void tapOnEmptySpotEndsEditing() {
        QTRY_COMPARE(QApplication::focusWidget(), idEdit());
        QTest::keyClicks(idEdit(), u"de"_s);
        QTest::mouseClick(screen(), Qt::LeftButton, {}, QPoint(40, 40));
        QVERIFY(!idEdit()->hasFocus());
        QCOMPARE(idEdit()->text(), u"de"_s);
        // A press on a field still gives it the focus.
        QTest::mouseClick(passwordEdit(), Qt::LeftButton);
        QVERIFY(passwordEdit()->hasFocus());
    }

    void screenshot() {
        QTRY_COMPARE(QApplication::focusWidget(), idEdit());
        QTest::qWait(300); // the focused field's label has floated onto its border
        QVERIFY(window->grab().save(frame::screenshotPath(u"login"_s)));
        type(u"demo"_s, u"secret"_s);
        server->on("POST", loginPath, HttpReply::json(401, R"({"detail":"아이디 또는 비밀번호가 맞지 않아요."})"));
        QTest::keyClick(passwordEdit(), Qt::Key_Return);
        QTRY_VERIFY(!shownError().isEmpty());
        QTest::qWait(300);
        QVERIFY(window->grab().save(frame::screenshotPath(u"login-error"_s)));
        // Too short a window: the column scrolls instead of being squeezed.
        window->resize(1000, 640);
        QTest::qWait(50);
        QVERIFY(window->grab().save(frame::screenshotPath(u"login-small"_s)));
        QCOMPARE(button()->height(), theme::current().filledButton.minHeight);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
