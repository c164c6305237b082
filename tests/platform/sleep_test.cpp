#include "platform/sleep.h"
#include "tests/platform/timing.h"

#include <gtest/gtest.h>

#include <vector>

namespace lorvane {
namespace {

class SleepDuration : public ::testing::TestWithParam<unsigned> {};

TEST_P(SleepDuration, LastsAtLeastItsLength) {
    const unsigned ms = GetParam();
    const long elapsed = test::ElapsedMs([ms] { SleepMs(ms); });
    EXPECT_GE(elapsed, static_cast<long>(ms));
    EXPECT_LT(elapsed, static_cast<long>(ms) + test::kSlackMs);
}

// The pauses the programmer link and the signals use.
INSTANTIATE_TEST_SUITE_P(Pauses, SleepDuration, ::testing::Values(0u, 1u, 9u, 10u, 50u, 200u));

TEST(SleepObserver, IsToldEachPauseWhichIsStillTaken) {
    std::vector<unsigned> told;
    EXPECT_FALSE(SetSleepObserver([&](unsigned ms) { told.push_back(ms); }));
    const long elapsed = test::ElapsedMs([] {
        SleepMs(10);
        SleepMs(50);
    });
    EXPECT_TRUE(SetSleepObserver(nullptr));
    EXPECT_EQ(told, (std::vector<unsigned>{10, 50}));
    EXPECT_GE(elapsed, 60);

    SleepMs(5);
    EXPECT_EQ(told.size(), 2u);
}

// A taker stands in for the wall clock: it gets each pause, after the
// observer, and nothing waits; without one the pauses are real again.
TEST(PauseTaker, TakesThePausesInsteadOfTheWallClock) {
    std::vector<unsigned> told, taken;
    SetSleepObserver([&](unsigned ms) { told.push_back(ms); });
    EXPECT_FALSE(SetPauseTaker([&](unsigned ms) {
        EXPECT_EQ(told.size(), taken.size() + 1) << "the observer hears of a pause first";
        taken.push_back(ms);
    }));
    const long elapsed = test::ElapsedMs([] {
        SleepMs(200);
        SleepMs(300);
    });
    EXPECT_TRUE(SetPauseTaker(nullptr));
    SetSleepObserver(nullptr);
    EXPECT_EQ(taken, (std::vector<unsigned>{200, 300}));
    EXPECT_EQ(told, taken);
    EXPECT_LT(elapsed, 200);
    EXPECT_GE(test::ElapsedMs([] { SleepMs(50); }), 50);
}

}  // namespace
}  // namespace lorvane
