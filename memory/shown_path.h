// SPDX-License-Identifier: GPL-3.0-or-later
// The path a label shows for a loaded file: whole up to 38 characters,
// otherwise the start of the directory, an ellipsis and the file name.
#pragma once

#include <string>

namespace lorvane {

constexpr std::size_t kShownPathLength = 38;

// Characters, not bytes: the caller passes decoded text. `separator` is the
// platform's directory separator.
std::u32string shownPath(const std::u32string& dir, const std::u32string& name, char32_t separator);

// A file name as a short label shows it: whole up to `length` characters,
// otherwise "..." and its last characters, so the extension stays in view.
std::u32string shownFileName(const std::u32string& name, std::size_t length);

}  // namespace lorvane
