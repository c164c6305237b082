// SPDX-License-Identifier: GPL-3.0-or-later
// Intel HEX encoding of a memory image: bytes in, record lines out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lorvane {

// One line per record, without line terminators: data records of up to 16
// bytes at 16-byte aligned addresses, an extended linear address record
// (type 04) before the first data record of every 64 KB segment above the
// first, and the end record last. Rows of 16 bytes that are all 0xFF are left
// out: a load fills the image with 0xFF first, so the file still reloads to
// the same bytes.
std::vector<std::string> encodeIntelHex(const std::vector<uint8_t>& image);

}  // namespace lorvane
