// The speaker on Linux: sentences handed to speech-dispatcher through its own client library,
// libspeechd (espeak-ng's Korean voice where it is set up). Each sentence goes with its language,
// rate and volume at the message priority; speech-dispatcher tells on libspeechd's thread when it was
// spoken or cancelled. Everything else happens on the speaker's lane: connecting may start
// speech-dispatcher and take seconds, and every call waits for speech-dispatcher's reply, which a
// speech-dispatcher that hangs never gives (the program then gives the sentence up and replaces the
// helper, and the chime's lane rings on meanwhile).
//
// A speech-dispatcher that ends while a sentence is out sends no news of it, and libspeechd's thread
// just stops: the speaker watches its own copy of the connection's socket while a sentence is out,
// answers the sentence as failed when speech-dispatcher hung up, and connects afresh (starting a new
// speech-dispatcher) at the next sentence.

#include "Lane.h"
#include "Parts.h"

#include <libspeechd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <set>
#include <unistd.h>
#include <utility>

namespace sound {

namespace {

using soundwire::Kind;
using soundwire::Message;

class SpeechdSpeaker final : public Part {
public:
    explicit SpeechdSpeaker(Answer answer) : _answer(std::move(answer)) {
        the = this;
        _lane.post([this] {
            std::string why;
            connect(&why); // speech-dispatcher started before the first sentence; a failure is told then
        });
    }

    void handle(const Message &m) override {
        if (m.kind == Kind::say)
            _lane.post([this, m] { say(m); });
        else if (m.kind == Kind::stopSaying)
            _lane.post([this] { stop(); });
    }

    void close(std::chrono::milliseconds limit) override {
        _lane.close([this] { disconnect(); }, limit);
    }

private:
    // libspeechd's callbacks carry no context: the one speaker of the helper.
    static inline SpeechdSpeaker *the = nullptr;

    // From libspeechd's thread.
    static void notified(std::size_t message, std::size_t, SPDNotificationType type) {
        if (SpeechdSpeaker *speaker = the)
            speaker->_lane.post([speaker, message, type] { speaker->notice(message, type); });
    }

    bool connect(std::string *why) {
        if (_connection)
            return true;
        char *error = nullptr;
        SPDConnection *c = spd_open2(TOLVANE_SOUND_NAME, "speech", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
        if (!c) {
            *why = error ? error : "no connection";
            std::free(error);
            return false;
        }
        c->callback_end = &SpeechdSpeaker::notified;
        c->callback_cancel = &SpeechdSpeaker::notified;
        spd_set_notification_on(c, SPD_END);
        spd_set_notification_on(c, SPD_CANCEL);
        _connection = c;
        _watch = ::fcntl(c->socket, F_DUPFD_CLOEXEC, 3);
        // The languages it has voices for, asked once: the list is long (espeak-ng's variants make
        // some 480 KB, which libspeechd reads a byte at a time), so it is asked here, when the helper
        // starts, and not at each sentence.
        _languages.clear();
        SPDVoice **voices = spd_list_synthesis_voices(c);
        for (SPDVoice **v = voices; v && *v; ++v)
            if ((*v)->language)
                _languages.insert(dispatcherLanguage((*v)->language));
        free_spd_voices(voices);
        return true;
    }

    // True when speech-dispatcher has closed the connection.
    bool hungUp() const {
        if (_watch < 0)
            return false;
        pollfd p{_watch, POLLRDHUP, 0};
        int n = 0;
        do
            n = ::poll(&p, 1, 0);
        while (n < 0 && errno == EINTR);
        return n > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL));
    }

    // Lets go of the connection. One that speech-dispatcher closed is only forgotten: libspeechd's
    // thread closed its socket already, and spd_close() would close that descriptor again.
    void disconnect() {
        if (!_connection)
            return;
        if (!hungUp())
            spd_close(_connection);
        _connection = nullptr;
        if (_watch >= 0)
            ::close(std::exchange(_watch, -1));
    }

    void finish(bool ok, std::string why = {}) {
        _lane.setTick(std::chrono::milliseconds(0));
        _message.reset();
        if (_current)
            _answer(soundwire::answer(*std::exchange(_current, std::nullopt), ok, std::move(why)));
    }

    // A call that failed: the sentence failed, and the connection is made anew for the next one.
    void lost(const std::string &what) {
        finish(false, hungUp() ? "speech-dispatcher went away" : "speech-dispatcher refused " + what);
        disconnect();
    }

    // Whether speech-dispatcher has a voice for `language`; when it could not tell, it is left to try.
    bool hasVoice(const std::string &language) const { return _languages.empty() || _languages.count(language); }

    void say(const Message &m) {
        // A sentence still being spoken gives way to the new one.
        if (_current && _connection)
            spd_cancel(_connection);
        finish(true);
        _current = m.id;
        const std::string language = dispatcherLanguage(m.language);
        if (language.empty()) {
            finish(false, "no language in \"" + m.language + '"');
            return;
        }
        std::string why;
        if (!connect(&why)) {
            finish(false, "no speech-dispatcher: " + why);
            return;
        }
        if (!hasVoice(language)) {
            finish(false, "speech-dispatcher has no voice for " + m.language);
            return;
        }
        if (spd_set_language(_connection, language.c_str()) != 0)
            return lost("the language " + language);
        if (spd_set_voice_rate(_connection, dispatcherRate(m.rate)) != 0)
            return lost("the rate");
        if (spd_set_volume(_connection, int(std::lround(volumeOf(m.volume) * 200 - 100))) != 0)
            return lost("the volume");
        const int message = spd_say(_connection, SPD_MESSAGE, m.text.c_str());
        if (message < 0)
            return lost("the sentence");
        _message = std::size_t(message);
        // Its news may have come before the number it has here: then it is in the queue already.
        _lane.setTick(std::chrono::milliseconds(200), [this] {
            if (_current && hungUp())
                lost("the sentence");
        });
    }

    void notice(std::size_t message, SPDNotificationType type) {
        if (!_current || _message != message)
            return; // an earlier sentence, answered already
        if (type == SPD_EVENT_END)
            finish(true);
        else
            finish(false, "speech-dispatcher cancelled the sentence");
    }

    void stop() {
        if (_current && _connection && spd_cancel(_connection) != 0 && hungUp())
            disconnect();
        finish(true);
    }

    Answer _answer;
    SPDConnection *_connection = nullptr;
    int _watch = -1;                       // a descriptor of our own on the connection's socket
    std::set<std::string> _languages;      // those speech-dispatcher has voices for
    std::optional<std::uint32_t> _current; // the request being spoken
    std::optional<std::size_t> _message;   // its number at speech-dispatcher
    Lane _lane;                            // last: its thread ends before the rest goes
};

} // namespace

std::unique_ptr<Part> makeSpeaker(Answer answer) { return std::make_unique<SpeechdSpeaker>(std::move(answer)); }

} // namespace sound
