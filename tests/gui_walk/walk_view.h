// Small helpers of the oracle: byte texts, what an image view shows, the
// image a loaded file (or none) leaves.
#pragma once

#include <wx/grid.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/gui_walk/walk_files.h"

namespace walk {

std::string Hex2(unsigned v);
std::string Hex4(uint32_t v);

// The bytes a view shows, one per cell: -1 for an empty cell, -2 for a cell
// whose text is not the byte it stands for.
std::vector<int> ViewBytes(wxGrid* grid);
// The first address where `shown` differs from `bytes` (0 when their sizes
// differ), or -1.
long FirstDifference(const std::vector<int>& shown, const Bytes& bytes);
// "XX" of a byte, or "nothing" beyond the end.
std::string ByteAt(const Bytes& bytes, size_t at);
// "XX at 0xAAAA" of a cell ("--" for one that is not a byte).
std::string ShownAt(const std::vector<int>& shown, size_t at);

// The image a load of `loaded` leaves in a memory of `size` bytes; blank
// when nothing is loaded.
Bytes ImageOf(const std::optional<ImageFile>& loaded, uint32_t size);

}  // namespace walk
