#pragma once
// The real program on a desktop of a whole-program test's own: the demo service on the API address
// the program was built with (no simulated orders), an Xvfb, a private session bus carrying a
// notification service of the test's, and `tolvane` started there with a home of its own on a
// stored session. Header-only; link X11::X11 and Qt6::DBus and build NotificationServer.h in.
//
//     ProgramRig rig;
//     QString skip;
//     QVERIFY2(rig.startDesktop(&skip), qPrintable(skip)); // or QSKIP when a part is missing
//     rig.storeSession(home);
//     QVERIFY2(rig.startProgram(home, pulse), qPrintable(rig.failure));
//     rig.placeOrders(1);
//     QTRY_VERIFY(rig.notes->received.size() == 1);

#include "BuiltInApi.h"
#include "DemoCall.h"
#include "Leftovers.h"
#include "NotificationServer.h"
#include "PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMap>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "XWindows.h"

class ProgramRig {
public:
    xwin::XServer x;
    PrivateBus bus;
    std::unique_ptr<NotificationServer> notes;
    QProcess service;
    QProcess program;
    Window window = 0;
    QNetworkAccessManager network;
    QString api;
    QString token; // of the last session stored
    QString failure;
    QMap<QString, QString> extraEnvironment; // set for the program on top of the desktop's
    QSize screen{1600, 1000};                // the X server's screen, set before startDesktop

    ProgramRig() = default;
    ProgramRig(const ProgramRig &) = delete;
    ProgramRig &operator=(const ProgramRig &) = delete;
    ~ProgramRig() {
        stopProgram();
        notes.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
        service.terminate();
        if (!service.waitForFinished(5000))
            service.kill();
    }

    // The service, the X server, the bus and the notification service. False with `why` when a part
    // cannot run on this machine (the test then skips).
    bool startDesktop(QString *why) {
        const int port = builtInApi::freePort(why);
        if (!port)
            return false;
        api = QStringLiteral("http://127.0.0.1:%1").arg(port);
        service.start(QStringLiteral(TOLVANE_DEMO_SERVICE),
                      {QStringLiteral("--port"), QString::number(port), QStringLiteral("--db"),
                       QStringLiteral(":memory:"), QStringLiteral("--order-every"), QStringLiteral("0")});
        if (!service.waitForStarted(5000)) {
            *why = QStringLiteral("the demo service did not start: ") + service.errorString();
            return false;
        }
        QDeadlineTimer deadline(20000);
        while (!service.canReadLine() && !deadline.hasExpired())
            service.waitForReadyRead(100);
        if (!service.readLine().startsWith("listening on")) {
            *why = QStringLiteral("the demo service did not listen");
            return false;
        }
        if (!x.start(screen, why) || !bus.start(why))
            return false;
        notes = std::make_unique<NotificationServer>(bus.address);
        if (!notes->serve()) {
            *why = QStringLiteral("the notification service could not be set up");
            return false;
        }
        return true;
    }

    // A request to the demo service; its answer as a JSON object (empty when none came).
    QJsonObject call(const QByteArray &verb, const QString &path, const QByteArray &body = {}) {
        return demoCall(network, api + path, verb, body);
    }
    // New-order polls the service has answered so far.
    qint64 polls() { return call("GET", QStringLiteral("/admin/polls")).value(QStringLiteral("watch")).toInteger(-1); }
    // Places `count` orders now: how many the service placed.
    qsizetype placeOrders(int count) {
        return call("POST", QStringLiteral("/admin/orders"), QStringLiteral("{\"count\":%1}").arg(count).toUtf8())
            .value(QStringLiteral("ids"))
            .toArray()
            .size();
    }
    QStringList summaries(qsizetype from = 0) const {
        QStringList out;
        for (qsizetype i = from; i < notes->received.size(); ++i)
            out << notes->received.at(i).summary;
        return out;
    }

    // The preferences file of the program with its home in `home`.
    static QString preferencesFile(const QString &home) {
        return folder(home, QStringLiteral("XDG_CONFIG_HOME/pindumart/tolvane")) + QStringLiteral("/tolvane.ini");
    }

