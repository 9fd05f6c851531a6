// The sound helper at work, through the program's own path (HelperAudio and HelperSpeech over the one
// SoundHelper, as the program registers them), against a private PulseAudio server (a null sink) and
// a speech-dispatcher that the helper starts on demand in a private runtime folder:
//
//   - a ring: from the play to its stream on the sound server (`pactl subscribe`), and to its answer
//     (the sound played out);
//   - a sentence: from the say to its answer (spoken);
//   - the helper's resident memory (VmRSS, and its proportional share, Pss) when it has started, after
//     its first ring, after its first sentence, and after every round of a ring and a sentence.
//
// Targets: the helper at most 8 MiB resident, flat over the rounds; every ring and sentence heard. The
// speech-dispatcher the helper started is ended at the end.
//
//   bench_sound [rounds, default 20]

#include "Leftovers.h"
#include "Measure.h"
#include "SoundServer.h"

#include "platform/HelperAudio.h"
#include "platform/HelperSpeech.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Proportional resident memory of a process in MiB: its own pages, and its share of those it maps with
// other processes (the C library, the sound server's client library).
double pssMiB(qint64 pid) {
    QFile smaps(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : smaps.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

struct Memory {
    double rss = 0, pss = 0;
};

Memory memoryOf(qint64 pid) { return {bench::statusMiB("VmRSS:", pid), pssMiB(pid)}; }

// Streams created on the sound server, as `pactl subscribe` tells them, with the time each was seen.
class NewStreams final : public QObject {
public:
    explicit NewStreams(const QElapsedTimer &clock) : _clock(clock) {
        connect(&_pactl, &QProcess::readyReadStandardOutput, this, [this] {
            while (_pactl.canReadLine())
                if (_pactl.readLine().contains("'new' on sink-input"))
                    seen << _clock.nsecsElapsed() / 1e6;
        });
        _pactl.start(QStringLiteral("pactl"), {QStringLiteral("subscribe")});
        _pactl.waitForStarted(3000);
    }
    ~NewStreams() override {
        _pactl.kill();
        _pactl.waitForFinished(3000);
    }
    QList<double> seen; // ms on the clock

private:
    const QElapsedTimer &_clock;
    QProcess _pactl;
};

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;

    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    SoundServer server;
    QString why;
    if (!server.start(&why)) {
        std::fprintf(stderr, "bench_sound: %s\n", qPrintable(why));
        return 1;
    }
    int left = 0;
    {
        QElapsedTimer clock;
        clock.start();
        NewStreams streams(clock);
        auto helper = std::make_shared<SoundHelper>(SoundHelper::besideProgram(), QStringList{}, SoundHelper::Limits{});
        HelperAudio audio(helper);
        HelperSpeech speech(helper);
        speech.setLanguage(QStringLiteral("ko-KR"));
        speech.setRate(0.45);
        auto player = audio.newPlayer(); // starts the helper, as the watcher does
        QTest::qWait(3000);              // the helper has connected to both
        const qint64 pid = helper->processId();
        const Memory started = memoryOf(pid);

        QSignalSpy answers(helper.get(), &SoundHelper::answered);
        const auto answered = [&](int ms) {
            answers.clear();
            return answers.wait(ms) &&
                   answers.first().first().value<soundwire::Message>().kind == soundwire::Kind::ended;
        };
        QList<double> toStream, toPlayedOut, toSpoken;
        int ringsHeard = 0, sentencesHeard = 0;
        Memory afterRing, afterSentence, most;
        for (int round = 0; round < rounds; ++round) {
            const qsizetype before = streams.seen.size();
            const double at = clock.nsecsElapsed() / 1e6;
            player->play(QStringLiteral("sounds/new_order.wav"));
            const bool rang = answered(10000);
            toPlayedOut << clock.nsecsElapsed() / 1e6 - at;
            QTest::qWait(100);
            if (streams.seen.size() > before)
                toStream << streams.seen.at(before) - at;
            ringsHeard += rang;
            const Memory rung = memoryOf(pid);
            if (round == 0)
                afterRing = rung;
            most = {std::max(most.rss, rung.rss), std::max(most.pss, rung.pss)};
            QTest::qWait(300);

            const double sayAt = clock.nsecsElapsed() / 1e6;
            speech.speak(QStringLiteral("새 주문이 들어왔습니다."));
            const bool spoken = answered(30000);
            toSpoken << clock.nsecsElapsed() / 1e6 - sayAt;
            sentencesHeard += spoken;
            const Memory now = memoryOf(pid);
            if (round == 0)
                afterSentence = now;
            most = {std::max(most.rss, now.rss), std::max(most.pss, now.pss)};
            std::printf(
                "round %2d  ring %s (stream after %5.1f ms, played out after %6.1f ms), sentence %s (%6.1f ms)  "
                "helper %.1f MiB (Pss %.1f)\n",
                round + 1, rang ? "heard" : "NOT heard", toStream.isEmpty() ? 0.0 : toStream.last(), toPlayedOut.last(),
                spoken ? "heard" : "NOT heard", toSpoken.last(), now.rss, now.pss);
            std::fflush(stdout);
            QTest::qWait(300);
        }
        const Memory last = memoryOf(pid);
        const bench::Spread stream = bench::spreadOf(toStream), played = bench::spreadOf(toPlayedOut),
                            spoken = bench::spreadOf(toSpoken);
        std::printf("\n%d rounds of a ring and a sentence, one helper (%s)\n", rounds,
                    helper->starts() == 1 ? "never restarted" : "RESTARTED");
        std::printf("ring: to its stream on the sound server median %.1f ms (worst %.1f), played out median %.1f ms "
                    "(worst %.1f)\n",
                    stream.median, stream.worst, played.median, played.worst);
        std::printf("sentence: spoken median %.0f ms (worst %.0f)\n", spoken.median, spoken.worst);
        std::printf("helper's resident memory, MiB (Pss): started %.1f (%.1f), after a ring %.1f (%.1f), after a "
                    "sentence %.1f (%.1f), at the end %.1f (%.1f), most %.1f (%.1f)\n",
                    started.rss, started.pss, afterRing.rss, afterRing.pss, afterSentence.rss, afterSentence.pss,
                    last.rss, last.pss, most.rss, most.pss);
        std::printf("target at most 8 MiB resident: %s; every ring and sentence heard: %s (%d of %d rings, %d of %d "
                    "sentences)\n",
                    most.rss <= 8 ? "met" : "NOT met", ringsHeard + sentencesHeard == 2 * rounds ? "met" : "NOT met",
                    ringsHeard, rounds, sentencesHeard, rounds);
    }
    left = leftovers::end(runtime.path());
    std::printf("left running by the helper and ended: %d processes (speech-dispatcher and its modules)\n", left);
    return 0;
}
