// SPDX-License-Identifier: GPL-3.0-or-later
// The byte count of a memory image from a size given in device.xml.
#pragma once

#include <cstddef>

namespace lorvane {

// Largest image a device record may ask for: 16 MiB covers every address a
// USBasp block request can reach (24 bits) and is far above any 8-bit chip.
constexpr std::size_t kMaxImageBytes = std::size_t{1} << 24;

// The size truncated to whole bytes; 0 for a size that is not a positive
// finite number, kMaxImageBytes for one above it, so a damaged file can never
// make the window allocate without bound.
std::size_t imageBytes(double size);

}  // namespace lorvane
