// The speaker where libspeechd does not exist (macOS, Windows): sentences spoken with Qt
// TextToSpeech and the platform's engine, on the helper's Qt event loop. Making the engine may take
// seconds and may block; that is why it happens here, outside the program.

#include "Parts.h"

#include <QLocale>
#include <QTextToSpeech>

#include <algorithm>
#include <optional>
#include <utility>

namespace sound {

namespace {

using soundwire::Kind;
using soundwire::Message;

// The engine's locale for `wanted`: the same language and country, else the same language.
std::optional<QLocale> match(const QList<QLocale> &available, const QLocale &wanted) {
    auto it = std::find_if(available.begin(), available.end(), [&](const QLocale &l) {
        return l.language() == wanted.language() && l.territory() == wanted.territory();
    });
    if (it == available.end())
        it = std::find_if(available.begin(), available.end(),
                          [&](const QLocale &l) { return l.language() == wanted.language(); });
    if (it == available.end())
        return std::nullopt;
    return *it;
}

class QtSpeaker final : public Part {
public:
    explicit QtSpeaker(Answer answer) : _answer(std::move(answer)) {
        if (QTextToSpeech::availableEngines().isEmpty())
            return;
        _tts = std::make_unique<QTextToSpeech>();
        QObject::connect(_tts.get(), &QTextToSpeech::stateChanged, _tts.get(), [this](QTextToSpeech::State state) {
            if (!_current)
                return;
            if (state == QTextToSpeech::Speaking)
                _started = true;
            else if (state == QTextToSpeech::Ready && _started)
                finish(true);
            else if (state == QTextToSpeech::Error)
                finish(false, "speech engine: " + _tts->errorString().toStdString());
        });
    }

    void handle(const Message &m) override {
        if (m.kind == Kind::say)
            say(m);
        else if (m.kind == Kind::stopSaying)
            stop();
    }

    void close(std::chrono::milliseconds) override { _tts.reset(); }

private:
    void finish(bool ok, std::string why = {}) {
        if (!_current)
            return;
        _started = false;
        _answer(soundwire::answer(*std::exchange(_current, std::nullopt), ok, std::move(why)));
    }

    void say(const Message &m) {
        finish(true); // a sentence still being spoken gives way to the new one (say() interrupts it)
        _current = m.id;
        if (!_tts) {
            finish(false, "no speech engine");
            return;
        }
        if (_tts->state() == QTextToSpeech::Error) {
            finish(false, "speech engine: " + _tts->errorString().toStdString());
            return;
        }
        const QLocale wanted(QString::fromStdString(m.language));
        const std::optional<QLocale> locale =
            wanted.language() == QLocale::C ? std::nullopt : match(_tts->availableLocales(), wanted);
        if (!locale) {
            finish(false, "the speech engine has no voice for " + m.language);
            return;
        }
        if (_tts->locale() != *locale)
            _tts->setLocale(*locale);
        _tts->setRate(dispatcherRate(m.rate) / 100.0);
        _tts->setVolume(volumeOf(m.volume));
        _tts->say(QString::fromStdString(m.text));
    }

    void stop() {
        if (_tts && _tts->state() != QTextToSpeech::Error)
            _tts->stop();
        finish(true);
    }

    Answer _answer;
    std::unique_ptr<QTextToSpeech> _tts;
    std::optional<std::uint32_t> _current; // the sentence being spoken
    bool _started = false;                 // the engine reported it speaking the current sentence
};

} // namespace

std::unique_ptr<Part> makeSpeaker(Answer answer) { return std::make_unique<QtSpeaker>(std::move(answer)); }

} // namespace sound
