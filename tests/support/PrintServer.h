#pragma once
// A CUPS printing service of a test's own: a cupsd on a local socket in a temporary folder (as the
// user lp, as cupsd insists), with one queue that prints to PDF files through the cups-pdf backend
// into a folder of the test's. Programs find it through CUPS_SERVER. It needs to run as root (cupsd
// starts as root and the cups-pdf backend runs as root) and Debian's cups-daemon, cups-client and
// printer-driver-cups-pdf; `start` says why not otherwise. Header-only.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

class PrintServer {
public:
    PrintServer(const PrintServer &) = delete;
    PrintServer &operator=(const PrintServer &) = delete;
    explicit PrintServer(QString queue = QStringLiteral("TolvaneSlips")) : queue(std::move(queue)) {}
    ~PrintServer() {
        if (_cupsd.state() != QProcess::NotRunning) {
            _cupsd.terminate();
            if (!_cupsd.waitForFinished(5000))
                _cupsd.kill();
        }
        QFile::remove(queueConfig());
    }

    const QString queue;

    // The socket programs reach it on (their CUPS_SERVER).
    QString socket() const { return _dir.filePath(QStringLiteral("cups.sock")); }
    // The folder the queue's PDF files land in.
    QString out() const { return _dir.filePath(QStringLiteral("out")); }
    QStringList printed() const { return QDir(out()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time); }

    bool start(QString *why) {
#ifdef Q_OS_LINUX
        if (::geteuid() != 0) {
            *why = QStringLiteral("a CUPS of the test's own needs root (cups-pdf runs as root)");
            return false;
        }
#endif
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
        const QString lpadmin =
            QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")});
        if (cupsd.isEmpty() || lpadmin.isEmpty() || !QFile::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf"))) {
            *why = QStringLiteral(
                "CUPS with cups-pdf is not installed (cups-daemon, cups-client, printer-driver-cups-pdf)");
            return false;
        }
        if (!_dir.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        for (const char *sub : {"spool", "cache", "state", "log", "ppd", "out"})
            QDir(_dir.path()).mkpath(QString::fromLatin1(sub));
        // cupsd works as the user lp: every folder open to it.
        QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rwx"), _dir.path()});
        write(QStringLiteral("cupsd.conf"),
              QStringLiteral("LogLevel warn\nListen %1\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                  .arg(socket()));
        const QString root = _dir.path();
        write(QStringLiteral("cups-files.conf"),
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\n"
                             "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                             "TempDir %1/spool\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                             "User lp\nGroup lp\nSystemGroup root\nSandboxing Relaxed\n")
                  .arg(root));
        // The queue's own cups-pdf settings: its files go to the test's folder.
        QFile conf(queueConfig());
        if (!conf.open(QIODevice::WriteOnly)) {
            *why = QStringLiteral("cannot write ") + queueConfig();
            return false;
        }
        conf.write(QStringLiteral("Out %1\nAnonDirName %1\nLabel 0\n").arg(out()).toUtf8());
        conf.close();
#ifdef Q_OS_LINUX
        _cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        _cupsd.setProcessChannelMode(QProcess::ForwardedChannels);
        _cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), _dir.filePath(QStringLiteral("cupsd.conf")),
                             QStringLiteral("-s"), _dir.filePath(QStringLiteral("cups-files.conf"))});
        if (!_cupsd.waitForStarted(5000)) {
            *why = QStringLiteral("cupsd did not start: ") + _cupsd.errorString();
            return false;
        }
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(socket()) && !deadline.hasExpired() && _cupsd.state() == QProcess::Running)
            QTest::qWait(50);
        if (!QFile::exists(socket())) {
            *why =
                QStringLiteral("cupsd did not open its socket; see ") + _dir.filePath(QStringLiteral("log/error_log"));
            _dir.setAutoRemove(false);
            return false;
        }
        QProcess admin;
        admin.setProcessEnvironment(environment());
        admin.start(lpadmin, {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                              QStringLiteral("cups-pdf:/") + queue, QStringLiteral("-P"),
                              QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd")});
        if (!admin.waitForFinished(15000) || admin.exitCode() != 0) {
            *why =
                QStringLiteral("lpadmin could not add the queue: ") + QString::fromUtf8(admin.readAllStandardError());
            return false;
        }
        return true;
    }

    // An environment whose programs print here.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket());
        return env;
    }

private:
    QString queueConfig() const { return QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(queue); }
    void write(const QString &name, const QString &text) {
        QFile f(_dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }

    QTemporaryDir _dir;
    QProcess _cupsd;
};
