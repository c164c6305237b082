// SPDX-License-Identifier: GPL-3.0-or-later
#include "chip/signal_pattern.h"

namespace lorvane {

std::vector<SignalStep> signalPattern(int tones) {
    std::vector<SignalStep> steps;
    if (tones < 1 || tones > 3) return steps;
    steps.push_back({100, 0});
    for (int i = 1; i < tones; ++i) steps.push_back({50, 50});
    return steps;
}

}  // namespace lorvane
