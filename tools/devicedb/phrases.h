// SPDX-License-Identifier: GPL-3.0-or-later
// Chinese option texts for the guided fuse tree. A caption is translated
// when the phrase table covers all of it; otherwise it stays in English.
#pragma once

#include <string>

namespace devicedb {

// Collapses runs of spaces and trims the ends.
std::string normalizeCaption(const std::string& caption);

// The Chinese text of a caption, or the normalized English caption when the
// table leaves any English word untranslated. `translated` tells which.
std::string translateCaption(const std::string& caption, bool* translated = nullptr);

// Text of an option that cannot be chosen.
inline const char* const kReserved = "保留";

}  // namespace devicedb
