/*
 * Keeps language, rate and volume here and copies them into each sentence's message, so a change
 * counts from the next speak() on.
 */
#include "HelperSpeech.h"

#include <algorithm>
#include <cmath>

using platform::ServiceFailure;
using soundwire::Kind;
using soundwire::Message;

HelperSpeech::HelperSpeech(std::shared_ptr<SoundHelper> helper) : _helper(std::move(helper)) {}

void HelperSpeech::setLanguage(const QString &tag) {
    // QLocale falls back to the C locale for a tag it does not know; throwing here keeps the
    // former language.
    if (QLocale(tag).language() == QLocale::C)
        throw ServiceFailure(QStringLiteral("unknown language ") + tag);
    _language = tag;
    _helper->warmUp();
}

void HelperSpeech::setRate(double rate) {
    // Checked before the clamp, which would let NaN through; 1.4 is finite and becomes 1.0.
    if (!std::isfinite(rate))
        throw ServiceFailure(QStringLiteral("speech rate is not a number"));
    _rate = std::clamp(rate, 0.0, 1.0);
}

void HelperSpeech::setVolume(double volume) {
    if (!std::isfinite(volume))
        throw ServiceFailure(QStringLiteral("speech volume is not a number"));
    _volume = std::clamp(volume, 0.0, 1.0);
}

void HelperSpeech::speak(const QString &text, platform::Heard heard) {
    Message m;
    m.kind = Kind::say;
    m.id = _helper->nextId();
    m.text = text.toStdString();
    m.language = _language.toStdString();
    m.rate = _rate;
    m.volume = _volume;
    if (!_helper->send(m, std::move(heard)))
        throw ServiceFailure(QStringLiteral("the speech helper is restarting"));
}

void HelperSpeech::stop() {
    Message m;
    m.kind = Kind::stopSaying;
    // The result is ignored: unlike speak(), a stop that cannot be sent does not throw.
    _helper->send(m);
}
