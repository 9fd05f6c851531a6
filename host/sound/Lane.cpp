/*
 * Runs queued jobs one at a time on a thread of its own. _mutex guards the queue, the tick and the
 * two flags, and is released while a job or tick runs, so that either may call post() or
 * setTick(). close() sets _closing, run() empties the queue and sets _done, and close() then joins
 * the thread.
 */
#include "Lane.h"

namespace sound {

Lane::Lane() : _thread([this] { run(); }) {}

Lane::~Lane() {
    // A lane still blocked in a library call after its time is left behind: the helper destroys its
    // lanes only on its way out.
    if (_thread.joinable() && !close({}, std::chrono::seconds(2)))
        _thread.detach();
}

void Lane::post(std::function<void()> job) {
    {
        const std::lock_guard lock(_mutex);
        if (_closing)
            return;
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

// Does not wake the lane: set from a job or a tick, it takes hold when run() next goes to wait.
void Lane::setTick(std::chrono::milliseconds every, std::function<void()> tick) {
    const std::lock_guard lock(_mutex);
    _every = every;
    _tick = std::move(tick);
}

// A later call drops its `last` but waits again. Called from a job it could only time out, as the
// lane cannot end before that job returns.
bool Lane::close(std::function<void()> last, std::chrono::milliseconds limit) {
    std::unique_lock lock(_mutex);
    if (!_closing) {
        _closing = true;
        if (last)
            _jobs.push_back(std::move(last));
        _wake.notify_one();
    }
    if (!_ended.wait_for(lock, limit, [this] { return _done; }))
        return false;
    lock.unlock();
    if (_thread.joinable())
        _thread.join();
    return true;
}

void Lane::run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        if (_jobs.empty()) {
            if (_closing)
                break;
            if (_every.count() > 0 && _tick) {
                if (!_wake.wait_for(lock, _every, [this] { return !_jobs.empty() || _closing; })) {
                    // Copied, so that a tick calling setTick() does not destroy the function that
                    // is running.
                    const std::function<void()> tick = _tick;
                    lock.unlock();
                    tick();
                    lock.lock();
                }
            } else {
                _wake.wait(lock, [this] { return !_jobs.empty() || _closing; });
            }
            continue;
        }
        std::function<void()> job = std::move(_jobs.front());
        _jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
    _done = true;
    _ended.notify_all();
}

} // namespace sound
