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
//   - the order list failing for 15 s at a start (the polls healthy) with an order waiting: the top
//     bar never says that nothing waits, and once the list can be read the order is announced and
//     listed;
//   - answers that parse but hold nothing readable: the bar turns red within three poll periods;
//   - a mart that never had an order hears its very first one.

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "ProgramRig.h"
#include "SoundServer.h"
#include "XPixels.h"

using namespace Qt::StringLiterals;

namespace {

constexpr unsigned long brand = 0x0B8F55; // the sign-in button; the sound tile while it rings
constexpr unsigned long grey = 0xF4F4F6;  // the screens' ground
constexpr unsigned long red = 0xE03131;   // warnings
constexpr unsigned long calm = 0xE6F4ED;  // the light green of "밀린 주문 없음" (and of the sound switch)
// The top bar left of the tallies: the mart's name and the pill (the sound switch is far right).
const QRect topBarLeft(0, 0, 760, 66);
// The list's column of the orange strips of new orders (the rail, its divider, the list's margin).
constexpr int stripX = 190 + 1 + 12 + 2;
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

    ProgramRig _rig;
    std::unique_ptr<QTemporaryDir> _home;

    QString home() const { return _home->path(); }
    QStringList summaries() const { return _rig.summaries(); }
    void storeSession() { QVERIFY(_rig.storeSession(home())); }
    void startProgram(const QString &pulse = {}) {
        QVERIFY2(_rig.startProgram(home(), pulse), qPrintable(_rig.failure));
    }
    void placeOrders(int count) { QCOMPARE(_rig.placeOrders(count), qsizetype(count)); }
    QImage window() { return xwin::grab(_rig.x.x, _rig.window); }

    // Waits until `n` more polls than `from` reached the service.
    void waitForPolls(qint64 from, int n, int ms = 20000) { QTRY_VERIFY_WITH_TIMEOUT(_rig.polls() >= from + n, ms); }

    // Closes the window as the owner does and waits for the program to end.
    void closeProgram() {
        xwin::askToClose(_rig.x.x, _rig.window);
        QVERIFY(_rig.program.waitForFinished(10000));
        QCOMPARE(_rig.program.exitCode(), 0);
    }

private Q_SLOTS:
    void initTestCase() {
        QString why;
        if (!_rig.startDesktop(&why))
            QSKIP(qPrintable(why));
    }

    void init() {
        _home = std::make_unique<QTemporaryDir>();
        QVERIFY(_home->isValid());
        _rig.notes->received.clear();
        _rig.call("POST", u"/admin/faults"_s, "{}");
    }

    void cleanup() {
        if (QTest::currentTestFailed())
            _rig.tellWhy(home());
        _rig.stopProgram();
        _rig.call("POST", u"/admin/faults"_s, "{}");
    }

    // The counter PC started before its network: every request fails for 12 s (the service answers
    // 500), then all is well. The orders it already had are not new.
    void startDuringAnOutage() {
        storeSession();
        _rig.call("POST", u"/admin/faults"_s, R"({"fail_500":1})");
        const qint64 before = _rig.polls();
        startProgram();
        QTest::qWait(12000);
        _rig.call("POST", u"/admin/faults"_s, "{}");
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

        const qint64 before = _rig.polls();
        startProgram();
        waitForPolls(before, 2);
        QTest::qWait(3000);
        QCOMPARE(summaries(), QStringList{u"접수하지 않은 주문 2건"_s});
    }

