// The order list, the new-order watch, status moves, picking and the courier's position.
#include "DemoServiceFixture.h"

#include <QDateTime>
#include <QSet>
#include <QTest>
#include <QThread>

#include <cmath>

namespace {

// The statuses that count as live. seededOrdersCoverEveryCase counts these itself and holds the
// sum against the number the service reports.
const QStringList kLive{"new", "accepted", "delivering"};

// Great-circle distance by the haversine formula. 12742000 is twice the mean earth radius of 6371
// km, so 0.001 degrees of latitude comes to about 111 m. The atan2 form stays accurate for the
// very short distances that the courier test measures.
double metres(double lat1, double lng1, double lat2, double lng2) {
    const double r = M_PI / 180;
    const double h = std::pow(std::sin((lat1 - lat2) * r / 2), 2) +
                     std::cos(lat1 * r) * std::cos(lat2 * r) * std::pow(std::sin((lng1 - lng2) * r / 2), 2);
    return 12742000.0 * std::atan2(std::sqrt(h), std::sqrt(1 - h));
}

} // namespace

// One service started in initTestCase serves the whole class, and Qt Test runs the slots in the
// order they are declared. Orders placed by one test therefore stay in the list for the next, so
// tests make their own orders through orderIn or placeOrders, act on them through path, and read
// the stored state back with find. Only martWithoutOrders, which deletes everything, starts a
// second service.
class TestServerOrders : public QObject {
    Q_OBJECT

    // An order from the admin endpoint, moved along the normal road to `status`.
    QJsonObject orderIn(const QString &status, bool wantDelivery = false) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            // Placing yields only ids, so the order itself has to be looked up in the list.
            const auto ids = _service->placeOrders(1);
            if (ids.size() != 1)
                return {};
            QJsonObject order = find(ids[0]);
            // What kind of order comes out is not chosen here, so an unsuitable one is dropped and
            // another placed. The dropped ones stay in the mart with the status they were placed
            // with.
            if (wantDelivery && (order.value("pickup").toBool() || order.value("lat").isNull()))
                continue;
            const QStringList road{"accepted", "delivering", "done"};
            // Canceled is not a step of the road. It is reached directly from the freshly placed
            // order.
            if (status == "canceled")
                return _service->send("PATCH", path(ids[0]), {{"status", "canceled"}, {"reason", "테스트"}}).json;
            // Sends one PATCH per step until the order has the wanted status. For "delivering", a
            // new order is sent "accepted", then "delivering", and the third pass breaks before
            // "done". For "new" the first pass breaks without sending anything.
            for (const QString &step : road) {
                if (order.value("status").toString() == status)
                    break;
                order = _service->send("PATCH", path(ids[0]), {{"status", step}, {"reason", ""}}).json;
            }
            return order;
        }
        return {};
    }

    // Looks only through the newest 50 orders, so it suits orders placed shortly before. An older
    // or unknown id gives an empty object, whose fields then fail the caller's comparison.
    QJsonObject find(qint64 id) {
        const Answer a = _service->get("/marts/me/orders?limit=50");
        for (const auto &v : a.json.value("items").toArray())
            if (v.toObject().value("id").toInteger() == id)
                return v.toObject();
        return {};
    }

    // Builds the address of one order, with an optional sub-resource: path(7, "/picked") gives
    // /marts/me/orders/7/picked.
    static QString path(qint64 id, const char *tail = "") {
        return QStringLiteral("/marts/me/orders/%1%2").arg(id).arg(QLatin1String(tail));
    }

