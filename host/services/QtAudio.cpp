/*
 * Gives the caller a new player of its own at each call.
 */
#include "QtAudio.h"

#include "QtAudioPlayer.h"

std::unique_ptr<platform::AudioPlayer> QtAudio::newPlayer() { return std::make_unique<QtAudioPlayer>(); }
