// Sign-in, the mart's profile and settings, statistics and the update offer.
#include "Json.h"
#include "Routes.h"
#include "TimeText.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

#include <httplib.h>

#include <map>
#include <set>

namespace routes {

namespace {

// Lays the values of the body over a copy of the stored settings. A key that is missing keeps its
// stored value: with delivery_fee 3000 stored, a body holding only min_order leaves the 3000. Any
// bad value throws before the caller has saved anything, so a request is taken whole or not at
// all.
QJsonObject checkedSettings(const QJsonObject &body, QJsonObject stored) {
    // Only the keys named in these lists and the two arrays below are copied, so unknown keys in
    // the body never reach the store. The test is on the optional and not on the number, so 0 is a
    // value that can be set.
    for (const char *key : {"min_order", "delivery_fee", "prep_min", "prep_extra_min", "bag_price", "ice_price"})
        if (const auto v = json::integer(body, key, 0, 100000000))
            stored[QLatin1String(key)] = qint64(*v);
    for (const char *key : {"delivers", "auto_accept", "bag_offer", "ice_offer"})
        if (const auto v = json::flag(body, key))
            stored[QLatin1String(key)] = *v;
    // The list replaces the stored one as a whole; days are not merged, and an empty array clears
    // it.
    const QJsonValue hours = body.value("order_hours");
    if (!hours.isUndefined() && !hours.isNull()) {
        if (!hours.isArray())
            throw HttpError(400, json::badValue("order_hours"));
        // The hour needs two digits, so 9:00 fails while 09:00 and 24:00 pass.
        static const QRegularExpression hhmm(QStringLiteral("^([01]\\d|2[0-4]):[0-5]\\d$"));
        QJsonArray out;
        const QJsonArray entries = hours.toArray();
        for (const QJsonValue &entry : entries) {
            if (!entry.isObject())
                throw HttpError(400, json::badValue("order_hours"));
            const QJsonObject h = entry.toObject();
            const auto day = json::integer(h, "day", 0, 6);
            const auto open = json::text(h, "open");
            const auto close = json::text(h, "close");
            const auto closed = json::flag(h, "closed");
            // The presence tests come first, so open and close are dereferenced only when they
            // were sent. Both are required even for an entry marked closed; closed itself may be
            // left out and then means false.
            if (!day || !open || !close || !hhmm.match(*open).hasMatch() || !hhmm.match(*close).hasMatch())
                throw HttpError(400,
                                QStringLiteral("영업시간 값이 맞지 않아요. 요일과 시각(예: 09:00)을 적어 주세요."));
            out.append(QJsonObject{
                {"day", qint64(*day)}, {"open", *open}, {"close", *close}, {"closed", closed.value_or(false)}});
        }
        stored["order_hours"] = out;
    }
    const QJsonValue dongs = body.value("dongs");
    if (!dongs.isUndefined() && !dongs.isNull()) {
        if (!dongs.isArray())
            throw HttpError(400, json::badValue("dongs"));
        QJsonArray out;
        const QJsonArray names = dongs.toArray();
        for (const QJsonValue &d : names) {
            if (!d.isString())
                throw HttpError(400, json::badValue("dongs"));
            out.append(d.toString());
        }
        stored["dongs"] = out;
    }
    return stored;
}

// Figures of a period: count = every order placed in it, done and canceled = those that ended so,
// amount = the sum of the totals of the done orders (cancelled and live orders bring no money yet).
struct Tally {
    qint64 count = 0;
    qint64 amount = 0;
    qint64 done = 0;
    qint64 canceled = 0;

