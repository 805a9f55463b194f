#pragma once
// The PostgreSQL connections one server may have in use at once, over all its
// account sets: every running request holds one, and so does every open
// cursor until its rows are read. Several servers share one PostgreSQL, whose
// max_connections must cover what they may hold together: each account set
// and the list keep open, idle, what they had in use, up to this bound. A request
// that finds the bound reached waits a while for a connection to come back,
// then is refused (a resource failure: "try again").

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace server {

class ConnectionBudget {
public:
    ConnectionBudget(std::size_t max, std::chrono::milliseconds wait) : max_(max), wait_(wait) {}

    // One connection more in use; throws SqlError (Kind::Resource) when none
    // came back within the wait.
    void take();
    void give();

    std::size_t inUse();
    std::size_t max() const { return max_; }

private:
    const std::size_t max_;
    const std::chrono::milliseconds wait_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t inUse_ = 0;
};

}  // namespace server
