// SPDX-License-Identifier: GPL-3.0-or-later
#include <sstream>

#include "platform/command_line.h"

namespace lorvane {

std::string absoluteFilePath(const std::string& workingDir, const std::string& file) {
    const std::string whole = !file.empty() && file[0] == '/' ? file : workingDir + "/" + file;
    std::string out;
    std::istringstream parts(whole);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty() || part == ".") continue;
        out += "/" + part;
    }
    return out.empty() ? "/" : out;
}

}  // namespace lorvane
