#pragma once
// What a run of the program (in a benchmark or a whole-program test) leaves running once the program
// has ended: its sound helper
// starts speech-dispatcher (through libspeechd, on the run's private runtime folder), which forks
// into the background with an output module of its own (espeak-ng) and outlives the program. A run
// ends them: every process whose command line or environment names the run's folder (the module's
// environment holds the runtime folder it was started with), and their children.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QThread>

#include <csignal>

namespace leftovers {

// Every process of ours, with its parent, its name (as the kernel keeps it, 15 bytes at most), its
// command line and its environment (each with its parts joined by spaces).
struct Process {
    qint64 pid = 0;
    qint64 parent = 0;
    QByteArray name;
    QByteArray command;
    QByteArray environment;
};

inline QList<Process> processes() {
    QList<Process> all;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
        QByteArray command = cmdline.readAll();
        command.replace('\0', ' ');
        QByteArray environment = environ.open(QIODevice::ReadOnly) ? environ.readAll() : QByteArray();
        environment.replace('\0', ' ');
        const qsizetype open = s.indexOf('('), close = s.lastIndexOf(')');
        all << Process{pid, fields.size() > 1 ? fields[1].toLongLong() : 0, s.mid(open + 1, close - open - 1), command,
                       environment};
    }
    return all;
}

namespace detail {

// The processes whose command line or environment names `folder`, and their children; never this one
// nor those it started itself (a sound server it ends on its own).
inline QList<qint64> startedIn(const QString &folder) {
    const QList<Process> all = processes();
    const QByteArray name = folder.toUtf8();
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> found;
    for (const Process &p : all)
        if (p.pid != self && p.parent != self && (p.command.contains(name) || p.environment.contains(name)))
            found << p.pid;
    for (qsizetype i = 0; i < found.size(); ++i)
        for (const Process &p : all)
            if (p.parent == found[i] && !found.contains(p.pid))
                found << p.pid;
    return found;
}

} // namespace detail

// Ends what a run left running in `folder` (asked to end, and killed after a second), and returns how
// many processes that was. Call it once the program itself has ended.
inline int end(const QString &folder) {
    const QList<qint64> left = detail::startedIn(folder);
    for (const qint64 pid : left)
        ::kill(pid_t(pid), SIGTERM);
    for (int wait = 0; wait < 20; ++wait) {
        bool any = false;
        for (const qint64 pid : left)
            any = any || ::kill(pid_t(pid), 0) == 0;
        if (!any)
            return int(left.size());
        QThread::msleep(50);
    }
    for (const qint64 pid : left)
        ::kill(pid_t(pid), SIGKILL);
    return int(left.size());
}

// All that the guards below ended so far.
inline int &ended() {
    static int ended = 0;
    return ended;
}

// Ends the leftovers of a run's folder when it goes out of scope: declared after the folder and
// before the program's QProcess, it runs once the program has ended and before the folder goes.
class EndWith {
public:
    explicit EndWith(QString folder) : _folder(std::move(folder)) {}
    EndWith(const EndWith &) = delete;
    EndWith &operator=(const EndWith &) = delete;
    ~EndWith() { ended() += end(_folder); }

private:
    QString _folder;
};

} // namespace leftovers
