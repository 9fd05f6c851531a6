// The host executable as the owner starts it, in a real X server (Xvfb started by the test): its
// one window opens with the start-up options (1280x820, centred, titled), and closing that window
// ends the program with exit status 0.

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "PrivateBus.h"
#include "XWindows.h"

class ProgramTest : public QObject {
    Q_OBJECT

    xwin::XServer _server;
    PrivateBus _bus;
    QTemporaryDir _home;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(_home.isValid());
        QString why;
        if (!_server.start(QSize(1600, 1000), &why) || !_bus.start(&why))
            QSKIP(qPrintable(why));
    }

    void opensItsWindowAndEndsWhenItCloses() {
        QProcess program;
        program.setProcessEnvironment(xwin::programEnvironment(_server.display, _home.path(), _bus.address));
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(TOLVANE_EXE), {});
        QVERIFY2(program.waitForStarted(5000), qPrintable(program.errorString()));
        auto stop = qScopeGuard([&] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(3000);
            }
        });

        Window window = 0;
        QTRY_VERIFY_WITH_TIMEOUT((window = xwin::windowOf(_server.x, program.processId())) != 0, 15000);
        // The start-up options: 1280x820 centred on the 1600x1000 screen with the title bar a window
        // manager would put on (a typical one: this screen has no window manager), at least 1000x640,
        // titled.
        QCOMPARE(xwin::geometryOf(_server.x, window), QRect((1600 - 1280 - 8) / 2, (1000 - 820 - 36) / 2, 1280, 820));
        QCOMPARE(xwin::minimumSizeOf(_server.x, window), QSize(1000, 640));
        QCOMPARE(xwin::titleOf(_server.x, window), QStringLiteral("핀두마트 사장님"));

        xwin::askToClose(_server.x, window);
        QVERIFY2(program.waitForFinished(10000), "the program did not end when its window closed");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "tst_program.moc"
