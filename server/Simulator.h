#pragma once

#include <QObject>
#include <QTimer>

#include <random>

class Store;

// Brings the demo mart to life on the main thread's event loop: places a new order at random intervals
// (uniform between half and one and a half times the mean; none while the mart's `delivers` is off or
// the mean is 0), moves the courier of every delivery on its way a step towards the destination each
// second, and approves uploaded photos once their review delay has passed.
class Simulator final : public QObject {
    Q_OBJECT
public:
    Simulator(Store &store, double orderEverySeconds, double courierSpeed, int reviewSeconds,
              QObject *parent = nullptr);

    void start();

private:
    void _scheduleOrder();
    void _placeOrder();
    void _tick();

    Store &_store;
    double _orderEvery;
    double _courierSpeed;
    int _reviewSeconds;
    std::mt19937 _rng;
    QTimer _orderTimer;
    QTimer _tickTimer;
};
