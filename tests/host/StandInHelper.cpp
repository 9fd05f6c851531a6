// A stand-in for the sound helper, for the tests of the program's watch over it. It reads requests
// like the real helper and behaves as the mode says:
//
//   answer    answers every say and play with ended
//   hang      reads every request and answers none (a speech stack blocked for good)
//   crash     aborts at the first say or play (a speech library that crashes)
//   fail      answers every say and play with failed
//   garbage   answers with bytes that are no message
//   noisy     answers as `answer`, and prints lines on its standard output first and between the
//             answers (as a speech or audio library may), which the wire must survive
//   mute      plays end well after 400 ms (a ring under way); says are never answered (a
//             speech-dispatcher that hangs)
//   split     plays end well after 400 ms; says fail at once (no speech-dispatcher)

#include "sound/SoundWire.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int wire = 1;

void put(const std::string &bytes) {
    if (!soundwire::writeAll(wire, bytes))
        std::exit(1);
}

struct Later {
    Clock::time_point due;
    std::string bytes;
};

} // namespace

int main(int argc, char *argv[]) {
    const char *mode = argc > 1 ? argv[1] : "answer";
    const auto is = [mode](const char *name) { return !std::strcmp(mode, name); };
    if (const int taken = soundwire::takeStandardOutput(); taken >= 0)
        wire = taken;
    if (is("noisy")) {
        std::printf("ALSA lib pcm.c: some library talks on standard output\n");
        std::fflush(stdout);
    }
    std::string buffer;
    std::vector<Later> later; // answers due at a time
    char chunk[4096];
    for (;;) {
        int wait = -1; // until the next answer is due, or for input alone
        for (const Later &l : later) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(l.due - Clock::now()).count();
            wait = std::max(0, wait < 0 ? int(left) : std::min(wait, int(left)));
        }
        pollfd input{0, POLLIN, 0};
        if (::poll(&input, 1, wait) > 0) {
            const ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n <= 0)
                return 0;
            buffer.append(chunk, std::size_t(n));
        }
        for (auto it = later.begin(); it != later.end();) {
            if (it->due <= Clock::now()) {
                put(it->bytes);
                it = later.erase(it);
            } else {
                ++it;
            }
        }
        while (const auto m = soundwire::take(buffer)) {
            const bool say = m->kind == soundwire::Kind::say;
            if (!say && m->kind != soundwire::Kind::play)
                continue;
            if (is("hang") || (is("mute") && say))
                continue;
            if (is("crash"))
                std::abort();
            if (is("garbage")) {
                put(std::string("\xff\xff\xff\xff not a message"));
                continue;
            }
            if ((is("mute") || is("split")) && !say) {
                later.push_back(
                    {Clock::now() + std::chrono::milliseconds(400), soundwire::frame(soundwire::answer(m->id, true))});
                continue;
            }
            if (is("noisy")) {
                std::printf("speech: %u\n", unsigned(m->id));
                std::fflush(stdout);
            }
            const bool ok = !is("fail") && !is("split");
            put(soundwire::frame(soundwire::answer(m->id, ok, ok ? std::string() : std::string("stand-in failure"))));
        }
    }
}
