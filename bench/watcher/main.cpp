// Benchmark of the order watcher against the demo service (a child process on 127.0.0.1), with the
// real watcher and its real periods and recording fakes for the platform services.
//
//   bench_watcher latency [orders]   time from an order's placement to its first ring (default 60
//                                    orders at random moments, some several at once)
//   bench_watcher idle [minutes]     CPU time and resident memory of the watcher's process over
//                                    idle polling (default 10 minutes, after a 30 s warm-up)
//
// The limit for the latency is one poll period plus one request time (about 5.2 s on loopback); the
// idle target is under 0.2 % of one core on average with memory flat.

#include "FakePlatform.h"
#include "RadaApiProbe.h"
#include "WatcherProbe.h"
#include "chaos_service.h"

#include "config/Config.h"
#include "services/RadaApi.h"
#include "services/TokenVault.h"
#include "services/Watcher.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QElapsedTimer clock_;

// An audio service whose players note when they start the sound and which order the watcher knew
// then (the highest id of the poll that raised the alert).
struct Ring {
    qint64 at;
    qint64 latestId;
};
QList<Ring> rings;

class StampPlayer final : public platform::AudioPlayer {
public:
    void setVolume(double) override {}
    void play(const QString &, platform::Heard) override {
        rings << Ring{clock_.elapsed(), probe(Watcher::i()).latestId()};
    }
    void stop() override {}
    void release() override {}
};

class StampAudio final : public platform::Audio {
public:
    std::unique_ptr<platform::AudioPlayer> newPlayer() override { return std::make_unique<StampPlayer>(); }
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Resident memory in KiB.
qint64 rssKiB() {
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

QCoro::Task<> measureLatency(DemoServiceProcess &service, int orders) {
    auto *rng = QRandomGenerator::global();
    struct Placed {
        qint64 at;
        qint64 id;
    };
    QList<Placed> placed;
    int left = orders;
    while (left > 0) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(300 + rng->bounded(7700)));
        const int count = std::min(left, rng->bounded(10) < 8 ? 1 : 2 + rng->bounded(3));
        const qint64 at = clock_.elapsed();
        for (qint64 id : co_await service.placeOrders(count))
            placed << Placed{at, id};
        left -= count;
        std::printf("\rplaced %d of %d", orders - left, orders);
        std::fflush(stdout);
    }
    co_await QCoro::sleepFor(7s);
    std::printf("\n");

    QList<qint64> latencies;
    int missed = 0;
    for (const Placed &p : placed) {
        const auto ring = std::find_if(rings.begin(), rings.end(), [&](const Ring &r) { return r.latestId >= p.id; });
        if (ring == rings.end())
            ++missed;
        else
            latencies << ring->at - p.at;
    }
    std::sort(latencies.begin(), latencies.end());
    if (latencies.isEmpty()) {
        std::printf("no order rang\n");
        co_return;
    }
    const qsizetype n = latencies.size();
    const double median = n % 2 ? latencies[n / 2] : (latencies[n / 2 - 1] + latencies[n / 2]) / 2.0;
    const qint64 p90 = latencies[std::min(n - 1, qsizetype(n * 0.9))];
    std::printf("orders %lld, rang %lld, never rang %d, rings %lld\n", qlonglong(placed.size()), qlonglong(n), missed,
                qlonglong(rings.size()));
    std::printf("placement to first ring: median %.0f ms, 90th percentile %lld ms, maximum %lld ms, minimum %lld ms "
                "(limit: poll period 5000 ms + one request, about 5200 ms)\n",
                median, qlonglong(p90), qlonglong(latencies.last()), qlonglong(latencies.first()));
}

QCoro::Task<> measureIdle(int minutes) {
    // The polls go on a network manager of their own, made afresh after a failed poll: each is followed.
    int polls = 0;
    const auto follow = [&polls](QNetworkAccessManager *network) {
        QObject::connect(network, &QNetworkAccessManager::finished, [&polls](QNetworkReply *reply) {
            if (reply->url().path().endsWith(u"/orders/watch"_s))
                ++polls;
        });
    };
    follow(&RadaApiProbe::pollNetwork());
    QObject::connect(&RadaApi::i(), &RadaApi::pollNetworkMade, follow);
    std::printf("warming up 30 s\n");
    co_await QCoro::sleepFor(30s);
    const double cpu0 = cpuSeconds();
    const qint64 wall0 = clock_.elapsed();
    const qint64 rss0 = rssKiB();
    const int polls0 = polls;
    qint64 rssMax = rss0;
    double cpuPrev = cpu0;
    std::printf("minute  cpu%%(minute)  rss KiB\n");
    std::printf("%6d  %12s  %7lld\n", 0, "-", qlonglong(rss0));
    for (int m = 1; m <= minutes; ++m) {
        co_await QCoro::sleepFor(60s);
        const double cpu = cpuSeconds();
        const qint64 rss = rssKiB();
        rssMax = std::max(rssMax, rss);
        std::printf("%6d  %12.3f  %7lld\n", m, (cpu - cpuPrev) / 60.0 * 100.0, qlonglong(rss));
        std::fflush(stdout);
        cpuPrev = cpu;
    }
    const double wall = (clock_.elapsed() - wall0) / 1000.0;
    const double cpu = cpuSeconds() - cpu0;
    std::printf("idle %.0f s: %d polls, CPU %.3f s = %.4f %% of one core (target < 0.2 %%); RSS start %lld KiB, "
                "end %lld KiB, max %lld KiB, change %+lld KiB\n",
                wall, polls - polls0, cpu, cpu / wall * 100.0, qlonglong(rss0), qlonglong(rssKiB()), qlonglong(rssMax),
                qlonglong(rssKiB() - rss0));
}

QCoro::Task<int> run(QString mode, int amount) {
    DemoServiceProcess service;
    const QString failed = service.start({u"--order-every"_s, u"0"_s});
    if (!failed.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failed));
        co_return 1;
    }
    config::setApiBaseUrlForTesting(service.baseUrl());
    FakePlatform fakes = FakePlatform::install();
    platform::Registry::add(platform::names::audio, std::make_shared<StampAudio>());
    fakes.preferences->values.insert(u"watch.repeat"_s, 1); // one ring per alert: every ring is an alert's first
    co_await RadaApi::i().login(u"demo"_s, u"demo1234"_s);
    clock_.start();
    co_await Watcher::i().start();
    if (mode == u"latency"_s)
        co_await measureLatency(service, amount > 0 ? amount : 60);
    else
        co_await measureIdle(amount > 0 ? amount : 10);
    co_await Watcher::i().stop();
    co_return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TokenVault::setKeychain(nullptr);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode != u"latency"_s && mode != u"idle"_s) {
        std::fprintf(stderr, "usage: bench_watcher latency [orders] | idle [minutes]\n");
        return 2;
    }
    int code = 1;
    QTimer::singleShot(0, &app, [&] {
        [](QString mode, int amount, int *code) -> QCoro::Task<> {
            try {
                *code = co_await run(mode, amount);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "failed: %s\n", e.what());
            }
            QCoreApplication::quit();
        }(mode, args.value(2).toInt(), &code);
    });
    app.exec();
    return code;
}
