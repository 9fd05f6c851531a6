/*
 * Holds up, breaks or replaces answers under /marts/ according to settings that can change while
 * requests are running. A request passes through apply, which tries the faults in a fixed order;
 * the first one that settles the answer returns true, and false lets the request go on as usual.
 * The settings and the end of the silent period are shared under one mutex, held just long enough
 * to copy them and not during a sleep. Connections are found by their port pair among the
 * process's own descriptors, because the request carries ports and not a socket.
 */
#include "Faults.h"

#include <httplib.h>

#include <QDir>
#include <QJsonValue>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <random>
#include <thread>

namespace {

// Each thread has its own generator, so concurrent requests draw without a lock. Values lie in [0,
// 1), so a probability of 1 hits on each draw.
double chance() {
    thread_local std::mt19937 rng{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
}

// The port in host byte order. Other address families give -1, which equals no real port, so Unix
// sockets drop out of the search.
int portOf(const sockaddr_storage &addr) {
    if (addr.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(addr).sin_port);
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(addr).sin6_port);
    return -1;
}

// The server-side socket of the connection between these ports, or -1.
int socketOf(int localPort, int remotePort) {
    // Socket entries here are links to names such as socket:[123] that do not exist as files; QDir
    // lists such links only with the System filter.
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString &name : fds) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (!ok)
            continue;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t n1 = sizeof local, n2 = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &n1) != 0)
            continue;
        // A listening socket has no peer and fails here, so it is passed over although it shares
        // the local port.
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &n2) != 0)
            continue;
        if (portOf(local) == localPort && portOf(peer) == remotePort)
            return fd;
    }
    return -1;
}

} // namespace

// Uses shutdown and not close: the descriptor stays with the HTTP library, so its number cannot be
// reused while the library still holds it.
bool dropConnection(int localPort, int remotePort) {
    const int fd = socketOf(localPort, remotePort);
    if (fd < 0)
        return false;
    ::shutdown(fd, SHUT_RDWR);
    return true;
}

void waitForClientToClose(int localPort, int remotePort, const std::atomic<bool> &stop) {
    const int fd = socketOf(localPort, remotePort);
    if (fd < 0)
        return;
    while (!stop) {
        // The 100 ms timeout bounds how long a set stop flag can go unnoticed on a quiet
        // connection.
        pollfd p{fd, short(POLLIN | POLLRDHUP), 0};
        if (::poll(&p, 1, 100) < 0 && errno != EINTR)
            return;
        if (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))
            return;
        if (p.revents & POLLIN) {
            char c;
            // Peeking leaves the bytes in the queue for their real reader; a result of 0 means end
            // of stream.
            if (::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
                return;                                                  // closed by the client
            // Unread bytes make poll return at once, so without this pause the loop would spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // more bytes: still open
        }
    }
}

void Faults::set(const Settings &settings) {
    std::lock_guard lock(_mutex);
    _settings = settings;
    // Counts from now and replaces an earlier period, so silentForMs = 0 ends a silence already
    // under way.
    _silentUntil = Clock::now() + std::chrono::milliseconds(settings.silentForMs);
}

QJsonObject Faults::state() {
    std::lock_guard lock(_mutex);
    // Negative once the period is over, hence the clamp to 0 below.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(_silentUntil - Clock::now()).count();
    return QJsonObject{{"latency_ms", _settings.latencyMs},
                       {"fail_500", _settings.fail500},
                       {"drop", _settings.drop},
                       {"silent_for_ms", qint64(left > 0 ? left : 0)},
                       {"hang", _settings.hang},
                       {"list_status", _settings.listStatus},
                       {"wrong_shape", _settings.wrongShape}};
}

bool Faults::apply(const httplib::Request &req, httplib::Response &res) {
    if (req.path.rfind("/marts/", 0) != 0)
        return false;
    // Silence: hold the request while the period lasts (re-read, so that lifting it ends the wait).
    for (;;) {
        Clock::time_point until;
        {
            std::lock_guard lock(_mutex);
            until = _silentUntil;
        }
        const auto now = Clock::now();
        if (now >= until)
            break;
        // Sleeps in slices of at most 50 ms so that a changed end is noticed soon: with 120 ms
        // left the waits are about 50, 50 and 20 ms.
        std::this_thread::sleep_for(std::min<Clock::duration>(until - now, std::chrono::milliseconds(50)));
    }
    Settings s;
    {
        // Copied after the silence, so a held request follows the settings in force when it is
        // released, and the checks below all see the same set.
        std::lock_guard lock(_mutex);
        s = _settings;
    }
    if (s.hang > 0 && chance() < s.hang) {
        // Never answered: held until the client gives up, then the connection is closed.
        waitForClientToClose(req.local_port, req.remote_port, _stopping);
        dropConnection(req.local_port, req.remote_port);
        res.status = 500; // never reaches the client
        return true;
    }
    if (s.latencyMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(s.latencyMs));
    // When no socket matches, the drop does not count and the later faults still get their turn.
    if (s.drop > 0 && chance() < s.drop && dropConnection(req.local_port, req.remote_port)) {
        res.status = 500; // never reaches the client: the socket is already shut down
        return true;
    }
    // Each probability is drawn separately among the requests that got this far: with hang 0 and
    // drop and fail500 both 0.5, about a quarter of the requests get this 500.
    if (s.fail500 > 0 && chance() < s.fail500) {
        res.status = 500;
        res.set_content(R"({"detail":"서버가 잠깐 쉬고 있어요. 조금 뒤에 다시 해 주세요."})",
                        "application/json; charset=utf-8");
        return true;
    }
    if (s.listStatus > 0 && req.method == "GET" && req.path == "/marts/me/orders") {
        res.status = s.listStatus;
        res.set_content("<html><body>Bad Gateway</body></html>", "text/html");
        return true;
    }
    if (s.wrongShape) {
        res.status = 200;
        res.set_content(wrongShapeBody, "application/json; charset=utf-8");
        return true;
    }
    return false;
}
