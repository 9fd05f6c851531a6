/*
 * Speaks one sentence at a time through Qt's speech engine and answers each request through the
 * callback given at construction. say() stores the request's id in _current, the engine's state
 * changes report how the speaking went, and finish() empties _current as it answers, so a second
 * finish() for the same sentence does nothing. There are no locks: handle() and the engine's
 * signals have to arrive on one thread.
 */
#include "Speaker.h"

#include <QLocale>
#include <QTextToSpeech>

#include <algorithm>
#include <cmath>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

using soundwire::Kind;
using soundwire::Message;

namespace {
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
} // namespace

double Speaker::engineRate(double rate) {
    // Whole hundredths; the speechd engine keeps hundredths cut toward zero, so a billionth outward
    // keeps -0.1 from becoming -0.09.
    double r = std::round((std::clamp(rate, 0.0, 1.0) * 2 - 1) * 100) / 100;
    if (r != 0)
        r += r > 0 ? 1e-9 : -1e-9;
    // Rate 1.0 comes here as 1.000000001 and is brought back to 1; rate 0.45 gives -0.1 and leaves
    // as -0.100000001.
    return std::clamp(r, -1.0, 1.0);
}

Speaker::Speaker(Answer answer) : _answer(std::move(answer)) {
#ifdef Q_OS_UNIX
    // speech-dispatcher's client library writes to its socket without guarding against SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const QStringList engines = QTextToSpeech::availableEngines();
    if (engines.isEmpty())
        return;
    _tts = new QTextToSpeech(engines.contains(preferredEngine) ? preferredEngine : QString(), this);
    // Ready counts as the end only after Speaking was seen for this sentence; otherwise a Ready
    // left from an interrupted one would answer the new request too early.
    connect(_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
        if (!_current)
            return;
        if (state == QTextToSpeech::Speaking)
            _started = true;
        else if (state == QTextToSpeech::Ready && _started)
            finish(true);
        else if (state == QTextToSpeech::Error)
            finish(false, QStringLiteral("speech engine: ") + _tts->errorString());
    });
}

Speaker::~Speaker() = default;

void Speaker::handle(const Message &m) {
    if (m.kind == Kind::say)
        say(m);
    else if (m.kind == Kind::stop)
        stop();
}

void Speaker::finish(bool ok, const QString &why) {
    if (!_current)
        return;
    _started = false;
    _answer(soundwire::answer(*std::exchange(_current, std::nullopt), ok, why));
}

void Speaker::say(const Message &m) {
    finish(true); // a sentence still being spoken gives way to the new one (say() interrupts it)
    // Set before the checks below, since finish() answers nothing without a current id.
    _current = m.id;
    if (!_tts) {
        finish(false, QStringLiteral("no speech engine"));
        return;
    }
    if (_tts->state() == QTextToSpeech::Error) {
        finish(false, QStringLiteral("speech engine: ") + _tts->errorString());
        return;
    }
    const QLocale wanted(m.language);
    // QLocale turns a tag it cannot read into the C locale, which is refused here instead of being
    // matched.
    const std::optional<QLocale> locale =
        wanted.language() == QLocale::C ? std::nullopt : match(_tts->availableLocales(), wanted);
    if (!locale) {
        finish(false, QStringLiteral("the speech engine has no voice for ") + m.language);
        return;
    }
    if (_tts->locale() != *locale)
        _tts->setLocale(*locale);
    _tts->setRate(engineRate(m.rate));
    // std::clamp would let NaN through, so a volume that is not finite becomes full volume.
    _tts->setVolume(std::isfinite(m.volume) ? std::clamp(m.volume, 0.0, 1.0) : 1.0);
    _tts->say(m.text);
}

void Speaker::stop() {
    if (_tts && _tts->state() != QTextToSpeech::Error)
        _tts->stop();
    finish(true);
}
