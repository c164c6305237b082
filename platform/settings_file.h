// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings file lives and whether what is there can be read.
#pragma once

#include <string>

namespace lorvane {

// $XDG_CONFIG_HOME/lorvane/settings.ini when XDG_CONFIG_HOME is an absolute
// path, else HOME (or, without one, the account's home) /.config/lorvane/
// settings.ini. Empty when no home is known either.
std::string settingsFilePath(const char* xdgConfigHome, const char* home,
                             const std::string& accountHome);
// settingsFilePath for this process's environment and account: the file the
// program reads at start and writes when its window closes.
std::string settingsFilePathOfProcess();

enum class SettingsFileState {
    kAbsent,      // nothing there: the defaults
    kText,        // a readable file of UTF-8 text
    kBroken,      // readable, but not text (NUL bytes, not UTF-8)
    kUnreadable,  // there but cannot be read: a folder, no permission
};

struct SettingsFileProbe {
    SettingsFileState state = SettingsFileState::kAbsent;
    std::string reason;  // what was wrong, for the one line on stderr
    std::string text;    // kText: the file's contents
};

// Reads the file at `path` whole and judges it; larger than 1 MiB is broken.
SettingsFileProbe probeSettingsFile(const std::string& path);

// The lines of settings file text that the parser is given: the top level and
// the groups of kSettingsGroups, headed exactly "[Name]"; every other group
// (however deep or many) and every entry whose name reaches into a group is
// left out, so that no text under the size cap costs more than its length.
std::string settingsTextToParse(const std::string& text);

// Makes the folder the file goes in; false with `reason` when it cannot.
bool makeSettingsFolder(const std::string& path, std::string& reason);

}  // namespace lorvane
