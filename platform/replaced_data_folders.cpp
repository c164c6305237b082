// SPDX-License-Identifier: GPL-3.0-or-later
// The data folders a test gives the device.xml search in place of the
// machine's (device_file_search.h).
#include <mutex>

#include "platform/device_file_search.h"

namespace lorvane {

namespace {

std::mutex& Guard() {
    static std::mutex guard;
    return guard;
}

std::optional<std::vector<std::string>>& Replaced() {
    static std::optional<std::vector<std::string>> folders;
    return folders;
}

}  // namespace

void replaceDataFoldersOfProcess(std::optional<std::vector<std::string>> folders) {
    std::lock_guard<std::mutex> lock(Guard());
    Replaced() = std::move(folders);
}

std::optional<std::vector<std::string>> replacedDataFoldersOfProcess() {
    std::lock_guard<std::mutex> lock(Guard());
    return Replaced();
}

}  // namespace lorvane
