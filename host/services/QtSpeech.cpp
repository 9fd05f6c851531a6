#include "QtSpeech.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextToSpeech>

#include <algorithm>
#include <cmath>

using platform::ServiceFailure;

QtSpeech::QtSpeech() = default;

QtSpeech::~QtSpeech() { delete _engine; }

QTextToSpeech &QtSpeech::engine() {
    if (!_engine) {
        const QStringList engines = QTextToSpeech::availableEngines();
        if (engines.isEmpty())
            throw ServiceFailure(QStringLiteral("no speech engine"));
        const QString name = engines.contains(preferredEngine) ? preferredEngine : QString();
        _engine = new QTextToSpeech(name, QCoreApplication::instance());
    }
    if (_engine->state() == QTextToSpeech::Error)
        throw ServiceFailure(QStringLiteral("speech engine: ") + _engine->errorString());
    return *_engine;
}

void QtSpeech::setLanguage(const QString &tag) {
    const QLocale wanted(tag);
    if (wanted.language() == QLocale::C)
        throw ServiceFailure(QStringLiteral("unknown language ") + tag);
    QTextToSpeech &tts = engine();
    const QList<QLocale> available = tts.availableLocales();
    // The same language and country, else the same language.
    auto match = std::find_if(available.begin(), available.end(), [&](const QLocale &l) {
        return l.language() == wanted.language() && l.territory() == wanted.territory();
    });
    if (match == available.end())
        match = std::find_if(available.begin(), available.end(),
                             [&](const QLocale &l) { return l.language() == wanted.language(); });
    if (match == available.end())
        throw ServiceFailure(QStringLiteral("speech engine has no language ") + tag);
    tts.setLocale(*match);
    if (tts.state() == QTextToSpeech::Error || tts.locale().language() != wanted.language())
        throw ServiceFailure(QStringLiteral("speech engine refused language ") + tag);
}

void QtSpeech::setRate(double rate) {
    if (!std::isfinite(rate))
        throw ServiceFailure(QStringLiteral("speech rate is not a number"));
    // 0.5 is the engine's normal rate: 0..1 becomes -1..1, in whole hundredths. The speechd engine
    // keeps hundredths cut toward zero, so a billionth outward keeps -0.1 from becoming -0.09.
    double r = std::round((std::clamp(rate, 0.0, 1.0) * 2 - 1) * 100) / 100;
    if (r != 0)
        r += r > 0 ? 1e-9 : -1e-9;
    engine().setRate(std::clamp(r, -1.0, 1.0));
}

void QtSpeech::setVolume(double volume) {
    if (!std::isfinite(volume))
        throw ServiceFailure(QStringLiteral("speech volume is not a number"));
    engine().setVolume(std::clamp(volume, 0.0, 1.0));
}

void QtSpeech::speak(const QString &text) { engine().say(text); }

void QtSpeech::stop() { engine().stop(); }
