#include "SingleInstance.h"

#include "config/Config.h"
#include "services/Log.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// The socket's name: a path in the folder where sockets are files, a per-user name elsewhere.
QString serverName(const QString &folder) {
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return config::appName() + u'-' + qEnvironmentVariable("USERNAME");
#else
    return folder + u'/' + config::appName() + QStringLiteral(".socket");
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
                    if (peer->readLine() == raiseMessage) {
                        peer->write(okMessage);
                        Q_EMIT anotherStart();
                    }
            });
        }
    });
}

SingleInstance::~SingleInstance() { release(); }

QString SingleInstance::_name() const {
    // The abstract socket's name stands for the folder, so that programs of one folder find each other.
    if (!_abstract)
        return serverName(_folder);
    const QByteArray folder = QCryptographicHash::hash(_folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return config::appName() + u'-' + QString::fromLatin1(folder);
}

SingleInstance::Lock SingleInstance::_takeAbstractLock() {
#ifdef Q_OS_LINUX
    if (_server.isListening())
        return Lock::taken;
    _abstract = true;
    _server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (_server.listen(_name()))
        return Lock::taken;
    if (_server.serverError() == QAbstractSocket::AddressInUseError)
        return Lock::held;
    qCWarning(lcApp()) << "cannot hold the program's name either:" << _server.errorString();
#endif
    _abstract = false;
    return Lock::unusable;
}

SingleInstance::Lock SingleInstance::_takeLock() {
    const QString path = _folder + QStringLiteral("/tolvane.lock");
#ifdef Q_OS_UNIX
    if (_lockFd < 0)
        _lockFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_lockFd < 0)
        return Lock::unusable;
    if (::flock(_lockFd, LOCK_EX | LOCK_NB) == 0)
        return Lock::taken;
    return errno == EWOULDBLOCK ? Lock::held : Lock::unusable;
#else
    if (!_lock) {
        _lock = std::make_unique<QLockFile>(path);
        _lock->setStaleLockTime(0); // stale only when its process is gone, never by age
    }
    if (_lock->tryLock(0))
        return Lock::taken;
    return _lock->error() == QLockFile::LockFailedError ? Lock::held : Lock::unusable;
#endif
}

bool SingleInstance::claim() {
    QDir().mkpath(_folder);
    // The first program may be starting (not listening yet) or ending (not answering any more): ask
    // again for a while, and take the lock as soon as it is free.
    const QDeadlineTimer deadline(5000);
    for (;;) {
        Lock lock = _takeLock();
        if (lock == Lock::unusable) {
            // The folder cannot hold a lock: the abstract socket's name is the lock instead.
            qCWarning(lcApp()) << "cannot take the single-instance lock in" << _folder;
            lock = _takeAbstractLock();
        }
        if (lock == Lock::taken)
            return true;
        if (lock == Lock::unusable) {
            // No lock anywhere: run rather than not at all, but without watching (another may be).
            _guarded = false;
            return !_tell(_name());
        }
        if (_tell(_name()))
            return false;
        if (deadline.hasExpired())
            break;
        QThread::msleep(100);
    }
    qCWarning(lcApp()) << "another start holds the lock but does not answer; ending";
    return false; // never a second watcher
}

void SingleInstance::release() {
    _server.close(); // later starts no longer count on this program
#ifdef Q_OS_UNIX
    if (_lockFd >= 0) {
        ::close(_lockFd); // the lock goes with the file's last descriptor; the file stays for the next
        _lockFd = -1;
    }
#else
    if (_lock)
        _lock->unlock();
#endif
}

void SingleInstance::releaseAfter(const std::function<void()> &lastWork) {
    lastWork();
    release();
}

void SingleInstance::listen() {
    if (_server.isListening() || !_guarded)
        return;
    const QString name = serverName(_folder);
    QLocalServer::removeServer(name); // a socket file left by a program that crashed
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server.listen(name))
        qCWarning(lcApp()) << "cannot listen for later starts:" << _server.errorString();
}

bool SingleInstance::_tell(const QString &name) {
    QLocalSocket socket;
#ifdef Q_OS_LINUX
    if (_abstract)
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
#endif
    socket.connectToServer(name);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(raiseMessage);
    if (!socket.waitForBytesWritten(1000))
        return false;
    // Counted only when the first program answers: one that is ending may take the message and
    // never act on it.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(2000))
            return false;
    return socket.readLine() == okMessage;
}
