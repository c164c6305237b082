// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sine_wave.h"

#include <algorithm>
#include <cmath>

namespace lorvane::detail {

namespace {

constexpr double kAmplitude = 0.3 * 32767.0;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Fading in and out over 3 ms keeps short tones free of clicks.
SineSource::SineSource(unsigned frequencyHz, unsigned sampleRate, std::size_t frames)
    : step_(2.0 * kPi * frequencyHz / sampleRate),
      ramp_(std::max<std::size_t>(1, sampleRate * 3 / 1000)),
      total_(frames) {}

void SineSource::Fill(std::vector<int16_t>& out, std::size_t chunk) {
    out.resize(std::min(chunk, Remaining()));
    for (int16_t& sample : out) {
        const std::size_t edge = std::min(next_, total_ - 1 - next_);
        const double envelope = std::min(1.0, static_cast<double>(edge) / ramp_);
        sample = static_cast<int16_t>(
            std::lround(kAmplitude * envelope * std::sin(step_ * static_cast<double>(next_))));
        ++next_;
    }
}

}  // namespace lorvane::detail
