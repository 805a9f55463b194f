/*
 * Counts the connections in use under one mutex. take() waits up to wait_ for a free slot and
 * throws if none comes back; give() frees one and wakes a single waiter.
 */
#include "ConnectionBudget.h"

#include <string>

#include "db/SqlError.h"

namespace server {

void ConnectionBudget::take() {
    std::unique_lock lock(mutex_);
    // 53300 is PostgreSQL's SQLSTATE for too many connections.
    if (!freed_.wait_for(lock, wait_, [this] { return inUse_ < max_; }))
        throw SqlError("all " + std::to_string(max_) +
                           " PostgreSQL connections of this server are in use (running requests and open cursors)",
                       SqlError::Kind::Resource, "53300");
    ++inUse_;
}

void ConnectionBudget::give() {
    {
        std::lock_guard lock(mutex_);
        --inUse_;
    }
    freed_.notify_one();
}

std::size_t ConnectionBudget::inUse() {
    std::lock_guard lock(mutex_);
    return inUse_;
}

}  // namespace server
