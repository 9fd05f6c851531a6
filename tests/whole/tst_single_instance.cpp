// One program per session, in the real program: `tolvane` started twice in an Xvfb of the test's
// own with the same user folders leaves one process, whose window was brought to the front (its log
// line), and the second start ends with status 0. After the first is killed with SIGKILL (its lock
// and socket left behind), a new start runs, and a start after that again ends at once. Where the
// runtime folder cannot hold the lock, a second start still finds the first (by the name it holds)
// and ends: never two watchers.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "PrivateBus.h"
#include "XWindows.h"

using namespace Qt::StringLiterals;

class TestSingleInstance : public QObject {
    Q_OBJECT

    xwin::XServer _x;
    PrivateBus _bus;
    QTemporaryDir _home;
    QProcessEnvironment _env;

    // Starts the program; its log goes to the process's standard error.
    void start(QProcess &p) {
        p.setProcessEnvironment(_env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QStringLiteral(TOLVANE_EXE), {});
        QVERIFY2(p.waitForStarted(5000), qPrintable(p.errorString()));
    }
    // The window of a running program appears.
    void windowOf(QProcess &p) { QTRY_VERIFY_WITH_TIMEOUT(xwin::windowOf(_x.x, p.processId()) != 0, 15000); }
    // A later start ends by itself, with status 0, without a window of its own.
    void endsAtOnce() {
        QProcess second;
        start(second);
        QVERIFY2(second.waitForFinished(15000), "the second start did not end");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }
    static void stop(QProcess &p) {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(3000);
        }
    }

private Q_SLOTS:
    void initTestCase() {
        QString why;
        if (!_x.start(QSize(1280, 900), &why))
            QSKIP(qPrintable(why));
        if (!_bus.start(&why))
            QSKIP(qPrintable(why));
        QVERIFY(_home.isValid());
        _env = xwin::programEnvironment(_x.display, _home.path(), _bus.address);
        _env.insert(u"QT_LOGGING_RULES"_s, u"tolvane.app.info=true"_s);
    }

    // A second start raises the first and ends. Also where the lock file cannot be opened (a folder
    // stands in its place): the first program holds the program's name instead, and a second start
    // still ends at once, so two programs never both watch.
    void aSecondStartRaisesTheFirst_data() {
        QTest::addColumn<bool>("unusableLock");
        QTest::newRow("the lock in the runtime folder") << false;
        QTest::newRow("the lock cannot be used") << true;
    }
    void aSecondStartRaisesTheFirst() {
        QFETCH(bool, unusableLock);
        const QString lock = _env.value(u"XDG_RUNTIME_DIR"_s) + u"/tolvane.lock"_s;
        if (unusableLock) {
            QFile::remove(lock);
            QVERIFY(QDir().mkpath(lock));
        }
        QProcess first;
        start(first);
        windowOf(first);
        endsAtOnce();
        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += first.readAllStandardError()).contains("another start: the window comes to the front"), 5000);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(log.contains("cannot take the single-instance lock"), unusableLock);
        QVERIFY(!log.contains("neither watches nor prints"));
        stop(first);
        if (unusableLock)
            QVERIFY(QDir(lock).removeRecursively());
    }

    void aStaleLockIsTakenOver() {
        QProcess first;
        start(first);
        windowOf(first);
        // Killed without a chance to clean up: the lock file and the socket stay.
        first.kill();
        QVERIFY(first.waitForFinished(5000));
        QVERIFY(QFile::exists(_env.value(u"XDG_RUNTIME_DIR"_s) + u"/tolvane.lock"_s));
        QProcess next;
        start(next);
        windowOf(next);
        QCOMPARE(next.state(), QProcess::Running);
        // And it listens: a start after it ends at once.
        endsAtOnce();
        stop(next);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
