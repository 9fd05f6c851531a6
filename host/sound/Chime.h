#pragma once
// The ringing side of the sound helper: the app's short sounds (carried by the helper as resources,
// ":/sounds/new_order.wav") played with QSoundEffect at the volume of each request.
//
// Where the sound server has gone away, QSoundEffect reports a play as finished at once without a
// sound, and keeps doing so for a while after the server is back. A play that ends in less than half
// the sound's length without being stopped is therefore answered as failed, so that the program
// starts a new helper, which plays as soon as the server is there again.

#include "SoundWire.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <optional>

class QSoundEffect;

class Chime final : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(const soundwire::Message &)>;

    explicit Chime(Answer answer);
    ~Chime() override;

    void handle(const soundwire::Message &m);

private:
    void play(const soundwire::Message &m);
    void finish(bool ok, const QString &why = {});
    void played();

    // How long a WAV resource plays, in milliseconds (0 when its header cannot be read).
    static qint64 lengthOf(const QString &path);

    Answer _answer;
    QSoundEffect *_effect = nullptr;
    std::optional<quint32> _current; // the play under way
    QElapsedTimer _since;            // since the play was asked for
    qint64 _length = 0;              // of the sound being played, in milliseconds
};
