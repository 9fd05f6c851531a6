// The chime where libcanberra does not exist (macOS, Windows): the app's short sounds played with
// Qt Multimedia's QSoundEffect, on the helper's Qt event loop, from the file below the helper's sounds
// folder at the volume of each request.
//
// Where the sound server has gone away, QSoundEffect reports a play as finished at once without a
// sound, and keeps doing so for a while after the server is back: such a play is answered as failed
// (see playedOut), so that the program starts a new helper.

#include "Parts.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMediaDevices>
#include <QObject>
#include <QSoundEffect>
#include <QUrl>

#include <optional>
#include <utility>

namespace sound {

namespace {

using soundwire::Kind;
using soundwire::Message;

class QtChime final : public Part {
public:
    QtChime(Answer answer, std::string sounds) : _answer(std::move(answer)), _sounds(std::move(sounds)) {}

    void handle(const Message &m) override {
        if (m.kind == Kind::play) {
            play(m);
        } else if (m.kind == Kind::stopPlaying) {
            const auto stopped = std::exchange(_current, std::nullopt);
            if (_effect)
                _effect->stop();
            _current = stopped;
            finish(true);
        }
    }

    void close(std::chrono::milliseconds) override { _effect.reset(); }

private:
    void finish(bool ok, std::string why = {}) {
        if (_current)
            _answer(soundwire::answer(*std::exchange(_current, std::nullopt), ok, std::move(why)));
    }

    void played() {
        if (!_current)
            return;
        if (playedOut(_since.elapsed(), _length))
            finish(true);
        else
            finish(false, "the sound ended at once: no working audio output");
    }

    void play(const Message &m) {
        // A sound still playing starts again from the beginning: the earlier play ends here.
        const auto earlier = std::exchange(_current, std::nullopt);
        if (_effect)
            _effect->stop();
        _current = earlier;
        finish(true);
        _current = m.id;
        const std::string path = soundFile(_sounds, m.text);
        if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile()) {
            finish(false, "no sound " + m.text);
            return;
        }
        if (QMediaDevices::audioOutputs().isEmpty()) {
            finish(false, "no audio output");
            return;
        }
        if (!_effect) {
            _effect = std::make_unique<QSoundEffect>();
            QObject::connect(_effect.get(), &QSoundEffect::playingChanged, _effect.get(), [this] {
                if (!_effect->isPlaying())
                    played();
            });
            QObject::connect(_effect.get(), &QSoundEffect::statusChanged, _effect.get(), [this] {
                if (_effect->status() == QSoundEffect::Error)
                    finish(false, "the sound could not be played");
            });
        }
        const QUrl source = QUrl::fromLocalFile(QString::fromStdString(path));
        if (_effect->source() != source)
            _effect->setSource(source); // loads in the background; play() below starts once loaded
        if (_effect->status() == QSoundEffect::Error) {
            finish(false, "the sound could not be loaded");
            return;
        }
        _effect->setVolume(float(volumeOf(m.volume)));
        _length = wavLength(path);
        _since.start();
        _effect->play();
    }

    Answer _answer;
    const std::string _sounds;
    std::unique_ptr<QSoundEffect> _effect;
    std::optional<std::uint32_t> _current; // the play under way
    QElapsedTimer _since;                  // since the play was asked for
    qint64 _length = 0;                    // of the sound being played, in milliseconds
};

} // namespace

std::unique_ptr<Part> makeChime(Answer answer, std::string sounds) {
    return std::make_unique<QtChime>(std::move(answer), std::move(sounds));
}

} // namespace sound