    // Signs in at the service and stores the session in `home` as a program without a keychain does.
    // No order is left waiting to be accepted (the seeded ones are accepted), so the notifications a
    // test counts are its own orders'. False when the sign-in failed.
    bool storeSession(const QString &home) {
        token = call("POST", QStringLiteral("/marts/auth/login"), R"({"login_id":"demo","login_pw":"demo1234"})")
                    .value(QStringLiteral("token"))
                    .toString();
        if (token.isEmpty())
            return false;
        acceptWaitingOrders(network, api, token);
        QSettings ini(preferencesFile(home), QSettings::IniFormat);
        ini.setValue(QStringLiteral("rada.token"), token);
        ini.setValue(QStringLiteral("rada.token_place"), QStringLiteral("file"));
        ini.setValue(QStringLiteral("rada.mart_name"), QStringLiteral("한울 동네마트 망원점"));
        return true;
    }

    // Starts the program with its home in `home` and `pulse` as its sound server (none when empty),
    // and waits for its window. Its output goes to home/program.log. False with `failure`.
    bool startProgram(const QString &home, const QString &pulse = {}) {
        QProcessEnvironment env = xwin::programEnvironment(x.display, home, bus.address);
        _home = home;
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder(home, QStringLiteral("run")));
        env.insert(QStringLiteral("PULSE_SERVER"),
                   pulse.isEmpty() ? QStringLiteral("unix:") + home + QStringLiteral("/no-sound-server") : pulse);
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tolvane.*=true"));
        for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it)
            env.insert(it.key(), it.value());
        program.setProcessEnvironment(env);
        program.setStandardOutputFile(home + QStringLiteral("/program.log"), QIODevice::Append);
        program.setStandardErrorFile(home + QStringLiteral("/program.log"), QIODevice::Append);
        program.start(QStringLiteral(TOLVANE_EXE), {});
        if (!program.waitForStarted(5000)) {
            failure = program.errorString();
            return false;
        }
        QDeadlineTimer deadline(15000);
        while ((window = xwin::windowOf(x.x, program.processId())) == 0 && !deadline.hasExpired())
            QTest::qWait(50);
        if (!window)
            failure = QStringLiteral("no window within 15 s");
        return window != 0;
    }

    // Runs xdotool against the test's X server.
    bool xdotool(const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.display);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Signs in on the sign-in screen with the demo account, with the keyboard as the owner does (the
    // id field has the focus; Enter moves on to the password, Enter there signs in).
    bool signIn() {
        const QString w = QString::number(window);
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), w}) &&
               xdotool(
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("demo")}) &&
               xdotool({QStringLiteral("key"), QStringLiteral("Return")}) &&
               xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                        QStringLiteral("demo1234")}) &&
               xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    }

    // Sets the demo service's faults (an empty object lifts them all).
    void faults(const QByteArray &json) { call("POST", QStringLiteral("/admin/faults"), json); }

    // Ends the program and what it left running in its home (the speech-dispatcher that its sound
    // helper started there, with its modules).
    void stopProgram() {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(3000);
        }
        if (!_home.isEmpty())
            leftovers::end(_home);
    }

    // What a failed test prints: the program's state and the end of its log.
    void tellWhy(const QString &home) {
        QTest::qWait(200); // the program's end, if it ended, is noticed
        qInfo("program: state %d, exit status %d, exit code %d", int(program.state()), int(program.exitStatus()),
              program.exitCode());
        QFile log(home + QStringLiteral("/program.log"));
        if (log.open(QIODevice::ReadOnly))
            qInfo("program's log:\n%s", log.readAll().right(6000).constData());
        qInfo("notifications: %s", qPrintable(summaries().join(QStringLiteral(" | "))));
    }

    // A folder below `home`, made and kept to its owner.
    static QString folder(const QString &home, const QString &name) {
        const QString path = home + u'/' + name;
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private:
    QString _home; // of the program started last
};
