#pragma once
// The room in the memory budget that an answer being built holds, taken as
// its rows are read: a large packet takes more piece by piece, and when no
// more comes in time the packet ends early (the rest waits behind its
// cursor). A packet's first rows are free, so that small answers never wait.

#include <chrono>
#include <cstdint>
#include <memory>

#include "MemoryBudget.h"

namespace server {

class AnswerMeter {
public:
    // Rows in memory (a JSON object of them, and the engine's buffers) take
    // about this many times the size of their text.
    static constexpr std::uint64_t kRowsInMemory = 5;

    AnswerMeter(std::shared_ptr<MemoryBudget> budget, MemoryBudget::Share share, std::chrono::milliseconds wait);

    // Room for rows of `textBytes` in all; false when more was needed and
    // did not come within the wait.
    bool reach(std::uint64_t textBytes);
    // The room held so far, handed on to the answer while it is sent.
    MemoryBudget::Hold release() { return std::move(hold_); }

private:
    std::shared_ptr<MemoryBudget> budget_;
    MemoryBudget::Share share_;
    std::chrono::milliseconds wait_;
    MemoryBudget::Hold hold_;
    bool refused_ = false;  // once refused, the packet ends: no further waits
};

}  // namespace server
