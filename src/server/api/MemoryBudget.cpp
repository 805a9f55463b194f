/*
 * Counts bytes held against a fixed limit, with unsigned callers also held to a smaller sub-limit,
 * all under one mutex. take and resize wait on a condition variable until fits allows the amount
 * or the wait runs out. A Hold hands its bytes back through give when released or destroyed, which
 * wakes all waiters. Holds keep the budget alive through shared_from_this, so the budget must be
 * owned by a shared_ptr before take is called.
 */
#include "MemoryBudget.h"

#include <algorithm>
#include <utility>

namespace server {

MemoryBudget::MemoryBudget(std::uint64_t bytes, std::uint64_t unsignedBytes)
    : limit_(bytes), unsignedLimit_(std::min(bytes, unsignedBytes == ~std::uint64_t(0) ? bytes / 4 : unsignedBytes)) {}

MemoryBudget::Hold::Hold(Hold&& other) noexcept
    : budget_(std::move(other.budget_)), bytes_(std::exchange(other.bytes_, 0)), share_(other.share_) {}

MemoryBudget::Hold& MemoryBudget::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        release();
        budget_ = std::move(other.budget_);
        bytes_ = std::exchange(other.bytes_, 0);
        share_ = other.share_;
    }
    return *this;
}

void MemoryBudget::Hold::release() {
    if (budget_) budget_->give(bytes_, share_);
    budget_.reset();
    bytes_ = 0;
}

bool MemoryBudget::fits(std::uint64_t more, Share share) const {
    // The checks subtract from the limit so that used + more cannot overflow.
    if (more > limit_ || used_ > limit_ - more) return false;
    return share == Share::SignedIn || (more <= unsignedLimit_ && unsignedUsed_ <= unsignedLimit_ - more);
}

MemoryBudget::Hold MemoryBudget::take(std::uint64_t bytes, std::chrono::milliseconds wait, Share share) {
    std::unique_lock lock(mutex_);
    const auto room = [&] { return fits(bytes, share); };
    const std::uint64_t ceiling = share == Share::SignedIn ? limit_ : unsignedLimit_;
    // An amount above its share's ceiling is refused at once rather than waiting out the timeout,
    // since it could never fit.
    if (!room() && (bytes > ceiling || !room_.wait_for(lock, wait, room))) return {};
    used_ += bytes;
    peak_ = std::max(peak_, used_);
    if (share == Share::Unsigned) unsignedUsed_ += bytes;
    return Hold(shared_from_this(), bytes, share);
}

bool MemoryBudget::resize(Hold& hold, std::uint64_t bytes, std::chrono::milliseconds wait) {
    if (!hold || hold.budget_.get() != this) return false;
    // Shrinking never waits: the surplus goes back at once.
    if (bytes <= hold.bytes_) {
        give(hold.bytes_ - bytes, hold.share_);
        hold.bytes_ = bytes;
        return true;
    }
    const std::uint64_t more = bytes - hold.bytes_;
    if (bytes > (hold.share_ == Share::SignedIn ? limit_ : unsignedLimit_)) return false;  // never fits
    std::unique_lock lock(mutex_);
    const auto room = [&] { return fits(more, hold.share_); };
    if (!room() && !room_.wait_for(lock, wait, room)) return false;
    used_ += more;
    peak_ = std::max(peak_, used_);
    if (hold.share_ == Share::Unsigned) unsignedUsed_ += more;
    hold.bytes_ = bytes;
    return true;
}

std::uint64_t MemoryBudget::inUse() const {
    std::lock_guard lock(mutex_);
    return used_;
}

std::uint64_t MemoryBudget::takePeak() {
    std::lock_guard lock(mutex_);
    // The peak restarts from what is held now, not from zero.
    return std::exchange(peak_, used_);
}

void MemoryBudget::give(std::uint64_t bytes, Share share) {
    if (bytes == 0) return;
    {
        std::lock_guard lock(mutex_);
        used_ -= bytes;
        if (share == Share::Unsigned) unsignedUsed_ -= bytes;
    }
    // All waiters are woken, after the lock is released, since a freed amount may satisfy several.
    room_.notify_all();
}

}  // namespace server
