#pragma once
// The worker threads of the HTTP front. A keep-alive connection holds its
// worker while it waits for the client's next request, so a fixed pool is
// used up by idle or slow clients and a new client waits behind them. This
// pool starts another worker when none is free (up to a ceiling), lets
// workers beyond the base count end after a spell without work, and keeps
// a waiting line only when the ceiling is reached.

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class ElasticPool : public httplib::TaskQueue {
public:
    ElasticPool(std::size_t baseThreads, std::size_t maxThreads);
    ~ElasticPool() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

    std::size_t threadCount();

private:
    void start(bool base);
    void work(bool base);
    // Under the lock: the threads of workers that have ended, to be joined.
    std::vector<std::thread> takeFinished();

    std::size_t base_;
    std::size_t max_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::map<std::thread::id, std::thread> threads_;
    std::vector<std::thread::id> finished_;
    std::size_t running_ = 0;  // workers alive
    std::size_t idle_ = 0;     // workers waiting for a job
    bool stopping_ = false;
};

}  // namespace server
