#include "brdctl/dac/work_crew.h"

#include <system_error>

namespace kavrel::brdctl {

WorkCrew::WorkCrew(unsigned threads) {
    for (unsigned t = 1; t < threads; ++t) {
        try {
            threads_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            break;  // the crew is smaller; the caller takes more parts
        }
    }
}

WorkCrew::~WorkCrew() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    started_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkCrew::run(size_t count, const std::function<void(size_t)>& work) {
    {
        const std::lock_guard lock(mutex_);
        work_ = &work;
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
        ++job_;
    }
    if (count > 1) started_.notify_all();
    for (size_t j; (j = next_.fetch_add(1, std::memory_order_relaxed)) < count;) work(j);
    // Every part is taken; those the crew took are done when none of it is busy.
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return busy_ == 0; });
    work_ = nullptr;
}

// A thread that wakes after the job it was woken for is over finds no work
// and waits for the next.
void WorkCrew::serve() {
    std::unique_lock lock(mutex_);
    uint64_t seen = 0;
    for (;;) {
        started_.wait(lock, [&] { return stop_ || job_ != seen; });
        if (stop_) return;
        seen = job_;
        if (!work_) continue;
        const std::function<void(size_t)>& work = *work_;
        const size_t count = count_;
        ++busy_;
        lock.unlock();
        for (size_t j; (j = next_.fetch_add(1, std::memory_order_relaxed)) < count;) work(j);
        lock.lock();
        if (--busy_ == 0) finished_.notify_all();
    }
}

}  // namespace kavrel::brdctl
