#pragma once
// Audio through the sound helper (`tolvane-sound`, shared with speech): every player made here sends
// its plays to the helper, which rings the sound (libcanberra on Linux, QSoundEffect elsewhere).
// Making a player starts the helper, so that it is ready when the first ring comes. Playing never blocks and never ends
// the program, whatever the audio device does; when the device is gone the helper's failure is logged, and a new helper
// (started at the next ring) plays again once the device is back. A play of an asset that the app does not carry, or
// one that cannot be sent now (a back-off after failures), throws platform::ServiceFailure; so does every call of a
// released player.

#include "SoundHelper.h"

#include "platform/Platform.h"

#include <memory>

class HelperAudio final : public platform::Audio {
public:
    explicit HelperAudio(std::shared_ptr<SoundHelper> helper);

    std::unique_ptr<platform::AudioPlayer> newPlayer() override;

    SoundHelper &helper() { return *_helper; }

private:
    std::shared_ptr<SoundHelper> _helper;
};
