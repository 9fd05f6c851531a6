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

#include "sound/SoundWire.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
int wire = 1;
void put(const QByteArray &bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(wire, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            std::exit(1);
        done += n;
    }
}
} // namespace

int main(int argc, char *argv[]) {
    const char *mode = argc > 1 ? argv[1] : "answer";
    const bool noisy = !std::strcmp(mode, "noisy");
    if (const int taken = soundwire::takeStandardOutput(); taken >= 0)
        wire = taken;
    if (noisy) {
        std::printf("ALSA lib pcm.c: some library talks on standard output\n");
        std::fflush(stdout);
    }
    QByteArray buffer;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n <= 0)
            return 0;
        buffer.append(chunk, n);
        while (const auto m = soundwire::take(buffer)) {
            if (m->kind != soundwire::Kind::say && m->kind != soundwire::Kind::play)
                continue;
            if (!std::strcmp(mode, "hang"))
                continue;
            if (!std::strcmp(mode, "crash"))
                std::abort();
            if (!std::strcmp(mode, "garbage")) {
                put(QByteArray("\xff\xff\xff\xff not a message"));
                continue;
            }
            if (noisy) {
                std::printf("speech: %u\n", unsigned(m->id));
                std::fflush(stdout);
            }
            const bool ok = std::strcmp(mode, "fail") != 0;
            put(soundwire::frame(soundwire::answer(m->id, ok, ok ? QString() : QStringLiteral("stand-in failure"))));
        }
    }
}
