#include "QtSpeech.h"

#include <QCoreApplication>
#include <QTextToSpeech>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

using platform::ServiceFailure;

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

// 0.5 is the engine's normal rate: 0..1 becomes -1..1, in whole hundredths. The speechd engine keeps
// hundredths cut toward zero, so a billionth outward keeps -0.1 from becoming -0.09.
double engineRate(double rate) {
    double r = std::round((std::clamp(rate, 0.0, 1.0) * 2 - 1) * 100) / 100;
    if (r != 0)
        r += r > 0 ? 1e-9 : -1e-9;
    return std::clamp(r, -1.0, 1.0);
}
} // namespace

QtSpeech::QtSpeech() = default;

QtSpeech::~QtSpeech() {
    delete _engine;
    if (_starter) {
        // Still starting: the engine, once made, has no owner left; it goes with its thread.
        QThread *starter = _starter;
        disconnect(starter, nullptr, this, nullptr);
        connect(starter, &QThread::finished, starter, [starter, made = _made] {
            delete *made;
            starter->deleteLater();
        });
    }
}

bool QtSpeech::ready() {
    if (_engine || !_noEngine.isEmpty())
        return true;
    if (_starter)
        return false;
    const QStringList engines = QTextToSpeech::availableEngines();
    if (engines.isEmpty()) {
        _noEngine = QStringLiteral("no speech engine");
        return true;
    }
    const QString name = engines.contains(preferredEngine) ? preferredEngine : QString();
#ifdef Q_OS_UNIX
    // speech-dispatcher's client library writes to its socket without guarding against SIGPIPE;
    // a write racing with speech-dispatcher's end would end the whole program. Qt's own sockets
    // never raise it, so ignoring it costs nothing else.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QThread *ui = thread();
    auto made = _made = std::make_shared<QTextToSpeech *>(nullptr);
    _starter = QThread::create([name, ui, made] {
        auto *tts = new QTextToSpeech(name);
        tts->moveToThread(ui);
        *made = tts; // read by the UI thread only after this thread finished
    });
    connect(_starter, &QThread::finished, this, [this, made] {
        std::exchange(_starter, nullptr)->deleteLater();
        started(std::exchange(*made, nullptr));
    });
    _starter->start();
    return false;
}

void QtSpeech::started(QTextToSpeech *tts) {
    if (!tts) {
        _noEngine = QStringLiteral("the speech engine could not be made");
        Q_EMIT engineReady();
        return;
    }
    tts->setParent(QCoreApplication::instance());
    _engine = tts;
    if (tts->state() != QTextToSpeech::Error) {
        if (_language)
            applyLanguage(*tts);
        if (_rate)
            applyRate(*tts);
        if (_volume)
            tts->setVolume(*_volume);
    }
    Q_EMIT engineReady();
}

QTextToSpeech *QtSpeech::engine() const { return _engine; }

QTextToSpeech &QtSpeech::readyEngine() {
    if (!ready())
        throw ServiceFailure(QStringLiteral("the speech engine is still starting"));
    if (!_engine)
        throw ServiceFailure(_noEngine);
    if (_engine->state() == QTextToSpeech::Error)
        throw ServiceFailure(QStringLiteral("speech engine: ") + _engine->errorString());
    return *_engine;
}

void QtSpeech::applyLanguage(QTextToSpeech &tts) {
    const std::optional<QLocale> locale = match(tts.availableLocales(), *_language);
    _languageMissing = !locale;
    if (locale)
        tts.setLocale(*locale);
    _languageMissing = _languageMissing || tts.state() == QTextToSpeech::Error ||
                       tts.locale().language() != _language->language();
}

void QtSpeech::applyRate(QTextToSpeech &tts) { tts.setRate(engineRate(*_rate)); }

void QtSpeech::setLanguage(const QString &tag) {
    const QLocale wanted(tag);
    if (wanted.language() == QLocale::C)
        throw ServiceFailure(QStringLiteral("unknown language ") + tag);
    _language = wanted;
    if (!ready())
        return; // applied when the engine is ready
    applyLanguage(readyEngine());
    if (_languageMissing)
        throw ServiceFailure(QStringLiteral("the speech engine has no language ") + tag);
}

void QtSpeech::setRate(double rate) {
    if (!std::isfinite(rate))
        throw ServiceFailure(QStringLiteral("speech rate is not a number"));
    _rate = rate;
    if (ready())
        applyRate(readyEngine());
}

void QtSpeech::setVolume(double volume) {
    if (!std::isfinite(volume))
        throw ServiceFailure(QStringLiteral("speech volume is not a number"));
    _volume = std::clamp(volume, 0.0, 1.0);
    if (ready())
        readyEngine().setVolume(*_volume);
}

void QtSpeech::speak(const QString &text) {
    QTextToSpeech &tts = readyEngine();
    if (_languageMissing)
        throw ServiceFailure(QStringLiteral("the speech engine lacks the language asked for"));
    tts.say(text);
}

void QtSpeech::stop() {
    if (_engine && _engine->state() != QTextToSpeech::Error)
        _engine->stop();
}
