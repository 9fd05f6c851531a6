#pragma once
// One player of a short sound asset over QSoundEffect. Loading and playing run on Qt's audio
// machinery without blocking the caller. A play that cannot happen (no audio output, an asset
// that is missing or failed to load, a released player) throws platform::ServiceFailure; a load
// that fails after play() returned is reported by the next call.

#include "platform/Platform.h"

#include <QPointer>

class QSoundEffect;

class QtAudioPlayer final : public platform::AudioPlayer {
public:
    QtAudioPlayer();
    ~QtAudioPlayer() override;

    void setVolume(double volume) override;
    void play(const QString &asset) override;
    void stop() override;
    void release() override;

    // The sound effect, or null before the first play and after release (for tests).
    QSoundEffect *effect() const;

private:
    QSoundEffect &effectOrThrow();

    // Parented to the application, so it never outlives the application's audio machinery.
    QPointer<QSoundEffect> _effect;
    double _volume = 1.0;
    bool _released = false;
};
