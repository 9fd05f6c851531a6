#pragma once
// The sound helper process (`tolvane-sound`), seen from the program: started on first use, fed
// requests (see sound/SoundWire.h), and watched. One helper serves both the new-order sound and
// speech (HelperAudio and HelperSpeech share it). A helper that dies or breaks the stream is killed at
// once; one that answers a request with a failure, or leaves a request unanswered for longer than the
// limit of its kind, has that request given up at once and is killed as soon as it has no other
// request out (a ring under way is not lost to a sentence that failed, nor the other way round). Either
// way it is started afresh at the next use, after a back-off that doubles with every failure in a row
// (and is forgotten after a request that ended well). Each of these is logged as a warning. Nothing
// here ever waits for the helper: a crash or hang inside the speech or audio stack costs at most the
// requests under way. Each request's end is logged at the debug level ("a ring ended", "a sentence
// was not heard: …").

#include "sound/SoundWire.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QProcess;
class QTimer;

class SoundHelper final : public QObject {
    Q_OBJECT
public:
    struct Limits {
        std::chrono::milliseconds say{20000};         // a sentence unanswered this long: hung
        std::chrono::milliseconds play{8000};         // a ring unanswered this long: hung
        std::chrono::milliseconds firstBackOff{1000}; // before the second start after a failure
        std::chrono::milliseconds maxBackOff{30000};
    };

    // `program` with `arguments`.
    SoundHelper(QString program, QStringList arguments, Limits limits, QObject *parent = nullptr);
    ~SoundHelper() override;

    // The helper beside the running executable.
    static QString besideProgram();

    // Starts the helper if it is not running and no back-off is under way.
    void warmUp();
    // Sends a say or play (answered, and watched for the limit of its kind) or a stop (not answered;
    // dropped when no helper runs). False, and nothing sent, while a restart waits for its back-off to pass.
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
    void _logEnd(soundwire::Kind kind, bool heard, const QString &why);
    void _retire(const QString &why);
    void _recycle(const QString &why);

    const QString _program;
    const QStringList _arguments;
    const Limits _limits;
    QPointer<QProcess> _process;
    std::string _buffer;
    std::optional<QString> _retiring; // why the helper goes once nothing is out
    struct Waiting {
        QDeadlineTimer hungAt;
        std::function<void(bool)> heard;
        soundwire::Kind kind; // say or play
    };
    std::map<quint32, Waiting> _waiting; // by id
    QTimer *_watchdog = nullptr;
    QDeadlineTimer _notBefore; // no start before this (back-off)
    int _failures = 0;         // in a row
    int _starts = 0;
    quint32 _lastId = 0;
};

Q_DECLARE_LOGGING_CATEGORY(lcSound)
