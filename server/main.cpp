// tolvane-demo-service: serves the delivery service's API for the demo mart on 127.0.0.1.
#include "Auth.h"
#include "Faults.h"
#include "Routes.h"
#include "Seed.h"
#include "ServiceConfig.h"
#include "Simulator.h"
#include "Store.h"
#include "TimeText.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Carries a signal into the event loop: onSignal writes to end 1, and main watches end 0.
int quitPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions. write() is one, while quitting the
// Qt application is not, so the handler just sends a byte.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(quitPipe[1], &c, 1);
}

// The library listens with a backlog of 5, which drops the handshakes of many clients connecting at
// once (they then wait for SYN retries, a second and more); this server widens the backlog after binding.
class DemoServer final : public httplib::Server {
public:
    // Calling listen() again on a socket that already listens changes its backlog. It needs the
    // bound socket, so it comes after binding.
    bool widenBacklog(int backlog) { return ::listen(svr_sock_, backlog) == 0; }
};

// Ends the process with status 2, for bad flags and for failures during startup alike. As it never
// returns, the code after a failed check can rely on the value being valid.
[[noreturn]] void usage(const QString &message) {
    std::fprintf(stderr, "tolvane-demo-service: %s\n", qPrintable(message));
    std::exit(2);
}

ServiceConfig readFlags(const QCoreApplication &app) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Demo delivery service for the counter app, on 127.0.0.1."));
    p.addHelpOption();
    // Supplies the defaults of many flags below, so the help text and the values in effect come
    // from one place.
    ServiceConfig c;
    const QList<QCommandLineOption> options = {
        {"port", "Port on 127.0.0.1 (0 picks a free one).", "n", QString::number(c.port)},
        {"db", "SQLite file (':memory:' keeps nothing). Default: demo.sqlite in the data folder.", "path"},
        {"order-every", "Mean seconds between simulated orders (0: none).", "s", QString::number(c.orderEvery)},
        {"demo-id", "Login id of the demo account.", "id", c.demoId},
        {"demo-password", "Password of the demo account.", "password", c.demoPassword},
        {"review-seconds", "Seconds until an uploaded photo is approved.", "s", QString::number(c.reviewSeconds)},
        {"token-ttl", "Seconds a session token lives.", "s", QString::number(c.tokenTtl)},
        {"refresh-grace", "Seconds a replaced token stays valid.", "s", QString::number(c.refreshGrace)},
        {"courier-speed", "Metres per second of the simulated couriers.", "m", QString::number(c.courierSpeed)},
        {"threads", "Worker threads (one per open connection).", "n", QString::number(c.threads)},
        {"latest-version", "Version offered by /marts/app/latest.", "v"},
        {"latest-url", "Download address offered by /marts/app/latest.", "url"},
        {"latest-notes", "Notes offered by /marts/app/latest.", "text"},
        {"latency-ms", "Fault: milliseconds added to every API request.", "ms", "0"},
        {"fail-500", "Fault: probability (0..1) of answering 500.", "p", "0"},
        {"drop", "Fault: probability (0..1) of dropping the connection.", "p", "0"},
        {"silent-ms", "Fault: hold every API request unanswered for this long after start.", "ms", "0"},
        {"hang", "Fault: probability (0..1) of never answering (until the client closes).", "p", "0"},
    };
    p.addOptions(options);
    // Handles --help, unknown options and missing values by itself, and ends the process in those
    // cases.
    p.process(app);
    // Reads one flag as a whole number and ends the program if it does not parse or lies outside
    // min to max, both included. So --port 70000 stops with a message naming 0 and 65535. The
    // ranges passed below fit an int wherever the result is cast to one.
    auto integer = [&](const char *name, qint64 min, qint64 max) {
        bool ok = false;
        const qint64 v = p.value(name).toLongLong(&ok);
        if (!ok || v < min || v > max)
            usage(QStringLiteral("--%1 wants a whole number from %2 to %3").arg(name).arg(min).arg(max));
        return v;
    };
    auto real = [&](const char *name, double min, double max) {
        bool ok = false;
        const double v = p.value(name).toDouble(&ok);
        if (!ok || v < min || v > max)
            usage(QStringLiteral("--%1 wants a number from %2 to %3").arg(name).arg(min).arg(max));
        return v;
    };
    c.port = int(integer("port", 0, 65535));
    // Stays empty when the flag is missing; main then puts the default path in its place.
    c.db = p.value("db");
    c.orderEvery = real("order-every", 0, 86400);
    c.demoId = p.value("demo-id").trimmed();
    c.demoPassword = p.value("demo-password");
    if (c.demoId.isEmpty() || c.demoPassword.isEmpty())
        usage(QStringLiteral("the demo id and password must not be empty"));
    c.reviewSeconds = int(integer("review-seconds", 0, 86400));
    c.tokenTtl = integer("token-ttl", 1, 10LL * 365 * 86400);
    c.refreshGrace = int(integer("refresh-grace", 0, 86400));
    c.courierSpeed = real("courier-speed", 0.1, 100000);
    c.threads = int(integer("threads", 4, 4096));
    c.latestVersion = p.value("latest-version").trimmed();
    c.latestUrl = p.value("latest-url").trimmed();
    c.latestNotes = p.value("latest-notes").trimmed();
    c.latencyMs = int(integer("latency-ms", 0, 600000));
    c.fail500 = real("fail-500", 0, 1);
    c.drop = real("drop", 0, 1);
    c.silentMs = int(integer("silent-ms", 0, 600000));
    c.hang = real("hang", 0, 1);
    return c;
}

