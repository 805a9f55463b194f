#pragma once
// The memory that requests in flight may hold at once: bodies being received
// and answers being built or sent. A request that would pass the budget waits
// briefly for room, then is refused (503, try again), so that many clients
// sending or asking for large things at once cannot exhaust the server.
// Callers without a sign-in have a smaller share of their own within it: they
// cannot take the room the shop's signed-in workstations need.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace server {

class MemoryBudget : public std::enable_shared_from_this<MemoryBudget> {
public:
    enum class Share { SignedIn, Unsigned };
    // What a caller is told when no room came in time (503, try again).
    static constexpr const char* kRefusal =
        "服务器内存暂时不足，请稍后重试 (the server is short of memory now, try again)";

    // unsignedBytes: what unsigned callers may hold together (a quarter of
    // the whole when not given).
    explicit MemoryBudget(std::uint64_t bytes, std::uint64_t unsignedBytes = ~std::uint64_t(0));

    // Bytes taken from the budget while it lives.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        ~Hold() { release(); }
        explicit operator bool() const { return budget_ != nullptr; }
        std::uint64_t bytes() const { return bytes_; }
        void release();

    private:
        friend class MemoryBudget;
        Hold(std::shared_ptr<MemoryBudget> budget, std::uint64_t bytes, Share share)
            : budget_(std::move(budget)), bytes_(bytes), share_(share) {}
        std::shared_ptr<MemoryBudget> budget_;
        std::uint64_t bytes_ = 0;
        Share share_ = Share::SignedIn;
    };

    // `bytes` when they fit within `wait`; an empty hold otherwise. A single
    // request larger than its share never fits.
    Hold take(std::uint64_t bytes, std::chrono::milliseconds wait = std::chrono::milliseconds(0),
              Share share = Share::SignedIn);
    // Changes what `hold` takes to `bytes`, waiting as take() does for more;
    // false (the hold unchanged) when the more does not fit in time.
    bool resize(Hold& hold, std::uint64_t bytes, std::chrono::milliseconds wait = std::chrono::milliseconds(0));

    std::uint64_t inUse() const;
    // The most held at once since the last call (and starts counting anew).
    std::uint64_t takePeak();
    std::uint64_t limit() const { return limit_; }
    std::uint64_t unsignedLimit() const { return unsignedLimit_; }

private:
    bool fits(std::uint64_t more, Share share) const;
    void give(std::uint64_t bytes, Share share);

    const std::uint64_t limit_;
    const std::uint64_t unsignedLimit_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::uint64_t used_ = 0;
    std::uint64_t unsignedUsed_ = 0;
    std::uint64_t peak_ = 0;
};

}  // namespace server
