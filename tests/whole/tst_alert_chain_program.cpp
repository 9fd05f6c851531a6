// The alert chain of the real program on an unfriendly desktop: `tolvane` in an Xvfb of the test's
// own, signed in to the demo service (on the API address it was built with), with a private session
// bus carrying a notification service of the test's, and
//
//   (a) speech-dispatcher running but no sound server at all: three orders 30 s apart are each
//       announced (a notification each), polls go on every 5 s and the window keeps answering;
//   (b) a sound server (a PulseAudio null sink) that is killed while the program runs: the same,
//       and the program still runs;
//   (c) the sound server started again: the new-order sound plays again, without a restart.
//
// The window "answers" when it answers a window manager's ping (from the program's event loop). The
// sound "plays" when the sound server has a stream of the program's sound helper.

#include "NotificationServer.h"
#include "PrivateBus.h"
#include "SoundServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "BuiltInApi.h"
#include "DemoCall.h"
#include "XWindows.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int ordersApartMs = 30000;
}

class AlertChainProgram : public QObject {
    Q_OBJECT

    xwin::XServer _x;
    PrivateBus _bus;
    std::unique_ptr<NotificationServer> _notes;
    QTemporaryDir _home;
    QProcess _service;
    QProcess _program;
    QProcess _dispatcher;
    Window _window = 0;
    QNetworkAccessManager _network;
    QString _api;

    // A request to the demo service; its answer as a JSON object (empty when none came).
    QJsonObject call(const QByteArray &verb, const QString &path, const QByteArray &body = {}) {
        return demoCall(_network, _api + path, verb, body);
    }
    qint64 polls() { return call("GET", u"/admin/polls"_s).value(u"watch"_s).toInteger(-1); }
    void placeOrder() {
        QVERIFY(!call("POST", u"/admin/orders"_s, R"({"count":1})").value(u"ids"_s).toArray().isEmpty());
    }

