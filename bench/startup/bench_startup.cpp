// Start-up of tolvane beside a bare Qt Widgets window, in one run under an Xvfb of our own.
//
// For each run a program is started with a fresh home (no stored session, so tolvane shows its
// sign-in screen) on a session bus of the benchmark's own, as on a desktop. The clock runs from just before the process
// is started until its first painted frame is on the screen: for tolvane, the first pixel of the brand green (the
// sign-in screen's mark and button) in the window's middle column; for the bare window, its grey background there. The
// resident memory (VmRSS) is read at that moment and again one second later, when start-up has
// settled. Then the window is closed as a window manager would and the program must end.
// The programs alternate, so all see the same machine load.
//
//   bench_startup [runs per program, default 7] [another build's tolvane, to compare with]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "Measure.h"
#include "PrivateBus.h"
#include "XWindows.h"

namespace {

struct Program {
    const char *name;
    QString path;
    unsigned long firstFrameColour; // 0xRRGGBB
};

struct Sample {
    double ms = 0;
    double rssAtFrame = 0; // MiB
    double rssSettled = 0; // MiB
};

double rssMiB(qint64 pid) { return bench::statusMiB("VmRSS:", pid); }

std::optional<Sample> runOnce(const Program &program, xwin::XServer &server, const PrivateBus &bus, QString *why) {
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(xwin::programEnvironment(server.display, home.path(), bus.address));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer clock;
    clock.start();
    process.start(program.path, {});
    if (!process.waitForStarted(5000)) {
        *why = process.errorString();
        return std::nullopt;
    }
    const qint64 pid = process.processId();
    Window window = 0;
    QRect place;
    Sample sample;
    while (true) {
        if (clock.elapsed() > 30000 || process.state() == QProcess::NotRunning) {
            *why = QStringLiteral("no first frame within 30 s");
            process.kill();
            process.waitForFinished(3000);
            return std::nullopt;
        }
        if (!window && (window = xwin::windowOf(server.x, pid)))
            place = xwin::geometryOf(server.x, window);
        if (window &&
            xwin::columnHasColour(server.x, place.center().x(), place.y(), place.height(), program.firstFrameColour)) {
            sample.ms = clock.nsecsElapsed() / 1e6;
            break;
        }
        QThread::usleep(1000);
    }
    sample.rssAtFrame = rssMiB(pid);
    QThread::msleep(1000);
    sample.rssSettled = rssMiB(pid);

    xwin::askToClose(server.x, window);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        *why = QStringLiteral("did not end cleanly when its window closed");
        process.kill();
        process.waitForFinished(3000);
        return std::nullopt;
    }
    return sample;
}

struct Summary {
    double median, low, high;
};

Summary summarise(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.first(), values.last()};
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    QList<Program> programs = {
        {"bare Qt Widgets window", QStringLiteral(BARE_EXE), 0xF4F4F6},
        {"tolvane (sign-in screen)", QStringLiteral(TOLVANE_EXE), 0x0B8F55},
    };
    if (argc > 2)
        programs.append({"other build's tolvane", QString::fromLocal8Bit(argv[2]), 0x0B8F55});
    const qsizetype count = programs.size();

    xwin::XServer server;
    PrivateBus bus;
    QString why;
    if (!server.start(QSize(1600, 1000), &why) || !bus.start(&why)) {
        std::fprintf(stderr, "bench_startup: %s\n", qPrintable(why));
        return 1;
    }

    // One unmeasured start of each, so that both find the libraries in the page cache.
    for (const Program &p : programs)
        if (!runOnce(p, server, bus, &why)) {
            std::fprintf(stderr, "bench_startup: %s: %s\n", p.name, qPrintable(why));
            return 1;
        }

    QList<QList<Sample>> samples(count);
    for (int run = 0; run < runs; ++run)
        for (qsizetype i = 0; i < count; ++i) {
            const auto s = runOnce(programs[i], server, bus, &why);
            if (!s) {
                std::fprintf(stderr, "bench_startup: %s: %s\n", programs[i].name, qPrintable(why));
                return 1;
            }
            samples[i] << *s;
            std::printf("run %d  %-26s first frame %7.1f ms   RSS %6.1f MiB, settled %6.1f MiB\n", run + 1,
                        programs[i].name, s->ms, s->rssAtFrame, s->rssSettled);
        }

    QList<Summary> frame(count), rss(count), settled(count);
    for (qsizetype i = 0; i < count; ++i) {
        QList<double> ms, r, st;
        for (const Sample &s : samples[i]) {
            ms << s.ms;
            r << s.rssAtFrame;
            st << s.rssSettled;
        }
        frame[i] = summarise(ms);
        rss[i] = summarise(r);
        settled[i] = summarise(st);
    }
    std::printf("\n%d runs each; median (min to max)\n", runs);
    std::printf("%-26s %-28s %-28s %s\n", "", "first frame, ms", "RSS at first frame, MiB", "RSS settled, MiB");
    for (qsizetype i = 0; i < count; ++i)
        std::printf("%-26s %7.1f (%7.1f to %7.1f)  %6.1f (%6.1f to %6.1f)      %6.1f (%6.1f to %6.1f)\n",
                    programs[i].name, frame[i].median, frame[i].low, frame[i].high, rss[i].median, rss[i].low,
                    rss[i].high, settled[i].median, settled[i].low, settled[i].high);
    std::printf("%-26s %+7.1f                       %+6.1f                         %+6.1f\n", "tolvane - bare",
                frame[1].median - frame[0].median, rss[1].median - rss[0].median,
                settled[1].median - settled[0].median);
    for (qsizetype i = 1; i < count; ++i)
        std::printf("%-26s first frame %.2fx the bare window's (median)\n", programs[i].name,
                    frame[i].median / frame[0].median);
    const double extra = std::max(rss[1].median - rss[0].median, settled[1].median - settled[0].median);
    std::printf("memory target (at most 40 MiB more than the bare window): %s (%+.1f MiB)\n",
                extra <= 40 ? "met" : "NOT met", extra);
    return 0;
}