    // A live order raises only the count, so count can exceed done plus canceled. One done order
    // of 12000, one canceled of 8000 and one new of 5000 give count 3, amount 12000, done 1 and
    // canceled 1.
    void add(const Store::StatRow &row) {
        ++count;
        if (row.status == status::done) {
            ++done;
            amount += row.total;
        } else if (row.status == status::canceled) {
            ++canceled;
        }
    }
    // Adds its keys to an object that already carries others, so the total and the single rows
    // share the same key names.
    void into(QJsonObject &o) const {
        o["count"] = count;
        o["amount"] = amount;
        o["done"] = done;
        o["canceled"] = canceled;
    }
};

int checkedYear(const httplib::Request &req, bool zeroAllowed) {
    // The default decides what a missing year means: 0 where zero is allowed, which the caller
    // replaces by a real year, otherwise -1, which falls outside the range and is refused.
    const auto year = json::param(req, "year", zeroAllowed ? 0 : -1);
    if ((year == 0 && zeroAllowed) || (year >= 1970 && year <= 9999))
        return int(year);
    throw HttpError(400, json::badValue("year"));
}

} // namespace

void addMart(httplib::Server &server, Service &s) {
    server.Post("/marts/auth/login", [&s](const httplib::Request &req, httplib::Response &res) {
        const QJsonObject body = json::body(req);
        const QJsonValue id = body.value("login_id"), pw = body.value("login_pw");
        // The id is trimmed, but the password is passed on exactly as typed, since spaces may
        // belong to it.
        if (!id.isString() || !pw.isString() || id.toString().trimmed().isEmpty() || pw.toString().isEmpty())
            throw HttpError(400, QStringLiteral("아이디와 비밀번호를 적어 주세요."));
        // One message covers a wrong id and a wrong password, so the answer does not tell which of
        // them failed.
        const auto token = s.auth.login(id.toString().trimmed(), pw.toString());
        if (!token)
            throw HttpError(401, QStringLiteral("아이디나 비밀번호가 맞지 않아요."));
        json::send(res, QJsonObject{{"token", *token}, {"name", s.store.mart().name}});
    });

    server.Post("/marts/me/refresh",
                authed(s, [&s](const httplib::Request &, httplib::Response &res, const Auth::Session &session) {
                    // Answers in the same shape as the login, so a client can handle both alike.
                    json::send(res, QJsonObject{{"token", s.auth.refresh(session)}, {"name", s.store.mart().name}});
                }));

    server.Get("/marts/me", authed(s, [&s](const httplib::Request &, httplib::Response &res, const Auth::Session &) {
                   json::send(res, toJson(s.store.mart(), timetext::now()));
               }));

    server.Get("/marts/me/settings", authed(s, [&s](const httplib::Request &, httplib::Response &res,
                                                    const Auth::Session &) { json::send(res, s.store.settings()); }));

    server.Put("/marts/me/settings",
               authed(s, [&s](const httplib::Request &req, httplib::Response &res, const Auth::Session &) {
                   const QJsonObject body = json::body(req);
                   // Reading, merging and writing share one transaction. Apart, two saves at the
                   // same moment could each start from the same old settings, and the later one
                   // would undo the other's change.
                   const QJsonObject stored = s.store.transaction([&] {
                       const QJsonObject next = checkedSettings(body, s.store.settings());
                       s.store.putSettings(next);
                       return next;
                   });
                   json::send(res, stored);
               }));

    server.Get("/marts/me/stats",
               authed(s, [&s](const httplib::Request &req, httplib::Response &res, const Auth::Session &) {
                   int year = checkedYear(req, true);
                   const auto rows = s.store.statRows();
                   std::set<int> years;
                   // Collected from all rows before the year is filtered, so the client is offered
                   // each year that has orders, in ascending order and once each.
                   for (const auto &row : rows)
                       years.insert(timetext::local(row.createdAt).year);
                   // Year 0 becomes the newest year with orders: 2024 when there are orders in
                   // 2022 and 2024. With no orders at all it is the current local year.
                   if (year == 0)
                       year = years.empty() ? timetext::local(timetext::now()).year : *years.rbegin();
                   Tally total;
                   std::map<int, Tally> months;
                   // Rows are sorted into months by local time. The map gains a month only when an
                   // order falls in it, so months without orders are missing from the list, unlike
                   // the days below.
                   for (const auto &row : rows) {
                       const auto day = timetext::local(row.createdAt);
                       if (day.year != year)
                           continue;
                       total.add(row);
                       months[day.month].add(row);
                   }
                   QJsonArray yearList, monthList;
                   for (int y : years)
                       yearList.append(y);
                   for (const auto &[month, tally] : months) {
                       QJsonObject m{{"month", month}};
                       tally.into(m);
                       monthList.append(m);
                   }
                   QJsonObject out{{"year", year}, {"years", yearList}, {"months", monthList}};
                   total.into(out);
                   json::send(res, out);
               }));

    server.Get("/marts/me/stats/days",
               authed(s, [&s](const httplib::Request &req, httplib::Response &res, const Auth::Session &) {
                   const int year = checkedYear(req, false);
                   const auto month = json::param(req, "month", -1);
                   if (month < 1 || month > 12)
                       throw HttpError(400, json::badValue("month"));
                   const QDate first(year, int(month), 1);
                   const auto now = timetext::local(timetext::now());
                   const QDate today(now.year, now.month, now.day);
                   // The list ends at today: if today is 15 March, March gives 15 rows, February
                   // all of its days and April none.
                   int lastDay = first.daysInMonth();
                   if (first > today)
                       lastDay = 0;
                   else if (first.year() == today.year() && first.month() == today.month())
                       lastDay = today.day();
                   Tally total;
                   std::map<int, Tally> days;
                   for (const auto &row : s.store.statRows()) {
                       const auto day = timetext::local(row.createdAt);
                       if (day.year != year || day.month != month)
                           continue;
                       total.add(row);
                       days[day.day].add(row);
                   }
                   QJsonArray dayList;
                   for (int d = 1; d <= lastDay; ++d) {
                       // Qt counts Monday as 1 to Sunday as 7, so the answer has 0 for Monday to 6
                       // for Sunday.
                       QJsonObject o{{"day", d}, {"weekday", QDate(year, int(month), d).dayOfWeek() - 1}};
                       // The index operator creates an empty tally for a day without orders, so
                       // that day is still listed, with zeros.
                       days[d].into(o);
                       dayList.append(o);
                   }
                   QJsonObject out{{"year", year}, {"month", qint64(month)}, {"days", dayList}};
                   total.into(out);
                   json::send(res, out);
               }));

    // Registered without authed(), so an app can ask before signing in. The platform is only
    // echoed; version, address and notes come from the configuration and are the same for each
    // platform.
    server.Get("/marts/app/latest", [&s](const httplib::Request &req, httplib::Response &res) {
        json::send(res, QJsonObject{{"platform", QString::fromStdString(req.get_param_value("platform"))},
                                    {"version", s.config.latestVersion},
                                    {"url", s.config.latestUrl},
                                    {"notes", s.config.latestNotes}});
    });
}

} // namespace routes
