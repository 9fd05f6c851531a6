#pragma once
// A private PulseAudio server with one null sink, so that sound and speech really play in tests
// on machines without a sound card (and never on a developer's speakers). It is started only where
// the `pulseaudio` program is installed; start() sets PULSE_SERVER for this process and the
// programs it starts, so call it before anything touches Qt's audio.

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

class SoundServer {
public:
    // True when a sound server is ready; otherwise `why` tells what is missing. After stop() it
    // starts again on the same socket.
    bool start(QString *why) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) {
            *why = QStringLiteral("pulseaudio is not installed");
            return false;
        }
        if (!_dir.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        const QString socket = _dir.filePath(QStringLiteral("native"));
        QFile::remove(socket); // left by an earlier run of this server
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), _dir.path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), _dir.path());
        env.insert(QStringLiteral("PULSE_STATE_PATH"), _dir.path());
        _process.setProcessEnvironment(env);
        _process.setStandardErrorFile(_dir.filePath(QStringLiteral("pulseaudio.log")));
#ifdef Q_OS_LINUX
        // Ends with us even when we end abruptly (a crash, a time limit).
        _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        _process.start(program,
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"), QStringLiteral("-L"),
                        QStringLiteral("module-null-sink sink_name=test"), QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket});
        if (!_process.waitForStarted(5000)) {
            *why = QStringLiteral("pulseaudio did not start: ") + _process.errorString();
            return false;
        }
        QDeadlineTimer deadline(5000);
        while (!QFile::exists(socket) && !deadline.hasExpired() && _process.state() == QProcess::Running)
            QTest::qWait(20);
        if (!QFile::exists(socket)) {
            *why = QStringLiteral("pulseaudio did not open its socket; see ") + _dir.filePath("pulseaudio.log");
            _dir.setAutoRemove(false);
            return false;
        }
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        return true;
    }

    QString folder() const { return _dir.path(); }

    // Ends the server at once, as a crash would (its socket file stays behind).
    void stop() {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(3000);
        }
    }

    ~SoundServer() {
        if (_process.state() != QProcess::NotRunning) {
            _process.terminate();
            if (!_process.waitForFinished(3000))
                _process.kill();
        }
    }

private:
    QTemporaryDir _dir;
    QProcess _process;
};
