/*
 * Counts the PostgreSQL connections of all enlisted account sets under one mutex, and open() waits
 * on a condition variable that give() and idle() signal. Callers read generation() before looking
 * for an idle connection of their own and hand that value to open(). open() returns false when the
 * count changed meanwhile, so the caller looks again.
 */
#include "ConnectionBudget.h"

#include <string>

#include "AccountSet.h"
#include "SqlError.h"

namespace server {

void ConnectionBudget::enlist(const std::shared_ptr<AccountSet>& set, std::size_t alreadyOpen) {
    std::lock_guard lock(mutex_);
    sets_.push_back(set);
    open_ += alreadyOpen;
}

std::uint64_t ConnectionBudget::generation() {
    std::lock_guard lock(mutex_);
    return generation_;
}

// Each pass takes a free place, makes one by closing another set's idle connection, or waits. The
// wait is measured from since, so all passes together never wait past since + wait_.
bool ConnectionBudget::open(const AccountSet* asking, std::uint64_t seen, std::chrono::steady_clock::time_point since) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (open_ < max_) {
            ++open_;
            return true;
        }
        // All open: an idle connection of another set makes room (closed
        // outside this lock; closing it gives its place back).
        std::vector<std::shared_ptr<AccountSet>> others;
        for (auto it = sets_.begin(); it != sets_.end();) {
            if (auto s = it->lock()) {
                if (s.get() != asking) others.push_back(std::move(s));
                ++it;
            } else {
                it = sets_.erase(it);
            }
        }
        // The lock is released while closing because a close gives its place back through give(),
        // which takes the same mutex. The shared pointers are dropped before relocking.
        lock.unlock();
        bool closed = false;
        for (const auto& s : others)
            if ((closed = s->closeIdle())) break;
        others.clear();
        lock.lock();
        if (closed) continue;
        if (generation_ != seen) return false;
        // A wake-up from give() or idle() starts another pass. Only a timeout with the generation
        // unchanged and every place still taken is refused.
        if (changed_.wait_until(lock, since + wait_) == std::cv_status::timeout && generation_ == seen && open_ >= max_)
            throw SqlError("all " + std::to_string(max_) +
                               " PostgreSQL connections of this server are in use (running requests and open cursors)",
                           SqlError::Kind::Resource, "53300");
    }
}

void ConnectionBudget::give() {
    {
        std::lock_guard lock(mutex_);
        --open_;
        ++generation_;
    }
    changed_.notify_all();
}

void ConnectionBudget::idle() {
    {
        std::lock_guard lock(mutex_);
        ++generation_;
    }
    changed_.notify_all();
}

std::size_t ConnectionBudget::openCount() {
    std::lock_guard lock(mutex_);
    return open_;
}

}  // namespace server
