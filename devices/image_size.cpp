// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/image_size.h"

#include <cmath>

namespace lorvane {

std::size_t imageBytes(double size) {
    if (!std::isfinite(size) || !(size > 0)) return 0;
    if (size >= static_cast<double>(kMaxImageBytes)) return kMaxImageBytes;
    return static_cast<std::size_t>(size);
}

}  // namespace lorvane
