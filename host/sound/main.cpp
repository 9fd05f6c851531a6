// `tolvane-sound`: the program's ringing and speaking helper. The program starts one and feeds it
// requests over standard input (see SoundWire.h); the helper hands plays to its chime and sentences to
// its speaker (see Parts.h), which answer on standard output.
//
// The speech and audio stacks run here and not in the program because a failure inside them (a
// sound server that dies, a speech-dispatcher client that blocks for good or crashes) cannot be
// caught in-process: here it costs one sentence or one ring, and the program starts a new helper.
// On Linux the helper links none of Qt: libcanberra and libspeechd, each on a thread of its own, and
// this thread reading the requests. Elsewhere Qt Multimedia and Qt TextToSpeech run on the Qt event
// loop, and a thread reads the requests. The helper ends when its standard input closes, and on
// Linux when the program ends.

#include "LongRunMemory.h"
#include "Parts.h"
#include "SoundWire.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/prctl.h>
#endif

#if TOLVANE_SOUND_QT
#include <QCoreApplication>
#include <QDir>
#include <thread>
#endif

namespace {

using soundwire::Kind;
using soundwire::Message;

// Reads requests off standard input and hands each to `route` until the input ends (0) or breaks
// (1, a message that cannot be read). Plain reads of the descriptor return what has arrived.
int serve(const std::function<void(const Message &)> &route) {
    std::string buffer;
    char chunk[4096];
    for (;;) {
#ifdef _WIN32
        const int n = ::_read(0, chunk, sizeof chunk);
#else
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
#endif
        if (n <= 0)
            return 0;
        buffer.append(chunk, std::size_t(n));
        try {
            while (const auto m = soundwire::take(buffer))
                route(*m);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "tolvane-sound: %s\n", e.what());
            return 1;
        }
    }
}

// The folder of the running executable.
std::string ownFolder() {
#if TOLVANE_SOUND_QT
    return QCoreApplication::applicationDirPath().toStdString();
#else
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    path.resize(n > 0 ? std::size_t(n) : 0);
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
#endif
}

} // namespace

int main(int argc, char *argv[]) {
    longRun::giveFreedMemoryBack();
    longRun::shareOneHeap();
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the program
#endif
#ifndef _WIN32
    // A write to a closed socket or pipe (speech-dispatcher gone, the program gone) fails instead.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // The wire to the program is ours alone; what libraries print goes to standard error.
    const int taken = soundwire::takeStandardOutput();
    const int wire = taken >= 0 ? taken : 1;
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s (requests on standard input)\n", argv[0]);
        return 2;
    }
    std::mutex writing;
    const sound::Answer answer = [&writing, wire](const Message &m) {
        const std::lock_guard lock(writing);
        soundwire::writeAll(wire, soundwire::frame(m));
    };

#if TOLVANE_SOUND_QT
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(TOLVANE_SOUND_NAME));
#endif
    const auto chime = sound::makeChime(answer, ownFolder() + "/" TOLVANE_SHARE_FROM_BIN);
    const auto speaker = sound::makeSpeaker(answer);
    const auto route = [&](const Message &m) {
        if (m.kind == Kind::play || m.kind == Kind::stopPlaying)
            chime->handle(m);
        else if (m.kind == Kind::say || m.kind == Kind::stopSaying)
            speaker->handle(m);
    };

#if TOLVANE_SOUND_QT
    // The Qt event loop here, the requests read on a thread that hands them over to it.
    std::thread reader([&app, route] {
        const int status =
            serve([&app, route](const Message &m) { QMetaObject::invokeMethod(&app, [route, m] { route(m); }); });
        QMetaObject::invokeMethod(&app, [status] { QCoreApplication::exit(status); });
    });
    reader.detach(); // it may still block in a read (after a broken message): never waited for
    const int status = QCoreApplication::exec();
#else
    const int status = serve(route);
#endif
    // Goodbye to speech-dispatcher and the sound server, unless a side is stuck in its library.
    speaker->close(std::chrono::seconds(1));
    chime->close(std::chrono::seconds(1));
    std::fflush(nullptr);
    std::_Exit(status);
}
