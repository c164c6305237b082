// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/binary_image.h"

#include <algorithm>
#include <limits>

namespace lorvane {

BinaryLoadOutcome loadBinaryImage(const std::vector<uint8_t>& fileBytes,
                                  std::vector<uint8_t>& image) {
    // A file longer than the image is cut at the image end; the caller learns
    // how much was left out.
    const std::size_t stored = std::min(fileBytes.size(), image.size());
    std::copy(fileBytes.begin(), fileBytes.begin() + static_cast<std::ptrdiff_t>(stored),
              image.begin());
    BinaryLoadOutcome out;
    out.loadedLength =
        static_cast<int32_t>(std::min<std::size_t>(stored, std::numeric_limits<int32_t>::max()));
    out.bytesBeyondImage = fileBytes.size() - stored;
    return out;
}

}  // namespace lorvane
