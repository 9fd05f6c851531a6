#pragma once
// One program per user session. The first start takes a lock on a file in the user's runtime folder
// and listens on a local socket beside it; a later start (a double click while the program runs, the
// autostart entry and a manual start) finds the lock taken, asks the first program through the
// socket to come to the front, and ends. On Unix the lock is the system's own lock on the open file
// (flock): it goes with the process however that ends, and taking it writes nothing to the disk (a
// lock file with its owner written in and flushed cost milliseconds before the first frame, more
// on an old disk). Elsewhere QLockFile, whose lock left by a crashed program is stale once its
// process is gone.
//
// A folder that cannot hold the lock (a runtime folder that cannot be written) falls back on a
// socket in Linux's abstract namespace, whose name only one program can hold at a time and which goes
// with its process. Where neither can be used, the program cannot tell whether another one runs: it
// starts unguarded (`guarded` false), and then neither watches nor prints by itself.

#include <QLocalServer>
#include <QObject>
#ifndef Q_OS_UNIX
#include <QLockFile>
#endif

#include <functional>
#include <memory>

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // `folder`: where the lock and the socket live (the runtime folder when empty).
    explicit SingleInstance(const QString &folder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first program: it keeps the lock. False when another one runs: it was
    // asked to come to the front, and this one should end.
    bool claim();
    // The program holds a lock (false: it could not take one anywhere, and another may be running).
    bool guarded() const { return _guarded; }
    // The first program answers later starts from now on (again: nothing). The program listens once
    // its first frame is out; a later start meanwhile finds the lock taken and no answer yet, and
    // asks again, as it does while any first program is starting.
    void listen();

    // Stops answering later starts and lets go of the lock (the program is ending).
    void release();
    // Runs the program's last work (the preferences' last write among it), then releases: a start
    // during the ending finds the lock taken until the files are as this run leaves them.
    void releaseAfter(const std::function<void()> &lastWork);

    // The message a later start sends, and the first program's answer.
    static constexpr char raiseMessage[] = "raise\n";
    static constexpr char okMessage[] = "ok\n";

Q_SIGNALS:
    // A later start asked this program to come to the front.
    void anotherStart();

private:
    bool _tell(const QString &name);

    enum class Lock { taken, held, unusable }; // held: by another program; unusable: the folder cannot hold one
    Lock _takeLock();
    // The lock of last resort: the abstract socket's name held by listening on it.
    Lock _takeAbstractLock();
    // The name of the socket a later start asks (the abstract one once it is the lock).
    QString _name() const;

    QString _folder;
#ifdef Q_OS_UNIX
    int _lockFd = -1;
#else
    std::unique_ptr<QLockFile> _lock;
#endif
    QLocalServer _server;
    bool _guarded = true;
    bool _abstract = false; // the lock is the abstract socket, listening since the claim
};
