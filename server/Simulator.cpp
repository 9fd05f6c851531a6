/*
 * Drives the demo with two timers. The single-shot order timer is armed again after each attempt
 * with a fresh random delay, while the repeating one moves couriers and approves photos. Both
 * handlers catch standard exceptions and print them, so one failed pass does not end the
 * simulation.
 */
#include "Simulator.h"

#include "Orders.h"
#include "Store.h"
#include "TimeText.h"

#include <cstdio>
#include <exception>

Simulator::Simulator(Store &store, double orderEverySeconds, double courierSpeed, int reviewSeconds, QObject *parent)
    : QObject(parent), _store(store), _orderEvery(orderEverySeconds), _courierSpeed(courierSpeed),
      _reviewSeconds(reviewSeconds), _rng(std::random_device{}()) {
    _orderTimer.setSingleShot(true);
    _orderTimer.setTimerType(Qt::PreciseTimer);
    connect(&_orderTimer, &QTimer::timeout, this, &Simulator::_placeOrder);
    _tickTimer.setInterval(1000);
    connect(&_tickTimer, &QTimer::timeout, this, &Simulator::_tick);
}

void Simulator::start() {
    _tickTimer.start();
    _scheduleOrder();
}

void Simulator::_scheduleOrder() {
    if (_orderEvery <= 0)
        return;
    const double seconds = std::uniform_real_distribution<double>(0.5 * _orderEvery, 1.5 * _orderEvery)(_rng);
    // A mean of 60 gives 30000 to 90000 ms; the lower bound of 1 keeps a tiny mean from truncating
    // to a zero delay.
    _orderTimer.start(std::max(1, int(seconds * 1000)));
}

void Simulator::_placeOrder() {
    try {
        if (_store.settings().value("delivers").toBool(true))
            orders::place(_store, _rng);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "simulator: could not place an order: %s\n", e.what());
    }
    // Outside the try block, so the chain goes on after a failure or while `delivers` is off.
    _scheduleOrder();
}

void Simulator::_tick() {
    try {
        const std::int64_t now = timetext::now();
        for (const Order &o : _store.couriersOut()) {
            const orders::Point target{*o.lat, *o.lng};
            if (!o.courierLat || !o.courierLng)
                continue; // placed at the mart when it left
            const orders::Point from{*o.courierLat, *o.courierLng};
            // Exact comparison relies on stepTowards ending on the target itself.
            if (from.lat == target.lat && from.lng == target.lng)
                continue; // arrived: waits for the mart
            // Ticks are a second apart, so metres per second serve directly as metres per step.
            const auto next = orders::stepTowards(from, target, _courierSpeed);
            _store.moveCourier(o.id, next.lat, next.lng, now);
        }
        _store.transaction([&] {
            for (Product p : _store.photosDue(now - _reviewSeconds)) {
                p.photoUrl = p.photoPending;
                p.photoPending.clear();
                p.pendingAt.reset();
                p.photoStatus = QStringLiteral("approved");
                _store.updateProduct(p);
            }
        });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "simulator: %s\n", e.what());
    }
}
