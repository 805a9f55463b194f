#pragma once
// The request this thread serves and its session's cancel mark: statements
// run under a Deadline on this thread stop once the client's cancel call
// covers the request's number, or once the client has hung up.

#include <atomic>
#include <cstdint>

namespace server {

class CancelScope {
public:
    struct Watch {
        const std::atomic<std::uint64_t>* upTo = nullptr;  // the session's cancel mark
        std::uint64_t call = 0;                            // this request's number (0: never cancelled)
        const std::atomic<bool>* gone = nullptr;           // the client hung up
        bool raised() const {
            return (gone && gone->load(std::memory_order_relaxed)) ||
                   (upTo && call > 0 && upTo->load(std::memory_order_relaxed) >= call);
        }
    };
    explicit CancelScope(Watch watch);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;
    static Watch current();

private:
    Watch previous_;
};

}  // namespace server
