#pragma once
// `co_await finishedWithin(reply, limit)`: true when the reply finished within the limit, false when
// the limit passed first. The reply is neither aborted nor deleted here; the caller decides.
//
// QCoro's own waitForFinished(timeout) resumes its waiter from a queued call that may run after the
// reply is gone (a crash when the caller deletes the reply after its answer), so the network code
// waits with this small awaiter, which resumes directly from `finished` or from its timer.
//
// Keep the result in a variable: `if (!co_await finishedWithin(...))` is miscompiled by GCC 12 (the
// awaiter temporary of a co_await inside a condition does not survive the suspension).

#include <QNetworkReply>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>

class finishedWithin {
public:
    finishedWithin(QNetworkReply *reply, std::chrono::milliseconds limit) : _reply(reply), _limit(limit) {}

    bool await_ready() const noexcept { return _reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> waiter) {
        // One guard object owns the timer and both connections; whichever fires first ends it.
        auto *guard = new QObject();
        auto *timer = new QTimer(guard);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
        auto finish = [this, guard, waiter](bool finished) {
            _finished = finished;
            QObject::disconnect(_reply, nullptr, guard, nullptr);
            guard->deleteLater();
            waiter.resume();
        };
        QObject::connect(_reply, &QNetworkReply::finished, guard, [finish] { finish(true); });
        QObject::connect(timer, &QTimer::timeout, guard, [finish, timer] {
            timer->disconnect();
            finish(false);
        });
        timer->start(_limit);
    }

    bool await_resume() const noexcept { return _finished || _reply->isFinished(); }

private:
    QNetworkReply *_reply;
    std::chrono::milliseconds _limit;
    bool _finished = false;
};
