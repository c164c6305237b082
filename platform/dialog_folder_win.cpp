// SPDX-License-Identifier: GPL-3.0-or-later
// File dialogs on Windows: beside the last file, else the user's profile
// folder (USERPROFILE), else the system drive's root.
#include "platform/dialog_folder.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/utf16_text_win.h"

namespace lorvane {

namespace {

bool IsFolder(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

std::string dialogFolder(const std::string& lastFile, const char* home,
                         const std::string& accountHome) {
    if (!lastFile.empty()) {
        std::error_code error;
        const std::filesystem::path file =
            std::filesystem::absolute(std::filesystem::u8path(lastFile), error);
        if (!error && IsFolder(file.parent_path())) return file.parent_path().u8string();
    }
    if (home != nullptr && IsFolder(std::filesystem::u8path(home))) return home;
    if (IsFolder(std::filesystem::u8path(accountHome))) return accountHome;
    const std::string drive = detail::Environment(L"SystemDrive");
    return (drive.empty() ? std::string("C:") : drive) + "\\";
}

std::string dialogFolderOfProcess(const std::string& lastFile) {
    const std::string profile = detail::Environment(L"USERPROFILE");
    const std::string homeDrive = detail::Environment(L"HOMEDRIVE");
    const std::string homePath = detail::Environment(L"HOMEPATH");
    return dialogFolder(lastFile, profile.empty() ? nullptr : profile.c_str(),
                        homeDrive + homePath);
}

}  // namespace lorvane
