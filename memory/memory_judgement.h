// SPDX-License-Identifier: GPL-3.0-or-later
// Judgements on a buffer read back from the chip: blank check and verify.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace lorvane {

// Index of the first byte below size that is not 0xFF, or nothing when the
// memory is blank (size 0 included). size is bounded by the buffer.
std::optional<uint32_t> firstNonBlank(const std::vector<uint8_t>& checkBuf, uint32_t size);

struct VerifyDifference {
    uint32_t address = 0;
    uint8_t imageByte = 0;  // the value from the file
    uint8_t chipByte = 0;   // the value read from the chip
};

// First address below size where image and chip differ (both bounded by
// their buffers; a byte beyond a buffer counts as 0xFF).
std::optional<VerifyDifference> firstDifference(const std::vector<uint8_t>& image,
                                                const std::vector<uint8_t>& checkBuf,
                                                uint32_t size);

}  // namespace lorvane
