/*
 * Plays one asset at a time through a QSoundEffect that is made at the first play and reused
 * afterwards. The volume is kept in _volume, so it can be set before the effect exists. release is
 * final: playing, stopping or setting the volume afterwards throws.
 */
#include "QtAudioPlayer.h"

#include "Assets.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>
#include <cmath>

using platform::ServiceFailure;

QtAudioPlayer::QtAudioPlayer() = default;

// If the application went first it has deleted the effect as its child; the QPointer is then null
// and the delete does nothing.
QtAudioPlayer::~QtAudioPlayer() { delete _effect; }

QSoundEffect *QtAudioPlayer::effect() const { return _effect; }

QSoundEffect &QtAudioPlayer::effectOrThrow() {
    if (_released)
        throw ServiceFailure(QStringLiteral("audio player already released"));
    if (!_effect) {
        _effect = new QSoundEffect(QCoreApplication::instance());
        _effect->setVolume(float(_volume));
    }
    return *_effect;
}

void QtAudioPlayer::setVolume(double volume) {
    if (_released)
        throw ServiceFailure(QStringLiteral("audio player already released"));
    // NaN and infinities become full volume; 1.7 is cut to 1.0 and -0.2 to 0.0.
    _volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0;
    if (_effect)
        _effect->setVolume(float(_volume));
}

void QtAudioPlayer::play(const QString &asset) {
    const QUrl source(QStringLiteral("qrc") + assets::resourcePath(asset));
    QSoundEffect &effect = effectOrThrow();
    if (effect.source() != source)
        effect.setSource(source); // loads in the background; play() below starts once loaded
    if (effect.status() == QSoundEffect::Error)
        throw ServiceFailure(QStringLiteral("cannot load sound ") + asset);
    if (QMediaDevices::audioOutputs().isEmpty())
        throw ServiceFailure(QStringLiteral("no audio output"));
    // Stopped first, so that a sound still playing starts again from its beginning.
    effect.stop();
    effect.play();
}

void QtAudioPlayer::stop() {
    if (_released)
        throw ServiceFailure(QStringLiteral("audio player already released"));
    if (_effect)
        _effect->stop();
}

void QtAudioPlayer::release() {
    if (_released)
        return;
    _released = true;
    if (_effect) {
        _effect->stop();
        delete _effect;
    }
}
