#pragma once
// One sound helper process (`tolvane-sound speech` or `tolvane-sound chime`), seen from the program:
// started on first use, fed one request at a time (see sound/SoundWire.h), and watched. A helper
// that dies, answers a request with a failure, breaks the stream or leaves a request unanswered for
// longer than the limit is killed and started afresh at the next use, after a back-off that doubles
// with every failure in a row (and is forgotten after a request that ended well). Each of these is
// logged as a warning. Nothing here ever waits for the helper: a crash or hang inside the speech or
// audio stack costs at most the request under way.

#include "sound/SoundWire.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>

class QProcess;
class QTimer;

class SoundHelper final : public QObject {
    Q_OBJECT
public:
    struct Limits {
        std::chrono::milliseconds answer{20000};      // a say or play unanswered this long: hung
        std::chrono::milliseconds firstBackOff{1000}; // before the second start after a failure
        std::chrono::milliseconds maxBackOff{30000};
    };

    // `program` with `arguments`; `what` names the helper in the log ("speech", "chime").
    SoundHelper(QString program, QStringList arguments, QString what, Limits limits, QObject *parent = nullptr);
    ~SoundHelper() override;

    // The helper beside the running executable.
    static QString besideProgram();

    // Starts the helper if it is not running and no back-off is under way.
    void warmUp();
    // Sends a say or play (answered, and watched for the limit) or a stop (not answered; dropped
    // when no helper runs). False, and nothing sent, while a restart waits for its back-off to pass.
    // `heard` learns once whether a say or play was done: true when the helper answered that it
    // ended, false when it answered that it failed, or died, hung or broke the stream before it
    // answered.
    bool send(soundwire::Message message, std::function<void(bool)> heard = {});
    quint32 nextId() { return ++_lastId; }

    // For tests: the running helper's process id (0 when none), the helpers started so far, and
    // the requests waiting for an answer.
    qint64 processId() const;
    int starts() const { return _starts; }
    int waiting() const { return int(_waiting.size()); }

Q_SIGNALS:
    void answered(const soundwire::Message &answer);

private:
    bool _ensureRunning();
    void _read();
    void _watch();
    void _recycle(const QString &why);

    const QString _program;
    const QStringList _arguments;
    const QString _what;
    const Limits _limits;
    QPointer<QProcess> _process;
    QByteArray _buffer;
    struct Waiting {
        QDeadlineTimer hungAt;
        std::function<void(bool)> heard;
    };
    std::map<quint32, Waiting> _waiting; // by id
    QTimer *_watchdog = nullptr;
    QDeadlineTimer _notBefore; // no start before this (back-off)
    int _failures = 0;         // in a row
    int _starts = 0;
    quint32 _lastId = 0;
};

Q_DECLARE_LOGGING_CATEGORY(lcSound)
