// A day at the counter in twenty minutes: the real program under an Xvfb of the benchmark's own, with
// a private session bus carrying a notification service, a sound server (a PulseAudio null sink),
// signed in to the demo service on the API address it was built with. An order comes every 3
// seconds; the owner's moves on some of them (accepted, sent out, finished, cancelled) go to the
// service as the counter's other hands would; the list is reloaded (F5) every 30 seconds; every
// minute the statistics, products (a stock switch flipped, a price typed) and settings panes are
// shown in turn with the real mouse and keyboard (xdotool), then the orders again.
//
// Each minute it samples the program: resident memory, open file descriptors, threads, CPU time,
// and its sound helper (its process id, so that a restart shows, and its memory). Descriptors
// are counted every 3 seconds, and a minute's row gives the fewest and the most seen in it: an HTTP
// connection opened for a moment is one more in a single count, one the program keeps raises the
// fewest. At the end it reports the growth after the first two minutes against the targets: resident
// memory at most 1 MiB more, descriptors (the fewest of a minute) and threads not more, the sound
// helper never restarted; the sound helper's resident memory (at most 8 MiB) and the program's with
// it (at most 70 MiB); and, from the program's log, every ring and sentence it asked for and how each
// ended (none may be lost). What the program left running (the speech-dispatcher its helper started)
// is ended with it.
//
//   bench_day [minutes, default 20]

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <climits>
#include <cstdio>
#include <map>

#include "BuiltInApi.h"
#include "Leftovers.h"
#include "Measure.h"
#include "NotificationServer.h"
#include "PrivateBus.h"
#include "SoundServer.h"
#include "XWindows.h"

namespace {

QJsonObject call(QNetworkAccessManager &net, const QString &url, const QByteArray &verb, const QByteArray &body = {},
                 const QString &token = {}) {
    QNetworkRequest r{QUrl(url)};
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        r.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    r.setTransferTimeout(8000);
    QNetworkReply *reply = net.sendCustomRequest(r, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

// The children of `pid` that run `name`.
QList<qint64> childrenNamed(qint64 pid, const QByteArray &name) {
    QList<qint64> out;
    for (const leftovers::Process &p : leftovers::processes())
        if (p.parent == pid && p.name == name.left(15))
            out << p.pid;
    std::sort(out.begin(), out.end());
    return out;
}

int countFds(qint64 pid) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> f = s.mid(s.lastIndexOf(')') + 2).split(' ');
    return f.size() > 12 ? (f[11].toDouble() + f[12].toDouble()) / double(sysconf(_SC_CLK_TCK)) : 0;
}

struct Sample {
    int minute = 0;
    double rss = 0;
    int fds = 0;     // the fewest open in the minute
    int fdsMost = 0; // the most
    int threads = 0;
    double cpu = 0;
    QList<qint64> helpers;
    double helpersRss = 0;
};

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int minutes = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 20;

    QString why;
    const int port = builtInApi::freePort(&why);
    xwin::XServer x;
    PrivateBus bus;
    SoundServer sound;
    if (!port || !x.start(QSize(1600, 1000), &why) || !bus.start(&why) || !sound.start(&why)) {
        std::fprintf(stderr, "bench_day: %s\n", qPrintable(why));
        return 1;
    }
    NotificationServer notes(bus.address);
    notes.serve();
    const QString api = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QProcess service;
    service.setStandardErrorFile(QProcess::nullDevice());
    service.start(QStringLiteral(DEMO_SERVICE_EXE),
                  {QStringLiteral("--port"), QString::number(port), QStringLiteral("--db"), QStringLiteral(":memory:"),
                   QStringLiteral("--order-every"), QStringLiteral("0")});
    if (!service.waitForStarted(5000) || !service.waitForReadyRead(20000)) {
        std::fprintf(stderr, "bench_day: the demo service did not start\n");
        return 1;
    }

    QNetworkAccessManager net;
    const QString token =
        call(net, api + QStringLiteral("/marts/auth/login"), "POST", R"({"login_id":"demo","login_pw":"demo1234"})")
            .value(QStringLiteral("token"))
            .toString();
    QTemporaryDir home;
    const leftovers::EndWith cleanUp(home.path()); // should the benchmark end early
    {
        const QString folder = home.filePath(QStringLiteral("XDG_CONFIG_HOME/pindumart/tolvane"));
        QDir().mkpath(folder);
        QSettings ini(folder + QStringLiteral("/tolvane.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("rada.token"), token);
        ini.setValue(QStringLiteral("rada.token_place"), QStringLiteral("file"));
        ini.setValue(QStringLiteral("rada.mart_name"), QStringLiteral("한울 동네마트 망원점"));
        ini.setValue(QStringLiteral("watch.repeat"), 1);
    }
    QProcess program;
    QProcessEnvironment env = xwin::programEnvironment(x.display, home.path(), bus.address);
    env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(qgetenv("PULSE_SERVER")));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tolvane.sound.debug=true"));
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    const QString log = home.filePath(QStringLiteral("program.log"));
    program.setStandardErrorFile(log);
    program.start(QStringLiteral(TOLVANE_EXE), {});
    if (!program.waitForStarted(5000)) {
        std::fprintf(stderr, "bench_day: %s\n", qPrintable(program.errorString()));
        return 1;
    }
    const qint64 pid = program.processId();
    Window window = 0;
    for (int k = 0; k < 300 && !(window = xwin::windowOf(x.x, pid)); ++k)
        QThread::msleep(50);
    if (!window) {
        std::fprintf(stderr, "bench_day: no window\n");
        return 1;
    }
    const QRect place = xwin::geometryOf(x.x, window);
    const auto xdotool = [&](const QStringList &args) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("DISPLAY"), x.display);
        p.setProcessEnvironment(e);
        p.start(QStringLiteral("xdotool"), args);
        p.waitForFinished(10000);
    };
    const auto click = [&](int px, int py) {
        xdotool({QStringLiteral("mousemove"), QString::number(place.x() + px), QString::number(place.y() + py),
                 QStringLiteral("click"), QStringLiteral("1")});
    };
    const auto key = [&](const QString &k) { xdotool({QStringLiteral("key"), k}); };
    // The rail's entries and the products list's second row (its stock switch and its price).
    const int railX = 95, ordersY = 107, statsY = 159, productsY = 211, settingsY = 263;

