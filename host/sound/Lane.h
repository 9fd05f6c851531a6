#pragma once
// A thread of the sound helper with a queue of jobs, run one after another. A side of the helper does
// all its work on its own lane, so that a library call that blocks (a sound server or
// speech-dispatcher that stopped answering) holds up that side alone; its library's callbacks, which
// come on the library's own threads, post their news to the lane too, so that the side's state is
// touched by one thread only. While a lane has a tick set, it calls it that often when it has no job.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace sound {

class Lane final {
public:
    Lane();
    Lane(const Lane &) = delete;
    Lane &operator=(const Lane &) = delete;
    // Ends the lane if close() did not, waiting for it as close() does (two seconds).
    ~Lane();

    // Queues a job; from any thread. Dropped once the lane is closing.
    void post(std::function<void()> job);

    // On the lane: call `tick` every `every` while no job is waiting (zero: no tick).
    void setTick(std::chrono::milliseconds every, std::function<void()> tick = {});

    // Runs `last` after the jobs already queued and ends the lane, waiting at most `limit` for it.
    // False when the lane did not end in time (it is blocked in a library call): it is then left to
    // the end of the process.
    bool close(std::function<void()> last, std::chrono::milliseconds limit);

private:
    void run();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _ended;
    std::deque<std::function<void()>> _jobs;
    std::chrono::milliseconds _every{0};
    std::function<void()> _tick;
    bool _closing = false;
    bool _done = false;
    std::thread _thread;
};

} // namespace sound
