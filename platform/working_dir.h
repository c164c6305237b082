// SPDX-License-Identifier: GPL-3.0-or-later
// The process's current working directory, where the device file is looked for.
#pragma once

#include <string>

namespace lorvane {

// The absolute path of the current working directory as the kernel reports it
// (bytes as stored, UTF-8 on this system), of any length. Empty when the
// directory cannot be named, e.g. it was removed while the process sat in it.
std::string WorkingDirectory();

}  // namespace lorvane
