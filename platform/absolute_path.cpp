// SPDX-License-Identifier: GPL-3.0-or-later
#include <sstream>

#include "platform/command_line.h"

namespace lorvane {

bool isAbsoluteFilePath(const std::string& file) {
    return !file.empty() && file[0] == '/';
}

std::string absoluteFilePath(const std::string& workingDir, const std::string& file) {
    const std::string whole = isAbsoluteFilePath(file) ? file : workingDir + "/" + file;
    std::string out;
    std::istringstream parts(whole);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty() || part == ".") continue;
        out += "/" + part;
    }
    return out.empty() ? "/" : out;
}

}  // namespace lorvane
