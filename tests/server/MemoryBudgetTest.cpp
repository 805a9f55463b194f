// The memory budget on its own: the shares of signed-in and unsigned
// callers, waiting for room, and holds that grow, shrink and give back.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "api/MemoryBudget.h"

using server::MemoryBudget;
using namespace std::chrono_literals;

namespace {

constexpr auto kSigned = MemoryBudget::Share::SignedIn;
constexpr auto kUnsigned = MemoryBudget::Share::Unsigned;

TEST(MemoryBudget, UnsignedCallersKeepToTheirShareAndSignedInOnesFindRoomBesideThem) {
    auto budget = std::make_shared<MemoryBudget>(100);  // unsigned callers: 25 of it
    struct Case {
        std::uint64_t bytes;
        MemoryBudget::Share share;
        bool fits;
    };
    const Case cases[] = {
        {26, kUnsigned, false},                          // more than the unsigned share ever allows
        {20, kUnsigned, true},  {10, kUnsigned, false},  // 30 of 25
        {5, kUnsigned, true},                            // the share full now
        {75, kSigned, true},                             // what the unsigned callers cannot take is the signed-in ones'
        {1, kSigned, false},                             // the whole budget full
        {1, kUnsigned, false},
    };
    std::vector<MemoryBudget::Hold> holds;
    for (const Case& c : cases) {
        MemoryBudget::Hold h = budget->take(c.bytes, 0ms, c.share);
        EXPECT_EQ(bool(h), c.fits) << c.bytes;
        if (h) holds.push_back(std::move(h));
    }
    EXPECT_EQ(budget->inUse(), 100u);
    EXPECT_FALSE(budget->take(101, 0ms, kSigned));  // never fits, and is not waited for
    holds.clear();
    EXPECT_EQ(budget->inUse(), 0u);
    EXPECT_EQ(budget->takePeak(), 100u);
    EXPECT_EQ(budget->takePeak(), 0u);
}

TEST(MemoryBudget, ATakeWaitsForRoomGivenBackMeanwhileAndGivesUpAfterItsWait) {
    auto budget = std::make_shared<MemoryBudget>(100);
    MemoryBudget::Hold first = budget->take(80, 0ms, kSigned);
    ASSERT_TRUE(first);
    EXPECT_FALSE(budget->take(30, 50ms, kSigned));  // nobody gives back: refused after the wait

    std::thread giver([&] {
        std::this_thread::sleep_for(50ms);
        first.release();
    });
    MemoryBudget::Hold second = budget->take(30, 60s, kSigned);  // returns once the room is there
    giver.join();
    EXPECT_TRUE(second);
    EXPECT_EQ(budget->inUse(), 30u);
}

TEST(MemoryBudget, AHoldGrowsWithinItsShareAndShrinks) {
    auto budget = std::make_shared<MemoryBudget>(100);
    MemoryBudget::Hold h = budget->take(10, 0ms, kUnsigned);
    ASSERT_TRUE(h);
    EXPECT_TRUE(budget->resize(h, 25));
    EXPECT_FALSE(budget->resize(h, 26));  // past the unsigned share: unchanged
    EXPECT_EQ(h.bytes(), 25u);
    EXPECT_TRUE(budget->resize(h, 5));
    EXPECT_EQ(budget->inUse(), 5u);
    EXPECT_TRUE(budget->take(20, 0ms, kUnsigned));  // the shrunk bytes were given back to the share
    h.release();
    EXPECT_EQ(budget->inUse(), 0u);
}

}  // namespace
