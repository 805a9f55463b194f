#pragma once
// Restore uploads in progress: at most so many at once in all and from one
// client address, and at most so many bytes staged on disk over all of them
// (each upload reserves its Content-Length before it reads a byte). An
// upload holds a worker while its body arrives; these caps keep workers and
// disk for everyone else.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace server {

class UploadGate {
public:
    UploadGate(std::size_t uploads, std::size_t perAddress, std::uint64_t stagedBytes);

    // A place for one upload while it lives.
    class Ticket {
    public:
        Ticket() = default;
        Ticket(Ticket&& other) noexcept;
        Ticket& operator=(Ticket&& other) noexcept;
        ~Ticket();
        explicit operator bool() const { return gate_ != nullptr; }

    private:
        friend class UploadGate;
        Ticket(UploadGate* gate, std::string address, std::uint64_t bytes)
            : gate_(gate), address_(std::move(address)), bytes_(bytes) {}
        void release();
        UploadGate* gate_ = nullptr;
        std::string address_;
        std::uint64_t bytes_ = 0;
    };

    // An empty ticket and the reason when there is no room now.
    Ticket enter(const std::string& address, std::uint64_t bytes, std::string& refusal);

private:
    void leave(const std::string& address, std::uint64_t bytes);

    std::size_t maxUploads_;
    std::size_t maxPerAddress_;
    std::uint64_t maxBytes_;
    std::mutex mutex_;
    std::size_t uploads_ = 0;
    std::uint64_t bytes_ = 0;
    std::map<std::string, std::size_t> perAddress_;
};

}  // namespace server
