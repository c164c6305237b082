// SPDX-License-Identifier: GPL-3.0-or-later
// Raw binary files into a memory image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lorvane {

struct BinaryLoadOutcome {
    int32_t loadedLength = 0;          // bytes stored from address 0
    std::size_t bytesBeyondImage = 0;  // bytes of the file that did not fit
};

// Copies the file's bytes to the start of image (already filled with 0xFF),
// storing nothing beyond the image.
BinaryLoadOutcome loadBinaryImage(const std::vector<uint8_t>& fileBytes,
                                  std::vector<uint8_t>& image);

}  // namespace lorvane
