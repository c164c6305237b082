// SPDX-License-Identifier: GPL-3.0-or-later
// The samples of one tone: a sine at a fixed amplitude, faded in and out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lorvane::detail {

// Generates the 16-bit mono samples of one tone, a chunk at a time.
class SineSource {
public:
    SineSource(unsigned frequencyHz, unsigned sampleRate, std::size_t frames);

    std::size_t Remaining() const { return total_ - next_; }

    // Fills `out` with the next samples, as many as are left, up to `chunk`.
    void Fill(std::vector<int16_t>& out, std::size_t chunk);

private:
    double step_;
    std::size_t ramp_;
    std::size_t total_;
    std::size_t next_ = 0;
};

}  // namespace lorvane::detail
