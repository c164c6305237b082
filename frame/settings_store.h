// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the settings file through wxFileConfig. A file that
// cannot be used, and a write that fails, cost one line on stderr and never
// a message box.
#pragma once

#include <string>

#include "platform/settings_values.h"

namespace lorvane {

// The settings at `path`, checked; the defaults when there is no file or it
// cannot be read or parsed.
Settings LoadSettings(const std::string& path);

// Writes `run` over what is at `path` now (settingsToStore); false when the
// file could not be written.
bool StoreSettings(const std::string& path, const Settings& run,
                   const RememberedFileChanges& changed);

}  // namespace lorvane