    QList<qint64> placed;
    QList<Sample> samples;
    std::map<qint64, int> moved; // order id → moves made on it
    QElapsedTimer clock;
    clock.start();
    int tick = 0;
    std::printf("minute      RSS MiB     fds  threads  CPU s   sound helper (RSS MiB)\n");
    int fdsFewest = INT_MAX, fdsMost = 0; // in the minute so far
    while (clock.elapsed() < qint64(minutes) * 60000 && program.state() == QProcess::Running) {
        ++tick;
        // An order every 3 seconds.
        for (const QJsonValue &v : call(net, api + QStringLiteral("/admin/orders"), "POST", R"({"count":1})")
                                       .value(QStringLiteral("ids"))
                                       .toArray())
            placed << v.toInteger();
        // Every fifth order, the counter's other hands move an older one on.
        if (tick % 5 == 0 && placed.size() > 3) {
            const qint64 id = placed[placed.size() - 4];
            static const char *road[] = {"accepted", "delivering", "done"};
            const int step = moved[id]++;
            const QByteArray status = (id % 7 == 0) ? QByteArray("canceled") : QByteArray(road[std::min(step, 2)]);
            call(net, api + QStringLiteral("/marts/me/orders/%1").arg(id), "PATCH",
                 R"({"status":")" + status + R"(","reason":"재고 없음"})", token);
        }
        if (tick % 10 == 0)
            key(QStringLiteral("F5")); // the list reloaded
        // Every minute the other panes in turn, with the owner's hands.
        if (tick % 20 == 7) {
            click(railX, statsY);
            QThread::msleep(1500);
            click(railX, productsY);
            QThread::msleep(1500);
            click(1000, 270); // a stock switch flipped
            QThread::msleep(800);
            click(920, 350); // a price opened, typed and stored
            QThread::msleep(300);
            key(QStringLiteral("ctrl+a"));
            xdotool({QStringLiteral("type"), QString::number(4000 + 10 * (tick % 50))});
            key(QStringLiteral("Return"));
            QThread::msleep(800);
            click(railX, settingsY);
            QThread::msleep(1500);
            click(railX, ordersY);
            key(QStringLiteral("Escape")); // the ringing silenced
        }
        const int open = countFds(pid);
        fdsFewest = std::min(fdsFewest, open);
        fdsMost = std::max(fdsMost, open);
        // A sample each minute.
        const int minute = int(clock.elapsed() / 60000);
        if (samples.isEmpty() || samples.last().minute < minute) {
            Sample s;
            s.minute = minute;
            s.rss = bench::statusMiB("VmRSS:", pid);
            s.fds = fdsFewest;
            s.fdsMost = fdsMost;
            fdsFewest = INT_MAX;
            fdsMost = 0;
            s.threads = int(bench::statusNumber("Threads:", pid));
            s.cpu = cpuSeconds(pid);
            s.helpers = childrenNamed(pid, "tolvane-sound");
            for (const qint64 h : s.helpers)
                s.helpersRss += bench::statusMiB("VmRSS:", h);
            samples << s;
            QStringList ids;
            for (const qint64 h : s.helpers)
                ids << QString::number(h);
            std::printf("%6d   %9.1f   %2d-%-2d   %6d   %6.1f   %s (%.1f)\n", s.minute, s.rss, s.fds, s.fdsMost,
                        s.threads, s.cpu, qPrintable(ids.join(u' ')), s.helpersRss);
            std::fflush(stdout);
        }
        // The rest of the 3 seconds.
        const qint64 next = qint64(tick) * 3000;
        while (clock.elapsed() < next)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (program.state() != QProcess::Running) {
        std::fprintf(stderr, "bench_day: the program ended after %lld s\n", clock.elapsed() / 1000);
        return 1;
    }
    xwin::askToClose(x.x, window);
    program.waitForFinished(10000);
    service.terminate();
    service.waitForFinished(5000);
    const int leftRunning = leftovers::end(home.path());

    // Every ring and sentence the program asked its helper for, by how it ended.
    QFile logFile(log);
    const QByteArray said = logFile.open(QIODevice::ReadOnly) ? logFile.readAll() : QByteArray();
    const auto count = [&](const char *text) { return int(said.count(text)); };
    const int rings = count("a ring ended"), sentences = count("a sentence ended");
    const int ringsLost = count("a ring was not heard"), sentencesLost = count("a sentence was not heard");

    // Growth after the first two minutes.
    const Sample *from = nullptr;
    for (const Sample &s : std::as_const(samples))
        if (s.minute >= 2) {
            from = &s;
            break;
        }
    const Sample &last = samples.last();
    if (!from || from == &last) {
        std::printf("too short to tell growth\n");
        return 0;
    }
    const double rssGrowth = last.rss - from->rss;
    double peak = 0;
    for (const Sample &s : std::as_const(samples))
        if (s.minute >= 2)
            peak = std::max(peak, s.rss - from->rss);
    std::printf("\n%d orders placed in %d minutes\n", int(placed.size()), minutes);
    std::printf("resident memory from minute %d to %d: %+.2f MiB (peak %+.2f) — target at most +1 MiB: %s\n",
                from->minute, last.minute, rssGrowth, peak, rssGrowth <= 1.0 ? "met" : "NOT met");
    std::printf("file descriptors, the fewest of a minute: %d → %d — target no growth: %s\n", from->fds, last.fds,
                last.fds <= from->fds ? "met" : "NOT met");
    std::printf("threads: %d → %d — target no growth: %s\n", from->threads, last.threads,
                last.threads <= from->threads ? "met" : "NOT met");
    // The helper starts with the watch, a moment after the program: from the first sample that has it.
    const auto started =
        std::find_if(samples.cbegin(), samples.cend(), [](const Sample &s) { return !s.helpers.isEmpty(); });
    const bool sameHelper = started != samples.cend() && started->helpers == last.helpers;
    std::printf("sound helper: %s — target never restarted: %s\n",
                sameHelper ? "the same process throughout" : "restarted or missing", sameHelper ? "met" : "NOT met");
    double helpersMost = 0, togetherMost = 0;
    for (const Sample &s : std::as_const(samples))
        if (s.minute >= 2) {
            helpersMost = std::max(helpersMost, s.helpersRss);
            togetherMost = std::max(togetherMost, s.rss + s.helpersRss);
        }
    std::printf("sound helper's resident memory from minute %d: %.1f → %.1f MiB (most %.1f) — target at most 8 MiB: "
                "%s\n",
                from->minute, from->helpersRss, last.helpersRss, helpersMost, helpersMost <= 8 ? "met" : "NOT met");
    std::printf("the program and its helper together: most %.1f MiB — target at most 70 MiB: %s\n", togetherMost,
                togetherMost <= 70 ? "met" : "NOT met");
    std::printf("rings: %d ended, %d not heard; sentences: %d ended, %d not heard — target none lost: %s\n", rings,
                ringsLost, sentences, sentencesLost, ringsLost + sentencesLost == 0 && rings > 0 ? "met" : "NOT met");
    std::printf("left running by the program and ended with it: %d processes (speech-dispatcher and its modules)\n",
                leftRunning);
    std::printf("CPU: %.1f s in %d minutes (%.2f %% of one core)\n", last.cpu, last.minute,
                100.0 * last.cpu / std::max(1, last.minute * 60));
    return 0;
}
