// SPDX-License-Identifier: GPL-3.0-or-later
// The audible signals that end the chip operations: one, two or three tones
// of 2489 Hz, the first 100 ms long, the others 50 ms after 50 ms of silence.
#pragma once

#include <vector>

namespace lorvane {

constexpr unsigned kSignalHz = 2489;

struct SignalStep {
    unsigned toneMs;
    unsigned silenceBeforeMs;
};

// `tones` from 1 to 3; anything else gives no steps.
std::vector<SignalStep> signalPattern(int tones);

}  // namespace lorvane
