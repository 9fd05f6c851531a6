// `tolvane-sound`: the program's speaking and ringing helper. The program starts one in each of the
// two modes and feeds it requests over standard input (see SoundWire.h):
//
//   tolvane-sound speech   speaks sentences with Qt TextToSpeech (speech-dispatcher where it is)
//   tolvane-sound chime    plays the app's short sounds with QSoundEffect
//
// The speech and audio stacks run here and not in the program because a failure inside them (a
// sound server that dies, a speech-dispatcher client that blocks for good or crashes) cannot be
// caught in-process: here it costs one sentence or one ring, and the program starts a new helper.
// The helper ends when its standard input closes, and on Linux when the program ends.

#include "Chime.h"
#include "LongRunMemory.h"
#include "SoundWire.h"
#include "Speaker.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <cerrno>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace {

// Reads standard input on a thread of its own (blocking reads work the same for pipes everywhere)
// and hands the bytes to the main thread; ends the application at the end of input.
class InputReader final : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

Q_SIGNALS:
    void bytes(QByteArray data);

protected:
    void run() override {
        // Plain reads of the descriptor, which return what has arrived (QFile waits for a full
        // buffer on a pipe).
        char chunk[4096];
        for (;;) {
#ifdef Q_OS_WIN
            const int n = ::_read(0, chunk, sizeof chunk);
#else
            const ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
#endif
            if (n <= 0)
                return;
            Q_EMIT bytes(QByteArray(chunk, int(n)));
        }
    }
};

} // namespace

int main(int argc, char *argv[]) {
    longRun::giveFreedMemoryBack();
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the program
#endif
    // The wire to the program is ours alone; what libraries print goes to standard error.
    const int taken = soundwire::takeStandardOutput();
    const int wire = taken >= 0 ? taken : 1;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(TOLVANE_SOUND_NAME));
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(1);
    if (mode != u"speech" && mode != u"chime") {
        std::fprintf(stderr, "usage: tolvane-sound speech|chime\n");
        return 2;
    }

    QFile out;
    if (!out.open(wire, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    auto answer = [&out](const soundwire::Message &m) { out.write(soundwire::frame(m)); };

    std::unique_ptr<Speaker> speaker;
    std::unique_ptr<Chime> chime;
    std::function<void(const soundwire::Message &)> handle;
    if (mode == u"speech") {
        speaker = std::make_unique<Speaker>(answer);
        handle = [&](const soundwire::Message &m) { speaker->handle(m); };
    } else {
        chime = std::make_unique<Chime>(answer);
        handle = [&](const soundwire::Message &m) { chime->handle(m); };
    }

    QByteArray buffer;
    InputReader reader;
    QObject::connect(&reader, &InputReader::bytes, &app, [&](const QByteArray &data) {
        buffer += data;
        try {
            while (const auto m = soundwire::take(buffer))
                handle(*m);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "tolvane-sound: %s\n", e.what());
            QCoreApplication::exit(1);
        }
    });
    QObject::connect(&reader, &QThread::finished, &app, &QCoreApplication::quit);
    reader.start();
    const int status = QCoreApplication::exec();
    speaker.reset(); // says goodbye to speech-dispatcher
    chime.reset();
    // The reader may still block in a read (after a broken message): end without waiting for it.
    std::fflush(nullptr);
    std::_Exit(status);
}

#include "main.moc"
