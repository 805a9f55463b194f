/*
 * Runs queued jobs on a set of threads that grows on demand. `enqueue` either wakes an idle worker
 * or starts a new one, and refuses a job once the ceiling is reached and the waiting line is full.
 * Every worker loops in `work` under the one mutex, which keeps the counters consistent with the
 * job queue. Workers beyond the base count end after 30 seconds without a job and leave their id
 * in `finished_`; a later `enqueue` joins them outside the lock.
 */
#include "ElasticPool.h"

#include <algorithm>
#include <chrono>

namespace server {

ElasticPool::ElasticPool(std::size_t baseThreads, std::size_t maxThreads, std::size_t maxWaiting)
    : base_(baseThreads), max_(std::max<std::size_t>({baseThreads, maxThreads, 1})), maxWaiting_(maxWaiting) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < base_; ++i) start(true);
}

// Called with `mutex_` held, so the new thread blocks in `work` until the caller unlocks. Its
// entry in `threads_` therefore exists before it can record itself as finished.
void ElasticPool::start(bool base) {
    ++running_;
    std::thread t([this, base] { work(base); });
    const auto id = t.get_id();
    threads_.emplace(id, std::move(t));
}

std::vector<std::thread> ElasticPool::takeFinished() {
    std::vector<std::thread> done;
    for (const auto& id : finished_) {
        auto it = threads_.find(id);
        if (it == threads_.end()) continue;
        done.push_back(std::move(it->second));
        threads_.erase(it);
    }
    finished_.clear();
    return done;
}

ElasticPool::~ElasticPool() { shutdown(); }

bool ElasticPool::enqueue(std::function<void()> fn) {
    std::vector<std::thread> done;
    bool taken = false;
    {
        std::lock_guard lock(mutex_);
        done = takeFinished();
        // Workers not running a job (idle or just started) take the first jobs.
        const std::size_t free = max_ - std::min(busy_, max_);
        // Example: `max_` is 4, all 4 workers are busy and `maxWaiting_` is 2. `free` is 0, so a
        // job arriving while two already wait is refused.
        const bool full = jobs_.size() >= free && jobs_.size() - free >= maxWaiting_;
        if (!stopping_ && !full) {
            taken = true;
            jobs_.push_back(std::move(fn));
            if (idle_ >= jobs_.size() || running_ >= max_)
                ready_.notify_one();
            else
                start(false);  // no worker free: a new request never waits behind busy ones
        }
    }
    // Ended threads are joined here, after the lock is released, because a worker cannot join
    // itself.
    for (auto& t : done) t.join();
    return taken;
}

void ElasticPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& [id, t] : threads_) threads.push_back(std::move(t));
        threads_.clear();
        finished_.clear();
    }
    ready_.notify_all();
    for (auto& t : threads)
        if (t.joinable()) t.join();
}

bool ElasticPool::hasRoom() {
    std::lock_guard lock(mutex_);
    return jobs_.empty() && (idle_ > 0 || running_ < max_);
}

std::size_t ElasticPool::threadCount() {
    std::lock_guard lock(mutex_);
    return running_;
}

void ElasticPool::work(bool base) {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        const bool woken =
            ready_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        // Even when stopping, a worker leaves only once `jobs_` is empty, so `shutdown` still runs
        // every job that waits.
        if (jobs_.empty() && (stopping_ || (!woken && !base))) break;
        if (jobs_.empty()) continue;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
        lock.unlock();
        job();
        lock.lock();
        --busy_;
    }
    --running_;
    finished_.push_back(std::this_thread::get_id());
}

}  // namespace server
