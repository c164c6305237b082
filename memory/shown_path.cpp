// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/shown_path.h"

namespace lorvane {

std::u32string shownPath(const std::u32string& dir, const std::u32string& name,
                         char32_t separator) {
    const std::u32string full = dir + separator + name;
    if (full.size() <= kShownPathLength) return full;
    const std::u32string ellipsis = std::u32string(U"...") + separator;
    // A name longer than 34 characters leaves no room for a directory: the
    // label then starts with the ellipsis and still ends with the whole name.
    const std::size_t room = kShownPathLength - ellipsis.size();
    const std::size_t prefix = name.size() < room ? room - name.size() : 0;
    return full.substr(0, prefix) + ellipsis + name;
}

std::u32string shownFileName(const std::u32string& name, std::size_t length) {
    if (name.size() <= length) return name;
    const std::size_t tail = length > 3 ? length - 3 : 0;
    return U"..." + name.substr(name.size() - tail);
}

}  // namespace lorvane
