/*
 * Counts bytes held against a fixed limit under one mutex. take() reserves bytes, waiting on a
 * condition variable for room, and returns a Hold that keeps the budget alive through a shared
 * pointer and gives its bytes back once, when released, overwritten by a move or destroyed.
 * shared_from_this requires the budget itself to be owned by a std::shared_ptr.
 */
#include "MemoryBudget.h"

#include <utility>

namespace server {

MemoryBudget::Hold::Hold(Hold&& other) noexcept
    : budget_(std::move(other.budget_)), bytes_(std::exchange(other.bytes_, 0)) {}

MemoryBudget::Hold& MemoryBudget::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        release();
        budget_ = std::move(other.budget_);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

void MemoryBudget::Hold::release() {
    if (budget_) budget_->give(bytes_);
    budget_.reset();
    bytes_ = 0;
}

MemoryBudget::Hold MemoryBudget::take(std::uint64_t bytes, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // Written as a subtraction so used_ + bytes cannot overflow; e.g. limit 512, used 500: 12
    // fits, 13 does not.
    const auto fits = [&] { return bytes <= limit_ && used_ <= limit_ - bytes; };
    // A request above the whole limit fails at once without waiting, since no release could ever
    // make room for it.
    if (!fits() && (bytes > limit_ || !room_.wait_for(lock, wait, fits))) return {};
    used_ += bytes;
    return Hold(shared_from_this(), bytes);
}

std::uint64_t MemoryBudget::inUse() const {
    std::lock_guard lock(mutex_);
    return used_;
}

void MemoryBudget::give(std::uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        used_ -= bytes;
    }
    // Notified after unlocking, and to all waiters, since one release may make room for several
    // smaller takes.
    room_.notify_all();
}

}  // namespace server
