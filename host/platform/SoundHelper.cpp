/*
 * Runs the sound process and pairs each say or play request sent to it with the answer that comes
 * back. send starts the process when needed, files the waiter under the request's id in _waiting
 * and writes the framed bytes; _read takes answers from the process's output, and _watch gives up
 * requests past their deadline. Failures lead to _recycle, either directly or through _retire,
 * which holds it off until _waiting is empty. Waiters are called last, once the shared state is
 * settled, because they may call send again. Signals and the timer drive all of this, so the
 * object's thread needs a running event loop.
 */
#include "SoundHelper.h"

#include "config/Config.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcSound, "tolvane.sound", QtWarningMsg)

using soundwire::Kind;
using soundwire::Message;

// _notBefore(0) is a deadline that has already passed, so the first start needs no wait.
SoundHelper::SoundHelper(QString program, QStringList arguments, Limits limits, QObject *parent)
    : QObject(parent), _program(std::move(program)), _arguments(std::move(arguments)), _limits(limits), _notBefore(0) {
    _watchdog = new QTimer(this);
    _watchdog->setSingleShot(true);
    _watchdog->setTimerType(Qt::PreciseTimer);
    connect(_watchdog, &QTimer::timeout, this, [this] { _watch(); });
}

SoundHelper::~SoundHelper() {
    if (_process) {
        // Disconnected first, so that the end of the killed process cannot call _recycle on an
        // object that is being destroyed.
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

// True means that a process exists or was just launched, not that it is up: a failed start is
// reported through errorOccurred.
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
    // Needed beside finished, because a process that fails to start never emits finished. A crash
    // emits both signals; p is compared with _process so that a process already replaced is not
    // counted as a second failure.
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

// A waiter is kept only for a say or play that is sent. When this returns false, heard is not
// called and the caller has to act on the result itself. The id must not be one still in _waiting,
// since the new entry would take the place of the old waiter.
bool SoundHelper::send(Message m, std::function<void(bool)> heard) {
    const bool wantsAnswer = m.kind == Kind::say || m.kind == Kind::play;
    if (!wantsAnswer && !_process)
        return true; // nothing is playing or speaking: no helper is started just to stop
    if (!_ensureRunning())
        return false;
    if (wantsAnswer) {
        const std::chrono::milliseconds limit = m.kind == Kind::say ? _limits.say : _limits.play;
        _waiting[m.id] = Waiting{QDeadlineTimer(limit, Qt::PreciseTimer), std::move(heard), m.kind};
        // One timer serves all requests and must fire at the earliest deadline. With 15000 ms left
        // for a sentence, a new ring with a limit of 8000 ms shortens it to 8000; with 5000 ms
        // left for a ring, a new sentence of 20000 ms leaves it alone.
        if (!_watchdog->isActive() || _watchdog->remainingTime() > limit.count())
            _watchdog->start(limit);
    }
    const std::string bytes = soundwire::frame(m);
    _process->write(bytes.data(), qint64(bytes.size())); // buffered by QProcess until the helper has started
    return true;
}

void SoundHelper::_read() {
    if (!_process)
        return;
    const QByteArray bytes = _process->readAllStandardOutput();
    // Output arrives in arbitrary pieces, so bytes are gathered here and taken off message by
    // message.
    _buffer.append(bytes.constData(), std::size_t(bytes.size()));
    // A slot or waiter called in the loop may cause a recycle and even a new start. The loop then
    // stops, because _process is no longer the process these bytes came from.
    const QPointer<QProcess> reading = _process;
    try {
        while (reading && reading == _process) {
            const auto a = soundwire::take(_buffer);
            if (!a)
                break;
            if (a->kind != Kind::ended && a->kind != Kind::failed)
                continue;
            // This is also where a late answer ends up when _watch has already given up its
            // request, so the waiter is not told twice.
            const auto it = _waiting.find(a->id);
            if (it == _waiting.end())
                continue; // an answer to nothing we wait for
            // The waiter is moved out and its entry erased before the signal and the callbacks,
            // which may change _waiting and make the iterator invalid.
            const std::function<void(bool)> heard = std::move(it->second.heard);
            const Kind kind = it->second.kind;
            _waiting.erase(it);
            const bool ok = a->kind == Kind::ended;
            _logEnd(kind, ok, QString::fromStdString(a->text));
            if (ok)
                _failures = 0;
            Q_EMIT answered(*a);
            if (!ok) {
                // A failure may come from a lost sound server or speech-dispatcher: a new helper
                // connects afresh.
                _retire(QStringLiteral("failed: ") + QString::fromStdString(a->text));
            } else if (_retiring && _waiting.empty()) {
                // The last request out ended well, so the retirement that was put off happens now.
                // _failures was just reset to 0, so _recycle counts 1 and the next start is
                // immediate.
                _recycle(*_retiring);
            }
            if (heard)
                heard(ok); // last: a waiter may send again
        }
    } catch (const std::exception &e) {
        _recycle(QString::fromUtf8(e.what()));
    }
}

void SoundHelper::_watch() {
    // Requests past their limit are given up (their waiters learn it last, once the state is clean).
    std::vector<std::function<void(bool)>> givenUp;
    for (auto it = _waiting.begin(); it != _waiting.end();) {
        if (it->second.hungAt.hasExpired()) {
            _logEnd(it->second.kind, false, QStringLiteral("no answer in time"));
            givenUp.push_back(std::move(it->second.heard));
            it = _waiting.erase(it);
        } else {
            ++it;
        }
    }
    // Runs after the expired entries have left _waiting, so _retire sees only requests still
    // within their limit. If a ring hangs while a sentence is out, the ring is given up now and
    // the helper stays until the sentence is settled.
    if (!givenUp.empty())
        _retire(QStringLiteral("did not finish a request in time (%1 ms for a sentence, %2 ms for a ring)")
                    .arg(_limits.say.count())
                    .arg(_limits.play.count()));
    if (_waiting.empty()) {
        _watchdog->stop();
    } else {
        auto earliest = std::min_element(_waiting.begin(), _waiting.end(), [](const auto &a, const auto &b) {
            return a.second.hungAt < b.second.hungAt;
        });
        // A deadline may pass between the loop above and this line, leaving 0 ms; the timer is
        // still given at least 1.
        _watchdog->start(std::max<qint64>(1, earliest->second.hungAt.remainingTime()));
    }
    for (const auto &heard : givenUp)
        if (heard)
            heard(false);
}

void SoundHelper::_logEnd(Kind kind, bool heard, const QString &why) {
    const char *what = kind == Kind::say ? "a sentence" : "a ring";
    if (heard)
        qCDebug(lcSound) << what << "ended";
    else
        qCDebug(lcSound).noquote() << what << "was not heard:" << why;
}

// The first reason is the one kept and logged. Until the recycle the old helper stays in _process,
// so requests sent meanwhile still go to it and put off its end.
void SoundHelper::_retire(const QString &why) {
    if (_waiting.empty())
        _recycle(_retiring.value_or(why));
    else if (!_retiring)
        _retiring = why;
}

void SoundHelper::_recycle(const QString &why) {
    // With the default limits, failures in a row give waits of 0, 1000, 2000, 4000, 8000 and 16000
    // ms; the seventh would give 32000 and is cut to 30000. The shift stops at 20 so that a long
    // run of failures cannot overflow it.
    ++_failures;
    // The first restart happens at once; later ones wait, so that a helper that cannot work does
    // not take the machine's time.
    const qint64 backOff =
        _failures <= 1
            ? 0
            : std::min<qint64>(_limits.maxBackOff.count(), _limits.firstBackOff.count() << std::min(_failures - 2, 20));
    _notBefore = QDeadlineTimer(backOff, Qt::PreciseTimer);
    qCWarning(lcSound).noquote() << "the sound helper" << why << "- it is started again at the next"
                                 << (backOff == 0 ? QStringLiteral("use")
                                                  : QStringLiteral("use after %1 ms").arg(backOff));
    // Every request still out was not done; its waiter learns it (after the state is clean, since a
    // waiter may send again).
    std::map<quint32, Waiting> unanswered;
    unanswered.swap(_waiting);
    _watchdog->stop();
    // Half a message from the old helper must not be put in front of the new one's output.
    _buffer.clear();
    _retiring.reset();
    if (QProcess *p = _process) {
        // Cleared before the waiters run, so that a send from one of them starts a new process
        // instead of writing to this one.
        _process = nullptr;
        p->disconnect(this);
        // Killed, never waited for: it is reaped when it has ended, and then deleted.
        connect(p, &QProcess::finished, p, &QObject::deleteLater);
        // A process that is not running may never emit finished, so its deletion cannot depend on
        // that signal.
        if (p->state() == QProcess::NotRunning)
            p->deleteLater();
        else
            p->kill();
    }
    for (auto &[id, w] : unanswered) {
        _logEnd(w.kind, false, why);
        if (w.heard)
            w.heard(false);
    }
}
