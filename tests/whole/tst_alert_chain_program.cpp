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

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "Leftovers.h"
#include "ProgramRig.h"
#include "SoundServer.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int ordersApartMs = 30000;
}

class AlertChainProgram : public QObject {
    Q_OBJECT

    ProgramRig _rig;
    QTemporaryDir _home;
    QProcess _dispatcher;

    qint64 polls() { return _rig.polls(); }
    void placeOrder() { QCOMPARE(_rig.placeOrders(1), qsizetype(1)); }

    // Starts the program signed in, with `pulse` as its sound server address, and waits for its
    // window and first poll.
    void startProgram(const QString &pulse) {
        QVERIFY(_rig.storeSession(_home.path()));
        const qint64 before = polls();
        QVERIFY2(_rig.startProgram(_home.path(), pulse), qPrintable(_rig.failure));
        QTRY_VERIFY_WITH_TIMEOUT(polls() > before, 15000);
    }

    // One order, then the time until the next: its notification comes, polls go on at their pace,
    // and the window answers throughout.
    void orderAndWatch(int number) {
        const qsizetype shown = _rig.notes->received.size();
        QElapsedTimer clock;
        clock.start();
        placeOrder();
        QTRY_VERIFY_WITH_TIMEOUT(_rig.notes->received.size() > shown, 12000);
        QCOMPARE(_rig.notes->received.at(shown).summary, u"새 주문 1건"_s);
        // Polls come every 5 s: a gap of 8.5 s (a sample's own delay included) means one was missed.
        qint64 lastPolls = polls();
        QElapsedTimer sincePoll;
        sincePoll.start();
        while (clock.elapsed() < ordersApartMs) {
            QVERIFY2(_rig.program.state() == QProcess::Running,
                     qPrintable(u"the program ended after order %1"_s.arg(number)));
            QVERIFY2(xwin::answersPing(_rig.x.x, _rig.window, 2000),
                     qPrintable(u"the window stopped answering after order %1"_s.arg(number)));
            if (const qint64 now = polls(); now > lastPolls) {
                lastPolls = now;
                sincePoll.restart();
            }
            QVERIFY2(sincePoll.elapsed() < 8500,
                     qPrintable(u"no poll for %1 ms after order %2"_s.arg(sincePoll.elapsed()).arg(number)));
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

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(_home.isValid());
        QString why;
        if (!_rig.startDesktop(&why))
            QSKIP(qPrintable(why));
    }

    void cleanup() {
        if (QTest::currentTestFailed())
            _rig.tellWhy(_home.path());
        _rig.stopProgram();
        if (_dispatcher.state() != QProcess::NotRunning) {
            _dispatcher.kill();
            _dispatcher.waitForFinished(3000);
        }
        // The speech-dispatcher (and its modules) that the program's sound helper or this test
        // started in the private runtime folder: it forks into the background and outlives both.
        leftovers::end(_home.path());
    }

    // (a) speech-dispatcher runs, but there is no sound server to speak into.
    void noSoundServer() {
        if (QStandardPaths::findExecutable(u"speech-dispatcher"_s).isEmpty())
            QSKIP("speech-dispatcher is not installed");
        const QString run = ProgramRig::folder(_home.path(), u"run"_s);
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
        QCOMPARE(_rig.program.state(), QProcess::Running);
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
        const qsizetype before = _rig.notes->received.size();
        placeOrder();
        QTRY_VERIFY_WITH_TIMEOUT(_rig.notes->received.size() > before, 12000);
        QVERIFY2(soundPlays(pulse, 10000), "the new-order sound did not play with a working sound server");
        QTest::qWait(ordersApartMs - 10000);

        sound.stop(); // killed, as by a crash
        for (int order = 2; order <= 3 && !QTest::currentTestFailed(); ++order)
            orderAndWatch(order);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(_rig.program.state(), QProcess::Running);

        QVERIFY2(sound.start(&why), qPrintable(why)); // back, on the same address
        const qsizetype shown = _rig.notes->received.size();
        placeOrder();
        QTRY_VERIFY_WITH_TIMEOUT(_rig.notes->received.size() > shown, 12000);
        QVERIFY2(soundPlays(pulse, 45000), "the new-order sound did not play again once the sound server was back");
        QVERIFY(xwin::answersPing(_rig.x.x, _rig.window, 2000));
        QCOMPARE(_rig.program.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(AlertChainProgram)
#include "tst_alert_chain_program.moc"
