// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/working_dir.h"

#include <cerrno>
#include <unistd.h>

namespace lorvane {

std::string WorkingDirectory() {
    // getcwd needs a buffer big enough for the whole path; deep trees can
    // exceed any fixed size, so grow until it fits.
    std::string buffer(256, '\0');
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(buffer.find('\0'));
            return buffer;
        }
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace lorvane
