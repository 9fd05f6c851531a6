// What a counter PC meets every week, in the real program: `tolvane` in an Xvfb of the test's own,
// with a private session bus carrying a notification service of the test's, signed in to the demo
// service on the API address it was built with. Each case starts the program with a home of its
// own (its preferences, its runtime folder):
//
//   - started while the service fails every request, then healthy: nothing old is announced, and the
//     next order placed is;
//   - orders placed while the program was closed: one notification "접수하지 않은 주문 2건" at the
//     start, and none at the start after it;
//   - the session revoked at the service while watching: the sign-in screen within two poll periods,
//     and one notification to sign in again;
//   - the sound server killed: the warning that rings cannot be heard shows (a notification, and the
//     rail's sound tile in red), and the first ring after the sound server is back clears it;
//   - a mart that never had an order hears its very first one.

#include "NotificationServer.h"
#include "PrivateBus.h"
#include "SoundServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "BuiltInApi.h"
#include "DemoCall.h"
#include "XPixels.h"

using namespace Qt::StringLiterals;

namespace {

constexpr unsigned long brand = 0x0B8F55; // the sign-in button; the sound tile while it rings
constexpr unsigned long grey = 0xF4F4F6;  // the screens' ground
constexpr unsigned long red = 0xE03131;   // warnings
// The foot of the shell's rail, where the sound tile stands.
const QRect railFoot(0, 520, 190, 300);

bool onSignIn(const QImage &i) {
    return !i.isNull() && xwin::columnHas(i, i.width() / 2, 300, 700, brand) && xwin::rgbAt(i, 95, 400) == grey;
}

QString shot(const QString &name) {
    QDir().mkpath(QStringLiteral(TOLVANE_SCREENSHOT_DIR));
    return QStringLiteral(TOLVANE_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
}

} // namespace

class TrustProgram : public QObject {
    Q_OBJECT

    xwin::XServer _x;
    PrivateBus _bus;
    std::unique_ptr<NotificationServer> _notes;
    std::unique_ptr<QTemporaryDir> _home;
    QProcess _service;
    QProcess _program;
    Window _window = 0;
    QNetworkAccessManager _network;
    QString _api;
    QString _token;

    QJsonObject call(const QByteArray &verb, const QString &path, const QByteArray &body = {}) {
        return demoCall(_network, _api + path, verb, body);
    }
    qint64 polls() { return call("GET", u"/admin/polls"_s).value(u"watch"_s).toInteger(-1); }
    void placeOrders(int count) {
        const QJsonArray ids =
            call("POST", u"/admin/orders"_s, u"{\"count\":%1}"_s.arg(count).toUtf8()).value(u"ids"_s).toArray();
        QCOMPARE(ids.size(), count);
    }
    QStringList summaries(qsizetype from = 0) const {
        QStringList out;
        for (qsizetype i = from; i < _notes->received.size(); ++i)
            out << _notes->received.at(i).summary;
        return out;
    }

