#include <gtest/gtest.h>

#include "chip/signal_pattern.h"

namespace lorvane {
namespace {

std::vector<std::pair<unsigned, unsigned>> Steps(int tones) {
    std::vector<std::pair<unsigned, unsigned>> out;
    for (const SignalStep& s : signalPattern(tones)) out.push_back({s.silenceBeforeMs, s.toneMs});
    return out;
}

TEST(Signal, OneTwoAndThreeTones) {
    using V = std::vector<std::pair<unsigned, unsigned>>;
    EXPECT_EQ(Steps(1), (V{{0, 100}}));
    EXPECT_EQ(Steps(2), (V{{0, 100}, {50, 50}}));
    EXPECT_EQ(Steps(3), (V{{0, 100}, {50, 50}, {50, 50}}));
    EXPECT_TRUE(Steps(0).empty());
    EXPECT_TRUE(Steps(4).empty());
    EXPECT_EQ(kSignalHz, 2489u);
}

}  // namespace
}  // namespace lorvane
