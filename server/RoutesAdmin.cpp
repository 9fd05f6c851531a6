// Test and demo controls, answered to loopback clients only and never subject to faults.
#include "Json.h"
#include "Orders.h"
#include "Routes.h"

#include <QJsonArray>

#include <httplib.h>

namespace routes {

namespace {

bool loopback(const std::string &addr) {
    return addr.rfind("127.", 0) == 0 || addr == "::1" || addr.rfind("::ffff:127.", 0) == 0;
}

using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;
// Checks the peer address before the wrapped handler sees the request; the exception handler set
// in install() turns the throw into a 403.
Handler local(Handler handler) {
    return [handler = std::move(handler)](const httplib::Request &req, httplib::Response &res) {
        if (!loopback(req.remote_addr))
            throw HttpError(403, QStringLiteral("이 컴퓨터에서만 쓸 수 있어요."));
        handler(req, res);
    };
}

// A probability 0..1, also given as true (always) or false (never).
double probability(const QJsonObject &body, const char *key) {
    const QJsonValue v = body.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return 0;
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    // Text and numbers outside the range, such as 1.5, are refused rather than clamped.
    if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() > 1)
        throw HttpError(400, json::badValue(key));
    return v.toDouble();
}

} // namespace

void addAdmin(httplib::Server &server, Service &s) {
    server.Post("/admin/orders", local([&s](const httplib::Request &req, httplib::Response &res) {
                    // An empty body counts as an empty object, so a bare POST places one order.
                    const QJsonObject body = req.body.empty() ? QJsonObject() : json::body(req);
                    const auto count = json::integer(body, "count", 1, 500).value_or(1);
                    QJsonArray ids;
                    for (std::int64_t i = 0; i < count; ++i) {
                        // The random generator is not thread-safe, so it is used only under its
                        // mutex. The lock is taken anew for each order, which lets other requests
                        // in between during a long batch.
                        std::lock_guard lock(s.rngMutex);
                        ids.append(qint64(orders::place(s.store, s.rng)));
                    }
                    json::send(res, QJsonObject{{"ids", ids}});
                }));

    server.Delete("/admin/orders", local([&s](const httplib::Request &, httplib::Response &res) {
                      json::send(res, QJsonObject{{"deleted", s.store.deleteOrders()}});
                  }));

    server.Post("/admin/sessions/revoke", local([&s](const httplib::Request &, httplib::Response &res) {
                    json::send(res, QJsonObject{{"revoked", s.auth.revokeAll()}});
                }));

    server.Post("/admin/faults", local([&s](const httplib::Request &req, httplib::Response &res) {
                    const QJsonObject body = req.body.empty() ? QJsonObject() : json::body(req);
                    // Starts from fresh settings and not from the current ones: a field left out
                    // goes back to 0 or false, so an empty body switches these faults off. The
                    // settings are applied only after all fields were read, so a refused value
                    // leaves the earlier ones in force.
                    Faults::Settings f;
                    f.latencyMs = int(json::integer(body, "latency_ms", 0, 600000).value_or(0));
                    f.silentForMs = int(json::integer(body, "silent_for_ms", 0, 600000).value_or(0));
                    f.fail500 = probability(body, "fail_500");
                    f.drop = probability(body, "drop");
                    f.hang = probability(body, "hang");
                    f.listStatus = int(json::integer(body, "list_status", 0, 599).value_or(0));
                    // Unlike the numbers, a value that is not a boolean is not refused here but
                    // reads as false.
                    f.wrongShape = body.value("wrong_shape").toBool();
                    s.faults.set(f);
                    json::send(res, s.faults.state());
                }));

    server.Get("/admin/faults",
               local([&s](const httplib::Request &, httplib::Response &res) { json::send(res, s.faults.state()); }));

    server.Get("/admin/polls", local([&s](const httplib::Request &, httplib::Response &res) {
                   // Reading does not reset the counter, so a test takes the difference of two
                   // readings.
                   json::send(res, QJsonObject{{"watch", qint64(s.watchPolls.load())}});
               }));
}

} // namespace routes
