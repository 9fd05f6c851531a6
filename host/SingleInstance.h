#pragma once
// One program per user session. The first start takes a lock file in the user's runtime folder and
// listens on a local socket beside it; a later start (a double click while the program runs, the
// autostart entry and a manual start) finds the lock taken, asks the first program through the
// socket to come to the front, and ends. A lock left by a program that crashed is stale (its
// process is gone) and is taken over. QLockFile and QLocalServer work alike on Linux, macOS and
// Windows.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <functional>
#include <memory>

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // `folder`: where the lock and the socket live (the runtime folder when empty).
    explicit SingleInstance(const QString &folder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first program: it keeps the lock and listens. False when another one
    // runs: it was asked to come to the front, and this one should end.
    bool claim();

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
    void _listen();
    bool _tell();

    QString _folder;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer _server;
};
