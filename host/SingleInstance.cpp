#include "SingleInstance.h"

#include "services/Log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

// The socket's name: a path in the folder where sockets are files, a per-user name elsewhere.
QString serverName(const QString &folder) {
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return QStringLiteral("tolvane-") + qEnvironmentVariable("USERNAME");
#else
    return folder + QStringLiteral("/tolvane.socket");
#endif
}

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent) : QObject(parent), _folder(folder) {
    if (_folder.isEmpty())
        _folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (_folder.isEmpty())
        _folder = QDir::tempPath();
    connect(&_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = _server.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                while (peer->canReadLine())
                    if (peer->readLine() == raiseMessage)
                        Q_EMIT anotherStart();
            });
        }
    });
}

SingleInstance::~SingleInstance() {
    _server.close();
    if (_lock)
        _lock->unlock();
}

bool SingleInstance::claim() {
    QDir().mkpath(_folder);
    _lock = std::make_unique<QLockFile>(_folder + QStringLiteral("/tolvane.lock"));
    _lock->setStaleLockTime(0); // stale only when its process is gone, never by age
    if (!_lock->tryLock(0)) {
        if (_lock->error() == QLockFile::LockFailedError) {
            if (_tell())
                return false;
            qCWarning(lcApp()) << "another start holds the lock but does not answer; ending";
            return false; // never a second watcher
        }
        // The folder cannot hold a lock: run without the guard rather than not at all.
        qCWarning(lcApp()) << "cannot take the single-instance lock in" << _folder << "error" << _lock->error();
        return true;
    }
    const QString name = serverName(_folder);
    QLocalServer::removeServer(name); // a socket file left by a program that crashed
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server.listen(name))
        qCWarning(lcApp()) << "cannot listen for later starts:" << _server.errorString();
    return true;
}

bool SingleInstance::_tell() {
    // The first program may have taken the lock a moment ago and not listen yet.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName(_folder));
        if (socket.waitForConnected(500)) {
            socket.write(raiseMessage);
            const bool sent = socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            if (sent)
                return true;
        }
        QThread::msleep(100);
    }
    return false;
}
