// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/memory_judgement.h"

#include <algorithm>

namespace lorvane {

std::optional<uint32_t> firstNonBlank(const std::vector<uint8_t>& checkBuf, uint32_t size) {
    const std::size_t end = std::min<std::size_t>(size, checkBuf.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (checkBuf[i] != 0xFF) return static_cast<uint32_t>(i);
    }
    return std::nullopt;
}

std::optional<VerifyDifference> firstDifference(const std::vector<uint8_t>& image,
                                                const std::vector<uint8_t>& checkBuf,
                                                uint32_t size) {
    // Past both buffers every byte counts as 0xFF on both sides: no need to look.
    const std::size_t end = std::min<std::size_t>(size, std::max(image.size(), checkBuf.size()));
    for (std::size_t i = 0; i < end; ++i) {
        const uint8_t fromImage = i < image.size() ? image[i] : 0xFF;
        const uint8_t fromChip = i < checkBuf.size() ? checkBuf[i] : 0xFF;
        if (fromImage != fromChip)
            return VerifyDifference{static_cast<uint32_t>(i), fromImage, fromChip};
    }
    return std::nullopt;
}

}  // namespace lorvane
