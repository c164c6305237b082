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

}  // namespace
}  // namespace lorvane
