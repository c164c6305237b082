// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/device_search.h"

#include <cctype>

namespace lorvane {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string deviceSearchKey(const std::string& text) {
    std::string key;
    for (unsigned char c : text)
        if (std::isalnum(c) && c < 0x80) key += static_cast<char>(std::tolower(c));
    if (StartsWith(key, "at")) key.erase(0, 2);
    if (StartsWith(key, "mega"))
        key.replace(0, 4, "m");
    else if (StartsWith(key, "tiny"))
        key.replace(0, 4, "t");
    return key;
}

DeviceSearch findDevice(const std::vector<std::string>& names, const std::string& query) {
    DeviceSearch search;
    const std::string wanted = deviceSearchKey(query);
    if (wanted.empty()) return search;
    int exact = -1, prefix = -1;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string key = deviceSearchKey(names[i]);
        const size_t at = key.find(wanted);
        if (at == std::string::npos) continue;
        const int index = static_cast<int>(i);
        search.matches.push_back(index);
        if (exact < 0 && key == wanted) exact = index;
        if (prefix < 0 && at == 0) prefix = index;
    }
    if (search.matches.empty()) {
        search.kind = DeviceSearch::Kind::kNone;
        return search;
    }
    search.kind =
        search.matches.size() == 1 ? DeviceSearch::Kind::kUnique : DeviceSearch::Kind::kAmbiguous;
    search.best = exact >= 0 ? exact : prefix >= 0 ? prefix : search.matches.front();
    return search;
}

}  // namespace lorvane
