// A few threads that take the parts of one job in turn, together with the
// thread that hands it out. They are started once and live as long as the
// crew, so a job costs a wake-up, not a thread start.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kavrel::brdctl {

class WorkCrew {
public:
    // `threads` counts the caller's own; fewer are started where the
    // system has no more to give.
    explicit WorkCrew(unsigned threads);
    ~WorkCrew();
    WorkCrew(const WorkCrew&) = delete;
    WorkCrew& operator=(const WorkCrew&) = delete;

    // work(0) to work(count - 1), each part once; returns when all are
    // done. `work` must not throw. One job at a time.
    void run(size_t count, const std::function<void(size_t)>& work);

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    const std::function<void(size_t)>* work_ = nullptr;  // the job under way
    size_t count_ = 0;
    std::atomic<size_t> next_{0};
    size_t busy_ = 0;   // threads of the crew at work on the job
    uint64_t job_ = 0;  // how many jobs were handed out
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace kavrel::brdctl
