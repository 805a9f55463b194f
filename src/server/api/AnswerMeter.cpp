/*
 * Lets an answer's rows take memory budget as they are read. The first 256 KiB of text are free,
 * and beyond that the hold grows in 4 MiB steps. After one refusal it asks no more.
 */
#include "AnswerMeter.h"

namespace server {

namespace {
constexpr std::uint64_t kFreeText = 256u << 10;  // text of rows not counted
constexpr std::uint64_t kStep = 4u << 20;        // room is taken this much at a time
}  // namespace

AnswerMeter::AnswerMeter(std::shared_ptr<MemoryBudget> budget, MemoryBudget::Share share,
                         std::chrono::milliseconds wait)
    : budget_(std::move(budget)), share_(share), wait_(wait) {}

bool AnswerMeter::reach(std::uint64_t textBytes) {
    if (textBytes <= kFreeText) return true;
    const std::uint64_t needed = (textBytes - kFreeText) * kRowsInMemory;
    if (hold_ && hold_.bytes() >= needed) return true;
    if (refused_ || !budget_) return false;
    // The request is rounded up to whole steps, so growth asks the budget seldom. For example,
    // 1.25 MiB of text needs 1 MiB × 5 = 5 MiB, which is taken as 8 MiB.
    const std::uint64_t want = (needed + kStep - 1) / kStep * kStep;
    const bool room = hold_ ? budget_->resize(hold_, want, wait_) : bool(hold_ = budget_->take(want, wait_, share_));
    refused_ = !room;
    return room;
}

}  // namespace server
