// SPDX-License-Identifier: GPL-3.0-or-later
// A row of a memory view as one line of text, for a screen reader.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lorvane {

// Row `row` of a view of `bytes` in rows of 16: its start address, the
// bytes it shows in hexadecimal and the same bytes as ASCII, characters
// that cannot be printed as ".":
//   "0x0010: 48 69 FF … FF |Hi..............|"
// At least four address digits, more above 0xFFFF. A last row that runs
// past the end shows only the bytes there are; a row beyond the end is "".
std::string hexRowText(const std::vector<unsigned char>& bytes, std::size_t row);

}  // namespace lorvane
