#pragma once

#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <mutex>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

// Faults injected on request, for demos and tests: added latency, 500 answers, dropped connections
// (the socket is shut down without an answer), silent periods (requests are held unanswered until
// the period ends) and hung requests (held unanswered for good, until the client gives up and closes
// its connection: a server that accepts and never answers), the order list alone failing with a
// status, and answers of the wrong shape (a renamed member, a captive portal's JSON). They apply to
// the API under /marts/ only.
class Faults final {
public:
    struct Settings {
        int latencyMs = 0;
        double fail500 = 0;      // probability 0..1
        double drop = 0;         // probability 0..1
        int silentForMs = 0;     // from the moment the settings are made
        double hang = 0;         // probability 0..1
        int listStatus = 0;      // the order list alone (GET /marts/me/orders) answers this status (0: as usual)
        bool wrongShape = false; // every answer is a JSON object whose members cannot be read
    };

    // The answer of `wrongShape`: valid JSON, the members the app reads present, none of them readable.
    static constexpr const char *wrongShapeBody = R"({"latest_id":"abc","live":[],"new_ids":"7","items":{}})";

    void set(const Settings &settings);
    QJsonObject state();

    // Run before routing. True when the request was answered (500), dropped or hung.
    bool apply(const httplib::Request &req, httplib::Response &res);

    // Lets every hung request go, so that the server can stop.
    void shutdown() { _stopping = true; }

private:
    using Clock = std::chrono::steady_clock;
    std::mutex _mutex;
    Settings _settings;
    Clock::time_point _silentUntil{};
    std::atomic<bool> _stopping{false};
};

// Shuts down the server-side socket of the connection between these ports, so that the client sees
// the connection closed without an answer. False when no such socket was found.
bool dropConnection(int localPort, int remotePort);

// Waits until the client closes the connection between these ports (or `stop` is set).
void waitForClientToClose(int localPort, int remotePort, const std::atomic<bool> &stop);
