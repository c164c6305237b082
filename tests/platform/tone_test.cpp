// The tone generator on this machine's real path (no sound device here) and
// with an observer installed.
#include "platform/sleep.h"
#include "platform/tone.h"
#include "tests/platform/timing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lorvane {
namespace {

using test::ElapsedMs;
using test::kSlackMs;

struct ToneCase {
    unsigned frequencyHz;
    unsigned durationMs;
};

std::ostream& operator<<(std::ostream& out, const ToneCase& c) {
    return out << c.frequencyHz << " Hz for " << c.durationMs << " ms";
}

class ToneDuration : public ::testing::TestWithParam<ToneCase> {};

// Whether or not a device plays it, a tone takes its time: the pauses of a
// signal pattern depend on it.
TEST_P(ToneDuration, TakesItsDurationAndReturns) {
    const ToneCase c = GetParam();
    const long elapsed = ElapsedMs([&] { PlayTone(c.frequencyHz, c.durationMs); });
    EXPECT_GE(elapsed, static_cast<long>(c.durationMs));
    EXPECT_LT(elapsed, static_cast<long>(c.durationMs) + kSlackMs);
}

INSTANTIATE_TEST_SUITE_P(Tones, ToneDuration,
                         ::testing::Values(ToneCase{2489, 0}, ToneCase{2489, 1}, ToneCase{2489, 50},
                                           ToneCase{2489, 100}, ToneCase{440, 250},
                                           // silence and frequencies past the sample rate's limit
                                           ToneCase{0, 80}, ToneCase{30000, 80},
                                           ToneCase{4000000000u, 30}));

TEST(Tone, PatternKeepsItsTiming) {
    // tone 100 ms, silence 50 ms, tone 50 ms, silence 50 ms, tone 50 ms
    const long elapsed = ElapsedMs([] {
        PlayTone(2489, 100);
        SleepMs(50);
        PlayTone(2489, 50);
        SleepMs(50);
        PlayTone(2489, 50);
    });
    EXPECT_GE(elapsed, 300);
    EXPECT_LT(elapsed, 300 + kSlackMs);
}

// Captures what is written to file descriptor 2 while `call` runs.
template <typename F>
std::string CaptureStderr(F&& call) {
    std::fflush(stderr);
    FILE* sink = std::tmpfile();
    if (sink == nullptr) return "tmpfile failed";
    const int saved = dup(2);
    dup2(fileno(sink), 2);
    call();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    std::rewind(sink);
    for (int c = std::fgetc(sink); c != EOF; c = std::fgetc(sink)) text += static_cast<char>(c);
    std::fclose(sink);
    return text;
}

TEST(Tone, MissingDeviceWritesNothingToStderr) {
    EXPECT_EQ(CaptureStderr([] {
                  PlayTone(2489, 20);
                  PlayTone(2489, 20);
              }),
              "");
}

TEST(Tone, ConcurrentTonesEachTakeTheirTime) {
    std::vector<std::thread> threads;
    std::vector<long> elapsed(4);
    for (std::size_t i = 0; i < elapsed.size(); ++i) {
        threads.emplace_back([&elapsed, i] { elapsed[i] = ElapsedMs([] { PlayTone(2489, 60); }); });
    }
    for (std::thread& t : threads) t.join();
    for (long ms : elapsed) {
        EXPECT_GE(ms, 60);
        EXPECT_LT(ms, 60 + kSlackMs);
    }
}

// Restores the real path whatever a test leaves installed.
class ToneObserverTest : public ::testing::Test {
protected:
    void TearDown() override { SetToneObserver(nullptr); }
};

TEST_F(ToneObserverTest, ObserverReceivesEachToneInsteadOfTheDevice) {
    std::vector<std::pair<unsigned, unsigned>> heard;
    SetToneObserver([&](unsigned hz, unsigned ms) { heard.emplace_back(hz, ms); });
    // An observed tone is not played, so it does not take its 5 s.
    const long elapsed = ElapsedMs([] {
        PlayTone(2489, 5000);
        PlayTone(2489, 50);
        PlayTone(0, 7);
    });
    EXPECT_LT(elapsed, 2500);
    const std::vector<std::pair<unsigned, unsigned>> expected{{2489, 5000}, {2489, 50}, {0, 7}};
    EXPECT_EQ(heard, expected);
}

TEST_F(ToneObserverTest, SetReturnsThePreviousObserverAndEmptyRestoresTheDevicePath) {
    int firstCalls = 0;
    int secondCalls = 0;
    EXPECT_FALSE(SetToneObserver([&](unsigned, unsigned) { ++firstCalls; }));
    ToneObserver previous = SetToneObserver([&](unsigned, unsigned) { ++secondCalls; });
    PlayTone(2489, 10);
    ASSERT_TRUE(previous);
    previous(1, 1);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);

    EXPECT_TRUE(SetToneObserver(nullptr));
    const long elapsed = ElapsedMs([] { PlayTone(2489, 120); });
    EXPECT_GE(elapsed, 120);
    EXPECT_EQ(secondCalls, 1);
}

TEST_F(ToneObserverTest, TonesFromManyThreadsAreAllObserved) {
    std::atomic<unsigned> total{0};
    std::atomic<unsigned> count{0};
    SetToneObserver([&](unsigned hz, unsigned ms) {
        total += hz + ms;
        ++count;
    });
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (unsigned i = 0; i < 100; ++i) PlayTone(1000 + t, i);
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(count.load(), 400u);
    // sum over t of (100 * (1000 + t) + 0 + 1 + ... + 99)
    EXPECT_EQ(total.load(), 4u * 100000u + 100u * 6u + 4u * 4950u);
}

}  // namespace
}  // namespace lorvane
