// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tone.h"

#include "platform/alsa_tone.h"
#include "platform/pause_thread.h"
#include "platform/sound_device.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace lorvane {

namespace {

std::mutex& ObserverMutex() {
    static std::mutex mutex;
    return mutex;
}

ToneObserver& Observer() {
    static ToneObserver observer;
    return observer;
}

// Hands the tone to the observer, if there is one; true when it was taken.
bool Observed(unsigned frequencyHz, unsigned durationMs) {
    std::lock_guard<std::mutex> lock(ObserverMutex());
    if (!Observer()) return false;
    Observer()(frequencyHz, durationMs);
    return true;
}

}  // namespace

void PlayTone(unsigned frequencyHz, unsigned durationMs) {
    if (Observed(frequencyHz, durationMs)) return;
    if (durationMs == 0) return;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::milliseconds(durationMs);
    if (frequencyHz > 0 && frequencyHz < detail::kToneSampleRate / 2 &&
        detail::SoundDeviceWorthTrying()) {
        detail::PlayOnSoundDevice(frequencyHz, durationMs,
                                  end + std::chrono::milliseconds(kToneGraceMs));
    }
    // A missing or failing device returns early: the tone still takes its time,
    // so the pauses of a signal pattern stay where they belong.
    // The system's own pause, to the millisecond; a sleep until a time point
    // can wake a fraction early (MinGW's does), so the clock decides.
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now())
        detail::PauseThread(
            static_cast<unsigned>(std::chrono::ceil<std::chrono::milliseconds>(end - now).count()));
}

ToneObserver SetToneObserver(ToneObserver observer) {
    std::lock_guard<std::mutex> lock(ObserverMutex());
    return std::exchange(Observer(), std::move(observer));
}

}  // namespace lorvane
