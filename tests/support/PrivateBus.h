#pragma once
// A D-Bus session bus of a test's (or benchmark's) own: a dbus-daemon on a socket in a temporary
// folder, with no service that it could start on demand, so nothing of the desktop's is reached
// and nothing starts behind the test's back. Header-only.

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

class PrivateBus {
public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;
    ~PrivateBus() {
        if (_process.state() != QProcess::NotRunning) {
            _process.terminate();
            if (!_process.waitForFinished(3000))
                _process.kill();
        }
    }

    // True when the bus runs and `address` is set; otherwise `why` tells what is missing.
    bool start(QString *why) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty()) {
            *why = QStringLiteral("dbus-daemon is not installed (package dbus)");
            return false;
        }
        if (!_dir.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        const QString config = _dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            *why = QStringLiteral("cannot write ") + config;
            return false;
        }
        file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                       .arg(_dir.path())
                       .toUtf8());
        file.close();
#ifdef Q_OS_LINUX
        // Ends with us even when we end abruptly (a crash, a time limit).
        _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        _process.start(program, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address")});
        QDeadlineTimer deadline(5000);
        while (!_process.canReadLine() && !deadline.hasExpired() && _process.state() != QProcess::NotRunning)
            _process.waitForReadyRead(100);
        if (!_process.canReadLine()) {
            *why =
                QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(_process.readAllStandardError());
            return false;
        }
        address = QString::fromUtf8(_process.readLine()).trimmed();
        return true;
    }

    QString address; // "unix:path=...,guid=..."
    qint64 pid() const { return _process.processId(); }

private:
    QTemporaryDir _dir;
    QProcess _process;
};
