// The order simulator: new orders at random intervals that the watch reports, none while the mart
// does not take orders.
#include "DemoServiceFixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

// Both tests use one running service whose orders keep coming in the background, so each takes the
// latest id first and looks only at what arrives above it. The second test changes the mart's
// settings and puts them back.
class TestServerSimulator : public QObject {
    Q_OBJECT

    qint64 latest() { return _service->get("/marts/me/orders/watch?since=0").json.value("latest_id").toInteger(); }

    // The ids that the watch reports above `since` within `ms`.
    QJsonArray arrivals(qint64 since, int ms) {
        QElapsedTimer clock;
        clock.start();
        QJsonArray ids;
        // Returns as soon as one answer holds ids, so a long `ms` costs time only when nothing
        // comes. An empty array means the time ran out.
        while (ids.isEmpty() && clock.elapsed() < ms) {
            QThread::msleep(100);
            ids = _service->get(QStringLiteral("/marts/me/orders/watch?since=%1").arg(since))
                      .json.value("new_ids")
                      .toArray();
        }
        return ids;
    }

private Q_SLOTS:
    void initTestCase() {
        // A new order every 0.15 to 0.45 s.
        _service = std::make_unique<DemoService>(QStringList{"--order-every", "0.3"});
        QVERIFY2(_service->started(), qPrintable(_service->failure()));
        QVERIFY(!_service->token().isEmpty());
    }

    void placesOrdersThatTheWatchReports() {
        const qint64 since = latest();
        const QJsonArray ids = arrivals(since, 5000);
        QVERIFY(!ids.isEmpty());
        const qint64 id = ids.first().toInteger();
        QVERIFY(id > since);
        const QJsonArray items = _service->get("/marts/me/orders?limit=20").json.value("items").toArray();
        QJsonObject order;
        // If the id is not among the listed orders, `order` stays empty and the status check below
        // fails.
        for (const auto &v : items)
            if (v.toObject().value("id").toInteger() == id)
                order = v.toObject();
        QCOMPARE(order.value("status").toString(), QStringLiteral("new"));
        QVERIFY(!order.value("items").toArray().isEmpty());
        QVERIFY(isServiceTime(order.value("created_at")));
    }

    void noOrdersWhileTheMartDoesNotDeliver() {
        QCOMPARE(_service->send("PUT", "/marts/me/settings", {{"delivers", false}}).status, 200);
        // Read after deliveries are switched off, so an order placed just before the switch does
        // not count as a new one.
        const qint64 since = latest();
        // 1.5 s is more than three times the longest gap of 0.45 s, so a simulator still running
        // would have placed an order.
        QVERIFY(arrivals(since, 1500).isEmpty());
        QCOMPARE(_service->send("PUT", "/marts/me/settings", {{"delivers", true}}).status, 200);
        // Orders coming again show that the silence was due to the setting and not to a simulator
        // that had stopped.
        QVERIFY(!arrivals(since, 5000).isEmpty());
    }

private:
    std::unique_ptr<DemoService> _service;
};

QTEST_GUILESS_MAIN(TestServerSimulator)
#include "tst_server_simulator.moc"
