// SPDX-License-Identifier: GPL-3.0-or-later
// The guided tree's selected item as a screen reader tells it.
#pragma once

#include <optional>
#include <string>

namespace lorvane {

// What the mark of an option means: the field's bits hold this option.
inline const char* const kOptionMarkedWord = "已选中";
inline const char* const kOptionUnmarkedWord = "未选中";
// A field whose bits match none of its options.
inline const char* const kNoOptionMarkedWord = "无";

// An option item: its field, its text and whether it carries the mark,
// "CKSEL：内部RC振荡器 8MHz，已选中".
std::string guideOptionSpeech(const std::string& field, const std::string& option, bool marked);

// A field item with the option its bits hold, "CKSEL，当前：内部RC振荡器 8MHz",
// or "CKSEL，当前：无" when they hold none.
std::string guideFieldSpeech(const std::string& field, const std::optional<std::string>& marked);

}  // namespace lorvane
