// Start-up of tolvane beside two yardsticks, in one run under an Xvfb of our own: a bare Qt Widgets
// window (nothing in it), and the floor, a plain Qt program showing the same Korean sign-in form
// with the bundled typeface and none of the program's machinery (plain_form.cpp).
//
// For each run a program is started with a fresh home (no stored session, so tolvane shows its
// sign-in screen) on a session bus of the benchmark's own, as on a desktop. The clock runs from just
// before the process is started until its first painted frame is on the screen: for tolvane and the
// floor, the first pixel of the brand green (the mark and the button) in the window's middle column;
// for the bare window, its grey background there. The resident memory (VmRSS) is read at that moment
// and again one second later, when start-up has settled. Then the window is closed as a window
// manager would and the program must end. The programs alternate, so all see the same machine load.
//
// Then the time to watching: tolvane started with a stored session (the demo service started on the
// API address the program was built with, when that port is free): from process start to its first
// new-order poll on the wire (the service's poll count rising) and to the shell's first frame (its
// white rail).
//
//   bench_startup [runs per program, default 7] [another build's tolvane, to compare with]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "BuiltInApi.h"
#include "Leftovers.h"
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
    const leftovers::EndWith cleanUp(home.path());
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

// A request to the demo service, waited for at most 5 s: its answer object (empty on failure).
QJsonObject call(QNetworkAccessManager &net, const QString &url, const QByteArray &verb, const QByteArray &body = {}) {
    QNetworkRequest r{QUrl(url)};
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    r.setTransferTimeout(5000);
    QNetworkReply *reply = net.sendCustomRequest(r, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

struct Watching {
    double toPoll = 0;  // ms from start to the first poll the service answered
    double toShell = 0; // ms from start to the shell's first frame
};

// tolvane with a stored session: the times to its first poll and to the shell's first frame.
std::optional<Watching> watchOnce(const QString &exe, const QString &api, QNetworkAccessManager &net,
                                  xwin::XServer &server, const PrivateBus &bus, QString *why) {
    QTemporaryDir home;
    const leftovers::EndWith cleanUp(home.path()); // the speech-dispatcher its sound helper started
    const QString token =
        call(net, api + QStringLiteral("/marts/auth/login"), "POST", R"({"login_id":"demo","login_pw":"demo1234"})")
            .value(QStringLiteral("token"))
            .toString();
    if (token.isEmpty()) {
        *why = QStringLiteral("no session from the demo service");
        return std::nullopt;
    }
    {
        const QString folder = home.filePath(QStringLiteral("XDG_CONFIG_HOME/pindumart/tolvane"));
        QDir().mkpath(folder);
        QSettings ini(folder + QStringLiteral("/tolvane.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("rada.token"), token);
        ini.setValue(QStringLiteral("rada.token_place"), QStringLiteral("file"));
        ini.setValue(QStringLiteral("rada.mart_name"), QStringLiteral("한울 동네마트 망원점"));
    }
    const auto polls = [&] {
        return call(net, api + QStringLiteral("/admin/polls"), "GET").value(QStringLiteral("watch")).toInteger(-1);
    };
    const qint64 before = polls();
    QProcess process;
    process.setProcessEnvironment(xwin::programEnvironment(server.display, home.path(), bus.address));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(exe, {});
    if (!process.waitForStarted(5000)) {
        *why = process.errorString();
        return std::nullopt;
    }
    Watching w;
    Window window = 0;
    QRect place;
    while ((w.toPoll == 0 || w.toShell == 0) && clock.elapsed() < 30000) {
        if (w.toPoll == 0 && polls() > before)
            w.toPoll = clock.nsecsElapsed() / 1e6;
        if (!window && (window = xwin::windowOf(server.x, process.processId())))
            place = xwin::geometryOf(server.x, window);
        if (window && w.toShell == 0 && xwin::columnHasColour(server.x, place.x() + 95, place.y() + 300, 200, 0xFFFFFF))
            w.toShell = clock.nsecsElapsed() / 1e6;
    }
    if (window)
        xwin::askToClose(server.x, window);
    if (!process.waitForFinished(10000))
        process.kill();
    if (w.toPoll == 0 || w.toShell == 0) {
        *why = QStringLiteral("no first poll or no shell within 30 s");
        return std::nullopt;
    }
    return w;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    QList<Program> programs = {
        {"bare Qt Widgets window", QStringLiteral(BARE_EXE), 0xF4F4F6},
        {"plain form (the floor)", QStringLiteral(PLAIN_EXE), 0x0B8F55},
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
    std::printf("%-26s %+7.1f                       %+6.1f                         %+6.1f\n", "tolvane - floor",
                frame[2].median - frame[1].median, rss[2].median - rss[1].median,
                settled[2].median - settled[1].median);
    for (qsizetype i = 1; i < count; ++i)
        std::printf("%-26s first frame %.2fx the bare window's, %.2fx the floor's (median)\n", programs[i].name,
                    frame[i].median / frame[0].median, frame[i].median / frame[1].median);
    // The program against the floor started just before it, round by round: a change in the machine's
    // load between rounds moves both.
    QList<double> paired;
    for (int run = 0; run < runs; ++run)
        paired << samples[2][run].ms / samples[1][run].ms;
    const Summary pairs = summarise(paired);
    std::printf("tolvane against the floor of the same round: %.2fx median (%.2fx to %.2fx)\n", pairs.median, pairs.low,
                pairs.high);
    const double ratio = frame[2].median / frame[1].median;
    const double extra = settled[2].median - settled[1].median;
    std::printf("first-frame target (within 1.1x the floor): %s (%.2fx)\n", ratio <= 1.1 ? "met" : "NOT met", ratio);
    std::printf("memory target (settled, within 6 MiB of the floor): %s (%+.1f MiB)\n", extra <= 6 ? "met" : "NOT met",
                extra);

    // The time to watching, with a stored session.
    QString unavailable;
    const int port = builtInApi::freePort(&unavailable);
    if (!port) {
        std::printf("\ntime to watching: not measured (%s)\n", qPrintable(unavailable));
        return 0;
    }
    const QString api = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QProcess service;
    service.setStandardErrorFile(QProcess::nullDevice());
    service.start(QStringLiteral(DEMO_SERVICE_EXE),
                  {QStringLiteral("--port"), QString::number(port), QStringLiteral("--db"), QStringLiteral(":memory:"),
                   QStringLiteral("--order-every"), QStringLiteral("0")});
    if (!service.waitForStarted(5000) || !service.waitForReadyRead(20000)) {
        std::fprintf(stderr, "bench_startup: the demo service did not start\n");
        return 1;
    }
    QNetworkAccessManager net;
    // Each stored-session start follows a start of the floor: the shell's first frame against it.
    QList<double> toPoll, toShell, shellToFloor;
    for (int run = 0; run <= runs; ++run) { // the first run unmeasured
        const auto floor = runOnce(programs[1], server, bus, &why);
        const auto w = floor ? watchOnce(QStringLiteral(TOLVANE_EXE), api, net, server, bus, &why) : std::nullopt;
        if (!w) {
            std::fprintf(stderr, "bench_startup: time to watching: %s\n", qPrintable(why));
            return 1;
        }
        if (run == 0)
            continue;
        toPoll << w->toPoll;
        toShell << w->toShell;
        shellToFloor << w->toShell / floor->ms;
        std::printf("run %d  stored session: first poll on the wire %7.1f ms, shell's first frame %7.1f ms "
                    "(the floor %6.1f ms)\n",
                    run, w->toPoll, w->toShell, floor->ms);
    }
    const Summary poll = summarise(toPoll), shell = summarise(toShell), against = summarise(shellToFloor);
    std::printf("time to watching, median (min to max): first poll %.1f ms (%.1f to %.1f), shell's first frame "
                "%.1f ms (%.1f to %.1f)\n",
                poll.median, poll.low, poll.high, shell.median, shell.low, shell.high);
    std::printf("shell's first frame against the floor of the same round: %.2fx median (%.2fx to %.2fx)\n",
                against.median, against.low, against.high);
    std::printf("shell target (within 2x the floor): %s (%.2fx)\n", against.median <= 2 ? "met" : "NOT met",
                against.median);
    service.terminate();
    service.waitForFinished(5000);
    std::printf("left running by the runs and ended after each: %d processes (speech-dispatcher and its modules)\n",
                leftovers::ended());
    return 0;
}