private Q_SLOTS:
    void initTestCase() {
        // The speed is in metres a second. The distances allowed in courierMovesWhileDelivering
        // are worked out from 150, so the two must change together.
        _service = std::make_unique<DemoService>(QStringList{"--courier-speed", "150"});
        QVERIFY2(_service->started(), qPrintable(_service->failure()));
        QVERIFY(!_service->token().isEmpty());
    }

    // Checks the type of each field on a full page of 200, which needs more than 200 orders in the
    // mart, because has_more must be true as well.
    void listShape() {
        const Answer a = _service->get("/marts/me/orders?limit=200");
        QCOMPARE(a.status, 200);
        const QJsonArray items = a.json.value("items").toArray();
        QCOMPARE(items.size(), 200);
        QVERIFY(a.json.value("has_more").toBool());
        // The cursor for the next page is the id of the last order on this one. before_id excludes
        // the id it names, so the next page starts right after it without a repeat.
        QCOMPARE(a.json.value("next_before_id").toInteger(), items.last().toObject().value("id").toInteger());
        // Starts above any possible id so that the first order passes. The strict comparison below
        // also rules out the same id twice in a row.
        qint64 previous = LLONG_MAX;
        for (const auto &v : items) {
            const QJsonObject o = v.toObject();
            QVERIFY(o.value("id").isDouble());
            QVERIFY2(o.value("id").toInteger() < previous, "newest first");
            previous = o.value("id").toInteger();
            QVERIFY(QStringList({"new", "accepted", "delivering", "done", "canceled"})
                        .contains(o.value("status").toString()));
            for (const char *flag : {"pickup", "want_bag", "want_ice"})
                QVERIFY2(o.value(flag).isBool(), flag);
            for (const char *money : {"total", "delivery_fee", "extra_fee"})
                QVERIFY2(o.value(money).isDouble(), money);
            // These must be strings even when there is nothing to say: an empty memo passes, a
            // null does not.
            for (const char *text : {"address", "recipient", "phone", "memo", "cancel_reason"})
                QVERIFY2(o.value(text).isString(), text);
            QVERIFY(isServiceTime(o.value("created_at")));
            // A step that the order has not reached has a null time, so null is accepted here,
            // unlike for created_at.
            for (const char *time : {"accepted_at", "delivering_at", "done_at", "courier_at"})
                QVERIFY2(o.value(time).isNull() || isServiceTime(o.value(time)), time);
            // An order can lack a destination or a courier, but the mart's own position must be
            // there for every order.
            for (const char *coord : {"lat", "lng", "courier_lat", "courier_lng"})
                QVERIFY2(o.value(coord).isNull() || o.value(coord).isDouble(), coord);
            QVERIFY(o.value("mart_lat").isDouble() && o.value("mart_lng").isDouble());
            QVERIFY(o.value("picked").isArray());
            // Adds up the lines to check the total. Two pieces at 3000 and one at 1500 make 7500;
            // with a delivery fee of 2000 and no extra fee the total must be 9500.
            qint64 lines = 0;
            for (const auto &line : o.value("items").toArray()) {
                const QJsonObject l = line.toObject();
                QVERIFY(l.value("name").isString() && hasHangul(l.value("name").toString()));
                QVERIFY(l.value("size").isString() && l.value("image").isString());
                QVERIFY(l.value("qty").toInt() >= 1);
                lines += l.value("qty").toInteger() * l.value("price").toInteger();
            }
            QCOMPARE(o.value("total").toInteger(),
                     lines + o.value("delivery_fee").toInteger() + o.value("extra_fee").toInteger());
            // A pickup order still goes through the sum above, but its delivery fee must be 0.
            if (o.value("pickup").toBool())
                QCOMPARE(o.value("delivery_fee").toInteger(), 0);
        }
    }

    // Walks through the whole history once, notes a tag for each case it meets, and then demands
    // that the wanted tags are all there. Other tests and users of the demo data can so count on
    // finding such orders.
    void seededOrdersCoverEveryCase() {
        const QJsonArray all = _service->allOrders();
        QVERIFY(all.size() > 400); // eight weeks of history
        QSet<QString> seen;
        qint64 live = 0;
        // 57 days back. The comparison in the loop adds two days, so the check passes when at
        // least one order is older than 55 days.
        const qint64 eightWeeksAgo = QDateTime::currentSecsSinceEpoch() - 57 * 86400;
        bool oldest = false;
        for (const auto &v : all) {
            const QJsonObject o = v.toObject();
            const QString s = o.value("status").toString();
            // The bool adds 0 or 1.
            live += kLive.contains(s);
            // Gives tags such as "new/pickup" or "done/delivery", the same spelling as in the list
            // of wanted ones below.
            seen << s + (o.value("pickup").toBool() ? "/pickup" : "/delivery");
            if (o.value("want_bag").toBool())
                seen << "bag";
            if (o.value("want_ice").toBool())
                seen << "ice";
            if (s == "delivering" && !o.value("courier_lat").isNull())
                seen << "courier";
            if (s == "canceled" && !o.value("cancel_reason").toString().isEmpty())
                seen << "reason";
            // Once one order is old enough the flag stays true, whatever follows.
            oldest |= QDateTime::fromString(o.value("created_at").toString(), Qt::ISODate).toSecsSinceEpoch() <
                      eightWeeksAgo + 86400 * 2;
        }
        for (const char *want :
             {"new/delivery", "new/pickup", "accepted/delivery", "accepted/pickup", "delivering/delivery",
              "delivering/pickup", "done/delivery", "canceled/delivery", "bag", "ice", "courier", "reason"})
            QVERIFY2(seen.contains(want), want);
        QVERIFY(oldest);
        // The page holds a single order, yet live must equal the count over the whole mart: it
        // does not depend on the limit. The watch has to report the same number.
        const Answer list = _service->get("/marts/me/orders?limit=1");
        QCOMPARE(list.json.value("live").toInteger(), live);
        QCOMPARE(_service->get("/marts/me/orders/watch?since=0").json.value("live").toInteger(), live);
    }

    // The count column matters only for rows with status 200; the refused row carries 0 as a
    // filler.
    void limit_data() {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count");
        QTest::newRow("1") << "1" << 200 << 1;
        QTest::newRow("37") << "37" << 200 << 37;
        QTest::newRow("0 counts as 1") << "0" << 200 << 1;
        // The answer is cut to 500 orders instead of being refused. The row needs a mart with at
        // least 500 orders, or fewer would come back.
        QTest::newRow("above the cap") << "100000" << 200 << 500;
        QTest::newRow("not a number") << "abc" << 400 << 0;
    }

    void limit() {
        QFETCH(QString, limit);
        QFETCH(int, status);
        QFETCH(int, count);
        const Answer a = _service->get("/marts/me/orders?limit=" + limit);
        QCOMPARE(a.status, status);
        // A refusal is checked for a message in Korean, since it has no items to count.
        if (status == 200)
            QCOMPARE(a.json.value("items").toArray().size(), count);
        else
            QVERIFY(hasHangul(a.detail()));
    }

    // Checks the paging from both ends: the full walk must not give an id twice, and the last page
    // must say that nothing follows.
    void pagesCoverEveryOrderOnce() {
        const QJsonArray all = _service->allOrders();
        QSet<qint64> ids;
        for (const auto &v : all)
            ids << v.toObject().value("id").toInteger();
        // A set drops duplicates, so equal sizes mean that no order came on two pages.
        QCOMPARE(ids.size(), all.size());
        const qint64 oldest = all.last().toObject().value("id").toInteger();
        // before_id is exclusive, hence the + 1. If the oldest id is 1, before_id=2 leaves just
        // order 1, although five were asked for.
        const Answer last = _service->get(QStringLiteral("/marts/me/orders?limit=5&before_id=%1").arg(oldest + 1));
        QCOMPARE(last.json.value("items").toArray().size(), 1);
        QVERIFY(!last.json.value("has_more").toBool());
        QVERIFY(last.json.value("next_before_id").isNull());
    }

    // Follows a client that remembers latest_id and asks again with it. Any order placed by
    // something else between the two watches would show up in new_ids and in live and fail the
    // exact comparisons.
    void watchReportsNewOrders() {
        const Answer before = _service->get("/marts/me/orders/watch?since=0");
        QCOMPARE(before.status, 200);
        const qint64 latest = before.json.value("latest_id").toInteger();
        const QJsonArray firstIds = before.json.value("new_ids").toArray();
        QVERIFY(!firstIds.isEmpty());
        // The watch lists ids in ascending order, the newest last, while the order list starts
        // with the newest.
        QCOMPARE(firstIds.last().toInteger(), latest);
        QCOMPARE(_service->get("/marts/me/orders?limit=1").json.value("items")[0].toObject().value("id").toInteger(),
                 latest);
        // since is exclusive too: asking with the latest id gives an empty list.
        QVERIFY(_service->get(QStringLiteral("/marts/me/orders/watch?since=%1").arg(latest))
                    .json.value("new_ids")
                    .toArray()
                    .isEmpty());

        const QList<qint64> placed = _service->placeOrders(3);
        QCOMPARE(placed.size(), 3);
        const Answer after = _service->get(QStringLiteral("/marts/me/orders/watch?since=%1").arg(latest));
        QList<qint64> reported;
        for (const auto &v : after.json.value("new_ids").toArray())
            reported << v.toInteger();
        // Compares the sequence as well as the ids, so the watch must report the orders in the
        // order they were placed.
        QCOMPARE(reported, placed);
        QCOMPARE(after.json.value("latest_id").toInteger(), placed.last());
        // The three new orders are live at once, so the count rises by exactly three.
        QCOMPARE(after.json.value("live").toInteger(), before.json.value("live").toInteger() + 3);
        for (qint64 id : placed)
            QCOMPARE(find(id).value("status").toString(), QStringLiteral("new"));

        QCOMPARE(_service->get("/marts/me/orders/watch?since=x").status, 400);
    }

    // The test control that makes the mart one that never had an order: the watch reports
    // latest_id 0 and the first order placed afterwards has id 1.
    void martWithoutOrders() {
        // The deletion goes to a service of its own, because the other tests go on using the
        // orders and ids of _service.
        DemoService empty({"--order-every", "0"});
        QVERIFY2(empty.started(), qPrintable(empty.failure()));
        const Answer cleared = empty.request("DELETE", "/admin/orders", {}, "");
        QCOMPARE(cleared.status, 200);
        // The mart must have had orders before, otherwise the empty answers below would say
        // nothing about the deletion.
        QVERIFY(cleared.json.value("deleted").toInt() > 0);
        const Answer none = empty.get("/marts/me/orders/watch?since=0");
        QCOMPARE(none.json.value("latest_id").toInteger(), 0);
        QCOMPARE(none.json.value("live").toInteger(), 0);
        QVERIFY(none.json.value("new_ids").toArray().isEmpty());
        QVERIFY(empty.get("/marts/me/orders").json.value("items").toArray().isEmpty());
        // Numbering starts again from 1 after the deletion instead of going on after the deleted
        // ids.
        QCOMPARE(empty.placeOrders(1), QList<qint64>{1});
        QCOMPARE(empty.get("/marts/me/orders/watch?since=0").json.value("new_ids").toArray(), QJsonArray{1});
    }

    void statusMovesAlongTheRoad() {
        // A delivery order is asked for because the courier's end position is compared with the
        // order's own coordinates, which a pickup order may lack.
        const QJsonObject fresh = orderIn("new", true);
        const qint64 id = fresh.value("id").toInteger();
        QVERIFY(id > 0);
        QVERIFY(fresh.value("accepted_at").isNull());

        const Answer accepted = _service->send("PATCH", path(id), {{"status", "accepted"}, {"reason", ""}});
        QCOMPARE(accepted.status, 200);
        QCOMPARE(accepted.json.value("id").toInteger(), id);
        QCOMPARE(accepted.json.value("status").toString(), QStringLiteral("accepted"));
        QVERIFY(isServiceTime(accepted.json.value("accepted_at")));
        // Each move stamps its own time and leaves the later ones null.
        QVERIFY(accepted.json.value("delivering_at").isNull());

        const Answer out = _service->send("PATCH", path(id), {{"status", "delivering"}, {"reason", ""}});
        QCOMPARE(out.status, 200);
        QVERIFY(isServiceTime(out.json.value("delivering_at")));
        // The answer to the move already has the courier at the mart's door, before any simulated
        // step. QCOMPARE on doubles allows for a tiny relative difference.
        QCOMPARE(out.json.value("courier_lat").toDouble(), out.json.value("mart_lat").toDouble());
        QCOMPARE(out.json.value("courier_lng").toDouble(), out.json.value("mart_lng").toDouble());

        const Answer done = _service->send("PATCH", path(id), {{"status", "done"}, {"reason", ""}});
        QCOMPARE(done.status, 200);
        QVERIFY(isServiceTime(done.json.value("done_at")));
        // Finishing the order puts the courier at the destination, however far the simulator had
        // got by then.
        QCOMPARE(done.json.value("courier_lat").toDouble(), done.json.value("lat").toDouble());
        QCOMPARE(find(id).value("status").toString(), QStringLiteral("done"));
        // The later moves must not overwrite the time of acceptance.
        QCOMPARE(find(id).value("accepted_at"), accepted.json.value("accepted_at"));
    }

    // Cancelling is possible from each live status. The reason is read back from the list and not
    // from the answer, so it has to have been stored.
    void cancelStoresTheReason() {
        for (const QString from : {"new", "accepted", "delivering"}) {
            const qint64 id = orderIn(from).value("id").toInteger();
            QVERIFY(id > 0);
            const Answer a = _service->send("PATCH", path(id), {{"status", "canceled"}, {"reason", "재고가 없어요"}});
            QCOMPARE(a.status, 200);
            QCOMPARE(a.json.value("status").toString(), QStringLiteral("canceled"));
            QCOMPARE(find(id).value("cancel_reason").toString(), QStringLiteral("재고가 없어요"));
        }
    }

    // Two kinds of refusal: 409 for a known status that cannot be reached from the present one,
    // including the same status again, and 400 for a word that is no status at all. The match is
    // exact, so another spelling or capitals give 400.
    void refusedMoves_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("status");
        QTest::newRow("new to delivering") << "new"
                                           << "delivering" << 409;
        QTest::newRow("new to done") << "new"
                                     << "done" << 409;
        QTest::newRow("new to new") << "new"
                                    << "new" << 409;
        QTest::newRow("accepted to done") << "accepted"
                                          << "done" << 409;
        QTest::newRow("accepted back to new") << "accepted"
                                              << "new" << 409;
        QTest::newRow("delivering back to accepted") << "delivering"
                                                     << "accepted" << 409;
        QTest::newRow("done to canceled") << "done"
                                          << "canceled" << 409;
        QTest::newRow("canceled to accepted") << "canceled"
                                              << "accepted" << 409;
        QTest::newRow("misspelt status") << "new"
                                         << "cancelled" << 400;
        QTest::newRow("status in capitals") << "new"
                                            << "ACCEPTED" << 400;
    }

    void refusedMoves() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, status);
        // For "new" this is the listed order, for the other statuses the answer to the last PATCH.
        // The comparison at the end thus also needs both to show an order with the same fields and
        // values.
        const QJsonObject before = orderIn(from);
        const qint64 id = before.value("id").toInteger();
        QVERIFY(id > 0);
        const Answer a = _service->send("PATCH", path(id), {{"status", to}, {"reason", "왜"}});
        QCOMPARE(a.status, status);
        QVERIFY2(hasHangul(a.detail()), a.body.c_str());
        // Nothing changed but the courier, whom the simulator moves on while an order is out.
        const auto withoutCourier = [](QJsonObject o) {
            for (const char *key : {"courier_lat", "courier_lng", "courier_at"})
                o.remove(QLatin1String(key));
            return o;
        };
        QCOMPARE(withoutCourier(find(id)), withoutCourier(before));
    }

    void badStatusRequests() {
        const qint64 id = orderIn("new").value("id").toInteger();
        // Goes through request with a raw body, because the cut-off JSON cannot be expressed as
        // the object that send takes.
        QCOMPARE(_service->request("PATCH", path(id), "{\"status\":", _service->token().toStdString()).status, 400);
        QCOMPARE(_service->send("PATCH", path(id), {{"reason", "x"}}).status, 400);
        QCOMPARE(_service->send("PATCH", path(id), {{"status", 1}}).status, 400);
        const Answer unknown = _service->send("PATCH", path(99999999), {{"status", "accepted"}});
        QCOMPARE(unknown.status, 404);
        QVERIFY(hasHangul(unknown.detail()));
        // The number does not fit into 64 bits, whose signed maximum is about 9.2e18. It must be
        // treated like an unknown order and not as a malformed request.
        QCOMPARE(_service->send("PATCH", "/marts/me/orders/999999999999999999999", {{"status", "accepted"}}).status,
                 404);
    }

    // With auto_accept on, an order skips "new" and gets its acceptance time at creation.
    void autoAcceptPlacesAcceptedOrders() {
        QCOMPARE(_service->send("PUT", "/marts/me/settings", {{"auto_accept", true}}).status, 200);
        const auto ids = _service->placeOrders(2);
        // Switched off before the orders are checked: a failed QCOMPARE leaves the function at
        // once, and later tests that need new orders would then get accepted ones.
        QCOMPARE(_service->send("PUT", "/marts/me/settings", {{"auto_accept", false}}).status, 200);
        QCOMPARE(ids.size(), 2);
        for (qint64 id : ids) {
            const QJsonObject o = find(id);
            QCOMPARE(o.value("status").toString(), QStringLiteral("accepted"));
            QCOMPARE(o.value("accepted_at"), o.value("created_at"));
        }
        // value(0) gives 0 for an empty list instead of asserting, so a failed placement ends as a
        // failed comparison.
        QCOMPARE(find(_service->placeOrders(1).value(0)).value("status").toString(), QStringLiteral("new"));
    }

    // picked holds zero-based indexes into the order's items. Each PUT replaces the whole list,
    // and a refused one must leave the stored list as it was.
    void pickedIsStored() {
        QJsonObject order;
        // Index 2 is used below, so the order needs at least three lines. The empty object has
        // none, so the loop places at least one order.
        for (int i = 0; i < 60 && order.value("items").toArray().size() < 3; ++i)
            order = orderIn("accepted");
        QVERIFY(order.value("items").toArray().size() >= 3);
        const qint64 id = order.value("id").toInteger();
        // Sent unsorted and with a repeat: 2, 0, 2 must come back, and be stored, as 0, 2.
        const Answer a = _service->send("PUT", path(id, "/picked"), {{"picked", QJsonArray{2, 0, 2}}});
        QCOMPARE(a.status, 200);
        QCOMPARE(a.json.value("picked").toArray(), (QJsonArray{0, 2}));
        QCOMPARE(find(id).value("picked").toArray(), (QJsonArray{0, 2}));
        QCOMPARE(_service->send("PUT", path(id, "/picked"), {{"picked", QJsonArray{}}}).json.value("picked").toArray(),
                 QJsonArray());

        const int lines = order.value("items").toArray().size();
        QCOMPARE(_service->send("PUT", path(id, "/picked"), {{"picked", QJsonArray{lines}}}).status, 400);
        QCOMPARE(_service->send("PUT", path(id, "/picked"), {{"picked", QJsonArray{-1}}}).status, 400);
        QCOMPARE(_service->send("PUT", path(id, "/picked"), {{"picked", QJsonArray{"0"}}}).status, 400);
        QCOMPARE(_service->send("PUT", path(id, "/picked"), {{"picked", 1}}).status, 400);
        QCOMPARE(_service->send("PUT", path(99999999, "/picked"), {{"picked", QJsonArray{0}}}).status, 404);
        // Still the empty list from the last accepted PUT, so none of the refused ones got through
        // in part.
        QCOMPARE(find(id).value("picked").toArray(), QJsonArray());
    }

    void courierMovesWhileDelivering() {
        const QJsonObject order = orderIn("accepted", true);
        const qint64 id = order.value("id").toInteger();
        QVERIFY(id > 0);
        // Before the courier sets out the answer is exactly this object, with no coordinates in
        // it.
        QCOMPARE(_service->get(path(id, "/spot")).json, (QJsonObject{{"live", false}}));

        const QJsonObject out = _service->send("PATCH", path(id), {{"status", "delivering"}}).json;
        const double lat = out.value("lat").toDouble(), lng = out.value("lng").toDouble();
        const Answer first = _service->get(path(id, "/spot"));
        QCOMPARE(first.status, 200);
        QCOMPARE(first.json.value("live").toBool(), true);
        // Distance from the courier to the destination at the first read, the base for judging the
        // progress later.
        const double start = metres(first.json.value("lat").toDouble(), first.json.value("lng").toDouble(), lat, lng);
        // The courier sets out from the mart; the simulator's step (once a second) may already have come
        // between the move and the first read of the spot.
        const double martLat = out.value("mart_lat").toDouble(), martLng = out.value("mart_lng").toDouble();
        QVERIFY(metres(out.value("courier_lat").toDouble(), out.value("courier_lng").toDouble(), martLat, martLng) < 1);
        // At most one step of 150 m, plus a metre for rounding.
        QVERIFY(metres(first.json.value("lat").toDouble(), first.json.value("lng").toDouble(), martLat, martLng) < 151);

        // The simulator moves the courier 150 m a second towards the destination.
        QThread::msleep(2300);
        const Answer later = _service->get(path(id, "/spot"));
        QCOMPARE(later.json.value("live").toBool(), true);
        const double left = metres(later.json.value("lat").toDouble(), later.json.value("lng").toDouble(), lat, lng);
        // From 900 m the courier must get below 800. From 80 m the first condition cannot be met,
        // so having arrived, less than 1 m away, passes as well.
        QVERIFY2(left < start - 100 || left < 1, qPrintable(QStringLiteral("%1 m, then %2 m").arg(start).arg(left)));
        const QJsonObject listed = find(id);
        QVERIFY(isServiceTime(listed.value("courier_at")));
        QVERIFY(metres(listed.value("courier_lat").toDouble(), listed.value("courier_lng").toDouble(), lat, lng) <
                start);

        // Once the order is done the spot stops being live, though the list keeps the courier's
        // last position.
        _service->send("PATCH", path(id), {{"status", "done"}});
        QCOMPARE(_service->get(path(id, "/spot")).json.value("live").toBool(), false);
    }

    void pickupHasNoCourier() {
        QJsonObject order;
        // Places orders until one is a pickup, moving each to "delivering" on the way. The empty
        // object reads as no pickup, so the loop starts.
        for (int i = 0; i < 60 && !order.value("pickup").toBool(); ++i)
            order = orderIn("delivering");
        QVERIFY(order.value("pickup").toBool());
        QVERIFY(order.value("courier_lat").isNull());
        // An order without a courier answers normally with live false; only an unknown order gives
        // 404.
        QCOMPARE(_service->get(path(order.value("id").toInteger(), "/spot")).json.value("live").toBool(), false);
        QCOMPARE(_service->get(path(99999999, "/spot")).status, 404);
    }

private:
    // Made in initTestCase and not in a constructor, so that a failed start can be reported by
    // QVERIFY2.
    std::unique_ptr<DemoService> _service;
};

QTEST_GUILESS_MAIN(TestServerOrders)
#include "tst_server_orders.moc"
