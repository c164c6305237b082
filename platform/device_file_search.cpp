// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/device_file_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/working_dir.h"

// Set by the build from the install prefix.
#ifndef LORVANE_DATA_DIR
#define LORVANE_DATA_DIR "/usr/share/lorvane"
#endif
#ifndef LORVANE_DATA_FROM_BIN
#define LORVANE_DATA_FROM_BIN "../share/lorvane"
#endif

namespace lorvane {

namespace {

constexpr const char* kFileName = "device.xml";
constexpr const char* kDefaultDataDirs = "/usr/local/share:/usr/share";

std::string WithoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

void AddOnce(std::vector<std::string>& folders, const std::string& dir) {
    if (dir.empty()) return;
    const std::string clean = WithoutTrailingSlashes(dir);
    if (std::find(folders.begin(), folders.end(), clean) == folders.end()) folders.push_back(clean);
}

std::string FileIn(const std::string& dir) {
    return dir == "/" ? dir + kFileName : dir + "/" + kFileName;
}

}  // namespace

std::vector<std::string> deviceFileFolders(const std::string& workingDir,
                                           const std::vector<std::string>& installedDirs,
                                           const char* xdgDataDirs) {
    std::vector<std::string> folders;
    AddOnce(folders, workingDir);
    for (const std::string& dir : installedDirs) AddOnce(folders, dir);
    const std::string list =
        xdgDataDirs != nullptr && *xdgDataDirs != '\0' ? xdgDataDirs : kDefaultDataDirs;
    std::istringstream entries(list);
    for (std::string entry; std::getline(entries, entry, ':');) {
        // Relative entries are invalid in the list and are ignored.
        if (entry.empty() || entry[0] != '/') continue;
        AddOnce(folders, WithoutTrailingSlashes(entry) + "/lorvane");
    }
    return folders;
}

DeviceFileLocation locateDeviceFile(const std::vector<std::string>& folders) {
    DeviceFileLocation location;
    for (const std::string& dir : folders) {
        const std::string path = FileIn(dir);
        location.tried.push_back(path);
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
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
    // The program's folder comes from the kernel with every link resolved,
    // so going up by name lands where the kernel would.
    return WithoutTrailingSlashes(
        (std::filesystem::path(programDir) / relative).lexically_normal().string());
}

std::vector<std::string> installedDataFolders() {
    std::vector<std::string> folders;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && program.is_absolute()) {
        const std::string beside =
            dataFolderBesideProgram(program.parent_path().string(), LORVANE_DATA_FROM_BIN);
        if (!beside.empty()) folders.push_back(beside);
    }
    if (std::find(folders.begin(), folders.end(), LORVANE_DATA_DIR) == folders.end())
        folders.push_back(LORVANE_DATA_DIR);
    return folders;
}

std::vector<std::string> dataFoldersOfProcess() {
    return deviceFileFolders(std::string(), installedDataFolders(), std::getenv("XDG_DATA_DIRS"));
}

DeviceFileLocation locateDeviceFileOfProcess() {
    std::vector<std::string> folders;
    AddOnce(folders, WorkingDirectory());
    for (const std::string& dir : replacedDataFoldersOfProcess().value_or(dataFoldersOfProcess()))
        AddOnce(folders, dir);
    return locateDeviceFile(folders);
}

}  // namespace lorvane
