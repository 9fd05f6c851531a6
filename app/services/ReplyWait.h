#pragma once
// `co_await finishedWithin(reply, limit)`: how the wait for a started network reply ended.
//
//   finished  the reply finished within the limit; the caller reads it and deletes it.
//   timedOut  the limit passed first. The reply has been aborted, so that its connection goes back to
//             the pool (Qt keeps six connections per host, one over HTTP/2: replies left hanging on a
//             half-open connection would starve every later request), and it deletes itself later.
//   gone      the reply was destroyed before either (its network access manager went away).
//
// The waiter resumes exactly once, whatever order the answer, the limit and the reply's deletion
// come in, also when two of them land in the same pass of the event loop. Everything that can still
// fire after the resume (the timer, the connections) lives in a guard object and checks a shared
// flag; nothing of it touches the awaiter, which dies with the waiter's frame.
//
// QCoro's own waitForFinished(timeout) resumes its waiter from a queued call that may run after the
// reply is gone, so the network code waits with this awaiter instead.
//
// Keep the result in a variable: `if (co_await finishedWithin(...) != ...)` is miscompiled by GCC 12
// (the awaiter temporary of a co_await inside a condition does not survive the suspension).

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>

class finishedWithin {
public:
    enum class Outcome { finished, timedOut, gone };

    finishedWithin(QNetworkReply *reply, std::chrono::milliseconds limit) : _reply(reply), _limit(limit) {}

    bool await_ready() const noexcept { return !_reply || _reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> waiter) {
        auto *guard = new QObject();
        auto *timer = new QTimer(guard);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
        const auto done = std::make_shared<bool>(false);
        const QPointer<QNetworkReply> reply = _reply;
        Outcome *outcome = &_outcome; // written once, before the resume
        auto end = [done, guard, timer, reply, waiter, outcome](Outcome how) {
            if (*done)
                return;
            *done = true;
            timer->stop();
            if (reply)
                QObject::disconnect(reply, nullptr, guard, nullptr);
            guard->deleteLater();
            if (how == Outcome::timedOut && reply) {
                // Given up: free its connection now. Its `finished` reaches nobody of ours any more.
                reply->abort();
                reply->deleteLater();
            }
            *outcome = how;
            waiter.resume();
        };
        QObject::connect(_reply, &QNetworkReply::finished, guard, [end] { end(Outcome::finished); });
        QObject::connect(_reply, &QObject::destroyed, guard, [end] { end(Outcome::gone); });
        QObject::connect(timer, &QTimer::timeout, guard, [end] { end(Outcome::timedOut); });
        timer->start(_limit);
    }

    Outcome await_resume() const noexcept {
        if (_outcome != Outcome::finished)
            return _outcome;
        return _reply ? Outcome::finished : Outcome::gone;
    }

private:
    QPointer<QNetworkReply> _reply;
    std::chrono::milliseconds _limit;
    Outcome _outcome = Outcome::finished;
};
