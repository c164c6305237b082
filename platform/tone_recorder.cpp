// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tone_recorder.h"

#include <ostream>
#include <utility>

namespace lorvane {

bool operator==(const SoundEvent& a, const SoundEvent& b) {
    return a.kind == b.kind && a.frequencyHz == b.frequencyHz && a.durationMs == b.durationMs;
}

std::ostream& operator<<(std::ostream& out, const SoundEvent& event) {
    if (event.kind == SoundEvent::Kind::Pause) return out << "Pause(" << event.durationMs << " ms)";
    return out << "Tone(" << event.frequencyHz << " Hz, " << event.durationMs << " ms)";
}

ToneRecorder::ToneRecorder() {
    previousTone_ = SetToneObserver([this](unsigned frequencyHz, unsigned durationMs) {
        Record(SoundEvent::Tone(frequencyHz, durationMs));
    });
    previousSleep_ = SetSleepObserver([this](unsigned ms) { Record(SoundEvent::Pause(ms)); });
}

ToneRecorder::~ToneRecorder() {
    // The observer locks make this wait for a call in progress on another thread.
    SetSleepObserver(std::move(previousSleep_));
    SetToneObserver(std::move(previousTone_));
}

std::vector<SoundEvent> ToneRecorder::Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<SoundEvent> ToneRecorder::Tones() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<SoundEvent> tones;
    for (const SoundEvent& event : events_) {
        if (event.kind == SoundEvent::Kind::Tone) tones.push_back(event);
    }
    return tones;
}

void ToneRecorder::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

void ToneRecorder::Record(SoundEvent event) {
    event.at = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
}

}  // namespace lorvane
