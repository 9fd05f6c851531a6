#pragma once
// Audio: makes players of the app's short sound assets.

#include "platform/Platform.h"

class QtAudio final : public platform::Audio {
public:
    std::unique_ptr<platform::AudioPlayer> newPlayer() override;
};
