// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuses/guide_speech.h"

namespace lorvane {

std::string guideOptionSpeech(const std::string& field, const std::string& option, bool marked) {
    return field + "：" + option + "，" + (marked ? kOptionMarkedWord : kOptionUnmarkedWord);
}

std::string guideFieldSpeech(const std::string& field, const std::optional<std::string>& marked) {
    return field + "，当前：" + marked.value_or(kNoOptionMarkedWord);
}

}  // namespace lorvane
