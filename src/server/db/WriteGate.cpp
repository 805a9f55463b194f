/*
 * Gives each database file path one shared gate that lets this process's writers in one at a time,
 * in arrival order. forFile keeps a process-wide map of weak pointers, so a gate lives only while
 * some caller holds it. enter queues a ticket and waits until the gate is free and that ticket is
 * first; leave frees it and wakes everyone.
 */
#include "WriteGate.h"

#include <algorithm>
#include <map>

namespace server {

std::shared_ptr<WriteGate> WriteGate::forFile(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<WriteGate>> gates;
    std::lock_guard<std::mutex> lock(mutex);
    // drop the gates of files no connection holds any more
    for (auto it = gates.begin(); it != gates.end();) it = it->second.expired() ? gates.erase(it) : std::next(it);
    // For a new path, operator[] inserts an empty weak pointer, so lock() yields null and a gate
    // is made.
    std::weak_ptr<WriteGate>& slot = gates[path];
    std::shared_ptr<WriteGate> gate = slot.lock();
    if (!gate) {
        gate = std::make_shared<WriteGate>();
        slot = gate;
    }
    return gate;
}

bool WriteGate::enter(std::chrono::steady_clock::time_point until, const std::function<bool()>& stop) {
    constexpr auto kLook = std::chrono::milliseconds(50);  // how often `stop` is asked
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    waiting_.push_back(ticket);
    for (;;) {
        if (!held_ && waiting_.front() == ticket) {
            waiting_.pop_front();
            held_ = true;
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= until || (stop && stop())) break;
        // Without a notify this still wakes every 50 ms, so `stop` is asked that often.
        turn_.wait_until(lock, std::min(until, now + kLook));
    }
    // A ticket that gives up is still queued, since only the winning path pops it.
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
    lock.unlock();
    turn_.notify_all();  // the one behind may be first now
    return false;
}

void WriteGate::leave() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = false;
    }
    // Every waiter wakes to check whether its ticket is now first.
    turn_.notify_all();
}

std::size_t WriteGate::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.size();
}

}  // namespace server
