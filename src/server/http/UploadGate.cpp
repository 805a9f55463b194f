/*
 * Counts uploads in progress, in total and per address, and the bytes they reserved, all under one
 * mutex. enter() checks the three limits and reserves; the Ticket it returns gives the reservation
 * back through leave() when destroyed or overwritten.
 */
#include "UploadGate.h"

#include <utility>

namespace server {

UploadGate::UploadGate(std::size_t uploads, std::size_t perAddress, std::uint64_t stagedBytes)
    : maxUploads_(uploads), maxPerAddress_(perAddress), maxBytes_(stagedBytes) {}

UploadGate::Ticket UploadGate::enter(const std::string& address, std::uint64_t bytes, std::string& refusal) {
    std::lock_guard lock(mutex_);
    auto it = perAddress_.find(address);
    const std::size_t fromAddress = it == perAddress_.end() ? 0 : it->second;
    if (fromAddress >= maxPerAddress_)
        refusal = "too many uploads in progress from " + address + ", try again later";
    else if (uploads_ >= maxUploads_)
        refusal = "too many uploads in progress, try again later";
    else if (bytes > maxBytes_ || bytes_ > maxBytes_ - bytes)
        refusal = "no room to stage the upload now, try again later";
    else
        refusal.clear();
    if (!refusal.empty()) return {};
    ++uploads_;
    bytes_ += bytes;
    ++perAddress_[address];
    return Ticket(this, address, bytes);
}

void UploadGate::leave(const std::string& address, std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    --uploads_;
    bytes_ -= bytes;
    auto it = perAddress_.find(address);
    // An address whose count reaches zero is erased, so the map holds only addresses with an
    // upload in progress.
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
}

UploadGate::Ticket::Ticket(Ticket&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)), address_(std::move(other.address_)), bytes_(other.bytes_) {}

UploadGate::Ticket& UploadGate::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        release();
        gate_ = std::exchange(other.gate_, nullptr);
        address_ = std::move(other.address_);
        bytes_ = other.bytes_;
    }
    return *this;
}

UploadGate::Ticket::~Ticket() { release(); }

void UploadGate::Ticket::release() {
    if (gate_) gate_->leave(address_, bytes_);
    gate_ = nullptr;
}

}  // namespace server
