// SPDX-License-Identifier: GPL-3.0-or-later
// Windows paths: drive letters and backslashes.
#include <filesystem>

#include "platform/command_line.h"

namespace lorvane {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

// A drive and a root folder ("C:\\x"), or a network name: nothing of the
// working folder is needed.
bool isAbsoluteFilePath(const std::string& file) {
    if (file.size() > 2 && IsSeparator(file[0]) && IsSeparator(file[1])) return true;
    return std::filesystem::u8path(file).is_absolute();
}

std::string absoluteFilePath(const std::string& workingDir, const std::string& file) {
    // A network name, \\server\share\file: absolute, and its two leading
    // separators are not one.
    if (file.size() > 2 && IsSeparator(file[0]) && IsSeparator(file[1]) && !IsSeparator(file[2]))
        return "\\\\" + absoluteFilePath("C:\\", file.substr(2)).substr(3);
    const std::filesystem::path name = std::filesystem::u8path(file);
    const std::filesystem::path dir = std::filesystem::u8path(workingDir);
    // "\file" keeps the working directory's drive; "D:file" is taken as it
    // stands (Windows keeps a working directory per drive).
    std::filesystem::path whole = name;
    if (!name.is_absolute())
        whole = name.has_root_directory() ? dir.root_name() / name : dir / name;
    // Windows itself resolves ".." by name, links or not.
    return whole.lexically_normal().make_preferred().u8string();
}

}  // namespace lorvane
