// A stand-in for the sound helper, for the tests of the program's watch over it. It reads requests
// like the real helper and behaves as the mode says:
//
//   answer    answers every say and play with ended
//   hang      reads every request and answers none (a speech stack blocked for good)
//   crash     aborts at the first say or play (a speech library that crashes)
//   fail      answers every say and play with failed
//   garbage   answers with bytes that are no message

#include "sound/SoundWire.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
void put(const QByteArray &bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(1, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            std::exit(1);
        done += n;
    }
}
} // namespace

int main(int argc, char *argv[]) {
    const char *mode = argc > 1 ? argv[1] : "answer";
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
            const bool ok = std::strcmp(mode, "fail") != 0;
            put(soundwire::frame(soundwire::answer(m->id, ok, ok ? QString() : QStringLiteral("stand-in failure"))));
        }
    }
}
