/*
 * Turns each player call into a message for the shared sound helper. The volume stays in the
 * player and travels with the next play, so changing it sends nothing by itself. A stop carries
 * only its kind, not the id of a play.
 */
#include "HelperAudio.h"

#include "Assets.h"

#include <algorithm>
#include <cmath>

using platform::ServiceFailure;
using soundwire::Kind;
using soundwire::Message;

namespace {

class HelperAudioPlayer final : public platform::AudioPlayer {
public:
    explicit HelperAudioPlayer(std::shared_ptr<SoundHelper> helper) : _helper(std::move(helper)) {}

    void setVolume(double volume) override {
        live();
        // NaN or an infinity becomes full volume, so a bad value cannot mute the ring; 1.7 becomes
        // 1.0 and -0.2 becomes 0.0.
        _volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0;
    }

    void play(const QString &asset, platform::Heard heard) override {
        live();
        assets::resourcePath(asset); // throws for an asset that the app does not carry
        Message m;
        m.kind = Kind::play;
        m.id = _helper->nextId();
        // The prefix is seven characters long: "assets/a.wav" goes out as "a.wav".
        m.text = (asset.startsWith(QLatin1String("assets/")) ? asset.mid(7) : asset).toStdString();
        m.volume = _volume;
        if (!_helper->send(m, std::move(heard)))
            throw ServiceFailure(QStringLiteral("the sound helper is restarting"));
    }

    void stop() override {
        live();
        Message m;
        m.kind = Kind::stopPlaying;
        _helper->send(m);
    }

    void release() override {
        // The flag is set first, so a repeated release sends nothing; stop() would throw from here
        // on, hence the message of its own.
        if (std::exchange(_released, true))
            return;
        Message m;
        m.kind = Kind::stopPlaying;
        _helper->send(m);
    }

private:
    void live() const {
        if (_released)
            throw ServiceFailure(QStringLiteral("audio player already released"));
    }

    std::shared_ptr<SoundHelper> _helper;
    double _volume = 1.0;
    bool _released = false;
};

} // namespace

HelperAudio::HelperAudio(std::shared_ptr<SoundHelper> helper) : _helper(std::move(helper)) {}

std::unique_ptr<platform::AudioPlayer> HelperAudio::newPlayer() {
    _helper->warmUp(); // ready before the first ring, which then plays at once
    return std::make_unique<HelperAudioPlayer>(_helper);
}
