// SPDX-License-Identifier: GPL-3.0-or-later
// Where device.xml is looked for: the working directory first, so that a
// database beside the user wins, then the data folder of the installed
// program and the system's data folders.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lorvane {

// The folders, in order, each once: `workingDir` (skipped when empty), then
// `installedDirs`, then `<dir>/lorvane` for each absolute entry of
// `xdgDataDirs` (a colon-separated list; unset or empty means
// /usr/local/share:/usr/share). Trailing slashes are dropped.
std::vector<std::string> deviceFileFolders(const std::string& workingDir,
                                           const std::vector<std::string>& installedDirs,
                                           const char* xdgDataDirs);

struct DeviceFileLocation {
    bool found = false;
    // The file to read: the first that exists, or the first place tried when
    // none does, so that a read reports the place the user expects.
    std::string path;
    std::vector<std::string> tried;  // every device.xml looked for, in order
};

// The first folder of `folders` holding device.xml as a file (a link to one
// counts).
DeviceFileLocation locateDeviceFile(const std::vector<std::string>& folders);

// `programDir` joined with `relative`, with "." and ".." resolved by name;
// empty when either is empty.
std::string dataFolderBesideProgram(const std::string& programDir, const std::string& relative);

// The installed data folders of this process: the one beside its program
// (found through /proc/self/exe, so that a copy of the installed tree
// unpacked elsewhere finds its own database), then the one the build was
// configured for.
std::vector<std::string> installedDataFolders();

// The folders the search of this process looks in after its working
// directory: its installed data folders, then those of XDG_DATA_DIRS.
std::vector<std::string> dataFoldersOfProcess();

// For tests: the searches of this process look in `folders` after the
// working directory instead of dataFoldersOfProcess() (std::nullopt: in the
// machine's again), so that a test sees only the databases it made, never
// one installed on the machine. Only code linked into the process reaches
// it: no option or environment variable of the program does.
void replaceDataFoldersOfProcess(std::optional<std::vector<std::string>> folders);
std::optional<std::vector<std::string>> replacedDataFoldersOfProcess();

// The search of this process: its working directory, then its data folders
// (dataFoldersOfProcess() or what replaced them).
DeviceFileLocation locateDeviceFileOfProcess();

}  // namespace lorvane