    QString folder(const QString &name) {
        const QString path = _home.filePath(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Starts the program signed in (the session stored as a program without a keychain stores it),
    // with `pulse` as its sound server address, and waits for its window and first poll.
    void startProgram(const QString &pulse) {
        const QString token = call("POST", u"/marts/auth/login"_s, R"({"login_id":"demo","login_pw":"demo1234"})")
                                  .value(u"token"_s)
                                  .toString();
        QVERIFY(!token.isEmpty());
        // No order waits to be accepted: the notifications counted below are the new orders'.
        acceptWaitingOrders(_network, _api, token);
        {
            QSettings ini(folder(u"XDG_CONFIG_HOME/pindumart/tolvane"_s) + u"/tolvane.ini"_s, QSettings::IniFormat);
            ini.setValue(u"rada.token"_s, token);
            ini.setValue(u"rada.token_place"_s, u"file"_s);
            ini.setValue(u"rada.mart_name"_s, u"한울 동네마트 망원점"_s);
        }
        QProcessEnvironment env = xwin::programEnvironment(_x.display, _home.path(), _bus.address);
        env.insert(u"XDG_RUNTIME_DIR"_s, folder(u"run"_s));
        env.insert(u"PULSE_SERVER"_s, pulse);
        env.insert(u"QT_LOGGING_RULES"_s, u"tolvane.*=true"_s);
        _program.setProcessEnvironment(env);
        _program.setStandardOutputFile(_home.filePath(u"program.log"_s), QIODevice::Append);
        _program.setStandardErrorFile(_home.filePath(u"program.log"_s), QIODevice::Append);
        const qint64 before = polls();
        _program.start(QStringLiteral(TOLVANE_EXE), {});
        QVERIFY2(_program.waitForStarted(5000), qPrintable(_program.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT((_window = xwin::windowOf(_x.x, _program.processId())) != 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(polls() > before, 15000);
    }

    // One order, then the time until the next: its notification comes, polls go on at their pace,
    // and the window answers throughout.
    void orderAndWatch(int number) {
        const qsizetype shown = _notes->received.size();
        QElapsedTimer clock;
        clock.start();
        placeOrder();
        QTRY_VERIFY_WITH_TIMEOUT(_notes->received.size() > shown, 12000);
        QCOMPARE(_notes->received.at(shown).summary, u"새 주문 1건"_s);
        qint64 lastPolls = polls();
        QElapsedTimer sinceCount;
        sinceCount.start();
        while (clock.elapsed() < ordersApartMs) {
            QVERIFY2(_program.state() == QProcess::Running,
                     qPrintable(u"the program ended after order %1"_s.arg(number)));
            QVERIFY2(xwin::answersPing(_x.x, _window, 2000),
                     qPrintable(u"the window stopped answering after order %1"_s.arg(number)));
            if (sinceCount.elapsed() >= 10000) {
                const qint64 now = polls();
                QVERIFY2(now - lastPolls >= 2,
                         qPrintable(u"%1 polls in 10 s after order %2"_s.arg(now - lastPolls).arg(number)));
                lastPolls = now;
                sinceCount.restart();
            }
            QTest::qWait(500);
        }
    }

    // True when, within `ms`, the sound server at `pulse` has a stream of the program's sound helper.
    bool soundPlays(const QString &pulse, int ms) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"PULSE_SERVER"_s, pulse);
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QProcess pactl;
            pactl.setProcessEnvironment(env);
            pactl.start(u"pactl"_s, {u"list"_s, u"sink-inputs"_s});
            if (pactl.waitForFinished(3000) && pactl.readAllStandardOutput().contains("\"tolvane-sound\""))
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    void stopProgram() {
        if (_program.state() != QProcess::NotRunning) {
            _program.kill();
            _program.waitForFinished(3000);
        }
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(_home.isValid());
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

    void cleanup() {
        if (QTest::currentTestFailed()) {
            QTest::qWait(200); // the program's end, if it ended, is noticed
            qInfo("program: state %d, exit status %d, exit code %d", int(_program.state()), int(_program.exitStatus()),
                  _program.exitCode());
            QFile log(_home.filePath(u"program.log"_s));
            if (log.open(QIODevice::ReadOnly))
                qInfo("program's log:\n%s", log.readAll().right(6000).constData());
        }
        stopProgram();
        if (_dispatcher.state() != QProcess::NotRunning) {
            _dispatcher.kill();
            _dispatcher.waitForFinished(3000);
        }
        // A speech-dispatcher that the program's speech helper started in the private runtime folder.
        QFile pid(_home.filePath(u"run/speech-dispatcher/pid/speech-dispatcher.pid"_s));
        if (pid.open(QIODevice::ReadOnly))
            if (const qint64 id = pid.readAll().trimmed().toLongLong(); id > 1)
                QProcess::execute(u"kill"_s, {QString::number(id)});
    }

    void cleanupTestCase() {
        _notes.reset();
        QDBusConnection::disconnectFromBus(u"server"_s);
        _service.terminate();
        if (!_service.waitForFinished(5000))
            _service.kill();
    }

    // (a) speech-dispatcher runs, but there is no sound server to speak into.
    void noSoundServer() {
        if (QStandardPaths::findExecutable(u"speech-dispatcher"_s).isEmpty())
            QSKIP("speech-dispatcher is not installed");
        const QString run = folder(u"run"_s);
        const QString nowhere = u"unix:"_s + _home.filePath(u"no-sound-server"_s);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_s, run);
        env.insert(u"HOME"_s, _home.path());
        env.insert(u"PULSE_SERVER"_s, nowhere);
        _dispatcher.setProcessEnvironment(env);
        _dispatcher.start(u"speech-dispatcher"_s, {u"--spawn"_s, u"--communication-method"_s, u"unix_socket"_s,
                                                   u"--socket-path"_s, run + u"/speech-dispatcher/speechd.sock"_s});
        QVERIFY(_dispatcher.waitForStarted(5000));
        startProgram(nowhere);
        if (QTest::currentTestFailed())
            return;
        for (int order = 1; order <= 3 && !QTest::currentTestFailed(); ++order)
            orderAndWatch(order);
        QCOMPARE(_program.state(), QProcess::Running);
    }

    // (b) the sound server dies while the program runs, and (c) comes back.
    void soundServerDiesAndComesBack() {
        SoundServer sound;
        QString why;
        if (!sound.start(&why))
            QSKIP(qPrintable(why));
        const QString pulse = QString::fromUtf8(qgetenv("PULSE_SERVER"));
        startProgram(pulse);
        if (QTest::currentTestFailed())
            return;
        const qsizetype before = _notes->received.size();
        placeOrder();
        QTRY_VERIFY_WITH_TIMEOUT(_notes->received.size() > before, 12000);
        QVERIFY2(soundPlays(pulse, 10000), "the new-order sound did not play with a working sound server");
        QTest::qWait(ordersApartMs - 10000);

        sound.stop(); // killed, as by a crash
        for (int order = 2; order <= 3 && !QTest::currentTestFailed(); ++order)
            orderAndWatch(order);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(_program.state(), QProcess::Running);

        QVERIFY2(sound.start(&why), qPrintable(why)); // back, on the same address
        const qsizetype shown = _notes->received.size();
        placeOrder();
        QTRY_VERIFY_WITH_TIMEOUT(_notes->received.size() > shown, 12000);
        QVERIFY2(soundPlays(pulse, 45000), "the new-order sound did not play again once the sound server was back");
        QVERIFY(xwin::answersPing(_x.x, _window, 2000));
        QCOMPARE(_program.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(AlertChainProgram)
#include "tst_alert_chain_program.moc"
