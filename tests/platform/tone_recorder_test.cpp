#include "platform/tone_recorder.h"
#include "tests/platform/timing.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace lorvane {
namespace {

using Events = std::vector<SoundEvent>;

TEST(ToneRecorder, RecordsTonesAndPausesInOrderWithoutPlaying) {
    ToneRecorder recorder;
    const long elapsed = test::ElapsedMs([] {
        PlayTone(2489, 100);
        SleepMs(50);
        PlayTone(2489, 50);
        SleepMs(50);
        PlayTone(2489, 50);
    });
    EXPECT_EQ(recorder.Events(), (Events{SoundEvent::Tone(2489, 100), SoundEvent::Pause(50),
                                         SoundEvent::Tone(2489, 50), SoundEvent::Pause(50),
                                         SoundEvent::Tone(2489, 50)}));
    EXPECT_EQ(recorder.Tones(), (Events{SoundEvent::Tone(2489, 100), SoundEvent::Tone(2489, 50),
                                        SoundEvent::Tone(2489, 50)}));
    // The pauses were taken, and the time stamps follow them.
    EXPECT_GE(elapsed, 100);
    const Events events = recorder.Events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_GE(events[2].at - events[0].at, std::chrono::milliseconds(50));
    EXPECT_GE(events[4].at - events[2].at, std::chrono::milliseconds(50));
}

TEST(ToneRecorder, RecordedTonesAreNotPlayed) {
    ToneRecorder recorder;
    // Played, these would take 10 s.
    const long elapsed = test::ElapsedMs([] {
        PlayTone(2489, 5000);
        PlayTone(2489, 5000);
    });
    EXPECT_LT(elapsed, 2500);
    EXPECT_EQ(recorder.Tones().size(), 2u);
}

TEST(ToneRecorder, ComparisonCoversKindFrequencyAndLength) {
    EXPECT_EQ(SoundEvent::Tone(2489, 100), SoundEvent::Tone(2489, 100));
    EXPECT_NE(SoundEvent::Tone(2489, 100), SoundEvent::Tone(2489, 50));
    EXPECT_NE(SoundEvent::Tone(2489, 100), SoundEvent::Tone(2490, 100));
    EXPECT_NE(SoundEvent::Tone(0, 50), SoundEvent::Pause(50));
    EXPECT_EQ(::testing::PrintToString(SoundEvent::Tone(2489, 100)), "Tone(2489 Hz, 100 ms)");
    EXPECT_EQ(::testing::PrintToString(SoundEvent::Pause(9)), "Pause(9 ms)");
}

TEST(ToneRecorder, ClearForgetsWhatWasRecorded) {
    ToneRecorder recorder;
    PlayTone(2489, 100);
    recorder.Clear();
    EXPECT_TRUE(recorder.Events().empty());
    PlayTone(2489, 50);
    EXPECT_EQ(recorder.Tones(), (Events{SoundEvent::Tone(2489, 50)}));
}

TEST(ToneRecorder, NestedRecorderTakesOverAndHandsBack) {
    ToneRecorder outer;
    PlayTone(1, 1);
    {
        ToneRecorder inner;
        PlayTone(2, 2);
        SleepMs(1);
        EXPECT_EQ(inner.Events(), (Events{SoundEvent::Tone(2, 2), SoundEvent::Pause(1)}));
    }
    PlayTone(3, 3);
    EXPECT_EQ(outer.Events(), (Events{SoundEvent::Tone(1, 1), SoundEvent::Tone(3, 3)}));
}

TEST(ToneRecorder, AfterItEndsTonesTakeTheirTimeAgain) {
    { ToneRecorder recorder; }
    const long elapsed = test::ElapsedMs([] { PlayTone(2489, 120); });
    EXPECT_GE(elapsed, 120);
}

TEST(ToneRecorder, RecordsFromWorkerThreads) {
    ToneRecorder recorder;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) {
                PlayTone(2489, 10);
                SleepMs(0);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(recorder.Tones().size(), 200u);
    EXPECT_EQ(recorder.Events().size(), 400u);
}

}  // namespace
}  // namespace lorvane
