#pragma once
// The worker threads of the HTTP front: each runs one request at a time
// (connections waiting for their next request hold none). The pool starts
// another worker when none is free (up to a ceiling), lets workers beyond
// the base count end after a spell without work, and keeps a short waiting
// line only when the ceiling is reached; past it, work is turned away.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class ElasticPool {
public:
    ElasticPool(std::size_t baseThreads, std::size_t maxThreads, std::size_t maxWaiting = SIZE_MAX);
    ~ElasticPool();
    ElasticPool(const ElasticPool&) = delete;
    ElasticPool& operator=(const ElasticPool&) = delete;

    // False (and fn dropped) when every worker is busy, the ceiling is
    // reached and the waiting line is full, or the pool is shut down.
    bool enqueue(std::function<void()> fn);
    // Runs what is waiting, then ends and joins every worker.
    void shutdown();

    std::size_t threadCount();
    // Nothing waits and a worker is free or may still be started.
    bool hasRoom();

private:
    void start(bool base);
    void work(bool base);
    // Under the lock: the threads of workers that have ended, to be joined.
    std::vector<std::thread> takeFinished();

    std::size_t base_;
    std::size_t max_;
    std::size_t maxWaiting_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::map<std::thread::id, std::thread> threads_;
    std::vector<std::thread::id> finished_;
    std::size_t running_ = 0;  // workers alive
    std::size_t idle_ = 0;     // workers waiting for a job
    std::size_t busy_ = 0;     // workers running a job
    bool stopping_ = false;
};

}  // namespace server
