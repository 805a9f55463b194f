#pragma once
// The memory that requests in flight may hold at once: bodies being received
// and answers waiting to be sent. A request that would pass the budget waits
// briefly for room, then is refused (503, try again), so that many clients
// sending or asking for large things at once cannot exhaust the server.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace server {

class MemoryBudget : public std::enable_shared_from_this<MemoryBudget> {
public:
    explicit MemoryBudget(std::uint64_t bytes) : limit_(bytes) {}

    // Bytes taken from the budget while it lives.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        ~Hold() { release(); }
        explicit operator bool() const { return budget_ != nullptr; }
        void release();

    private:
        friend class MemoryBudget;
        Hold(std::shared_ptr<MemoryBudget> budget, std::uint64_t bytes) : budget_(std::move(budget)), bytes_(bytes) {}
        std::shared_ptr<MemoryBudget> budget_;
        std::uint64_t bytes_ = 0;
    };

    // `bytes` when they fit within `wait`; an empty hold otherwise. A single
    // request larger than the whole budget never fits.
    Hold take(std::uint64_t bytes, std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    std::uint64_t inUse() const;

private:
    void give(std::uint64_t bytes);

    const std::uint64_t limit_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::uint64_t used_ = 0;
};

}  // namespace server
