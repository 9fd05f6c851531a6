// The chime on Linux: the app's short sounds played with libcanberra, the desktop's event-sound
// library, over PulseAudio (or PipeWire's Pulse service). The sound is a file below the helper's
// sounds folder, streamed to the sound server at each ring; the volume goes with each play, in
// decibels. libcanberra tells on its own thread how each play finished: played out, cancelled or
// failed with a reason. Everything else happens on the chime's lane.
//
// The connection to the sound server is made when the helper starts (so that the first ring plays at
// once) and again at the next ring after it failed: a sound server that is not there, or that went
// away, makes each ring fail at once, with the reason, until one is there again.

#include "Lane.h"
#include "Parts.h"

#include <canberra.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace sound {

namespace {

using soundwire::Kind;
using soundwire::Message;
using Clock = std::chrono::steady_clock;

class CanberraChime final : public Part {
public:
    CanberraChime(Answer answer, std::string sounds) : _answer(std::move(answer)), _sounds(std::move(sounds)) {
        _lane.post([this] {
            std::string why;
            connect(&why); // a failure here is told at the first ring
        });
    }

    void handle(const Message &m) override {
        if (m.kind == Kind::play)
            _lane.post([this, m] { play(m); });
        else if (m.kind == Kind::stopPlaying)
            _lane.post([this] { stop(); });
    }

    void close(std::chrono::milliseconds limit) override {
        _lane.close([this] { disconnect(); }, limit);
    }

private:
    // From libcanberra's own thread.
    static void finishedThere(ca_context *, std::uint32_t id, int error, void *self) {
        auto *chime = static_cast<CanberraChime *>(self);
        chime->_lane.post([chime, id, error] { chime->finished(id, error); });
    }

    bool connect(std::string *why) {
        if (_context)
            return true;
        ca_context *context = nullptr;
        int error = ca_context_create(&context);
        // The sound server alone: a play that did not reach it is a ring nobody heard.
        if (error == CA_SUCCESS)
            error = ca_context_set_driver(context, "pulse");
        if (error == CA_SUCCESS)
            error = ca_context_change_props(context, CA_PROP_APPLICATION_NAME, TOLVANE_SOUND_NAME, nullptr);
        if (error == CA_SUCCESS)
            error = ca_context_open(context);
        if (error != CA_SUCCESS) {
            *why = ca_strerror(error);
            if (context)
                ca_context_destroy(context);
            return false;
        }
        _context = context;
        return true;
    }

    void disconnect() {
        // Plays still out are finished with "destroyed" here; their news is dropped.
        if (ca_context *context = std::exchange(_context, nullptr))
            ca_context_destroy(context);
    }

    void finish(bool ok, std::string why = {}) {
        if (_current)
            _answer(soundwire::answer(*std::exchange(_current, std::nullopt), ok, std::move(why)));
    }

    // The play under way, if any, ends here (stopped, or given way to a new one).
    void endCurrent() {
        if (_current && _context)
            ca_context_cancel(_context, *_current);
        finish(true);
    }

    void play(const Message &m) {
        endCurrent(); // a sound still playing starts again from the beginning
        _current = m.id;
        const std::string path = soundFile(_sounds, m.text);
        struct stat info {};
        if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            finish(false, "no sound " + m.text);
            return;
        }
        std::string why;
        if (!connect(&why)) {
            finish(false, "no audio output: " + why);
            return;
        }
        ca_proplist *props = nullptr;
        ca_proplist_create(&props);
        ca_proplist_sets(props, CA_PROP_MEDIA_FILENAME, path.c_str());
        ca_proplist_sets(props, CA_PROP_MEDIA_ROLE, "event");
        ca_proplist_sets(props, CA_PROP_CANBERRA_CACHE_CONTROL, "never");
        // The volume as a gain in decibels; -200 dB and below is silence.
        const double volume = volumeOf(m.volume);
        ca_proplist_setf(props, CA_PROP_CANBERRA_VOLUME, "%.2f",
                         volume > 0 ? std::max(20 * std::log10(volume), -200.0) : -200.0);
        _length = wavLength(path);
        _since = Clock::now();
        const int error = ca_context_play_full(_context, m.id, props, &CanberraChime::finishedThere, this);
        ca_proplist_destroy(props);
        if (error != CA_SUCCESS)
            failed(error);
    }

    void finished(std::uint32_t id, int error) {
        if (!_current || *_current != id)
            return; // a play already answered (stopped, or given way to a newer one)
        if (error == CA_SUCCESS) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - _since);
            if (playedOut(elapsed.count(), _length)) {
                finish(true);
            } else {
                finish(false, "the sound ended at once: no working audio output");
                disconnect();
            }
        } else {
            failed(error);
        }
    }

    // A play that libcanberra refused or gave up. The connection is made anew at the next ring.
    void failed(int error) {
        finish(false, std::string("the sound could not be played: ") + ca_strerror(error));
        disconnect();
    }

    void stop() { endCurrent(); }

    Answer _answer;
    const std::string _sounds;
    ca_context *_context = nullptr;
    std::optional<std::uint32_t> _current; // the play under way
    Clock::time_point _since;              // since it was asked for
    std::int64_t _length = 0;              // of the sound being played, in milliseconds
    Lane _lane;                            // last: its thread ends before the rest goes
};

} // namespace

std::unique_ptr<Part> makeChime(Answer answer, std::string sounds) {
    return std::make_unique<CanberraChime>(std::move(answer), std::move(sounds));
}

} // namespace sound
