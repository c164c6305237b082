// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's place on Linux: the XDG base directories.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/settings_file.h"

namespace lorvane {

namespace {

const char kRelativePath[] = "lorvane/settings.ini";

std::string AccountHome() {
    const passwd* account = getpwuid(getuid());
    return account != nullptr && account->pw_dir != nullptr ? account->pw_dir : std::string();
}

}  // namespace

std::string settingsFilePath(const char* xdgConfigHome, const char* home,
                             const std::string& accountHome) {
    // XDG tools treat a relative XDG_CONFIG_HOME as unset.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        return std::string(xdgConfigHome) + "/" + kRelativePath;
    std::string base = home != nullptr && home[0] == '/' ? std::string(home) : accountHome;
    if (base.empty()) return std::string();
    return base + "/.config/" + kRelativePath;
}

std::string settingsFilePathOfProcess() {
    return settingsFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), AccountHome());
}

}  // namespace lorvane
