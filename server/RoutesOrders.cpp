// The mart's orders: the list, the new-order watch, status moves, picking and the courier's position.
#include "Json.h"
#include "Orders.h"
#include "Routes.h"
#include "TimeText.h"

#include <QJsonArray>

#include <httplib.h>

#include <algorithm>

namespace routes {

namespace {
const QString kNoOrder = QStringLiteral("주문을 찾을 수 없어요.");
// A larger limit in the request is lowered to this and not refused.
constexpr int kMaxLimit = 500;
constexpr int kMaxNewIds = 200;
} // namespace

void addOrders(httplib::Server &server, Service &s) {
    server.Get("/marts/me/orders",
               authed(s, [&s](const httplib::Request &req, httplib::Response &res, const Auth::Session &) {
                   // A limit of 0 or less becomes 1, and 10000 becomes 500; a missing one is 50.
                   const auto limit = std::clamp<std::int64_t>(json::param(req, "limit", 50), 1, kMaxLimit);
                   const auto before = json::param(req, "before_id", 0);
                   const Mart mart = s.store.mart();
                   QJsonArray items;
                   std::int64_t live = 0;
                   bool more = false;
                   std::int64_t last = 0;
                   // The page, the question whether more follows and the live count are read in
                   // one transaction, so they describe the same state even while orders arrive or
                   // change.
                   s.store.transaction([&] {
                       // Without a positive before_id there is no cursor and the first page is
                       // read.
                       const auto page = s.store.orders(int(limit), before > 0 ? std::optional(before) : std::nullopt);
                       for (const Order &o : page)
                           items.append(toJson(o, mart));
                       // The id of the last row is the cursor for the next page. An empty page
                       // gives 0, and then the store is not asked for further orders.
                       last = page.empty() ? 0 : page.back().id;
                       more = last > 0 && s.store.hasOrdersBefore(last);
                       live = s.store.liveCount();
                   });
                   // next_before_id is null exactly when has_more is false, so a client that
                   // follows it stops at the end of the list.
                   json::send(res, QJsonObject{{"items", items},
                                               {"live", qint64(live)},
                                               {"has_more", more},
                                               {"next_before_id", more ? QJsonValue(qint64(last)) : QJsonValue()}});
               }));

    server.Get("/marts/me/orders/watch",
               authed(s, [&s](const httplib::Request &req, httplib::Response &res, const Auth::Session &) {
                   // The most frequent request of all: answered from memory and written by hand.
                   const auto since = json::param(req, "since", 0);
                   const auto w = s.store.watch(since, kMaxNewIds);
                   // The body holds nothing but numbers and fixed keys, so no text needs escaping.
                   // A text field added here would need it.
                   std::string body = "{\"latest_id\":" + std::to_string(w.latestId) +
                                      ",\"live\":" + std::to_string(w.live) + ",\"new_ids\":[";
                   // The comma goes before each element except the first: 7 and 9 give "7,9", and
                   // no new orders give an empty array.
                   for (std::size_t i = 0; i < w.newIds.size(); ++i)
                       body += (i ? "," : "") + std::to_string(w.newIds[i]);
                   body += "]}";
                   // Keeps caches from answering a later poll with this old state.
                   res.set_header("Cache-Control", "no-store");
                   res.set_content(body, "application/json; charset=utf-8");
                   // Atomic, because the server runs handlers on several threads. Requests refused
                   // for lack of a session do not get here and are not counted.
                   ++s.watchPolls;
               }));

    server.Patch(R"(/marts/me/orders/(\d+))",
                 authed(s, [&s](const httplib::Request &req, httplib::Response &res, const Auth::Session &) {
                     const auto id = json::pathId(req, kNoOrder);
                     const QJsonObject body = json::body(req);
                     const auto to = json::text(body, "status");
                     if (!to)
                         throw HttpError(400, json::badValue("status"));
                     const QString reason = json::text(body, "reason").value_or(QString());
                     const Mart mart = s.store.mart();
                     // The order is loaded, moved and written back inside one transaction, so the
                     // move is judged against the status it replaces. If orders::move throws, the
                     // update is not reached. The copy returned is what the client sees, without a
                     // second read.
                     const Order changed = s.store.transaction([&] {
                         auto o = s.store.order(id);
                         if (!o)
                             throw HttpError(404, kNoOrder);
                         orders::move(*o, *to, reason, timetext::now(), mart);
                         s.store.updateOrder(*o);
                         return *o;
                     });
                     json::send(res, toJson(changed, mart));
                 }));

    server.Put(R"(/marts/me/orders/(\d+)/picked)",
               authed(s, [&s](const httplib::Request &req, httplib::Response &res, const Auth::Session &) {
                   const auto id = json::pathId(req, kNoOrder);
                   const QJsonObject body = json::body(req);
                   const QJsonValue list = body.value("picked");
                   if (!list.isArray())
                       throw HttpError(400, json::badValue("picked"));
                   // The new list replaces the old one, so an empty array unticks all lines. The
                   // check has to run in here because it needs the number of items of the stored
                   // order.
                   const Order changed = s.store.transaction([&] {
                       auto o = s.store.order(id);
                       if (!o)
                           throw HttpError(404, kNoOrder);
                       std::vector<int> picked;
                       const QJsonArray values = list.toArray();
                       for (const QJsonValue &v : values) {
                           if (!v.isDouble())
                               throw HttpError(400, json::badValue("picked"));
                           const double d = v.toDouble();
                           // Compared as a double before the conversion, because a huge number
                           // would not fit an int. An order of three lines accepts 0, 1 and 2 but
                           // refuses 3.
                           if (d < 0 || d >= double(o->items.size()))
                               throw HttpError(400, QStringLiteral("주문에 없는 줄이에요."));
                           picked.push_back(int(d));
                       }
                       // unique drops only neighbouring duplicates, so the list has to be sorted
                       // first: 2, 0, 2 becomes 0, 2.
                       std::sort(picked.begin(), picked.end());
                       picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
                       o->picked = picked;
                       s.store.updateOrder(*o);
                       return *o;
                   });
                   json::send(res, QJsonObject{{"picked", intsToJson(changed.picked)}});
               }));

    server.Get(R"(/marts/me/orders/(\d+)/spot)",
               authed(s, [&s](const httplib::Request &req, httplib::Response &res, const Auth::Session &) {
                   const auto o = s.store.order(json::pathId(req, kNoOrder));
                   if (!o)
                       throw HttpError(404, kNoOrder);
                   // The courier's position is handed out only while the order is under way to the
                   // customer. Before and after that, for pickup orders, or while a coordinate is
                   // missing, the answer is live false with status 200 and not an error. This
                   // "live" concerns the position; it is not Order::live().
                   if (o->status == status::delivering && !o->pickup && o->courierLat && o->courierLng) {
                       json::send(res, QJsonObject{{"live", true},
                                                   {"lat", *o->courierLat},
                                                   {"lng", *o->courierLng},
                                                   {"at", timetext::isoOrNull(o->courierAt)}});
                   } else {
                       json::send(res, QJsonObject{{"live", false}});
                   }
               }));
}

} // namespace routes
