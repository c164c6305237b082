// SPDX-License-Identifier: GPL-3.0-or-later
// The program's arguments as UTF-8 strings, without the program name.
#pragma once

#include <string>
#include <vector>

namespace lorvane {

// `argv` as main received it on Linux (file names are bytes there); on
// Windows the wide command line, since main's narrow one is in the ANSI code
// page and loses every character outside it.
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace lorvane
