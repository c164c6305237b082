// SPDX-License-Identifier: GPL-3.0-or-later
// Records the tones and pauses a piece of code asks for, instead of sounding
// them, so that tests can check which signal was given and when.
#pragma once

#include "platform/sleep.h"
#include "platform/tone.h"

#include <chrono>
#include <iosfwd>
#include <mutex>
#include <vector>

namespace lorvane {

// One entry of the recorded timeline: a tone (frequency and length) or a
// pause taken with SleepMs (frequency 0). `at` is when it was asked for.
struct SoundEvent {
    enum class Kind { Tone, Pause };
    Kind kind;
    unsigned frequencyHz;
    unsigned durationMs;
    std::chrono::steady_clock::time_point at;

    static SoundEvent Tone(unsigned frequencyHz, unsigned durationMs) {
        return {Kind::Tone, frequencyHz, durationMs, {}};
    }
    static SoundEvent Pause(unsigned durationMs) { return {Kind::Pause, 0, durationMs, {}}; }
};

// Equal when kind, frequency and length match; the time is not compared, so
// expected patterns can be written as {Tone(2489, 100), Pause(50), ...}.
bool operator==(const SoundEvent& a, const SoundEvent& b);
inline bool operator!=(const SoundEvent& a, const SoundEvent& b) {
    return !(a == b);
}
std::ostream& operator<<(std::ostream& out, const SoundEvent& event);

// While alive, every PlayTone is recorded and returns at once (nothing is
// played) and every SleepMs is recorded (and still sleeps). Installs itself as
// the tone and sleep observer on construction and puts the previous ones
// back on destruction, so recorders nest. Thread-safe.
class ToneRecorder {
public:
    ToneRecorder();
    ~ToneRecorder();
    ToneRecorder(const ToneRecorder&) = delete;
    ToneRecorder& operator=(const ToneRecorder&) = delete;

    // Tones and pauses in the order they were asked for.
    std::vector<SoundEvent> Events() const;
    // Only the tones, in order.
    std::vector<SoundEvent> Tones() const;
    void Clear();

private:
    void Record(SoundEvent event);

    mutable std::mutex mutex_;
    std::vector<SoundEvent> events_;
    ToneObserver previousTone_;
    SleepObserver previousSleep_;
};

}  // namespace lorvane
