// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialog_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace lorvane {

namespace {

bool IsFolder(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

std::string AccountHome() {
    const passwd* account = getpwuid(getuid());
    return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : std::string();
}

}  // namespace

std::string dialogFolder(const std::string& lastFile, const char* home,
                         const std::string& accountHome) {
    if (!lastFile.empty()) {
        std::error_code error;
        const std::filesystem::path file = std::filesystem::absolute(lastFile, error);
        if (!error && IsFolder(file.parent_path())) return file.parent_path().string();
    }
    if (home != nullptr && IsFolder(home)) return home;
    if (IsFolder(accountHome)) return accountHome;
    return "/";
}

std::string dialogFolderOfProcess(const std::string& lastFile) {
    return dialogFolder(lastFile, std::getenv("HOME"), AccountHome());
}

}  // namespace lorvane