    QString folder(const QString &name) {
        const QString path = _home->filePath(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // A session for the program to find stored, as a program without a keychain stores it; no
    // order left waiting to be accepted unless a case places one.
    void storeSession() {
        _token = call("POST", u"/marts/auth/login"_s, R"({"login_id":"demo","login_pw":"demo1234"})")
                     .value(u"token"_s)
                     .toString();
        QVERIFY(!_token.isEmpty());
        acceptWaitingOrders(_network, _api, _token);
        QSettings ini(folder(u"XDG_CONFIG_HOME/pindumart/tolvane"_s) + u"/tolvane.ini"_s, QSettings::IniFormat);
        ini.setValue(u"rada.token"_s, _token);
        ini.setValue(u"rada.token_place"_s, u"file"_s);
        ini.setValue(u"rada.mart_name"_s, u"한울 동네마트 망원점"_s);
    }

    // Starts the program on the stored session and waits for its window; `pulse` is its sound server.
    void startProgram(const QString &pulse = {}) {
        QProcessEnvironment env = xwin::programEnvironment(_x.display, _home->path(), _bus.address);
        env.insert(u"PULSE_SERVER"_s, pulse.isEmpty() ? u"unix:"_s + _home->filePath(u"no-sound-server"_s) : pulse);
        env.insert(u"QT_LOGGING_RULES"_s, u"tolvane.*=true"_s);
        _program.setProcessEnvironment(env);
        _program.setStandardOutputFile(_home->filePath(u"program.log"_s), QIODevice::Append);
        _program.setStandardErrorFile(_home->filePath(u"program.log"_s), QIODevice::Append);
        _program.start(QStringLiteral(TOLVANE_EXE), {});
        QVERIFY2(_program.waitForStarted(5000), qPrintable(_program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT((_window = xwin::windowOf(_x.x, _program.processId())) != 0, 15000);
    }

    // Waits until `n` more polls than `from` reached the service.
    void waitForPolls(qint64 from, int n, int ms = 20000) { QTRY_VERIFY_WITH_TIMEOUT(polls() >= from + n, ms); }

    // Closes the window as the owner does and waits for the program to end.
    void closeProgram() {
        xwin::askToClose(_x.x, _window);
        QVERIFY(_program.waitForFinished(10000));
        QCOMPARE(_program.exitCode(), 0);
    }

    void stopProgram() {
        if (_program.state() != QProcess::NotRunning) {
            _program.kill();
            _program.waitForFinished(3000);
        }
    }

private Q_SLOTS:
    void initTestCase() {
        QString unavailable;
        const int port = builtInApi::freePort(&unavailable);
        if (!port)
            QSKIP(qPrintable(unavailable));
        _api = u"http://127.0.0.1:%1"_s.arg(port);
        _service.start(QStringLiteral(TOLVANE_DEMO_SERVICE),
                       {u"--port"_s, QString::number(port), u"--db"_s, u":memory:"_s, u"--order-every"_s, u"0"_s});
        QVERIFY2(_service.waitForStarted(5000), qPrintable(_service.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(_service.canReadLine(), 20000);
        QVERIFY(_service.readLine().startsWith("listening on"));

        QString why;
        if (!_x.start(QSize(1600, 1000), &why))
            QSKIP(qPrintable(why));
        if (!_bus.start(&why))
            QSKIP(qPrintable(why));
        _notes = std::make_unique<NotificationServer>(_bus.address);
        QVERIFY(_notes->serve());
    }

    void init() {
        _home = std::make_unique<QTemporaryDir>();
        QVERIFY(_home->isValid());
        _notes->received.clear();
        call("POST", u"/admin/faults"_s, "{}");
    }

    void cleanup() {
        if (QTest::currentTestFailed()) {
            QFile log(_home->filePath(u"program.log"_s));
            if (log.open(QIODevice::ReadOnly))
                qInfo("program's log:\n%s", log.readAll().right(6000).constData());
            qInfo("notifications: %s", qPrintable(summaries().join(u" | "_s)));
        }
        stopProgram();
        call("POST", u"/admin/faults"_s, "{}");
    }

    void cleanupTestCase() {
        _notes.reset();
        QDBusConnection::disconnectFromBus(u"server"_s);
        _service.terminate();
        if (!_service.waitForFinished(5000))
            _service.kill();
    }

    // The counter PC started before its network: every request fails for 12 s (the service answers
    // 500), then all is well. The orders it already had are not new.
    void startDuringAnOutage() {
        storeSession();
        call("POST", u"/admin/faults"_s, R"({"fail_500":1})");
        const qint64 before = polls();
        startProgram();
        QTest::qWait(12000);
        call("POST", u"/admin/faults"_s, "{}");
        waitForPolls(before, 2); // the poll that catches up, and one after it
        QTest::qWait(2000);
        QCOMPARE(summaries(), QStringList());

        placeOrders(1);
        QTRY_COMPARE_WITH_TIMEOUT(summaries(), QStringList{u"새 주문 1건"_s}, 12000);
    }

    // Orders that came while the program was closed ring once when it starts, and never again.
    void waitingOrdersRingOnceAcrossRestarts() {
        storeSession();
        placeOrders(2);
        startProgram();
        QTRY_COMPARE_WITH_TIMEOUT(summaries(), QStringList{u"접수하지 않은 주문 2건"_s}, 15000);
        QTest::qWait(3000);
        QCOMPARE(summaries().size(), 1);
        closeProgram();

        const qint64 before = polls();
        startProgram();
        waitForPolls(before, 2);
        QTest::qWait(3000);
        QCOMPARE(summaries(), QStringList{u"접수하지 않은 주문 2건"_s});
    }

    // The service ends the session while the program watches: within two poll periods the sign-in
    // screen shows and the owner is told once to sign in again; nothing is polled any more.
    void revokedSession() {
        storeSession();
        const qint64 before = polls();
        startProgram();
        waitForPolls(before, 1);
        call("POST", u"/admin/sessions/revoke"_s);
        QTRY_VERIFY_WITH_TIMEOUT(onSignIn(xwin::grab(_x.x, _window)), 12000);
        QTRY_COMPARE_WITH_TIMEOUT(summaries(), QStringList{u"다시 로그인해 주세요"_s}, 3000);
        xwin::grab(_x.x, _window).save(shot(u"program-signed-out"_s));
        const qint64 after = polls();
        QTest::qWait(11000);
        QCOMPARE(polls(), after);
        QCOMPARE(summaries().size(), 1);
        QVERIFY(!_notes->received.first().body.isEmpty());
    }

    // The sound server dies: the rings that cannot be heard are shown; back, the first ring that
    // plays clears the warning.
    void soundThatCannotBeHeardIsShown() {
        SoundServer sound;
        QString why;
        if (!sound.start(&why))
            QSKIP(qPrintable(why));
        const QString pulse = QString::fromUtf8(qgetenv("PULSE_SERVER"));
        storeSession();
        const qint64 before = polls();
        startProgram(pulse);
        waitForPolls(before, 1);
        QVERIFY(xwin::countIn(xwin::grab(_x.x, _window), railFoot, red) == 0);

        sound.stop(); // killed, as by a crash
        placeOrders(1);
        QTRY_VERIFY_WITH_TIMEOUT(summaries().contains(u"새 주문 1건"_s), 12000);
        // The first ring fails at once, the second 10 s later: then the warning.
        QTRY_VERIFY_WITH_TIMEOUT(summaries().contains(u"소리가 안 나요"_s), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(xwin::countIn(xwin::grab(_x.x, _window), railFoot, red) > 50, 3000);
        xwin::grab(_x.x, _window).save(shot(u"program-sound-fails"_s));

        QVERIFY2(sound.start(&why), qPrintable(why)); // back, on the same address
        placeOrders(1);
        QTRY_VERIFY_WITH_TIMEOUT(xwin::countIn(xwin::grab(_x.x, _window), railFoot, red) == 0, 45000);
        QCOMPARE(summaries().count(u"소리가 안 나요"_s), 1);
        QCOMPARE(_program.state(), QProcess::Running);
    }

    // A mart that never had an order (the watch answers latest_id 0): its first order is heard.
    // (Last: it empties the service's orders.)
    void newMartHearsItsFirstOrder() {
        storeSession();
        QVERIFY(call("DELETE", u"/admin/orders"_s).value(u"deleted"_s).toInt() > 0);
        const qint64 before = polls();
        startProgram();
        waitForPolls(before, 2);
        QCOMPARE(summaries(), QStringList());
        placeOrders(1);
        QTRY_COMPARE_WITH_TIMEOUT(summaries(), QStringList{u"새 주문 1건"_s}, 12000);
    }
};

QTEST_GUILESS_MAIN(TrustProgram)
#include "tst_trust_program.moc"
