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
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace sound {

namespace {

using soundwire::Kind;
using soundwire::Message;

// The languages speech-dispatcher has voices for (empty when it cannot be told), read off its voice
// list on a connection of our own as the list comes, a line a voice ("249-name\tlanguage\tvariant"):
// libspeechd would read the whole list (some 480 KB with espeak-ng's variants) a byte at a time into
// memory, seconds of work and a megabyte at every start of the helper. Gives up after five seconds.
std::set<std::string> voiceLanguages() {
    std::set<std::string> languages;
    char *error = nullptr;
    SPDConnectionAddress *address = spd_get_default_address(&error);
    std::free(error);
    if (!address)
        return languages;
    sockaddr_un place{};
    place.sun_family = AF_UNIX;
    const bool local = address->method == SPD_METHOD_UNIX_SOCKET && address->unix_socket_name &&
                       std::strlen(address->unix_socket_name) < sizeof place.sun_path;
    if (local)
        std::strcpy(place.sun_path, address->unix_socket_name);
    SPDConnectionAddress__free(address);
    const int s = local ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    if (s < 0)
        return languages;
    const std::string ask = "SET SELF CLIENT_NAME \"tolvane:" TOLVANE_SOUND_NAME ":voices\"\r\n"
                            "LIST SYNTHESIS_VOICES\r\nQUIT\r\n";
    if (::connect(s, reinterpret_cast<const sockaddr *>(&place), sizeof place) != 0 || !soundwire::writeAll(s, ask)) {
        ::close(s);
        return languages;
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string line;
    char chunk[16384];
    for (bool listed = false; !listed;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
        pollfd p{s, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
            break;
        const ssize_t n = ::read(s, chunk, sizeof chunk);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n && !listed; ++i) {
            if (chunk[i] != '\n') {
                line += chunk[i];
                continue;
            }
            // "249-Korean\tko\tnone\r" is a voice; "249 OK VOICE LIST SENT\r" ends the list.
            if (line.size() > 4 && line.compare(0, 4, "249-") == 0) {
                const std::size_t tab = line.find('\t');
                const std::size_t end = tab == std::string::npos ? tab : line.find_first_of("\t\r", tab + 1);
                if (tab != std::string::npos)
                    languages.insert(dispatcherLanguage(line.substr(tab + 1, end - tab - 1)));
            } else if (line.size() > 3 && line[3] == ' ' && line.compare(0, 3, "208") != 0) {
                listed = true;
            }
            line.clear();
        }
    }
    ::close(s);
    languages.erase(std::string());
    return languages;
}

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
        _languages = voiceLanguages();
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
        if (_connection && hungUp())
            disconnect(); // speech-dispatcher ended since the last sentence: a new one speaks this one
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
