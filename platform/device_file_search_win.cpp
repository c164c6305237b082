// SPDX-License-Identifier: GPL-3.0-or-later
// The device.xml search on Windows: the working directory, then the
// program's own folder, where the installer and the portable zip put
// device.xml beside lorvane.exe. Windows has no XDG data folders, and the
// build's install prefix means nothing on the user's machine.
#include "platform/device_file_search.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "platform/utf16_text_win.h"
#include "platform/working_dir.h"

namespace lorvane {

namespace {

constexpr const char* kFileName = "device.xml";

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Keeps "C:\" and "\" whole: their separator is the root itself.
std::string WithoutTrailingSeparators(std::string dir) {
    while (dir.size() > 1 && IsSeparator(dir.back()) && !(dir.size() == 3 && dir[1] == ':'))
        dir.pop_back();
    return dir;
}

void AddOnce(std::vector<std::string>& folders, const std::string& dir) {
    if (dir.empty()) return;
    const std::string clean = WithoutTrailingSeparators(dir);
    // Windows file names ignore case.
    const auto same = [&clean](const std::string& other) {
        return CompareStringOrdinal(detail::WideFromUtf8(other).c_str(), -1,
                                    detail::WideFromUtf8(clean).c_str(), -1, TRUE) == CSTR_EQUAL;
    };
    if (std::none_of(folders.begin(), folders.end(), same)) folders.push_back(clean);
}

std::string FileIn(const std::string& dir) {
    return IsSeparator(dir.back()) ? dir + kFileName : dir + "\\" + kFileName;
}

}  // namespace

std::vector<std::string> deviceFileFolders(const std::string& workingDir,
                                           const std::vector<std::string>& installedDirs,
                                           const char* /*xdgDataDirs*/) {
    std::vector<std::string> folders;
    AddOnce(folders, workingDir);
    for (const std::string& dir : installedDirs) AddOnce(folders, dir);
    return folders;
}

DeviceFileLocation locateDeviceFile(const std::vector<std::string>& folders) {
    DeviceFileLocation location;
    for (const std::string& dir : folders) {
        const std::string path = FileIn(dir);
        location.tried.push_back(path);
        const DWORD attributes = GetFileAttributesW(detail::WideFromUtf8(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            location.found = true;
            location.path = path;
            return location;
        }
    }
    if (!location.tried.empty()) location.path = location.tried.front();
    return location;
}

std::string dataFolderBesideProgram(const std::string& programDir, const std::string& relative) {
    if (programDir.empty() || relative.empty()) return std::string();
    std::filesystem::path joined =
        (std::filesystem::u8path(programDir) / std::filesystem::u8path(relative))
            .lexically_normal();
    return WithoutTrailingSeparators(joined.make_preferred().u8string());
}

std::vector<std::string> installedDataFolders() {
    std::vector<std::string> folders;
    const std::string program = detail::ProgramFolder();
    if (!program.empty()) folders.push_back(dataFolderBesideProgram(program, "."));
    return folders;
}

std::vector<std::string> dataFoldersOfProcess() {
    return deviceFileFolders(std::string(), installedDataFolders(), nullptr);
}

DeviceFileLocation locateDeviceFileOfProcess() {
    std::vector<std::string> folders;
    AddOnce(folders, WorkingDirectory());
    for (const std::string& dir : replacedDataFoldersOfProcess().value_or(dataFoldersOfProcess()))
        AddOnce(folders, dir);
    return locateDeviceFile(folders);
}

}  // namespace lorvane
