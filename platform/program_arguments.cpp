// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_arguments.h"

namespace lorvane {

std::vector<std::string> programArguments(int argc, char** argv) {
    if (argc < 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace lorvane