    // The service ends the session while the program watches: within two poll periods the sign-in
    // screen shows and the owner is told once to sign in again; nothing is polled any more.
    void revokedSession() {
        storeSession();
        const qint64 before = _rig.polls();
        startProgram();
        waitForPolls(before, 1);
        _rig.call("POST", u"/admin/sessions/revoke"_s);
        QTRY_VERIFY_WITH_TIMEOUT(onSignIn(window()), 12000);
        QTRY_COMPARE_WITH_TIMEOUT(summaries(), QStringList{u"다시 로그인해 주세요"_s}, 3000);
        window().save(shot(u"program-signed-out"_s));
        const qint64 after = _rig.polls();
        QTest::qWait(11000);
        QCOMPARE(_rig.polls(), after);
        QCOMPARE(summaries().size(), 1);
        QVERIFY(!_rig.notes->received.first().body.isEmpty());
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
        const qint64 before = _rig.polls();
        startProgram(pulse);
        waitForPolls(before, 1);
        QVERIFY(xwin::countIn(window(), railFoot, red) == 0);

        sound.stop(); // killed, as by a crash
        placeOrders(1);
        QTRY_VERIFY_WITH_TIMEOUT(summaries().contains(u"새 주문 1건"_s), 12000);
        // The first ring fails at once, the second 10 s later: then the warning.
        QTRY_VERIFY_WITH_TIMEOUT(summaries().contains(u"소리가 안 나요"_s), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(xwin::countIn(window(), railFoot, red) > 50, 3000);
        window().save(shot(u"program-sound-fails"_s));

        QVERIFY2(sound.start(&why), qPrintable(why)); // back, on the same address
        placeOrders(1);
        QTRY_VERIFY_WITH_TIMEOUT(xwin::countIn(window(), railFoot, red) == 0, 45000);
        QCOMPARE(summaries().count(u"소리가 안 나요"_s), 1);
        QCOMPARE(_rig.program.state(), QProcess::Running);
    }

    // The order list fails for 15 s at a start while the polls are healthy, with an order waiting to
    // be accepted. The top bar never claims that nothing waits; once the list can be read (by
    // itself, nothing pressed) the order is announced, once, and listed.
    void aListThatFailsAtTheStartIsReadAgain() {
        storeSession();
        placeOrders(1);
        _rig.faults(R"({"list_status":502})");
        startProgram();
        QElapsedTimer outage;
        outage.start();
        int calmSeen = 0, redSeen = 0;
        while (outage.elapsed() < 15000) {
            const QImage now = window();
            calmSeen += xwin::countIn(now, topBarLeft, calm) > 20;
            redSeen += xwin::countIn(now, topBarLeft, red) > 200; // "처리할 주문 1" from the poll's count
            QTest::qWait(300);
        }
        window().save(shot(u"program-list-failing"_s));
        QCOMPARE(summaries(), QStringList());
        QCOMPARE(calmSeen, 0);
        QVERIFY(redSeen > 0);
        _rig.faults("{}");
        QTRY_COMPARE_WITH_TIMEOUT(summaries(), QStringList{u"접수하지 않은 주문 1건"_s}, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(xwin::countIn(window(), QRect(stripX - 1, 140, 3, 600), 0xE8590C) > 20, 12000);
        QVERIFY(xwin::countIn(window(), topBarLeft, calm) == 0);
        QTest::qWait(6000);
        QCOMPARE(summaries().size(), 1);
    }

    // The service answers every request with JSON whose members cannot be read: the bar turns red
    // within three poll periods, as in an outage, and calm again once answers can be read.
    void unreadableAnswersTurnTheBarRed() {
        storeSession();
        const qint64 before = _rig.polls();
        startProgram();
        waitForPolls(before, 1);
        // Watching: a white bar (at most the red pill of the orders to handle in it).
        QTRY_VERIFY_WITH_TIMEOUT(xwin::countIn(window(), topBarLeft, red) < 15000, 5000);
        _rig.faults(R"({"wrong_shape":true})");
        QTRY_VERIFY_WITH_TIMEOUT(xwin::countIn(window(), topBarLeft, red) > 30000, 15000);
        window().save(shot(u"program-wrong-shape"_s));
        _rig.faults("{}");
        QTRY_VERIFY_WITH_TIMEOUT(xwin::countIn(window(), topBarLeft, red) < 15000, 12000);
    }

    // A mart that never had an order (the watch answers latest_id 0): its first order is heard.
    // (Last: it empties the service's orders.)
    void newMartHearsItsFirstOrder() {
        storeSession();
        QVERIFY(_rig.call("DELETE", u"/admin/orders"_s).value(u"deleted"_s).toInt() > 0);
        const qint64 before = _rig.polls();
        startProgram();
        waitForPolls(before, 2);
        QCOMPARE(summaries(), QStringList());
        placeOrders(1);
        QTRY_COMPARE_WITH_TIMEOUT(summaries(), QStringList{u"새 주문 1건"_s}, 12000);
    }
};

QTEST_GUILESS_MAIN(TrustProgram)
#include "tst_trust_program.moc"