// Creates the data folder if needed, because SQLite creates a missing database file but not the
// folders above it.
QString defaultDbPath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        usage(QStringLiteral("no data folder; give --db"));
    return dir + QStringLiteral("/demo.sqlite");
}

} // namespace

int main(int argc, char *argv[]) {
    // Pictures are drawn with QPainter, whose text needs a GUI application; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvane-demo-service"));
    // Writing to a connection that the client has closed raises SIGPIPE, which would end the whole
    // process by default. Ignored, it becomes an ordinary write error.
    std::signal(SIGPIPE, SIG_IGN);

    ServiceConfig config = readFlags(app);
    if (config.db.isEmpty())
        config.db = defaultDbPath();

    // A pointer, so that the store can be built inside the try block and still live until the end
    // of main. Auth, the service and the simulator are all given this one object.
    std::unique_ptr<Store> store;
    try {
        store = std::make_unique<Store>(config.db);
        seed::run(*store, timetext::now());
    } catch (const std::exception &e) {
        usage(QStringLiteral("cannot open the store %1: %2").arg(config.db, QString::fromUtf8(e.what())));
    }
    Auth auth(*store, config.tokenTtl, config.refreshGrace);
    // Done before the port is opened, so the demo account is in place when the first client
    // connects.
    auth.ensureAccount(config.demoId, config.demoPassword);

    Faults faults;
    faults.set(Faults::Settings{config.latencyMs, config.fail500, config.drop, config.silentMs, config.hang});
    Service service(*store, auth, faults, config);

    DemoServer server;
    const auto threads = std::size_t(config.threads);
    // A worker stays with its connection while that is kept alive, so the number of threads also
    // limits how many connections are served at once. The server takes ownership of the pool.
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_keep_alive_max_count(1000000);
    // Frees the worker of a connection that has been idle for 5 seconds, which matters as the
    // request count above practically never closes one.
    server.set_keep_alive_timeout(5);
    server.set_read_timeout(15);
    server.set_write_timeout(15);
    // The limit is 64 MiB for one request body.
    server.set_payload_max_length(64 * 1024 * 1024);
    server.set_tcp_nodelay(true);
    routes::install(server, service);

    // Binding happens here rather than in the listener thread, so that a port already in use ends
    // the program with a message and the real port is known for the output below. Both ways of
    // failing end up as -1.
    int port = config.port;
    if (port == 0)
        port = server.bind_to_any_port("127.0.0.1");
    else if (!server.bind_to_port("127.0.0.1", port))
        port = -1;
    if (port <= 0)
        usage(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(config.port));
    server.widenBacklog(1024);

    std::printf("listening on http://127.0.0.1:%d\n", port);
    // Output to a pipe is buffered in blocks, so without the flush a program that started this one
    // and waits for the port might not see the line.
    std::fflush(stdout);
    // The password is printed only when it equals the built-in default; one chosen with the flag
    // stays out of the output.
    if (config.demoPassword == ServiceConfig().demoPassword)
        std::printf("demo account: id %s, password %s\n", qPrintable(config.demoId), qPrintable(config.demoPassword));
    else
        std::printf("demo account: id %s, password as given with --demo-password\n", qPrintable(config.demoId));
    std::printf("data: %s\n", qPrintable(config.db));
    std::fflush(stdout);

    // The handlers are installed only once the pipe exists, so onSignal never writes to -1. If
    // pipe() fails, the default action stays and the signals end the process at once.
    if (::pipe(quitPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        auto *notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    }

    // listen_after_bind blocks until the server is stopped, so it gets its own thread and leaves
    // the main thread to the Qt event loop.
    std::thread listener([&server] { server.listen_after_bind(); });
    // Declared after the store, so it is destroyed before it.
    Simulator simulator(*store, config.orderEvery, config.courierSpeed, config.reviewSeconds);
    simulator.start();

    const int code = app.exec();
    // Once stopped, the server still waits for its workers before listen_after_bind returns. A
    // request held back by a fault would delay the join, so the faults are shut down first.
    faults.shutdown();
    server.stop();
    listener.join();
    return code;
}
