#pragma once
// The speech side of the sound helper: sentences spoken with Qt TextToSpeech, with the
// speech-dispatcher engine where there is one. Each sentence comes with its language, rate and
// volume. Making the engine may take seconds (speech-dispatcher may have to start) and may block;
// that is why it happens here, outside the program.

#include "SoundWire.h"

#include <QObject>

#include <functional>
#include <optional>

class QTextToSpeech;

class Speaker final : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(const soundwire::Message &)>;
    static inline const QString preferredEngine = QStringLiteral("speechd");

    explicit Speaker(Answer answer);
    ~Speaker() override;

    void handle(const soundwire::Message &m);

    // 0..1, where 0.5 is normal, on the engine's -1..1 scale.
    static double engineRate(double rate);

private:
    void say(const soundwire::Message &m);
    void stop();
    void finish(bool ok, const QString &why = {});

    Answer _answer;
    QTextToSpeech *_tts = nullptr;
    std::optional<quint32> _current; // the sentence being spoken
    bool _started = false;           // the engine reported it speaking the current sentence
};
