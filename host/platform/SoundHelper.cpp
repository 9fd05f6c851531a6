#include "SoundHelper.h"

#include "config/Config.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSound, "tolvane.sound")

using soundwire::Kind;
using soundwire::Message;

SoundHelper::SoundHelper(QString program, QStringList arguments, QString what, Limits limits, QObject *parent)
    : QObject(parent), _program(std::move(program)), _arguments(std::move(arguments)), _what(std::move(what)),
      _limits(limits), _notBefore(0) {
    _watchdog = new QTimer(this);
    _watchdog->setSingleShot(true);
    _watchdog->setTimerType(Qt::PreciseTimer);
    connect(_watchdog, &QTimer::timeout, this, [this] { _watch(); });
}

SoundHelper::~SoundHelper() {
    if (_process) {
        _process->disconnect(this);
        _process->closeWriteChannel(); // a helper that still reads ends by itself
        _process->kill();
        _process->waitForFinished(1000);
        delete _process;
    }
}

QString SoundHelper::besideProgram() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(config::appName() + QStringLiteral("-sound"));
}

qint64 SoundHelper::processId() const { return _process ? _process->processId() : 0; }

void SoundHelper::warmUp() { _ensureRunning(); }

bool SoundHelper::_ensureRunning() {
    if (_process)
        return true;
    if (!_notBefore.hasExpired())
        return false;
    auto *p = new QProcess(this);
    _process = p;
    ++_starts;
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel); // its warnings go to our log
    connect(p, &QProcess::readyReadStandardOutput, this, [this] { _read(); });
    connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError e) {
        if (p != _process)
            return;
        if (e == QProcess::FailedToStart)
            _recycle(QStringLiteral("could not be started: ") + p->errorString());
        else if (e == QProcess::Crashed)
            _recycle(QStringLiteral("crashed"));
    });
    connect(p, &QProcess::finished, this, [this, p](int code, QProcess::ExitStatus status) {
        if (p != _process)
            return;
        _recycle(status == QProcess::CrashExit ? QStringLiteral("crashed")
                                               : QStringLiteral("ended with status %1").arg(code));
    });
    p->start(_program, _arguments);
    return true;
}

bool SoundHelper::send(Message m, std::function<void(bool)> heard) {
    if (m.kind == Kind::stop && !_process)
        return true; // nothing is playing or speaking: no helper is started just to stop
    if (!_ensureRunning())
        return false;
    if (m.kind != Kind::stop) {
        _waiting[m.id] = Waiting{QDeadlineTimer(_limits.answer, Qt::PreciseTimer), std::move(heard)};
        if (!_watchdog->isActive())
            _watchdog->start(_limits.answer);
    }
    _process->write(soundwire::frame(m)); // buffered by QProcess until the helper has started
    return true;
}

void SoundHelper::_read() {
    if (!_process)
        return;
    _buffer += _process->readAllStandardOutput();
    try {
        while (const auto a = soundwire::take(_buffer)) {
            if (a->kind != Kind::ended && a->kind != Kind::failed)
                continue;
            const auto it = _waiting.find(a->id);
            if (it == _waiting.end())
                continue; // an answer to nothing we wait for
            const std::function<void(bool)> heard = std::move(it->second.heard);
            _waiting.erase(it);
            if (a->kind == Kind::failed) {
                // A failure may come from a lost sound server or speech-dispatcher: a new helper
                // connects afresh.
                Q_EMIT answered(*a);
                _recycle(QStringLiteral("failed: ") + a->text);
                if (heard)
                    heard(false);
                return;
            }
            _failures = 0;
            Q_EMIT answered(*a);
            if (heard)
                heard(true);
        }
    } catch (const std::exception &e) {
        _recycle(QString::fromUtf8(e.what()));
    }
}

void SoundHelper::_watch() {
    if (_waiting.empty())
        return;
    auto earliest = std::min_element(_waiting.begin(), _waiting.end(),
                                     [](const auto &a, const auto &b) { return a.second.hungAt < b.second.hungAt; });
    if (earliest->second.hungAt.hasExpired()) {
        _recycle(QStringLiteral("did not finish a request within %1 ms").arg(_limits.answer.count()));
        return;
    }
    _watchdog->start(std::max<qint64>(1, earliest->second.hungAt.remainingTime()));
}

void SoundHelper::_recycle(const QString &why) {
    ++_failures;
    // The first restart happens at once; later ones wait, so that a helper that cannot work does
    // not take the machine's time.
    const qint64 backOff =
        _failures <= 1
            ? 0
            : std::min<qint64>(_limits.maxBackOff.count(), _limits.firstBackOff.count() << std::min(_failures - 2, 20));
    _notBefore = QDeadlineTimer(backOff, Qt::PreciseTimer);
    qCWarning(lcSound).noquote() << "the" << _what << "helper" << why << "- it is started again at the next"
                                 << (backOff == 0 ? QStringLiteral("use")
                                                  : QStringLiteral("use after %1 ms").arg(backOff));
    // Every request still out was not done; its waiter learns it (after the state is clean, since a
    // waiter may send again).
    std::map<quint32, Waiting> unanswered;
    unanswered.swap(_waiting);
    _watchdog->stop();
    _buffer.clear();
    if (QProcess *p = _process) {
        _process = nullptr;
        p->disconnect(this);
        // Killed, never waited for: it is reaped when it has ended, and then deleted.
        connect(p, &QProcess::finished, p, &QObject::deleteLater);
        if (p->state() == QProcess::NotRunning)
            p->deleteLater();
        else
            p->kill();
    }
    for (auto &[id, w] : unanswered)
        if (w.heard)
            w.heard(false);
}
