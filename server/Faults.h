#pragma once

#include <QJsonObject>

#include <chrono>
#include <mutex>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// Faults injected on request, for demos and tests: added latency, 500 answers, dropped connections
// (the socket is shut down without an answer) and silent periods (requests are held unanswered until
// the period ends). They apply to the API under /marts/ only.
class Faults final {
public:
    struct Settings {
        int latencyMs = 0;
        double fail500 = 0; // probability 0..1
        double drop = 0;    // probability 0..1
        int silentForMs = 0; // from the moment the settings are made
    };

    void set(const Settings &settings);
    QJsonObject state();

    // Run before routing. True when the request was answered (500) or dropped.
    bool apply(const httplib::Request &req, httplib::Response &res);

private:
    using Clock = std::chrono::steady_clock;
    std::mutex _mutex;
    Settings _settings;
    Clock::time_point _silentUntil{};
};

// Shuts down the server-side socket of the connection between these ports, so that the client sees
// the connection closed without an answer. False when no such socket was found.
bool dropConnection(int localPort, int remotePort);
